// The projective transform of Distort: the unit square's corners go to the
// four given points, a parallelogram takes the affine form, the scaled
// adjugate takes document points back to source pixels, the edge midpoints
// follow the transform, and corners that give no transform are refused. A
// layer distorted through its own rectangle keeps every pixel, however
// closely its pixel store fits it.
#include "layerops/distort_layer.h"
#include "layerops_fixture.h"

#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "resample/bicubic.h"
#include "rip/tile_manager.h"
#include "rip/tile_store_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace distort_transform_test {

namespace Ops = Zantiq::Orvella::LayerOps;

Ops::DistortQuad QuadOf(const double corners[8]) {
    Ops::DistortQuad q;
    std::copy(corners, corners + 8, q.corner);
    return q;
}

void Forward(const Ops::DistortQuad& q, double u, double v, double out[2]) {
    const double w = q.g * u + q.h * v + 1.0;
    out[0] = (q.a * u + q.b * v + q.c) / w;
    out[1] = (q.d * u + q.e * v + q.f) / w;
}

TEST(DistortTransform, CornersMapBothWaysForEveryShape) {
    const struct {
        const char* name;
        double corners[8];
        bool affine;
    } cases[] = {
        {"the rectangle itself", {0, 0, 40, 0, 40, 30, 0, 30}, true},
        {"a parallelogram", {10, 5, 50, 15, 45, 45, 5, 35}, true},
        {"a perspective", {60, 20, 380, 0, 340, 300, 0, 260}, false},
        {"a mirror image", {40, 0, 0, 0, 0, 30, 40, 30}, true},
    };
    const double W = 40, H = 30;
    const double at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        Ops::DistortQuad q = QuadOf(c.corners);
        ASSERT_TRUE(Ops::compute_distort_coefficients(q, W, H)) << c.name;
        EXPECT_EQ(q.g == 0 && q.h == 0, c.affine) << c.name;
        for (int i = 0; i < 4; ++i) {
            double p[2];
            Forward(q, at[i][0], at[i][1], p);
            EXPECT_NEAR(p[0], c.corners[2 * i], 1e-9) << c.name << " corner " << i;
            EXPECT_NEAR(p[1], c.corners[2 * i + 1], 1e-9) << c.name << " corner " << i;
            // Back through the adjugate: the source pixel of the corner.
            const double Q = q.adj[2] * p[0] + q.adj[5] * p[1] + q.adj[8];
            EXPECT_NEAR((q.adj[0] * p[0] + q.adj[3] * p[1] + q.adj[6]) / Q, at[i][0] * W, 1e-9)
                << c.name;
            EXPECT_NEAR((q.adj[1] * p[0] + q.adj[4] * p[1] + q.adj[7]) / Q, at[i][1] * H, 1e-9)
                << c.name;
        }
        Ops::compute_distort_midpoints(q);
        double top[2];
        Forward(q, 0.5, 0, top);
        EXPECT_DOUBLE_EQ(q.mid[0], top[0]) << c.name;
        EXPECT_DOUBLE_EQ(q.mid[1], top[1]) << c.name;
        if (c.affine) {
            EXPECT_DOUBLE_EQ(q.mid[2], (c.corners[2] + c.corners[4]) / 2) << c.name;
        }
    }
}

TEST(DistortTransform, CornersThatGiveNoTransformAreRefused) {
    const double cases[][8] = {
        {5, 5, 5, 5, 5, 5, 5, 5},
        {0, 0, 10, 0, 20, 0, 0, 10},
        {0, 0, 10, 10, 20, 20, 30, 30},
    };
    for (const auto& corners : cases) {
        Ops::DistortQuad q = QuadOf(corners);
        EXPECT_FALSE(Ops::compute_distort_coefficients(q, 40, 30)) << corners[2];
    }
}

