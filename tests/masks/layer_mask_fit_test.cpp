// Layer masks following their layers: growing the database up and to the
// left, refitting after moves and resizes and undoing a move's refit, the
// flips about an axis, resampling and scaling.
#include "channels_fixture.h"

#include <string>

#include "masks/layer_mask.h"
#include "masks/layer_mask_fit.h"
#include "picture/resampling_neighbour.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using channels_test::ChannelsTest;

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
std::string RectText(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

// Nearest-value resampling of rows, in order, as the resampler hands them.
class NearestRows : public Picture::IResampling {
public:
    bool resizepic(int sh, int sw, int dh, int dw, row_proc read, void* rc, row_proc write, void* wc) override {
        std::vector<std::vector<unsigned int>> rows(static_cast<size_t>(sh), std::vector<unsigned int>(static_cast<size_t>(sw)));
        for (auto& row : rows) read(rc, row.data());
        std::vector<unsigned int> out(static_cast<size_t>(dw));
        for (int y = 0; y < dh; ++y) {
            for (int x = 0; x < dw; ++x) out[size_t(x)] = rows[size_t(y * sh / dh)][size_t(x * sw / dw)];
            write(wc, out.data());
        }
        return true;
    }
};

class LayerMaskFitTest : public ChannelsTest {
protected:
    void TearDown() override {
        Registered<Picture::IResampling>::set(nullptr);
        for (Picture::layer* l : mLayers) dispose_picture(l);
        ChannelsTest::TearDown();
    }
    // A layer at canvas rectangle r with a mask over `full`, its values a
    // pattern of their canvas place.
    Picture::layer* Masked(Rect r, Rect full, uint8_t fill = 7) {
        Picture::layer* l = Picture::make_picture_scrap(short(r.bottom - r.top), short(r.right - r.left), 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        mLayers.push_back(l);
        EXPECT_TRUE(Zantiq::Orvella::Masks::create_layer_mask(l, full, fill));
        const int w = full.right - full.left;
        std::vector<uint8_t> row(static_cast<size_t>(w));
        for (int y = full.top; y < full.bottom; ++y) {
            for (int x = 0; x < w; ++x) row[size_t(x)] = Pattern(full.left + x, y);
            EXPECT_EQ(l->mask->database->pb_put_mask_packed(short(y - full.top), 0, short(w), row.data()),
                      RIP::PixelStatus::done);
        }
        return l;
    }
    static uint8_t Pattern(int h, int v) { return uint8_t((h * 3 + v * 5 + 600) % 251); }
    static uint8_t At(layer_mask* m, int h, int v) {
        uint8_t value = 0;
        EXPECT_TRUE(layer_mask_row(m, v, h, 1, &value));
        return value;
    }
    // Every value of a canvas rectangle as the mask reads it.
    static std::vector<uint8_t> Values(layer_mask* m, Rect r) {
        std::vector<uint8_t> all;
        std::vector<uint8_t> row(static_cast<size_t>(r.right - r.left));
        for (int y = r.top; y < r.bottom; ++y) {
            EXPECT_TRUE(layer_mask_row(m, y, r.left, int(row.size()), row.data()));
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }
    std::vector<Picture::layer*> mLayers;
};

TEST_F(LayerMaskFitTest, GrowingToTheLeftKeepsValuesAtTheirPlaces) {
    Picture::layer* l = Masked(Rect{0, 0, 240, 960}, Rect{0, 0, 240, 960});
    layer_mask* m = l->mask;
    Rect grown{0, -10, 240, 960};
    const Rect full{0, 0, 240, 960};
    ASSERT_TRUE(layer_mask_update_pixel_database_size_to_the_left(m, grown, full));
    EXPECT_TRUE(SameRect(grown, Rect{0, -10, 240, 1910})) << RectText(grown);
    EXPECT_EQ(m->database->TilesAcross(), 2);
    // The old values sit at column 10 of the new database; the new area reads
    // the fill value.
    std::vector<uint8_t> row(40);
    ASSERT_EQ(m->database->pb_get_mask_packed(5, 0, 40, row.data(), false), RIP::PixelStatus::done);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(row[size_t(x)], 7) << x;
    for (int x = 10; x < 40; ++x) EXPECT_EQ(row[size_t(x)], Pattern(x - 10, 5)) << x;

    // A wanted area inside the covered one still covers it, in whole tiles.
    Picture::layer* small = Masked(Rect{0, 0, 20, 30}, Rect{0, 0, 20, 30});
    Rect inside{2, 2, 5, 5};
    ASSERT_TRUE(layer_mask_update_pixel_database_size_to_the_left(small->mask, inside, Rect{0, 0, 20, 30}));
    EXPECT_TRUE(SameRect(inside, Rect{0, 0, 240, 960})) << RectText(inside);
    // 961 wide becomes 1920; 240 high stays.
    Picture::layer* wide = Masked(Rect{0, 0, 240, 961}, Rect{0, 0, 240, 961});
    Rect u{0, 0, 240, 961};
    ASSERT_TRUE(layer_mask_update_pixel_database_size_to_the_left(wide->mask, u, Rect{0, 0, 240, 961}));
    EXPECT_TRUE(SameRect(u, Rect{0, 0, 240, 1920})) << RectText(u);
}

// Flips: about the middle the width stays and rows reverse; about a quarter
// the mirror doubles the far side and the strip it misses is 255; a
// vertical flip past the middle leaves new top rows at the fill value.
TEST_F(LayerMaskFitTest, FlipsMirrorAboutTheAxis) {
    Picture::layer* l = Masked(Rect{10, 20, 30, 60}, Rect{10, 20, 30, 60});
    layer_mask* m = l->mask;
    ASSERT_TRUE(m->FlipHorizontal(40));
    EXPECT_TRUE(SameRect(m->GetFullRect(), Rect{10, 20, 30, 60})) << RectText(m->GetFullRect());
    for (int y = 10; y < 30; y += 3)
        for (int x = 20; x < 60; ++x) ASSERT_EQ(At(m, x, y), Pattern(79 - x, y)) << x << "," << y;

    Picture::layer* q = Masked(Rect{0, 0, 10, 40}, Rect{0, 0, 10, 40});
    ASSERT_TRUE(q->mask->FlipHorizontal(10)); // a quarter of the width
    const Rect f = q->mask->GetFullRect();
    EXPECT_TRUE(SameRect(f, Rect{0, -20, 10, 40})) << RectText(f);
    for (int x = -20; x < 40; ++x) {
        const int from = 19 - x; // mirror about 10
        EXPECT_EQ(At(q->mask, x, 4), from >= 0 && from < 40 ? Pattern(from, 4) : 255) << x;
    }

    Picture::layer* v = Masked(Rect{0, 0, 10, 8}, Rect{0, 0, 10, 8}, 33);
    ASSERT_TRUE(v->mask->FlipVertical(8)); // past the middle
    EXPECT_TRUE(SameRect(v->mask->GetFullRect(), Rect{0, 0, 16, 8})) << RectText(v->mask->GetFullRect());
    for (int y = 0; y < 16; ++y) {
        const int from = 15 - y;
        EXPECT_EQ(At(v->mask, 3, y), from < 10 ? Pattern(3, from) : 33) << y;
    }
}

TEST_F(LayerMaskFitTest, MovesTakeTheMaskAlongAndUndoBringsItBack) {
    const Rect canvasBounds{0, 0, 100, 120};
    Picture::layer* l = Masked(Rect{20, 30, 50, 70}, canvasBounds);
    layer_mask* m = l->mask;
    // Nothing moved: done at once; forced, a mask that misses `cover` grows.
    EXPECT_TRUE(layer_mask_cover_oversize(l, Rect{0, 0, 200, 200}, false));
    EXPECT_TRUE(SameRect(m->GetFullRect(), canvasBounds));
    ASSERT_TRUE(layer_mask_cover_oversize(l, Rect{0, 0, 110, 120}, true));
    EXPECT_TRUE(SameRect(m->GetFullRect(), Rect{0, 0, 110, 120})) << RectText(m->GetFullRect());
    EXPECT_EQ(At(m, 50, 60), Pattern(50, 60));
    EXPECT_EQ(At(m, 50, 105), 7);

    // Moved by (10, -20): the values go along; the mask still covers the canvas.
    const Rect before = m->extent;
    const std::vector<uint8_t> values = Values(m, Rect{0, 0, 110, 120});
    l->bounds = Rect{30, 10, 60, 50};
    ASSERT_TRUE(layer_mask_cover_oversize(l, canvasBounds, false));
    EXPECT_TRUE(SameRect(m->layer_rect, l->bounds));
    EXPECT_EQ(At(m, 40, 70), Pattern(60, 60)) << "a value moved with its layer";
    const Rect moved = m->GetFullRect();
    EXPECT_LE(moved.left, 0);
    EXPECT_GE(moved.right, 120);
    // Moved back and the fit undone: the earlier values and extent.
    l->bounds = Rect{20, 30, 50, 70};
    ASSERT_TRUE(undo_layer_mask_cover_oversize(l, false, &before));
    EXPECT_TRUE(SameRect(m->extent, before)) << RectText(m->extent);
    EXPECT_TRUE(SameRect(m->layer_rect, l->bounds));
    EXPECT_TRUE(Values(m, Rect{0, 0, 110, 120}) == values);
    EXPECT_FALSE(layer_mask_cover_oversize(nullptr, canvasBounds, true));
}

// A layer grown to the right: a tile column joins the database once its
// width passes the last column's capacity, none while it fits.
TEST_F(LayerMaskFitTest, GrowingRightAddsWholeTileColumnsOnlyWhenNeeded) {
    Picture::layer* l = Masked(Rect{0, 0, 100, 900}, Rect{0, 0, 100, 900});
    layer_mask* m = l->mask;
    ASSERT_EQ(m->database->TilesAcross(), 1);
    l->bounds = Rect{0, 0, 100, 950};
    ASSERT_TRUE(layer_mask_cover_oversize(l, Rect{0, 0, 100, 950}, false));
    EXPECT_EQ(m->database->TilesAcross(), 1);
    EXPECT_TRUE(SameRect(m->GetFullRect(), Rect{0, 0, 240, 960})) << RectText(m->GetFullRect());
    l->bounds = Rect{0, 0, 100, 1000};
    ASSERT_TRUE(layer_mask_cover_oversize(l, Rect{0, 0, 100, 1000}, false));
    EXPECT_EQ(m->database->TilesAcross(), 2);
    EXPECT_EQ(At(m, 899, 50), Pattern(899, 50));
    EXPECT_EQ(At(m, 990, 50), 7) << "new tiles hold the fill value";
}

TEST_F(LayerMaskFitTest, ResamplingAndScaling) {
    NearestRows nearest;
    Picture::layer* l = Masked(Rect{0, 0, 10, 16}, Rect{0, 0, 10, 16});
    layer_mask* m = l->mask;
    // Without a resampler nothing changes.
    EXPECT_FALSE(m->Resample(2.0f, 1.0f));
    EXPECT_TRUE(SameRect(m->GetFullRect(), Rect{0, 0, 10, 16}));
    Registered<Picture::IResampling>::set(&nearest);
    const std::vector<uint8_t> values = Values(m, Rect{0, 0, 10, 16});
    ASSERT_TRUE(m->Resample(1.0f, 1.0f));
    EXPECT_TRUE(Values(m, Rect{0, 0, 10, 16}) == values);
    ASSERT_TRUE(m->Resample(2.0f, 1.0f));
    EXPECT_TRUE(SameRect(m->GetFullRect(), Rect{0, 0, 10, 32})) << RectText(m->GetFullRect());
    for (int x = 0; x < 32; ++x) EXPECT_EQ(At(m, x, 4), Pattern(x / 2, 4)) << x;
    m->scale(0.5f, 3.0f);
    EXPECT_TRUE(SameRect(m->extent, Rect{0, 0, 30, 16})) << RectText(m->extent);
    EXPECT_TRUE(SameRect(m->layer_rect, Rect{0, 0, 30, 16})) << RectText(m->layer_rect);
}

// A transform whose database cannot be made (here: wider or taller than the
// store allows) answers false and leaves the mask as it was.
TEST_F(LayerMaskFitTest, TransformsThatCannotBeMadeChangeNothing) {
    Picture::layer* l = Masked(Rect{0, 0, 10, 40}, Rect{0, 0, 10, 40});
    layer_mask* m = l->mask;
    const std::vector<uint8_t> values = Values(m, Rect{0, 0, 10, 40});
    const Rect extent = m->extent;
    struct Case {
        const char* what;
        bool (*run)(layer_mask*);
    };
    const Case cases[] = {
        {"flip about a far column", [](layer_mask* k) { return k->FlipHorizontal(30000); }},
        {"flip about a far row", [](layer_mask* k) { return k->FlipVertical(-30000); }},
        {"resample past the largest size", [](layer_mask* k) { return k->Resample(2000.0f, 1.0f); }},
    };
    NearestRows nearest;
    Registered<Picture::IResampling>::set(&nearest);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(k.run(m));
        EXPECT_TRUE(SameRect(m->extent, extent)) << RectText(m->extent);
        EXPECT_TRUE(Values(m, Rect{0, 0, 10, 40}) == values);
    }
    Rect grown{-32760, -32760, 10, 40};
    EXPECT_FALSE(layer_mask_update_pixel_database_size_to_the_left(m, grown, Rect{0, 0, 10, 40}));
    EXPECT_TRUE(SameRect(grown, Rect{0, 0, 10, 40})) << "the wanted area falls back to the old one";
    EXPECT_TRUE(Values(m, Rect{0, 0, 10, 40}) == values);
}

} // namespace
