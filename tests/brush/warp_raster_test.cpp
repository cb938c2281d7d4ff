// The bilinear warp rasteriser on blocks and on a real picture: subdivision,
// exact coverage of shared edges, interpolated source coordinates, the same
// result on worker threads, the tile walk with undo, and wrap-around repeats.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/media/warp_raster.h"
#include "picture/tile_store.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// What the pixel procedure saw, by pixel.
struct Seen {
    int width = 0, height = 0;
    std::vector<int> hits;
    std::vector<float> u, v;
    Seen(int w, int h) : width(w), height(h), hits(size_t(w * h)), u(size_t(w * h)), v(size_t(w * h)) {}
};

void record(void* data, unsigned int* pixel, unsigned char, float u, float v, short x, short y,
            short, short, Picture::picture*, bool) {
    auto* s = static_cast<Seen*>(data);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < s->width && y < s->height) << x << "," << y;
    const size_t i = size_t(y * s->width + x);
    ++s->hits[i];
    s->u[i] = u;
    s->v[i] = v;
    *pixel = 0x00102030u;
}

struct BlockWarp {
    Utility::CRect area;
    Utility::CPicture block;
    Seen seen;
    CBilinearWarpRenderer warp;
    BlockWarp(int w, int h, float threshold, bool multicore)
        : area(0, 0, h, w), block(&area), seen(w, h) {
        warp.SetContext(nullptr, nullptr, nullptr, threshold);
        warp.SetPixelProc(&seen, record, nullptr);
        warp.SetLowLevelContext(&block, false);
        warp.SetMulticore(multicore);
        block.Fill(CPixel{});
    }
    int Covered() const {
        int n = 0;
        for (int h : seen.hits) n += h != 0;
        return n;
    }
};

