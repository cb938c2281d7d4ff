/*
 * Tests how an edit area places a picture in its window: margins and raster, conversion between
 * picture and window points, zoom steps, scrolling, overlays and the registry of areas. The tests
 * open a window on a canvas through the DocumentTest fixture, many of them set canvas fields such
 * as zoom directly, and then have the transforms and rectangles derived again before reading them.
 * RecordingArea keeps the scrolls, draws and overlays it was asked for, so no screen has to be
 * inspected. The PictureLinkTest cases start from the picture side instead: they install the link
 * to the windows and check that requests arrive at the right edit area.
 */
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "document/picture_link.h"
#include "document/zoom.h"
#include "picture/document_windows_neighbour.h"
#include "platform/classic/fix_math.h"
#include "document_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace doc_test {
namespace {

using EditAreaTest = DocumentTest;

TEST_F(EditAreaTest, SmallPictureSitsInTheMiddleOfTheRasterAndItsEditRect) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 400, 300);
    EditArea* area = w->GetEditArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(c->window, w);
    // Margins of 4/5 of the image area on each side of the picture.
    EXPECT_EQ(c->margin_v, 240);
    // 320 is 4/5 of the window width 400, as the 240 above is 4/5 of its height 300.
    EXPECT_EQ(c->margin_h, 320);
    EXPECT_EQ(c->raster_rect.top, 0);
    EXPECT_EQ(c->raster_rect.left, 0);
    EXPECT_EQ(c->raster_rect.bottom, 100 + 2 * 240);
    EXPECT_EQ(c->raster_rect.right, 100 + 2 * 320);
    EXPECT_EQ(c->scroll_scale, 1);
    // The visible part lies in the middle of the 740 x 580 raster: top (580 - 300) / 2 = 140 and
    // left (740 - 400) / 2 = 170. Its size is that of the window.
    const Picture::long_rect& vp = c->visible_raster_rect;
    EXPECT_EQ(vp.top, 140);
    EXPECT_EQ(vp.left, 170);
    EXPECT_EQ(vp.bottom, 440);
    EXPECT_EQ(vp.right, 570);
    // The picture in window coordinates is its margin less the part scrolled off: 240 - 140 = 100
    // down and 320 - 170 = 150 across.
    const Rect e = c->edit_rect;
    EXPECT_EQ(e.top, 100);
    EXPECT_EQ(e.left, 150);
    EXPECT_EQ(e.bottom, 200);
    EXPECT_EQ(e.right, 250);
}

TEST_F(EditAreaTest, ConversionsFollowScaleAndRotation) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    EditArea* area = OpenWindow(*c, 400, 300)->GetEditArea();
    struct Case {
        int zoom;
        double angle;
        Point picture; // (v, h)
        Point window;
    };
    // The picture's centre (50, 50) lands on the window's centre (150, 200), and other points
    // follow from their distance to it. At 0x20000, which is scale 2, pixel (99, 99) is 49 away on
    // both axes and lands at 150 + 98 = 248 and 200 + 98 = 298. At half scale (10, 20) gives 150 -
    // 20 = 130 and 200 - 15 = 185. A turn by pi flips the signs, so (50, 60) goes to 200 - 10 =
    // 190 across.
    const Case cases[] = {
        {0x10000, 0.0, {0, 0}, {100, 150}},
        {0x10000, 0.0, {50, 50}, {150, 200}},
        {0x20000, 0.0, {0, 0}, {50, 100}},
        {0x20000, 0.0, {99, 99}, {248, 298}},
        {0x8000, 0.0, {10, 20}, {130, 185}},
        {0x10000, std::numbers::pi, {50, 60}, {150, 190}},
        {0x20000, std::numbers::pi, {40, 50}, {170, 200}},
    };
    for (const Case& k : cases) {
        c->zoom = k.zoom;
        rotation_matrix_of(k.angle, c->rotation_matrix);
        // The angle is kept in 16.16 radians. The cast truncates, so 0.5 is added to round: pi
        // gives 205887.
        c->rotation = int32_t(k.angle * 65536.0 + 0.5);
        // Zoom and rotation were set as plain fields, so the transforms are computed again before
        // a point is converted.
        area->set_view_transform_canvas();
        Point in = k.picture, out;
        area->picture_point_to_window_point(&in, &out);
        EXPECT_EQ(out.h, k.window.h) << k.zoom << " " << k.angle;
        EXPECT_EQ(out.v, k.window.v) << k.zoom << " " << k.angle;
        Point back;
        area->window_point_to_picture_point(&out, &back);
        EXPECT_EQ(back.h, k.picture.h) << k.zoom << " " << k.angle;
        EXPECT_EQ(back.v, k.picture.v) << k.zoom << " " << k.angle;
        // The fixed form holds the horizontal value first and the vertical second, the reverse of
        // Point, and both are 16.16 numbers.
        int fixed[2];
        area->picture_point_to_window_fixed(&in, fixed);
        EXPECT_EQ(fixed[0], k.window.h * 65536);
        EXPECT_EQ(fixed[1], k.window.v * 65536);
    }
}

