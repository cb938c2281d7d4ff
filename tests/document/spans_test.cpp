/*
 * Checks how an edit area paints its window in bands. Iterating from begin to end yields one band
 * at a time, with its rectangle and a pixel buffer, and the tests compare these pixels with a
 * single render of the whole rectangle, plain, shaded for impasto or mixed with a traced picture.
 * The extra modes share the band buffer, so its split into halves is tested separately. Test
 * canvases are filled with a computed pattern, which makes a band taken from the wrong place show
 * up as a difference.
 */
#include <vector>

#include "document_fixture.h"
#include "picture/canvas_image.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace doc_test {
namespace {

using SpansTest = DocumentTest;

// Gives neighbouring pixels different values in both directions. The sum reaches 4680 in the far
// corner of a 300 x 200 picture, so it spills over the second byte into the third. A failed
// assertion in here ends this function but not the test that called it.
void FillPattern(Picture::picture* p) {
    std::vector<unsigned int> row(size_t(p->width));
    for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x)
            row[size_t(x)] = 0xFF000000u | unsigned(x * 7 + y * 13) << 8 | unsigned(x ^ y);
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()));
    }
}

TEST_F(SpansTest, BandsCoverTheWindowRectangleAndMatchOneWholeRender) {
    Picture::canvas* c = MakeCanvas(300, 200);
    ASSERT_NE(c, nullptr);
    FillPattern(c);
    EditArea* area = OpenWindow(*c, 1200, 300)->GetEditArea();
    // The zoom is 16.16, so 0x40000 is 4.0, and the 300 x 200 picture grows to 1200 x 800. The
    // view transform has to be set again afterwards, before edit_rect is read.
    c->zoom = 0x40000; // 400 %: the picture overflows the image area
    area->set_view_transform_canvas();
    const Rect win = c->edit_rect;
    const int width = win.right - win.left;
    ASSERT_GT(width, 0);
    std::vector<uint32_t> whole(size_t(width) * size_t(win.bottom - win.top));
    Rect all = win;
    c->Image(whole.data(), all, c->transforms, false, c, true);

    // Each band must begin where the last one ended. Together with the check against win.bottom
    // after the loop this rules out gaps, overlaps and missing rows.
    int expectedTop = win.top;
    int bands = 0;
    for (auto it = area->begin(nullptr); it != area->end(); ++it) {
        const Rect s = it->spanRect();
        EXPECT_EQ(s.top, expectedTop);
        EXPECT_EQ(s.left, win.left);
        EXPECT_EQ(s.right, win.right);
        EXPECT_EQ(it->ss_width(), unsigned(width));
        const int rows = s.bottom - s.top;
        ASSERT_GT(rows, 0);
        // A band may have fewer rows than the buffer could take, as when the rows left over don't
        // fill the last one.
        EXPECT_LE(unsigned(rows), it->spanHeight());
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < width; x += 37)
                ASSERT_EQ(it->spanBuffer()[size_t(r) * width + x],
                          whole[size_t(s.top - win.top + r) * width + x])
                    << "row " << s.top + r << " column " << x;
        expectedTop = s.bottom;
        ++bands;
    }
    EXPECT_EQ(expectedTop, win.bottom);
    // With a single band the comparison would say nothing about the seams.
    EXPECT_GT(bands, 1);
}

TEST_F(SpansTest, ARectangleOutsideTheEditRectEndsAtOnceAborted) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    EditArea* area = OpenWindow(*c, 400, 300)->GetEditArea();
    // The picture shows at (150, 100) ... (250, 200); scrolled as far right as
    // the raster allows (170 pixels), its left 20 columns are off the window.
    area->move_window(1000, 0, true);
    // The picture's left edge is now at 150 - 170 = -20, but the edit rectangle is cut off at the
    // window's edge.
    ASSERT_EQ(c->edit_rect.left, 0);
    Rect outside{0, 0, 10, 10};
    auto it = area->begin(&outside);
    EXPECT_TRUE(it == area->end());
    // An iterator with nothing to show equals end() from the start; this flag tells that case from
    // a finished run.
    EXPECT_TRUE(it.wasAborted());
    // A rectangle that is shown gives bands.
    Rect inside{50, 50, 60, 90};
    auto shown = area->begin(&inside);
    EXPECT_FALSE(shown == area->end());
    EXPECT_FALSE(shown.wasAborted());
}

