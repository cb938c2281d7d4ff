// Ruler spacing at a zoom, minor ticks and snapping to the ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/doc_event.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "document/guide_options_dialog.h"
#include "document/guides.h"
#include "document/rulers.h"
#include "document_fixture.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using doc_test::DocumentTest;

// The steps are 1, 2, 5 and their multiples by ten, and a value already on a step stays there.
// Anything up to 1, negative numbers included, gives 1; 10.8 has just passed 10 and goes on to 20.
TEST(RulerScale, CeilToScaleSequence) {
    const std::pair<double, double> cases[] = {{-3, 1}, {0, 1},   {1, 1},     {1.5, 2},  {2, 2},
                                               {3, 5},  {7, 10},  {10.8, 20}, {21, 50},  {101, 200}};
    for (auto [x, expected] : cases) EXPECT_EQ(ceilToScaleSequence(x), expected) << x;
}

// The length on screen is the interval times the pixels per unit times the zoom: 2 inches x 72 x
// 0.25 = 36. Below full size an interval that comes out too narrow is multiplied by 2, 5, 10 and
// so on. One inch at 25 % would be 18 pixels, so it doubles; 50 pixels at 10 % would still be 50
// wide at ten times, which is not enough there, and ends at twenty times. The two rows thinned
// this way also lose the permission for fractions.
TEST(RulerScale, MajorIntervalThinsOnlyBelowFullSize) {
    struct Case {
        int16_t unit;
        double resolution, zoom;
        double major, on_screen;
        bool fraction;
    };
    const Case cases[] = {
        {1, 72, 1.0, 50, 50, true},     // pixels at 100 %: a label every 50 pixels
        {1, 72, 0.1, 1000, 100, false}, // 2, 5, 10, 20 times: 1000 pixels apart
        {2, 72, 0.25, 2, 36, false},    // inches at 25 %: every 2 inches
        {2, 72, 2.0, 1, 144, true},     // no thinning at 200 %
        {2, 72, 0.5, 1, 36, true},      // 36 pixels is wide enough for inches
        {3, 254, 1.0, 2, 200, true},    // centimetres at 100 ppcm
        {9, 72, 0.5, 200, 100, false},  // an unknown unit counts in pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " zoom " << c.zoom);
        const ruler_interval r = ruler_major_interval(c.unit, c.resolution, c.zoom);
        EXPECT_DOUBLE_EQ(r.major, c.major);
        EXPECT_NEAR(r.on_screen, c.on_screen, 1e-9);
        EXPECT_EQ(r.fraction_allowed, c.fraction);
    }
}