// At 100 % without rotation each window pixel shows one picture pixel,
// whatever the parities of the picture's and the window's sizes (a half
// pixel apart, every pixel on screen would be blended from two); at 200 %
// the anchor is left alone.
TEST_F(EditAreaTest, ActualPixelsFallOnWholeWindowPixels) {
    struct Case {
        int width, height, windowWidth, windowHeight, zoom;
    };
    // A picture 101 wide has its middle at 50.5; on the middle of a 400 wide window, column 0
    // would start at 149.5, so the anchor has to move by half a pixel. In a 401 wide window the
    // halves cancel: 200.5 - 50.5 = 150. At 200 % the same picture starts at 200 - 101 = 99, whole
    // without a move.
    const Case cases[] = {
        {100, 100, 400, 300, 0x10000}, {101, 100, 400, 300, 0x10000}, {100, 101, 400, 301, 0x10000},
        {101, 101, 401, 300, 0x10000}, {101, 100, 400, 300, 0x20000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " in " << k.windowWidth << "x"
                                        << k.windowHeight << " at " << k.zoom);
        Picture::canvas* c = MakeCanvas(k.width, k.height);
        ASSERT_NE(c, nullptr);
        EditArea* area = OpenWindow(*c, k.windowWidth, k.windowHeight)->GetEditArea();
        c->zoom = k.zoom;
        // Copied before the transform is set, because that call may move picture_centre.
        const int centre[2] = {c->picture_centre[0], c->picture_centre[1]};
        area->set_view_transform_canvas();
        for (Point in : {Point{0, 0}, Point{int16_t(k.height / 2), int16_t(k.width / 2)}}) {
            int fixed[2];
            area->picture_point_to_window_fixed(&in, fixed);
            // The low 16 bits are the fraction of a 16.16 number, so zero means a whole window
            // pixel.
            EXPECT_EQ(fixed[0] & 0xFFFF, 0);
            EXPECT_EQ(fixed[1] & 0xFFFF, 0);
            // The window point goes back to the same picture pixel.
            Point out, back;
            area->picture_point_to_window_point(&in, &out);
            area->window_point_to_picture_point(&out, &back);
            EXPECT_EQ(back.h, in.h);
            EXPECT_EQ(back.v, in.v);
        }
        // The picture moved by half a pixel at most from its middle.
        EXPECT_LE(std::abs(c->picture_centre[0] - k.width * 0x8000), 0x8000);
        // picture_centre is in 16.16 too: height * 0x8000 is half the height, and 0x8000 alone is
        // half a pixel.
        EXPECT_LE(std::abs(c->picture_centre[1] - k.height * 0x8000), 0x8000);
        // Zoomed, the anchor stays where it was: half a pixel apart is no blend there.
        if (k.zoom != 0x10000) {
            EXPECT_EQ(c->picture_centre[0], centre[0]);
            EXPECT_EQ(c->picture_centre[1], centre[1]);
        }
    }
}