class DistortPass : public layerops_test::LayerOpsTest {
protected:
    void TearDown() override {
        Zantiq::Orvella::Resample::select_texture_map_procs(false);
        LayerOpsTest::TearDown();
    }
    // A picture whose store holds `margin` pixels more on every side than
    // its rectangle (of `height` x `width`, at `left`, `top` in the document).
    static Picture::picture* Stored(int top, int left, int height, int width, int margin) {
        Picture::picture* p = Picture::make_picture_scrap(short(height + 2 * margin), short(width + 2 * margin), 0x00808080u, false);
        if (p == nullptr) return nullptr;
        p->h = int16_t(left - margin);
        p->v = int16_t(top - margin);
        p->bounds = Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        return p;
    }
    static uint32_t At(Picture::picture* p, int x, int y) {
        unsigned int word = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y - p->v, x - p->h, 1, &word));
        return word;
    }
    static uint32_t Painted(int x, int y) {
        return uint32_t((x * 37 + y * 11) & 0xFF) << 24 | uint32_t((x * 53) & 0xFF) << 16 |
               uint32_t((y * 29) & 0xFF) << 8 | uint32_t((x * y) & 0xFF);
    }
};

// Every pixel of the rectangle, its outer rows and columns too, maps to the
// pixel at its own place: the samples at the store's edge read the edge
// pixels, not their neighbours.
TEST_F(DistortPass, TheLayersOwnRectangleKeepsEveryPixelWhateverTheStoreAroundIt) {
    const struct {
        int height, width, margin;
    } cases[] = {
        {12, 17, 0}, {12, 17, 1}, {12, 17, 2}, {12, 17, 3}, {5, 5, 0}, {4, 9, 0}, {3, 2, 0}, {1, 6, 0}, {40, 30, 50},
    };
    const int top = 7, left = 4;
    for (bool sse2 : {false, true}) {
        Zantiq::Orvella::Resample::select_texture_map_procs(sse2);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " with margin " << c.margin
                                            << (sse2 ? ", SSE2" : ", plain"));
            Picture::picture* source = Stored(top, left, c.height, c.width, c.margin);
            Picture::picture* dest = Stored(top - 1, left - 1, c.height + 2, c.width + 2, 0);
            ASSERT_NE(source, nullptr);
            ASSERT_NE(dest, nullptr);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const unsigned int word = Painted(x, y);
                    ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(
                        source->pixel_db.get(), top + y - source->v, left + x - source->h, 1, &word));
                }
            // The corners relative to the destination: its rectangle is one
            // pixel larger on every side.
            const double corners[8] = {1, 1, double(c.width + 1), 1, double(c.width + 1),
                                       double(c.height + 1), 1, double(c.height + 1)};
            Ops::DistortQuad q = QuadOf(corners);
            ASSERT_TRUE(Ops::compute_distort_coefficients(q, c.width, c.height));
            ASSERT_TRUE(Ops::compute_distort(q, source, dest, false));
            int wrong = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (At(dest, left + x, top + y) != Painted(x, y) && wrong++ == 0) firstX = x, firstY = y;
            EXPECT_EQ(wrong, 0) << "the first at " << firstX << ", " << firstY;
            EXPECT_EQ(At(dest, left - 1, top), source->pixel_db.get()->FillValue()) << "outside: the default pixel";
            dispose_picture(source);
            dispose_picture(dest);
        }
    }
}

// A source painted with Painted() and the quad it is distorted through, with
// the hashes of the destination's words: one sample with the plain and the
// SSE2 interpolation, and oversampled.
struct HashedPass {
    const char* name;
    int height, width, margin;
    double corners[8];
    uint64_t hash[3];
};

const HashedPass kHashedPasses[] = {
    {"a narrowing top",
     500, 620, 0,
     {120, 0, 500, 0, 620, 500, 0, 500},
     {5480071691968160033ull, 7394926811757581030ull, 5277168551076375474ull}},
    {"an enlarging skew with a margin",
     260, 300, 5,
     {3.5, 10.25, 700, 40, 650.75, 610, 20, 520.5},
     {6889658690212390429ull, 14925992730402904641ull, 5318230382413524816ull}},
    {"a mirror towards the horizon",
     400, 480, 0,
     {470, 300, 10, 290, 0, 0, 480, 30},
     {2418284910583866412ull, 7311861649041839606ull, 14482797253163853405ull}},
    {"a rotated kite past the source",
     250, 490, 2,
     {240, 0, 520, 200, 260, 610, 0, 180},
     {6185410354328084172ull, 8092956902458215372ull, 157653004141615026ull}},
    {"a large source drawn small",
     2880, 3360, 0,
     {40, 10, 330, 0, 300, 260, 0, 250},
     {489997707711194128ull, 17287353132291420432ull, 3690937676912482975ull}},
    {"a small store",
     3, 5, 0,
     {0.5, 0.25, 19, 1, 21, 13, 2, 11.5},
     {17581501075748514232ull, 17581501075748514232ull, 6486895221087810072ull}},
};