// Positions are taken from the exact division and then truncated, so errors don't add up: 36 / 8 =
// 4.5 gives 4 for the first tick but 9 for the second. Inches are drawn level by level from the
// finest, which is why the count for 144 is 15 sixteenths, 7 eighths, 3 quarters and 1 half, with
// the same place drawn more than once. At length 20 the tick at 10 appears with length 5 and again
// with 7.
TEST(RulerScale, MinorTicksByUnitAndIntervalLength) {
    struct Case {
        int16_t unit;
        double length;
        int16_t divisions;
        std::vector<ruler_tick> first; // the first ticks in drawing order
        size_t count;
        bool fraction;
    };
    const Case cases[] = {
        {1, 50, 5, {{10, 4}, {20, 4}, {30, 4}, {40, 4}}, 4, false},
        {1, 19, 1, {}, 0, false},
        {2, 144, 16, {{9, 2}, {18, 2}}, 15 + 7 + 3 + 1, true},
        {2, 36, 8, {{4, 4}, {9, 4}}, 7 + 3 + 1, false},
        {2, 20, 4, {{5, 5}, {10, 5}, {15, 5}, {10, 7}}, 4, false},
        {3, 20, 5, {{4, 4}, {8, 4}, {12, 4}, {16, 4}}, 4, false},
        {3, 100, 10, {{10, 4}, {20, 4}, {30, 4}, {40, 4}, {50, 6}}, 9, false},
        {4, 54, 12, {{4, 4}, {9, 4}, {13, 6}}, 11, false},
        {5, 20, 6, {{3, 4}, {6, 4}, {10, 6}}, 5, false},
        {5, 15, 3, {{5, 4}, {10, 4}}, 2, false},
        {7, 100, 0, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " length " << c.length);
        const ruler_minor_ticks t = ruler_minor_ticks_for(c.unit, c.length, true);
        EXPECT_EQ(t.divisions, c.divisions);
        // Has to stop the test on a mismatch, since the loop below indexes the ticks by the
        // expected list.
        ASSERT_EQ(t.ticks.size(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(t.ticks[i].distance, c.first[i].distance) << i;
            EXPECT_EQ(t.ticks[i].length, c.first[i].length) << i;
        }
        EXPECT_EQ(t.half_inch_fraction, c.fraction);
    }
    // The same 144 pixel inch as in the table, but without the caller's permission the half inch
    // gets no fraction.
    EXPECT_FALSE(ruler_minor_ticks_for(2, 144, false).half_inch_fraction);
}

// The result is in unzoomed pixels, while the number of divisions follows the length on screen. A
// 72 pixel inch is split into 16 at full size (4.5), into 8 at 50 % (9) and into 4 at 25 % (18),
// so the steps stay usable when zoomed out. Units 6 and 0 have no divisions of their own and get
// the constant 0.1.
TEST(RulerScale, SubIncrementFollowsZoom) {
    struct Case {
        double zoom, major;
        int16_t unit;
        double expected;
    };
    const Case cases[] = {
        {1.0, 50, 1, 5},    {1.0, 72, 2, 4.5},  {0.5, 72, 2, 9},   {0.25, 72, 2, 18},
        {1.0, 20, 3, 4},    {1.0, 10, 3, 2},    {1.0, 72, 4, 6},   {0.4, 72, 5, 12},
        {0.2, 72, 5, 24},   {1.0, 72, 6, 0.1},  {1.0, 72, 0, 0.1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(compute_sub_increment(c.zoom, c.major, c.unit), c.expected)
            << "unit " << c.unit << " zoom " << c.zoom;
}

// Opens a canvas with pixel rulers that show and snap. Snapping reads the spacing from globals
// that the last drawing of a ruler left behind, so the fixture notes a drawing at 72 pixels per
// inch and 100 % instead of painting one.
class RulerSnapTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        doc = MakeCanvas(200, 200);
        ASSERT_NE(doc, nullptr);
        area = OpenWindow(*doc, 200, 200)->area();
        doc->ruler->unit = 1;
        doc->ruler->shown = 1;
        // The switch for snapping to the ticks; it works together with shown, and both must be set
        // for a point to move.
        doc->ruler->flag = 1;
        note_ruler_drawn(1, 72, 1.0);
    }
    Picture::canvas* doc = nullptr;
    doc_test::RecordingArea* area = nullptr;
};

TEST_F(RulerSnapTest, HorizontalGoesToTheTickOnTheOriginSideVerticalToTheNearest) {
    // The expected positions below are worked out from these two spacings, so the test stops here
    // if they differ.
    ASSERT_DOUBLE_EQ(drawing_increment_no_zoom, 50.0);
    ASSERT_DOUBLE_EQ(ruler_spacing, 10.0);
    // Expected values in 16.16: a half is added and the sum truncated toward
    // zero, so a snapped negative position ends one unit above the tick.
    struct Case {
        double x, y;
        int32_t origin_x, origin_y;
        int32_t snapped_x, snapped_y;
    };
    // At 37.6 the horizontal value falls back to 35, the lower multiple of 5, while the vertical
    // one goes to 40, the nearest multiple of 10. In the last row the offset from the origin is
    // what snaps: 40 - 3 = 37 becomes 35 and lands at 38, and 40 - 2.5 = 37.5 becomes 40 and lands
    // at 42.5, which is 0x2A8000.
    const Case cases[] = {
        {37.6, 37.6, 0, 0, 35 << 16, 40 << 16},
        {-37.6, -37.6, 0, 0, -(35 << 16) + 1, -(40 << 16) + 1},
        {34.9, 34.9, 0, 0, 30 << 16, 30 << 16},
        {40.0, 40.0, 3 << 16, 0x28000, 38 << 16, 0x2A8000}, // origin x rounds to 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        doc->ruler->origin[0] = c.origin_x;
        doc->ruler->origin[1] = c.origin_y;
        // Positions are handed over in 16.16 and changed in place, so the array has to be filled
        // anew for each case.
        int p[2] = {int(c.x * 65536), int(c.y * 65536)};
        snap_to_ruler_ticks(*area, p);
        EXPECT_EQ(p[0], c.snapped_x);
        EXPECT_EQ(p[1], c.snapped_y);
    }
}

TEST_F(RulerSnapTest, NothingMovesUnlessTheRulersShowAndSnap) {
    // One switch on and the other off, both ways round: neither is enough alone.
    for (auto [shown, snap] : {std::pair{0, 1}, std::pair{1, 0}}) {
        doc->ruler->shown = uint8_t(shown);
        doc->ruler->flag = uint8_t(snap);
        int p[2] = {int(37.6 * 65536), int(37.6 * 65536)};
        snap_to_ruler_ticks(*area, p);
        EXPECT_EQ(p[0], int(37.6 * 65536));
        EXPECT_EQ(p[1], int(37.6 * 65536));
    }
    // The last pass of the loop left the flag at 0, so one toggle must turn it on.
    toggle_snap_to_rulers(doc);
    EXPECT_EQ(doc->ruler->flag, 1);
}

TEST_F(RulerSnapTest, ABeforeAnyDrawingOrFarOutPointStaysPut) {
    // Zero stands for a spacing not yet known. The point must come back unchanged rather than be
    // measured against it.
    drawing_increment_no_zoom = 0.0; // no ruler drawn yet
    int p[2] = {int(37.6 * 65536), 0};
    snap_to_ruler_ticks(*area, p);
    EXPECT_EQ(p[0], int(37.6 * 65536));
    note_ruler_drawn(1, 72, 1.0);
    // The distance from this origin to INT32_MAX is 4294967295, more than 32 bits with a sign can
    // hold. Such a point is left where it is.
    doc->ruler->origin[1] = INT32_MIN;
    int far[2] = {0, INT32_MAX};
    snap_to_ruler_ticks(*area, far);
    EXPECT_EQ(far[1], INT32_MAX);
}

// Both rulers are 15 pixels thick and leave the corner square to neither of them: the horizontal
// one begins 15 pixels in from the left, the vertical one 15 pixels down. A press in the corner
// can therefore mean something else, which the click tests rely on.
TEST_F(RulerSnapTest, RulerRectanglesAlongTheTopAndLeft) {
    const ruler_rects r = get_ruler_rects(*area);
    const auto b = area->getBounds();
    EXPECT_EQ(r.horizontal.top, b.y);
    EXPECT_EQ(r.horizontal.left, b.x + 15);
    EXPECT_EQ(r.horizontal.bottom, b.y + 15);
    EXPECT_EQ(r.horizontal.right, b.x + b.width);
    EXPECT_EQ(r.vertical.top, b.y + 15);
    EXPECT_EQ(r.vertical.right, b.x + 15);
    EXPECT_EQ(r.vertical.bottom, b.y + b.height);
    EXPECT_EQ(r.corner.bottom, 15);
    EXPECT_EQ(r.corner.right, 15);
}

// Keeps the texts drawn, with their positions.
class LabelContext : public Zantiq::Orvella::Document::IOverlayContext {
public:
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t) override {}
    void DrawLine(int, int, int, int) override { ++lines; }
    void FillRect(const Rect&) override {}
    // Guide markers arrive here as polygons, so this count tells how many were drawn.
    void DrawPoly(const int*, int, bool) override { ++polys; }
    void DrawText(const std::wstring& text, int x, int y) override { texts.push_back({text, x, y}); }
    struct Text {
        std::wstring text;
        int x, y;
    };
    // The labels of the horizontal ruler that start inside its visible part.
    std::vector<std::pair<std::wstring, int>> HorizontalLabels(int left, int right) const {
        std::vector<std::pair<std::wstring, int>> out;
        // Labels of the horizontal ruler are recognised by y == 0 and an x within the given range,
        // which excludes labels that start left of it.
        for (const Text& t : texts)
            if (t.y == 0 && t.x >= left && t.x < right) out.push_back({t.text, t.x});
        // Sorted by position, so the comparison does not depend on whether the labels before or
        // after the origin were drawn first.
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second < b.second; });
        return out;
    }
    std::vector<Text> texts;
    int lines = 0, polys = 0;
};