// A window resized to the other parity and back leaves the picture where it
// was: the half-pixel moves do not add up.
TEST_F(EditAreaTest, ResizingBackAndForthLeavesThePictureInPlace) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    EditArea* area = OpenWindow(*c, 400, 300)->GetEditArea();
    area->set_view_transform_canvas();
    Point corner{0, 0}, before;
    area->picture_point_to_window_point(&corner, &before);
    // The odd size needs a half-pixel move and the even one does not. Four rounds make a drift
    // visible: half a pixel kept from each would put the corner two pixels off.
    for (int i = 0; i < 4; ++i) {
        area->resizeImageArea(401, 301);
        area->set_view_transform_canvas();
        area->resizeImageArea(400, 300);
        area->set_view_transform_canvas();
    }
    Point after;
    area->picture_point_to_window_point(&corner, &after);
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(after.v, before.v);
}

TEST_F(EditAreaTest, AHugeRasterScrollsByMorePixelsPerStep) {
    Picture::canvas* c = MakeCanvas(100, 10);
    ASSERT_NE(c, nullptr);
    EditArea* area = OpenWindow(*c, 400, 300)->GetEditArea();
    struct Case {
        int zoom;
        int rasterRight;
        int unit;
    };
    // 100 pixels at 16x is 1600 raster pixels; +640 margin.
    const Case cases[] = {{0x10000, 740, 1}, {0x100000, 2240, 1}};
    for (const Case& k : cases) {
        c->zoom = k.zoom;
        area->set_view_transform_canvas();
        EXPECT_EQ(c->raster_rect.right, k.rasterRight);
        EXPECT_EQ(c->scroll_scale, k.unit);
    }
    // A raster of 70000 pixels: 70000 / 32767 + 1.
    c->window_rect = Rect{0, 0, 300, 400};
    // 4335 * 16 + 640 = 70000, beyond 32767, the largest signed 16-bit value. The integer division
    // gives 2, plus 1 is 3, and 70000 / 3 is back within that range.
    c->width = 4335;
    c->zoom = 0x100000;
    // These two calls run in this order because the raster is sized from the scale that was just
    // changed.
    c->update_transforms();
    area->compute_raster_rect();
    EXPECT_EQ(c->raster_rect.right, 70000);
    EXPECT_EQ(c->scroll_scale, 3);
    // The width was changed as a bare field while the canvas was made 100 wide, so it is set back
    // before the fixture tears the canvas down.
    c->width = 100;
}

TEST_F(EditAreaTest, ZoomStepsSkipScalesWithinATenthOfAPercent) {
    Picture::canvas* c = MakeCanvas(64, 64);
    ASSERT_NE(c, nullptr);
    EditArea* area = OpenWindow(*c, 200, 200)->GetEditArea();
    struct Case {
        int scale;
        bool in;
        int expected;
    };
    // In 16.16, 98304 is 150 %, 49152 is 75 % and 3277 is 5 %. 0x10020 lies 32 / 65536, about 0.05
    // %, above full size and counts as 100 %, so zooming out goes on to 75 % and does not stop at
    // 65536. At 16x zooming in returns the scale unchanged, and 700, already below the 5 % step,
    // is not raised by zooming out, while zooming in from 600 reaches 3277.
    const Case cases[] = {
        {0x10000, true, 98304}, {0x10020, true, 98304},  {0x100000, true, 0x100000},
        {3277, false, 3277},    {700, false, 700},       {0x10000, false, 49152},
        {98304, false, 65536},  {0x10020, false, 49152}, {600, true, 3277},
    };
    for (const Case& k : cases) {
        c->zoom = k.scale;
        EXPECT_EQ(area->GetNewScaleFactor(k.in), k.expected) << k.scale << " " << k.in;
    }
}

TEST_F(EditAreaTest, ScrollingIsHeldInsideTheRaster) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    RecordingArea* area = OpenWindow(*c, 400, 300)->area();
    // To the right edge of the raster, then one more step right does nothing.
    area->move_window(1000, 0, true);
    // The visible right edge starts at 570 and the raster ends at 740, so 170 of the 1000 pixels
    // asked for are granted.
    EXPECT_EQ(c->visible_raster_rect.right, c->raster_rect.right);
    const int marquee = host.marqueeInvalidations;
    const size_t scrolls = area->scrolls.size();
    // A copy and not a reference, since the later moves change visible_raster_rect itself.
    const Picture::long_rect before = c->visible_raster_rect;
    area->move_window(5, 0, true);
    EXPECT_EQ(host.marqueeInvalidations, marquee);
    EXPECT_EQ(area->scrolls.size(), scrolls);
    EXPECT_EQ(c->visible_raster_rect.left, before.left);
    // A small scroll moves the bits; the picture moves left on the window.
    area->move_window(-30, 20, true);
    ASSERT_FALSE(area->scrolls.empty());
    EXPECT_EQ(area->scrolls.back().dx, -30);
    EXPECT_EQ(area->scrolls.back().dy, 20);
    // From the right edge the left side goes from 340 to 310, and the top from 140 to 160, both
    // inside the raster, so nothing is cut off the move.
    EXPECT_EQ(c->visible_raster_rect.left, before.left - 30);
    EXPECT_EQ(c->visible_raster_rect.top, before.top + 20);
}