TEST(WarpRaster, SubdividesBentQuadsTwoLevelsAtMost) {
    const Utility::CPoint2D square[4] = {{2, 2}, {30, 2}, {30, 30}, {2, 30}};
    const Utility::CPoint2D bent[4] = {{2, 2}, {30, 2}, {20, 30}, {8, 20}};
    struct Case {
        const char* name;
        const Utility::CPoint2D* destination;
        float threshold;
        int triangles;
    };
    const Case cases[] = {
        {"parallelogram: two triangles", square, 1.0f, 2},
        {"strongly bent: sixteen pieces", bent, 1.0f, 32},
        {"threshold 0 subdivides even a parallelogram", square, 0.0f, 32},
        {"bend below the threshold", bent, 1000.0f, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BlockWarp w(32, 32, k.threshold, false);
        Utility::CRect changed;
        w.warp.Render(k.destination, k.destination, changed, false);
        EXPECT_EQ(w.warp.triangles_drawn(), k.triangles);
    }
}

TEST(WarpRaster, SquareCoversEachPixelOnceWithItsSourceCoordinates) {
    BlockWarp w(16, 16, 1.0f, false);
    const Utility::CPoint2D destination[4] = {{2, 3}, {12, 3}, {12, 13}, {2, 13}};
    // The source is twice the size and shifted: u = 2x + 1, v = 2y - 4.
    const Utility::CPoint2D source[4] = {{5, 2}, {25, 2}, {25, 22}, {5, 22}};
    Utility::CRect changed;
    w.warp.Render(destination, source, changed, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            const bool inside = x >= 2 && x < 12 && y >= 3 && y < 13;
            ASSERT_EQ(w.seen.hits[i], inside ? 1 : 0) << x << "," << y;
            if (!inside) continue;
            EXPECT_NEAR(w.seen.u[i], 5 + 2 * (x - 2), 1e-3) << x << "," << y;
            EXPECT_NEAR(w.seen.v[i], 2 + 2 * (y - 3), 1e-3) << x << "," << y;
            EXPECT_EQ(reinterpret_cast<unsigned int*>(w.block.Row(y))[x], 0x00102030u);
        }
}

TEST(WarpRaster, DegenerateAndBoundaryTriangles) {
    struct Case {
        const char* name;
        Utility::CPoint2D a, b, c;
        int covered;
    };
    const Case cases[] = {
        {"all rows round up alike", {1, 0.2f}, {9, 0.5f}, {4, 0.9f}, 0},
        {"collinear", {1, 1}, {5, 5}, {9, 9}, 0},
        {"horizontal top edge", {0, 0}, {8, 0}, {0, 8}, 36}, // rows 0-7: 8, 7, ... 1
        {"only the integer point inside is drawn", {0.5f, 0.5f}, {1.6f, 0.5f}, {0.5f, 1.6f}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BlockWarp w(16, 16, 1.0f, false);
        Utility::CRect changed;
        w.warp.RenderTriangle(k.a, k.b, k.c, k.a, k.b, k.c, changed, false);
        EXPECT_EQ(w.Covered(), k.covered);
    }
}

TEST(WarpRaster, WorkerThreadsGiveTheSameRowsAndCoordinates) {
    const Utility::CPoint2D destination[4] = {{3.3f, 1.7f}, {180.2f, 20.5f}, {150.9f, 170.1f}, {10.4f, 140.6f}};
    const Utility::CPoint2D source[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    BlockWarp serial(200, 200, 1.0f, false), parallel(200, 200, 1.0f, true);
    Utility::CRect a, b;
    serial.warp.Render(destination, source, a, false);
    parallel.warp.Render(destination, source, b, false);
    EXPECT_GT(serial.Covered(), 15000);
    EXPECT_EQ(serial.seen.hits, parallel.seen.hits);
    EXPECT_EQ(serial.seen.u, parallel.seen.u);
    EXPECT_EQ(serial.seen.v, parallel.seen.v);
}

// ---------------------------------------------------------------- pictures

class WarpPictureTest : public UndoTest {};

// Rows may be drawn on worker threads.
struct Painter {
    std::atomic<int> calls{0};
    std::atomic<bool> offsets_seen{false};
};

void paint(void* data, unsigned int* pixel, unsigned char, float u, float v, short, short, short,
           short, Picture::picture* canvas, bool) {
    auto* p = static_cast<Painter*>(data);
    ++p->calls;
    if (canvas != nullptr) p->offsets_seen = true;
    *pixel = 0x00000000u | (unsigned(u) & 0xFF) << 8 | (unsigned(v) & 0xFF);
}

TEST_F(WarpPictureTest, QuadAcrossTilesPaintsInsideItsRectangleAndUndoes) {
    Picture::canvas* c = Document(480, 480);
    const auto before = Rows(c);
    Painter painter;
    CBilinearWarpRenderer warp;
    warp.SetContext(c, c, nullptr, 1.0f);
    warp.SetBrush(&active_brush().bdef);
    warp.SetPixelProc(&painter, paint, nullptr);
    const Utility::CPoint2D destination[4] = {{200, 210}, {290, 220}, {280, 300}, {210, 280}};
    const Utility::CPoint2D source[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Utility::CRect changed;
    warp.Render(destination, source, changed, false);
    Picture::done_with_undo();
    EXPECT_GT(painter.calls, 5000);
    EXPECT_FALSE(painter.offsets_seen); // drawing into the canvas itself
    // Every changed pixel lies inside the reported rectangle.
    std::vector<unsigned int> row(480);
    int changedPixels = 0;
    for (int y = 0; y < 480; ++y) {
        ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 480, row.data()));
        for (int x = 0; x < 480; ++x) {
            if (row[size_t(x)] == 0x00FFFFFFu) continue;
            ++changedPixels;
            ASSERT_TRUE(x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom)
                << x << "," << y;
        }
    }
    // The two triangles meet along a slanted edge that each side samples on
    // its own: a pixel there may be visited twice, none is missed.
    EXPECT_LE(changedPixels, painter.calls);
    EXPECT_GT(changedPixels, painter.calls.load() * 9 / 10);
    Picture::undo(false);
    EXPECT_EQ(Rows(c), before);
}

TEST_F(WarpPictureTest, WrapAroundRepeatsAcrossThePatternSeam) {
    Picture::canvas* c = Document(100, 100);
    c->is_pattern = true;
    c->pattern_type = 1;
    Painter painter;
    CBilinearWarpRenderer warp;
    warp.SetContext(c, c, nullptr, 1.0f);
    warp.SetBrush(&active_brush().bdef);
    warp.SetPixelProc(&painter, paint, nullptr);
    Utility::CRect changed;
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    // Crosses the right edge: the part past it comes back on the left.
    warp.RenderTriangle({90, 40}, {110, 40}, {90, 60}, {0, 0}, {20, 0}, {0, 20}, changed, false);
    Picture::done_with_undo();
    c->is_pattern = false;
    unsigned int left = 0, right = 0;
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 42, 2, 1, &left));
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 42, 92, 1, &right));
    EXPECT_NE(left, 0x00FFFFFFu);
    EXPECT_NE(right, 0x00FFFFFFu);
    // 20 + 19 + ... + 1 at the triangle itself (its tile holds the part past
    // the edge), and 10 + ... + 1 again at the left edge.
    EXPECT_EQ(painter.calls, 265);
}


// A depth tile is saved into the undo entry's depth plane; an entry without
// one cannot hold it, and the tile is left unpainted rather than saved where
// the colour plane's tiles go.
TEST_F(WarpPictureTest, DepthTilesAreSavedOnlyIntoTheDepthPlane) {
    for (bool has_plane : {true, false}) {
        SCOPED_TRACE(has_plane);
        Picture::canvas* c = Document(240, 240);
        ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0x1111u,
                                                   RIP::tile_data_pixels, true, 0, 0));
        auto depth = [&] {
            std::vector<unsigned int> all(240 * 240);
            for (int y = 0; y < 240; ++y)
                EXPECT_TRUE(tile_store::get_row(c->depth_db.get(), y, 0, 240, all.data() + y * 240));
            return all;
        };
        const auto colour = Rows(c);
        const auto before = depth();
        Painter painter;
        CBilinearWarpRenderer warp;
        warp.SetContext(c, c, nullptr, 1.0f);
        warp.SetBrush(&active_brush().bdef);
        warp.SetPixelProc(&painter, paint, nullptr);
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        if (!has_plane) c->get_latest_active_undo()->plane3_db.dispose();
        Utility::CRect changed;
        warp.RenderTriangle({20, 20}, {200, 30}, {40, 180}, {0, 0}, {50, 0}, {0, 50}, changed, true);
        Picture::done_with_undo();
        EXPECT_EQ(painter.calls > 0, has_plane);
        EXPECT_EQ(Rows(c), colour); // the depth pass leaves the colour alone
        Picture::undo(false);
        EXPECT_EQ(Rows(c), colour);
        EXPECT_EQ(depth(), before);
    }
}