// Recomputes the labels from the window position of the origin and compares them with the texts
// drawn. At 100 % the ticks lie 50 pixels apart and a text starts 2 pixels right of its tick: two
// ticks after the origin "100" stands at P.h + 102, and two ticks before it "100" stands at P.h -
// 98, without a minus. The three origins move the zero point so that both directions get covered.
TEST_F(RulerSnapTest, LabelsCountFromTheOriginInBothDirectionsWithoutSign) {
    doc->resolution = 72.0f;
    const ruler_rects r = get_ruler_rects(*area);
    for (int originX : {0, 300, 90}) {
        SCOPED_TRACE(originX);
        doc->ruler->origin[0] = originX << 16;
        int origin[2] = {doc->ruler->origin[0], 0};
        Point P;
        area->picture_fixed_to_window_point(origin, &P);
        LabelContext ctx;
        draw_rulers(*area, ctx);
        std::vector<std::pair<std::wstring, int>> expected;
        // Twenty ticks each way reach 1000 pixels from the origin; those whose text starts outside
        // the ruler are sorted out below.
        for (int k = -20; k <= 20; ++k) {
            const int tick = P.h + 50 * k;
            // Forward labels from the origin on; backward ones only after the
            // ruler's start.
            const bool drawn = k >= 0 ? true : tick > r.horizontal.left;
            if (drawn && tick + 2 >= r.horizontal.left && tick + 2 < r.horizontal.right)
                expected.push_back({std::to_wstring(50 * std::abs(k)), tick + 2});
        }
        EXPECT_EQ(ctx.HorizontalLabels(r.horizontal.left, r.horizontal.right), expected);
        // Drawing must leave the globals that snapping reads at the spacing just shown.
        EXPECT_DOUBLE_EQ(drawing_increment_no_zoom, 50.0);
        EXPECT_DOUBLE_EQ(ruler_spacing, 10.0);
    }
}