TEST_F(EditAreaTest, OverlayLeavesTheRulerBandAlone) {
    Picture::canvas* c = MakeCanvas(50, 50);
    ASSERT_NE(c, nullptr);
    RecordingArea* area = OpenWindow(*c, 200, 100)->area();
    ASSERT_NE(c->ruler, nullptr);
    c->ruler->shown = 1;
    // With the ruler shown, false keeps the 15 pixel band at the top and left out of the overlay's
    // rectangle, and true takes it in. With the ruler hidden, false covers the whole area as well.
    area->invalidateOverlay(false);
    area->invalidateOverlay(true);
    c->ruler->shown = 0;
    area->invalidateOverlay(false);
    ASSERT_EQ(area->overlays.size(), 3u);
    EXPECT_EQ(area->overlays[0].top, 15);
    EXPECT_EQ(area->overlays[0].left, 15);
    // The rectangle is cut at the band and not shifted by it, so the right side stays at the
    // window's width.
    EXPECT_EQ(area->overlays[0].right, 200);
    EXPECT_EQ(area->overlays[1].top, 0);
    EXPECT_EQ(area->overlays[1].left, 0);
    EXPECT_EQ(area->overlays[2].top, 0);
}

TEST_F(EditAreaTest, RegistryFollowsLiveAreasAndTheCurrentOne) {
    Picture::canvas* a = MakeCanvas(20, 20);
    Picture::canvas* b = MakeCanvas(20, 20);
    ASSERT_TRUE(a && b);
    TestWindow* wa = OpenWindow(*a, 100, 100);
    TestWindow* wb = OpenWindow(*b, 100, 100);
    EXPECT_EQ(EditArea::GetFromWindow(wa), wa->GetEditArea());
    EXPECT_EQ(EditArea::GetFromWindow(wb), wb->GetEditArea());
    // Opening the windows may already have registered areas, so the counts are taken first and the
    // test looks at the difference.
    const int aUnregistered = wa->area()->unregistered;
    const int bRegistered = wb->area()->registered;
    EditArea::SetCurrent(wa->GetEditArea());
    EditArea::SetCurrent(wb->GetEditArea());
    // The touch devices follow the current area.
    EXPECT_EQ(wa->area()->unregistered, aUnregistered + 1);
    EXPECT_EQ(wb->area()->registered, bRegistered + 1);
    EXPECT_TRUE(wb->GetEditArea()->IsCurrent());
    EXPECT_EQ(DocWindow::GetCurrent(), wb);
    // wb was opened last, so this removes its window. The registry must forget the area, and the
    // current area must become null and not fall back to wa's.
    windows.pop_back();
    EXPECT_EQ(EditArea::GetFromWindow(wb), nullptr);
    EXPECT_EQ(EditArea::GetCurrent(), nullptr);
}

TEST_F(EditAreaTest, BelowFullSizeTheEditRectEndsWhereThePictureEnds) {
    Picture::canvas* c = MakeCanvas(101, 77);
    ASSERT_NE(c, nullptr);
    EditArea* area = OpenWindow(*c, 400, 300)->GetEditArea();
    // A third leaves fractions, 101 / 3 = 33.67 and 77 / 3 = 25.67, so a size rounded by itself
    // could end a pixel away from the converted corner.
    c->zoom = FixRatio(1, 3);
    area->set_view_transform_canvas();
    // Point takes v first: this is the corner just past the last row and column, which is what
    // right and bottom stand for.
    Point far{77, 101}, w;
    c->_picture_point_to_window_point(&far, &w);
    EXPECT_EQ(c->edit_rect.right, w.h);
    EXPECT_EQ(c->edit_rect.bottom, w.v);
}

} // namespace
} // namespace doc_test

