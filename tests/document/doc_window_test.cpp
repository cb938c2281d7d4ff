/*
 * Checks the geometry of a document window: where the edit area and its two scroll bars lie, how
 * they follow a resize or full screen, and what size the window would ideally have. The tests open
 * a headless window on a real canvas, change the window, canvas zoom or host working area, and
 * then read back view frames and the canvas's window_rect. Activation and mouse tracking are
 * checked on the same kind of window.
 */
#include "document/documents.h"
#include "document_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace doc_test {
namespace {

using DocWindowTest = DocumentTest;
using URect = Zantiq::Orvella::Platform::Rect;

void ExpectFrame(const View* v, URect expected) {
    const URect f = v->getFrame();
    EXPECT_EQ(f.x, expected.x);
    EXPECT_EQ(f.y, expected.y);
    EXPECT_EQ(f.width, expected.width);
    EXPECT_EQ(f.height, expected.height);
}

TEST_F(DocWindowTest, ControlsLayOutAndFollowTheWindowsSize) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 485, 385); // a 500 x 400 window
    const auto& children = w->getChildren();
    ASSERT_EQ(children.size(), 3u);
    ExpectFrame(children[0], URect{0, 0, 485, 385});
    ExpectFrame(children[1], URect{485, 0, 16, 385}); // one pixel of overlap
    ExpectFrame(children[2], URect{0, 385, 485, 16});
    EXPECT_TRUE(dynamic_cast<ScrollBar*>(children[1])->isVertical());
    EXPECT_FALSE(dynamic_cast<ScrollBar*>(children[2])->isVertical());

    // The first two arguments are changes in size, not a new size: 485 + 100 = 585 and 385 + 50 =
    // 435.
    ASSERT_TRUE(w->resize(100, 50, true, true));
    ExpectFrame(children[0], URect{0, 0, 585, 435});
    ExpectFrame(children[1], URect{585, 0, 16, 435});
    ExpectFrame(children[2], URect{0, 435, 585, 16});
    // The image area follows the window less the scroll bars.
    EXPECT_EQ(c->window_rect.right, 585);
    EXPECT_EQ(c->window_rect.bottom, 435);
    // The centre is kept in 16.16 fixed point, so half of 585 is 585 * 0x8000 and the odd pixel's
    // half is not lost.
    EXPECT_EQ(c->window_centre[0], 585 * 0x8000);
}

TEST_F(DocWindowTest, ScrollBarsCountTheRasterInScrollUnits) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 400, 300);
    auto* vertical = dynamic_cast<ScrollBar*>(w->getChildren()[1]);
    auto* horizontal = dynamic_cast<ScrollBar*>(w->getChildren()[2]);
    int range = -1, position = -1;
    ASSERT_TRUE(vertical->getNewValues(range, position));
    // The range is what lies hidden on both sides of the visible part. Rows 140 to 440 of 580
    // show, leaving 140 below and 140 above, so the range is 280 and the position is the 140
    // above.
    EXPECT_EQ(range, 580 - 440 + 140);
    EXPECT_EQ(position, 140);
    ASSERT_TRUE(horizontal->getNewValues(range, position));
    EXPECT_EQ(range, 740 - 570 + 170);
    EXPECT_EQ(position, 170);
    // A visible part beyond the raster gives no negative range.
    c->visible_raster_rect = Picture::long_rect{0, 0, 300, 2000};
    // Unclamped, this would be 740 - 2000 + 0 = -1260.
    ASSERT_TRUE(horizontal->getNewValues(range, position));
    EXPECT_EQ(range, 0);
}