TEST_F(RulerSnapTest, AUnitWithoutAnIntervalDrawsNoTicksAndGuideMarkersFollowTheGuides) {
    // This unit yields no divisions, so the drawing has to get by without an interval instead of
    // stepping by zero.
    doc->ruler->unit = 7; // a share of a reference the rulers don't have
    LabelContext ctx;
    draw_rulers(*area, ctx);
    EXPECT_TRUE(ctx.texts.empty());
    doc->ruler->unit = 1;
    // Markers are drawn while guides are shown, whichever ruler they belong to: one vertical and
    // two horizontal guides make the three polygons.
    doc->guides->flag1 = 1;
    add_guide_direct(doc, 20 << 16, true);
    add_guide_direct(doc, 30 << 16, false);
    add_guide_direct(doc, 40 << 16, false);
    LabelContext withGuides;
    draw_rulers(*area, withGuides);
    EXPECT_EQ(withGuides.polys, 3);
}

TEST_F(RulerSnapTest, ToggleAndOriginAndDoubleClicks) {
    doc->ruler->shown = 0;
    // Cleared so that the check after the toggle proves the toggle itself marked the document as
    // changed.
    doc->changes = false;
    const size_t before = area->overlays.size();
    toggle_rulers(area);
    EXPECT_EQ(doc->ruler->shown, 1);
    EXPECT_TRUE(bool(doc->changes));
    EXPECT_GT(area->overlays.size(), before);
    // Without an area the call has to return quietly.
    toggle_rulers(nullptr);

    // Point holds v first, so this is v 30, h 40; the ruler's origin holds the horizontal value
    // first, hence 40 in origin[0].
    Point picture{30, 40}, window;
    area->picture_point_to_window_point(&picture, &window);
    set_new_ruler_origin(*area, window);
    EXPECT_EQ(doc->ruler->origin[0] >> 16, 40);
    EXPECT_EQ(doc->ruler->origin[1] >> 16, 30);

    last_ruler_click = {};
    struct Click {
        uint32_t time;
        int16_t h, v;
        bool doubled;
    };
    // Each click is measured against the one before it, with 30 ticks allowed. Two pixels off
    // still counts as double, three no longer does. The click at 200 comes too late to be one
    // itself but starts the next pair, so 205 counts.
    const Click clicks[] = {
        {100, 50, 5, false}, // the first click
        {110, 52, 7, true},  // 2 pixels away, soon
        {115, 55, 7, false}, // 3 pixels away
        {200, 55, 7, false}, // too late
        {205, 55, 7, true},
    };
    for (const Click& c : clicks)
        EXPECT_EQ(ruler_click_is_double(c.time, Point{c.v, c.h}, 30), c.doubled) << c.time;
}

using namespace Zantiq::Orvella::Document;