namespace doc_test {
namespace {

// Adds the link between picture code and windows to the fixture. It goes in after the base is set
// up and comes out before the base is torn down, so it is installed only while the fixture is up.
class PictureLinkTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        InstallDocumentWindowsLink(true);
    }
    void TearDown() override {
        InstallDocumentWindowsLink(false);
        DocumentTest::TearDown();
    }
};

TEST_F(PictureLinkTest, ThePictureModelReachesItsWindowThroughTheLink) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    // Longer than 25 characters, so the title has to shorten it. The checks below expect the
    // beginning and the end to survive and the middle to go.
    c->name = TKvoStringUTF8(std::string("a painting with a rather long name.orv"));
    TestWindow* w = OpenWindow(*c, 400, 300);
    EXPECT_EQ(c->GetEditArea(), w->GetEditArea());
    c->zoom = 0x8000;
    c->UpdateWindowTitle();
    const std::wstring title = w->getTitle();
    EXPECT_NE(title.find(L"50"), std::wstring::npos);
    EXPECT_NE(title.find(L"%"), std::wstring::npos);
    EXPECT_NE(title.find(L"a painting"), std::wstring::npos);
    EXPECT_NE(title.find(L"name.orv"), std::wstring::npos);
    EXPECT_EQ(title.find(L"rather long"), std::wstring::npos); // shortened to 25
    // Zoom requests of the picture model go through zoom_window.
    Registered<Picture::IDocumentWindows>::get().zoom_window(0x10042, w->GetEditArea());
    // 65602 is 0x10042, 66 / 65536 above full size: the scale arrives as it was given and is not
    // rounded to 100 %.
    EXPECT_EQ(c->zoom, 65602);
}

TEST_F(PictureLinkTest, ScrollBarStepsMoveByScrollUnitsAndRepaintFromTheCache) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    RecordingArea* area = OpenWindow(*c, 400, 300)->area();
    const Picture::long_rect before = c->visible_raster_rect;
    // The signs are opposite to move_window: -3 moves the visible part 3 to the right and 2 moves
    // it 2 up. The scroll unit is 1 at this size, so steps equal pixels.
    area->MoveViewport(-3, 2);
    EXPECT_EQ(c->visible_raster_rect.left, before.left + 3);
    EXPECT_EQ(c->visible_raster_rect.top, before.top - 2);
    ASSERT_EQ(area->draws.size(), 1u);
    EXPECT_FALSE(area->draws[0]);
    EXPECT_FALSE(g_bItsJustAPaint);
    Rect window{100, 150, 120, 170};
    update_canvas(*area, &window);
    ASSERT_EQ(area->draws.size(), 2u);
    // The flag kept with a draw is false for the scroll step and true for a repaint through
    // update_canvas. g_bItsJustAPaint must be false again afterwards, or a later draw would pass
    // for a mere repaint.
    EXPECT_TRUE(area->draws[1]);
    EXPECT_FALSE(g_bItsJustAPaint);
}

} // namespace
} // namespace doc_test

namespace doc_test {
namespace {

// A redraw request of the picture model names a picture rectangle; the
// link hands it to the edit area as a picture redraw, not as a window
// rectangle that nothing shows.
TEST_F(PictureLinkTest, PictureInvalidationsReachTheAreaAsPictureRedraws) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    RecordingArea* area = OpenWindow(*c, 400, 300)->area();
    c->Invalidate(Rect{10, 20, 30, 40});
    ASSERT_EQ(area->draws.size(), 1u);
    EXPECT_FALSE(area->draws[0]);
    c->Invalidate(Rect{10, 20, 10, 40}); // empty: nothing to redraw
    EXPECT_EQ(area->draws.size(), 1u);
    Rect behind{0, 0, 5, 5};
    // The rectangle is 5 x 5 and not empty, so this route too must lead to one more draw.
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &behind);
    EXPECT_EQ(area->draws.size(), 2u);
}

} // namespace
} // namespace doc_test