TEST_F(SpansTest, BufferSplitGivesTracingOrImpastoHalfTheRows) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    EditArea* area = OpenWindow(*c, 400, 300)->GetEditArea();
    struct Case {
        Rect window;
        bool tracing;
        unsigned long rows;
    };
    // Rect is top, left, bottom, right, so the first row is 300 high and 2000 wide. The results
    // fit a limit for the whole buffer first, then halving where two copies would not fit. 131
    // rows of 2000 are 262000 pixels and become 65 with tracing; 200 rows of 1000 become 100; 100
    // rows of 1000 need 200000 for both copies and stay.
    const Case cases[] = {
        {Rect{0, 0, 300, 2000}, false, 131},
        {Rect{0, 0, 300, 2000}, true, 65},
        {Rect{0, 0, 262, 1000}, false, 262},
        {Rect{0, 0, 100, 1000}, false, 100},
        {Rect{0, 0, 100, 1000}, true, 100},
        {Rect{0, 0, 200, 1000}, true, 100},
    };
    for (const Case& k : cases) {
        area->tracingOn = k.tracing;
        area->tracingSource = k.tracing ? c : nullptr;
        uint32_t* tracing = nullptr;
        uint32_t* impasto = nullptr;
        unsigned long rows = 0, impastoSize = 0;
        Picture::CanvasTransforms t;
        // The band buffer the window hands in, so that the tracing half is a
        // real position in it.
        std::vector<uint32_t> base(EditArea::kSpanBufferSize);
        area->initBuffers(k.window, base.data(), rows, &tracing, &impasto, impastoSize, t);
        EXPECT_EQ(rows, k.rows) << k.window.bottom << " " << k.window.right << " " << k.tracing;
        EXPECT_EQ(tracing != nullptr, k.tracing);
        if (tracing) {
            // The tracing part begins right behind the band's own pixels: 65 rows of 2000 put it
            // at 130000.
            EXPECT_EQ(tracing - base.data(), std::ptrdiff_t(size_t(k.window.right) * rows));
        }
        EXPECT_EQ(impasto, nullptr);
    }
    area->tracingOn = false;
    area->tracingSource = nullptr;
}

TEST_F(SpansTest, ImpastoBandsMatchOneShadedWholeRender) {
    Picture::canvas* c = MakeCanvas(160, 120);
    ASSERT_NE(c, nullptr);
    FillPattern(c);
    // Impasto needs heights beside the colours, so the canvas gets a depth database of the same
    // size before its rows are filled.
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, 160, 120, 0, RIP::tile_data_pixels, true,
                                               0, 0));
    std::vector<unsigned int> heights(160);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) heights[size_t(x)] = unsigned((x * 5 + y * 3) % 60);
        ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, 160, heights.data()));
    }
    c->impasto_enabled = true;
    // Wide enough that the rows do not fit one band.
    EditArea* area = OpenWindow(*c, 1600, 200)->GetEditArea();
    // This is 10.0 in 16.16: 160 pixels become 1600, the full width of the window.
    c->zoom = 0xa0000;
    area->set_view_transform_canvas();
    ASSERT_TRUE(area->isImpasto());
    const Rect win = c->edit_rect;
    const int width = win.right - win.left;
    std::vector<uint32_t> whole(size_t(width) * size_t(win.bottom - win.top));
    Rect all = win;
    c->Image(whole.data(), all, c->transforms, false, c, true);
    // Shades the finished render in place, so it must come after Image.
    ASSERT_TRUE(display_impasto_pass(c, whole.data(), all, c->transforms, c, true));
    int bands = 0;
    for (auto it = area->begin(nullptr); it != area->end(); ++it) {
        // Makes sure the bands really took the impasto path; otherwise equal pixels could hide
        // that shading was skipped.
        EXPECT_TRUE(it->usesImpastoHalf());
        const Rect s = it->spanRect();
        for (int r = 0; r < s.bottom - s.top; ++r)
            for (int x = 0; x < width; x += 13)
                ASSERT_EQ(it->spanBuffer()[size_t(r) * width + x],
                          whole[size_t(s.top - win.top + r) * width + x])
                    << "row " << s.top + r << " column " << x;
        ++bands;
    }
    EXPECT_GT(bands, 1);
    c->impasto_enabled = false;
}