// A tool that records the drags the rulers start.
class DragTool : public IDocumentTool {
public:
    int number() override { return toolNumber; }
    bool ReplacementDragActive() override { return dragging; }
    // Keeps the item pointer as well, which lets the tests check that the very guide under the
    // pointer is being dragged.
    void StartReplacementDrag(int operation, void* item) override { drags.push_back({operation, item}); }
    void SetCursor(int n) override { cursors.push_back(n); }
    int toolNumber = 5;
    bool dragging = false;
    std::vector<std::pair<int, void*>> drags;
    std::vector<int> cursors;
};

class RulerOptionsHost : public doc_test::RecordingHost {
public:
    void showRulerOptionsDialog(Picture::canvas*) override { ++options; }
    int options = 0;
};

class RulerClickTest : public RulerSnapTest {
protected:
    void SetUp() override {
        RulerSnapTest::SetUp();
        ASSERT_NE(doc->guides, nullptr);
        // With snapping on, a guide made at window x 60 could be moved to a tick, and the exact
        // positions checked below would not hold.
        doc->ruler->flag = 0; // no snapping to ticks
        // Starts with the guides hidden, so a test can see that making the first one shows them.
        doc->guides->flag1 = 0;
        DocumentTool::set(&tool);
        DocumentHost::set(&options);
        // The last click is global; a leftover from another test could turn the first click here
        // into a double one.
        last_ruler_click = {};
    }
    void TearDown() override {
        DocumentTool::set(nullptr);
        delete_all_guides(doc);
        RulerSnapTest::TearDown();
    }
    // A press at a window point, `time` ticks in.
    void Click(int h, int v, uint32_t time, uint32_t modifiers = 0) {
        DocEvent e(area, DocPoint{h, v}, true, modifiers);
        // The time decides about double clicks. The tests put single clicks 1000 ticks apart and
        // the halves of a double click 10 apart.
        e.when = time;
        ruler_hit(e);
    }
    // The window x of a picture x, and the picture 16.16 x of a window x.
    int WindowX(int32_t fixedX) {
        int p[2] = {fixedX, 0};
        Point w;
        area->picture_fixed_to_window_point(p, &w);
        return w.h;
    }
    DragTool tool;
    RulerOptionsHost options;
};

// Follows one press after another on the top ruler: an empty spot makes a guide and starts
// dragging it, a marker nearby is picked up instead. The guides pile up at 60, 64, 120 and 150,
// and the positions after the locked one are far enough apart that no marker is hit by mistake.
TEST_F(RulerClickTest, TheTopRulerMakesAndPicksUpVerticalGuides) {
    Click(60, 5, 1000);
    std::vector<one_guide_rec*> made = guides_of(doc, true);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(doc->guides->flag1, 1); // the first guide shows the guides
    EXPECT_EQ(WindowX(made[0]->position), 60);
    ASSERT_EQ(tool.drags.size(), 1u);
    EXPECT_EQ(tool.drags[0], (std::pair<int, void*>{kVerticalGuideDrag, made[0]}));
    EXPECT_EQ(tool.cursors.back(), 149);

    // Its marker picks it up again (4 pixels off, a second later).
    Click(64, 8, 2000);
    EXPECT_EQ(guides_of(doc, true).size(), 1u);
    ASSERT_EQ(tool.drags.size(), 2u);
    EXPECT_EQ(tool.drags[1].second, made[0]);

    // Locked, it is passed over: a new guide is made under the pointer.
    made[0]->locked = 1;
    Click(64, 8, 3000);
    EXPECT_EQ(guides_of(doc, true).size(), 2u);
    EXPECT_NE(tool.drags.back().second, made[0]);

    // No drag without a tool or while one runs; the guide is made all the same.
    tool.toolNumber = -1;
    Click(120, 5, 4000);
    tool.toolNumber = 5;
    tool.dragging = true;
    Click(150, 5, 5000);
    // Still the three drags from before: the last two presses made guides without starting any.
    EXPECT_EQ(tool.drags.size(), 3u);
    EXPECT_EQ(guides_of(doc, true).size(), 4u);
}

class DialogCounter : public IDocumentDialogs {
public:
    int runModal(const std::string& layout) override {
        layouts.push_back(layout);
        // A cancelled dialog leaves the guide as it was, so the test can count dialogs without
        // side effects.
        return -1; // cancelled
    }
    std::vector<std::string> layouts;
};