// ---------------------------------------------------------------- masks

class MaskHost : public IBrushHost {
public:
    drawing_mask main_drawing_mask() override { return mask; }
    bool main_drawing_undo() override { return false; }
    drawing_mask mask;
};

// What the mask procedure was asked to write, by picture position.
struct MaskPainter {
    int width = 0;
    std::vector<int> hits;
    std::atomic<bool> colour_called{false};
    std::atomic<bool> canvas_missing{false};
    explicit MaskPainter(int w, int h) : width(w), hits(size_t(w * h)) {}
};

void mask_write(void* data, unsigned char* value, unsigned char, float, float, short x, short y,
                short, short, Picture::picture* canvas, bool) {
    auto* m = static_cast<MaskPainter*>(data);
    if (canvas == nullptr) m->canvas_missing = true;
    ++m->hits[size_t(y * m->width + x)]; // rows are drawn on one thread each
    *value = 200;
}

void colour_write(void* data, unsigned int*, unsigned char, float, float, short, short, short,
                  short, Picture::picture*, bool) {
    static_cast<MaskPainter*>(data)->colour_called = true;
}

class WarpMaskTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        BrushHost::set(&host);
    }
    void TearDown() override {
        Picture::main_drawing_picture = nullptr;
        BrushHost::set(nullptr);
        if (channel != nullptr) tile_store::dispose(channel);
        UndoTest::TearDown();
    }
    MaskHost host;
    RIP::IPictureDatabase* channel = nullptr;
};

// A channel's 8-bit tiles span 960 values a row; the picture's own mask is
// the top byte of its pixels. Either way only the mask procedure runs, it
// receives each byte's picture position, and the colour stays as it was.
TEST_F(WarpMaskTest, MaskDrawingWritesTheMaskBytesOnly) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        Picture::canvas* c = Document(480, 480);
        const auto colour = Rows(c);
        // Four mask values to a word: 120 words cover the 480 columns.
        channel = tile_store::create(120, 480, 0, RIP::tile_data_pixels, 0, 0);
        ASSERT_TRUE(tile_store::live(channel));
        host.mask = drawing_mask{true, kind, kind == 2 ? channel : nullptr};
        Picture::main_drawing_picture = c;
        MaskPainter painter(480, 480);
        CBilinearWarpRenderer warp;
        warp.SetContext(c, c, nullptr, 1.0f);
        warp.SetBrush(&active_brush().bdef);
        warp.SetPixelProc(&painter, colour_write, mask_write);
        // Across the picture's second tile column and second tile row.
        const Utility::CPoint2D destination[4] = {{230, 220}, {400, 230}, {390, 300}, {220, 290}};
        Utility::CRect changed;
        warp.Render(destination, destination, changed, false);
        EXPECT_FALSE(painter.colour_called);
        EXPECT_EQ(painter.canvas_missing, kind == 1); // channel tiles pass the canvas
        int drawn = 0;
        for (int y = 0; y < 480; ++y) {
            std::vector<unsigned char> bytes(480);
            std::vector<unsigned int> words(480);
            if (kind == 2) {
                ASSERT_TRUE(tile_store::get_row(channel, y, 0, 120, words.data()));
                std::memcpy(bytes.data(), words.data(), 480);
            } else {
                ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 480, words.data()));
                for (int x = 0; x < 480; ++x) {
                    ASSERT_EQ(words[size_t(x)] & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;
                    bytes[size_t(x)] = static_cast<unsigned char>(words[size_t(x)] >> 24);
                }
            }
            for (int x = 0; x < 480; ++x) {
                const bool hit = painter.hits[size_t(y * 480 + x)] != 0;
                ASSERT_EQ(bytes[size_t(x)], hit ? 200 : 0) << x << "," << y;
                if (!hit) continue;
                ++drawn;
                ASSERT_TRUE(x >= changed.left && x < changed.right && y >= changed.top &&
                            y < changed.bottom);
            }
        }
        EXPECT_GT(drawn, 10000);
        // The top-byte form's colour is checked pixel by pixel above.
        if (kind == 2) {
            EXPECT_EQ(Rows(c), colour);
        }
        tile_store::dispose(channel);
        channel = nullptr;
    }
}

} // namespace