TEST(TracingBlend, HalfOpacityHalvesEveryByteAndOtherOpacitiesRound) {
    struct Case {
        uint32_t band, traced;
        float x;
        uint32_t out;
    };
    // At 0.5 both values are halved byte by byte and lose their lowest bit, so 0xff with 0xff
    // gives 0x7f + 0x7f = 0xfe. Other opacities round: a quarter of 255 is 63.75 and becomes 0x40,
    // and from 0x10 towards 0x50 at 0.75 is 16 + 48 = 0x40.
    const Case cases[] = {
        {0xff000000u, 0xff204060u, 0.5f, 0xfe102030u},
        {0xffffffffu, 0xffffffffu, 0.5f, 0xfefefefeu},
        {0x00000000u, 0xffffffffu, 0.25f, 0x40404040u},
        {0xff000000u, 0xff204060u, 0.0f, 0xff000000u},
        {0xff000000u, 0xff204060u, 1.0f, 0xff204060u},
        {0x10203040u, 0x50607080u, 0.75f, 0x40506070u},
    };
    for (const Case& c : cases) {
        uint32_t band = c.band;
        blend_tracing_paper(&band, &c.traced, 1, c.x);
        EXPECT_EQ(band, c.out) << std::hex << c.band << " " << c.traced << " " << c.x;
    }
}

TEST_F(SpansTest, TracingPaperBlendsTheTracedPictureIntoEachBand) {
    Picture::canvas* c = MakeCanvas(64, 64, 0);
    Picture::canvas* source = MakeCanvas(64, 64);
    ASSERT_TRUE(c && source);
    FillPattern(source);
    EditArea* area = OpenWindow(*c, 64, 64)->GetEditArea();
    const Rect win = c->edit_rect;
    const int width = win.right - win.left;
    std::vector<uint32_t> plain(size_t(width) * size_t(win.bottom - win.top));
    std::vector<uint32_t> traced(plain.size());
    Rect all = win;
    c->Image(plain.data(), all, c->transforms, false, c, true);
    // The same rectangle and transforms as the plain render, with the traced picture as the
    // source; both canvases are 64 x 64, so the pixels line up.
    c->Image(traced.data(), all, c->transforms, false, source, true);
    area->tracingOn = true;
    area->tracingSource = source;
    area->tracingOpacity = 0.5f;
    // Only the first band is compared here, with the formula for half opacity: the mask removes
    // the bit that the shift carries over from the neighbouring byte.
    auto it = area->begin(nullptr);
    ASSERT_FALSE(it == area->end());
    EXPECT_TRUE(it.usesTracingHalf());
    const Rect s = it.spanRect();
    for (int r = 0; r < s.bottom - s.top; ++r)
        for (int x = 0; x < width; x += 5) {
            const size_t i = size_t(r) * width + x;
            EXPECT_EQ(it.spanBuffer()[i],
                      ((plain[i] >> 1) & 0x7f7f7f7fu) + ((traced[i] >> 1) & 0x7f7f7f7fu));
        }
    area->tracingOn = false;
}

} // namespace
} // namespace doc_test