// The first click makes the guide and starts a drag. The second, one pixel away and 10 ticks
// later, finds that guide's marker and opens the options, with neither a second guide nor a second
// drag.
TEST_F(RulerClickTest, ADoubleClickOnAMarkerOpensItsGuidesOptions) {
    DialogCounter dialogs;
    DocumentDialogs::set(&dialogs);
    Click(60, 5, 1000);
    ASSERT_EQ(tool.drags.size(), 1u);
    Click(61, 6, 1010); // the second click of a double click, on the new marker
    EXPECT_EQ(dialogs.layouts.size(), 1u);
    EXPECT_EQ(guides_of(doc, true).size(), 1u);
    EXPECT_EQ(tool.drags.size(), 1u); // nothing is dragged
    DocumentDialogs::set(nullptr);
}

TEST_F(RulerClickTest, TheLeftRulerMakesHorizontalGuides) {
    Click(5, 80, 1000);
    ASSERT_EQ(guides_of(doc, false).size(), 1u);
    EXPECT_TRUE(guides_of(doc, true).empty());
    // The left ruler has its own cursor, 150, where the top one shows 149.
    EXPECT_EQ(tool.cursors.back(), 150);
    ASSERT_EQ(tool.drags.size(), 1u);
    EXPECT_EQ(tool.drags[0].first, kHorizontalGuideDrag);
}

TEST_F(RulerClickTest, OptionClicksOpenTheRulerOptionsNeverAGuide) {
    Click(60, 5, 1000);
    const size_t guides = guides_of(doc, true).size();
    // The press lies right on the marker of the existing guide, so Option must be looked at before
    // any guide is picked up.
    Click(60, 5, 2000, kModOption);
    Click(5, 60, 3000, kModOption);
    EXPECT_EQ(options.options, 2);
    EXPECT_EQ(guides_of(doc, true).size(), guides);
    EXPECT_TRUE(guides_of(doc, false).empty());
    EXPECT_EQ(tool.drags.size(), 1u);
}

TEST_F(RulerClickTest, HiddenGuidesAreLeftAlone) {
    Click(60, 5, 1000);
    // Hiding guides that exist is different from having none: a press with an empty list makes a
    // guide and shows it, while here it does nothing.
    doc->guides->flag1 = 0;
    tool.drags.clear();
    Click(100, 5, 2000);
    EXPECT_EQ(guides_of(doc, true).size(), 1u);
    EXPECT_TRUE(tool.drags.empty());
    // Nothing either while the rulers are hidden.
    doc->ruler->shown = 0;
    doc->guides->flag1 = 1;
    Click(100, 5, 3000);
    EXPECT_EQ(guides_of(doc, true).size(), 1u);
}

// One click in the corner just starts the drag and leaves the origin at (5, 7). The second click
// resets it to zero and starts no further drag.
TEST_F(RulerClickTest, TheCornerDragsTheOriginAndADoubleClickResetsIt) {
    doc->ruler->origin[0] = 5 << 16;
    doc->ruler->origin[1] = 7 << 16;
    Click(5, 5, 1000);
    ASSERT_EQ(tool.drags.size(), 1u);
    EXPECT_EQ(tool.drags[0].first, kRulerOriginDrag);
    EXPECT_EQ(tool.cursors.back(), 216);
    EXPECT_EQ(doc->ruler->origin[0], 5 << 16);
    Click(6, 6, 1010); // the second click of a double click
    EXPECT_EQ(doc->ruler->origin[0], 0);
    EXPECT_EQ(doc->ruler->origin[1], 0);
    EXPECT_EQ(tool.drags.size(), 1u);
}

TEST_F(RulerClickTest, AGuideFollowsThePointerAlongItsRulerAndAnywhereBeyond) {
    Click(60, 5, 1000);
    one_guide_rec* g = guides_of(doc, true).at(0);
    // For a vertical guide the horizontal value alone sets the position; v 10 and v 100 work
    // alike, so a drag may leave the ruler.
    move_guide(*area, g, true, 90, 10); // still over the ruler
    EXPECT_EQ(WindowX(g->position), 90);
    move_guide(*area, g, true, 110, 100);
    EXPECT_EQ(WindowX(g->position), 110);
    doc->guides->flag1 = 0; // hidden guides don't move
    move_guide(*area, g, true, 150, 100);
    EXPECT_EQ(WindowX(g->position), 110);
}

} // namespace