class DistortHashes : public DistortPass {
protected:
    // Distorts the case's source (SSE2 interpolation or plain as selected)
    // and expects its hashes: one sample, and oversampled when `oversampled`.
    static void ExpectHashes(const HashedPass& c, bool sse2, bool oversampled) {
        const int top = -13, left = 29;
        Picture::picture* source = Stored(top, left, c.height, c.width, c.margin);
        ASSERT_NE(source, nullptr);
        std::vector<unsigned int> row(size_t(c.width));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) row[size_t(x)] = Painted(x, y);
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(
                source->pixel_db.get(), top + y - source->v, left - source->h, c.width,
                row.data()));
        }
        double right = 0, bottom = 0;
        for (int i = 0; i < 4; ++i) {
            right = std::max(right, c.corners[2 * i]);
            bottom = std::max(bottom, c.corners[2 * i + 1]);
        }
        const int dh = int(bottom) + 2, dw = int(right) + 2;
        Picture::picture* dest = Stored(40, -17, dh, dw, 0);
        ASSERT_NE(dest, nullptr);
        Ops::DistortQuad q = QuadOf(c.corners);
        ASSERT_TRUE(Ops::compute_distort_coefficients(q, c.width, c.height));
        for (bool over : {false, true}) {
            if (over && !oversampled) continue;
            SCOPED_TRACE(over ? "oversampled" : "one sample");
            ASSERT_TRUE(Ops::compute_distort(q, source, dest, over));
            uint64_t hash = 1469598103934665603ull;
            std::vector<unsigned int> seen(static_cast<size_t>(dw));
            for (int y = 0; y < dh; ++y) {
                ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(
                    dest->pixel_db.get(), 40 + y - dest->v, -17 - dest->h, dw, seen.data()));
                for (unsigned int w : seen) hash = (hash ^ w) * 1099511628211ull;
            }
            EXPECT_EQ(hash, c.hash[over ? 2 : sse2 ? 1 : 0]);
        }
        dispose_picture(source);
        dispose_picture(dest);
    }
};

// The words of a perspective pass, hashed over the whole destination:
// sources spanning several tile cells, stores with and without a margin,
// quads that shrink, enlarge, mirror and send rows towards the horizon, and
// positions that leave the source on every side, a source of more cells than
// a pass keeps at hand, with both colour interpolations, and oversampled.
TEST_F(DistortHashes, APerspectiveGivesTheSameWordsAcrossCells) {
    for (bool sse2 : {false, true}) {
        Zantiq::Orvella::Resample::select_texture_map_procs(sse2);
        for (const HashedPass& c : kHashedPasses) {
            SCOPED_TRACE(testing::Message() << c.name << (sse2 ? ", SSE2" : ", plain"));
            // The oversampled pass takes no bicubic samples: once is enough.
            ExpectHashes(c, sse2, sse2);
        }
    }
}

// With a tile pool smaller than the source and destination together, the
// pass still reads and writes every word: it holds no more of the source's
// tiles than the pool can spare.
TEST_F(DistortHashes, ASmallTilePoolGivesTheSameWords) {
    // The pool's size is given back however the test ends.
    struct Pool {
        unsigned int tiles = RIP::TileStoreProbe(RIP::ITileManager::instance())->GetMaxTiles();
        ~Pool() { RIP::TileStoreProbe(RIP::ITileManager::instance())->SetMaxTiles(tiles); }
    } pool;
    RIP::TileStoreProbe(RIP::ITileManager::instance())->SetMaxTiles(8);
    Zantiq::Orvella::Resample::select_texture_map_procs(true);
    for (const HashedPass& c : kHashedPasses) {
        if (c.width * c.height < 100000) continue;
        SCOPED_TRACE(c.name);
        ExpectHashes(c, true, true);
    }
}

} // namespace distort_transform_test