TEST_F(DocWindowTest, FullScreenGivesTheWholeWindowToTheImageArea) {
    Picture::canvas* c = MakeCanvas(100, 100);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 400, 300);
    // With the controls hidden the area gains the 15 pixels of each bar: 400 + 15 = 415 and 300 +
    // 15 = 315. The way back clears the flag before the window lays itself out again.
    w->fullScreenMode = true;
    w->ShowControls(false);
    EXPECT_EQ(c->window_rect.right, 415);
    EXPECT_EQ(c->window_rect.bottom, 315);
    ExpectFrame(w->GetEditArea(), URect{0, 0, 415, 315});
    w->fullScreenMode = false;
    w->window_out_of_full_screen(false);
    EXPECT_EQ(c->window_rect.right, 400);
    EXPECT_EQ(c->window_rect.bottom, 300);
}

TEST_F(DocWindowTest, MouseLocationAndContainment) {
    Picture::canvas* c = MakeCanvas(10, 10);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 85, 35); // a 100 x 50 window
    // The call compares the point with the one from the call before and then remembers it, so
    // asking twice gives a different answer.
    EXPECT_FALSE(w->LastGlobalMouseLocation(Point{5, 6}));
    EXPECT_TRUE(w->LastGlobalMouseLocation(Point{5, 6}));
    EXPECT_FALSE(w->LastGlobalMouseLocation(Point{5, 7}));
    EXPECT_TRUE(w->containsPoint(Point{0, 0}));
    // A Point holds the vertical part first: row 49, column 99 is the last pixel inside 100 x 50,
    // and the bottom and right edges lie outside.
    EXPECT_TRUE(w->containsPoint(Point{49, 99}));
    EXPECT_FALSE(w->containsPoint(Point{50, 99}));
    EXPECT_FALSE(w->containsPoint(Point{49, 100}));
}

// A working area the sizing tests choose.
class AreaHost : public RecordingHost {
public:
    Rect maxEditWindowRect() override { return working; }
    Rect working{0, 0, 0, 0};
};

TEST_F(DocWindowTest, IdealSizeShowsTheWholeCanvasWithinTheWorkingArea) {
    AreaHost sized;
    // This host lives on the stack, so the fixture's host has to be installed again before the
    // test returns; TearDown still closes windows after that.
    DocumentHost::set(&sized);
    const WindowStructure saved = window_structure();
    window_structure() = WindowStructure{22, 0, 0, 0, 15, 15};
    Picture::canvas* c = MakeCanvas(300, 200);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 100, 100);
    struct Case {
        int zoom;
        Rect working;
        int width, height;
    };
    // Available: 1000 - 22 - 2 = 976 rows, 1200 - 2 = 1198 columns.
    const Case cases[] = {
        {0x10000, Rect{0, 0, 1000, 1200}, 315, 215},
        {0x20000, Rect{0, 0, 1000, 1200}, 615, 415},
        {0x40000, Rect{0, 0, 1000, 1200}, 1198, 815},
        {0x80000, Rect{0, 0, 1000, 1200}, 1198, 976},
        {0x8000, Rect{0, 0, 1000, 1200}, 165, 115},
    };
    for (const Case& k : cases) {
        c->zoom = k.zoom;
        sized.working = k.working;
        const uint32_t packed = w->GetIdealSize();
        // Width is in the upper 16 bits, height in the lower. At 0x20000, twice full size, 300 * 2
        // + 15 = 615 and 200 * 2 + 15 = 415; at 0x40000 the width of 1215 is cut to the 1198
        // available.
        EXPECT_EQ(int(packed >> 16), k.width) << k.zoom;
        EXPECT_EQ(int(packed & 0xffff), k.height) << k.zoom;
    }
    window_structure() = saved;
    DocumentHost::set(&host);
}

TEST_F(DocWindowTest, ActivationMakesTheAreaCurrent) {
    Picture::canvas* c = MakeCanvas(10, 10);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 100, 100);
    w->OnActivate(true);
    EXPECT_EQ(EditArea::GetCurrent(), w->GetEditArea());
    w->OnActivate(false);
    EXPECT_NE(w->lastDeactivation, 0u);
}

} // namespace
} // namespace doc_test
