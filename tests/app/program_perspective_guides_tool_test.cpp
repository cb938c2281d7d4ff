// The perspective guides tool in the started program: chosen as tool 37, it
// finds the vanishing points, control points, rotation handles and horizon
// under the pointer (within 5 screen pixels at any zoom), drags them with the
// modifier keys choosing what moves along, shows its cursors, hands the
// dragged guides to the property bar's data sources at the release, and its
// reset switches the guides off until they are set up afresh.
#include "document/doc_event.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "picture/guide_tools_neighbour.h"
#include "own_document_window.h"
#include "program_fixture.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"
#include "transform/perspective_guide_data_sources.h"
#include "transform/perspective_guides_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_perspective_guides_tool_test {

namespace Orvella = Zantiq::Orvella;
namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;
using Orvella::Transform::CPerspectiveGuidesTool;
using Orvella::Transform::Fixed2DVector;
using Hit = std::pair<int64_t, int64_t>;

constexpr int32_t kOne = 0x10000;

class ProgramPerspectiveGuidesTool : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The document in a window of its own, shown whole at 100 %.
        area = app_test::ShowInOwnWindow(*doc, window);
        ASSERT_NE(area, nullptr);
        ASSERT_GE(doc->width, 300);
        ASSERT_GE(doc->height, 200);
    }
    void TearDown() override {
        (void)Tools::set_tool(Tools::kBrushToolNumber);
        Sources().enabled.setValue(false, nullptr);
        Doc::EditArea::SetCurrent(nullptr);
        window.reset();
        DocumentProgramTest::TearDown();
    }
    static Orvella::Transform::PerspectiveGuideDataSources& Sources() {
        return Orvella::Transform::PerspectiveGuideDataSources::getInstance();
    }
    // Three vanishing points (the third switched off), each with two control
    // points, the primary lines and the horizon shown; then the tool.
    CPerspectiveGuidesTool& ThreePointsAndTheTool() {
        Picture::PerspectiveGuidesData& g = doc->perspective_guides;
        g.in_use = g.enabled = true;
        g.primary_visible = g.horizon_visible = true;
        g.num_points = 3;
        const int at[3][6] = {{40, 60, 80, 90, 70, 120}, {250, 60, 200, 100, 210, 150}, {150, 190, 140, 150, 170, 150}};
        for (int i = 0; i < 3; ++i) {
            Picture::VanishingPoint& v = g.points[i];
            v.enable = i < 2;
            v.num_control_points = 2;
            v.position = {at[i][0] * kOne, at[i][1] * kOne};
            v.control_points[0] = {at[i][2] * kOne, at[i][3] * kOne};
            v.control_points[1] = {at[i][4] * kOne, at[i][5] * kOne};
        }
        return Tool();
    }
    CPerspectiveGuidesTool& Tool() {
        EXPECT_TRUE(Tools::set_tool(Orvella::Transform::kPerspectiveGuidesToolNumber));
        auto* tool = dynamic_cast<CPerspectiveGuidesTool*>(Tools::g_Tool().GetCurrentTool());
        EXPECT_NE(tool, nullptr) << "tool 37 is the perspective guides tool";
        return *tool;
    }
    Doc::DocEvent At(int x, int y, uint32_t modifiers = 0) {
        Doc::DocEvent e(area, Doc::DocPoint{0, 0}, true, modifiers);
        e.picturePoint = Doc::DocPoint{x, y};
        return e;
    }
    // A drag through the selector, as the edit area hands it on.
    void Drag(std::vector<std::pair<int, int>> path, uint32_t modifiers = 0) {
        Tools::g_Tool().OnMouseDown(At(path[0].first, path[0].second, modifiers));
        for (size_t i = 1; i < path.size(); ++i)
            Tools::g_Tool().OnMouseMove(At(path[i].first, path[i].second, modifiers));
        Tools::g_Tool().OnMouseUp(At(path.back().first, path.back().second, modifiers));
    }
    // To the nearest pixel: the release hands the guides to the sources as
    // fractions of the canvas, and their listeners write them back.
    static std::pair<int, int> Pixels(const Picture::Fixed2DPoint& p) {
        return {int(std::lround(p.x / 65536.0)), int(std::lround(p.y / 65536.0))};
    }
    static std::pair<int, int> Pixels(const Fixed2DVector& p) { return Pixels(Picture::Fixed2DPoint{p.x, p.y}); }

    std::unique_ptr<Doc::DocWindow> window;
    Doc::EditArea* area = nullptr;
};

TEST_F(ProgramPerspectiveGuidesTool, TheHitTestFindsEachPartWithinFiveScreenPixels) {
    CPerspectiveGuidesTool& tool = ThreePointsAndTheTool();
    ASSERT_EQ(area->one_pixel(), kOne);
    // Handle 0 of point 0's first control point: 125 pixels from (80, 90)
    // toward (40, 60), along the unit (0.8, 0.6).
    Fixed2DVector dir;
    const Fixed2DVector handle = CPerspectiveGuidesTool::GetRotationPoint(*area, 0, 0, 0, &dir);
    EXPECT_EQ(Pixels(handle), std::make_pair(-20, 15));
    EXPECT_NEAR(dir.x / 65536.0, 0.8, 1e-4);
    EXPECT_NEAR(dir.y / 65536.0, 0.6, 1e-4);
    const Fixed2DVector away = CPerspectiveGuidesTool::GetRotationPoint(*area, 0, 0, 1);
    EXPECT_EQ(Pixels(away), std::make_pair(180, 165));

    struct Case {
        const char* what;
        int x, y;
        Hit hit;
    };
    const Case cases[] = {
        {"point 0", 40, 60, {0, -1}},
        {"point 0, five pixels off both ways", 45, 55, {0, -1}},
        {"point 2, switched off", 150, 190, {2, -1}},
        {"point 1's second control point", 211, 148, {1, 1}},
        {"point 0's first control point", 80, 90, {0, 0}},
        {"point 0's first control point's far handle", 180, 165, {0, 65536 * 2 + 0}},
        {"the horizon, between the points", 150, 63, {CPerspectiveGuidesTool::kHorizonTarget, -1}},
        {"six pixels off point 0 and the horizon", 46, 70, {-1, -1}},
        {"nothing", 300, 250, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tool.HitTest(Doc::DocPoint{c.x, c.y}), c.hit);
    }

    // A control point on its vanishing point: the point is found first.
    doc->perspective_guides.points[0].control_points[0] = doc->perspective_guides.points[0].position;
    EXPECT_EQ(tool.HitTest(Doc::DocPoint{40, 60}), Hit(0, -1));

    // At 200% the square is 2.5 picture pixels: 2 off hits, 3 off misses.
    doc->zoom = 0x20000;
    EXPECT_EQ(tool.HitTest(Doc::DocPoint{252, 62}), Hit(1, -1));
    EXPECT_EQ(tool.HitTest(Doc::DocPoint{253, 63}), Hit(-1, -1));
    doc->zoom = kOne;

    // Lines hidden, horizon shown: a press on a point finds only the horizon
    // through it, and off the horizon nothing at all starts.
    doc->perspective_guides.primary_visible = false;
    EXPECT_EQ(tool.HitTest(Doc::DocPoint{250, 60}), Hit(CPerspectiveGuidesTool::kHorizonTarget, -1));
    EXPECT_EQ(tool.HitTest(Doc::DocPoint{200, 100}), Hit(-1, -1));
    const Picture::PerspectiveGuidesData before = doc->perspective_guides;
    Drag({{200, 100}, {220, 130}});
    EXPECT_EQ(doc->perspective_guides.points[1].control_points[0].x, before.points[1].control_points[0].x);

    // Handles out of range give (0, 0).
    for (auto [point, control, side] : {std::tuple{3, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -1, 1}, {0, 0, 2}}) {
        Fixed2DVector untouched{7, 7};
        const Fixed2DVector none = CPerspectiveGuidesTool::GetRotationPoint(*area, point, control, side, &untouched);
        EXPECT_EQ(none.x, 0);
        EXPECT_EQ(none.y, 0);
        EXPECT_EQ(untouched.x, 7);
    }
}

TEST_F(ProgramPerspectiveGuidesTool, DragsMoveWhatTheModifiersSay) {
    struct Case {
        const char* what;
        uint32_t modifiers;
        bool controlsFollow, othersFollow;
    };
    const Case cases[] = {
        {"plain: the point alone", 0, false, false},
        {"Shift: the point with its control points", Tools::kShiftKey, true, false},
        {"Command-Shift: every point and control point", Tools::kCommandKey | Tools::kShiftKey, true, true},
        {"Option-Shift: the point alone", Tools::kOptionKey | Tools::kShiftKey, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreePointsAndTheTool();
        Drag({{40, 60}, {45, 70}, {52, 64}}, c.modifiers);
        const Picture::PerspectiveGuidesData& g = doc->perspective_guides;
        EXPECT_EQ(Pixels(g.points[0].position), std::make_pair(52, 64));
        const int dx = c.controlsFollow ? 12 : 0, dy = c.controlsFollow ? 4 : 0;
        EXPECT_EQ(Pixels(g.points[0].control_points[1]), std::make_pair(70 + dx, 120 + dy));
        const int ox = c.othersFollow ? 12 : 0, oy = c.othersFollow ? 4 : 0;
        EXPECT_EQ(Pixels(g.points[2].position), std::make_pair(150 + ox, 190 + oy)) << "switched off or not";
        EXPECT_EQ(Pixels(g.points[1].control_points[0]), std::make_pair(200 + ox, 100 + oy));
        EXPECT_FALSE(Tools::g_Tool().GetCurrentTool()->busy);
    }

    // A control point alone.
    ThreePointsAndTheTool();
    Drag({{200, 100}, {230, 90}});
    EXPECT_EQ(Pixels(doc->perspective_guides.points[1].control_points[0]), std::make_pair(230, 90));
    EXPECT_EQ(Pixels(doc->perspective_guides.points[1].position), std::make_pair(250, 60));
}

TEST_F(ProgramPerspectiveGuidesTool, TheHorizonFollowsThePointer) {
    // One point: it moves up or down to the pointer's height; the second
    // point's stored place moves with it.
    CPerspectiveGuidesTool& tool = ThreePointsAndTheTool();
    (void)tool;
    Picture::PerspectiveGuidesData& g = doc->perspective_guides;
    g.num_points = 1;
    Drag({{120, 60}, {130, 75}, {135, 90}});
    EXPECT_EQ(Pixels(g.points[0].position), std::make_pair(40, 90));
    EXPECT_EQ(Pixels(g.points[0].control_points[0]), std::make_pair(80, 120));
    EXPECT_EQ(Pixels(g.points[1].position), std::make_pair(250, 90));
    EXPECT_EQ(Pixels(g.points[2].position), std::make_pair(150, 190)) << "the third point stays";

    // Two points on a level horizon, whichever is on the left: the horizon
    // comes onto the pointer.
    for (const bool firstOnTheRight : {false, true}) {
        SCOPED_TRACE(firstOnTheRight ? "first point on the right" : "first point on the left");
        ThreePointsAndTheTool();
        g.num_points = 2;
        if (firstOnTheRight) std::swap(g.points[0], g.points[1]);
        Drag({{150, 60}, {150, 80}, {160, 100}});
        EXPECT_NEAR(g.points[0].position.y / 65536.0, 100.0, 0.01);
        EXPECT_NEAR(g.points[1].position.y / 65536.0, 100.0, 0.01);
        EXPECT_NEAR(g.points[0].position.x / 65536.0, firstOnTheRight ? 250.0 : 40.0, 0.01) << "level: no sideways move";
    }
    // A slanting horizon moves square to itself onto the pointer.
    ThreePointsAndTheTool();
    g.num_points = 2;
    g.points[1].position = {240 * kOne, 160 * kOne};
    Drag({{140, 110}, {120, 150}});
    const Fixed2DVector a{g.points[0].position.x, g.points[0].position.y};
    const Fixed2DVector b{g.points[1].position.x, g.points[1].position.y};
    EXPECT_NEAR(CPerspectiveGuidesTool::DistanceLineToPoint(a, b, Fixed2DVector{120 * kOne, 150 * kOne}), 0.0, 0.02);
    EXPECT_NEAR((b.x - a.x) / 65536.0, 200.0, 0.02) << "the line keeps its slant";
    EXPECT_NEAR((b.y - a.y) / 65536.0, 100.0, 0.02);
}

TEST_F(ProgramPerspectiveGuidesTool, ARotationHandleTurnsTheLineAboutItsControlPoint) {
    ThreePointsAndTheTool();
    Picture::PerspectiveGuidesData& g = doc->perspective_guides;
    // Point 0 at (40, 60), control points (80, 90) and (70, 120). The far
    // handle of the first, at (180, 165), dragged down to (180, 190): the
    // line through (80, 90) and the pointer meets the other guide line
    // (40, 60)-(70, 120), along which the point slides.
    Drag({{180, 165}, {180, 190}});
    const double x = g.points[0].position.x / 65536.0, y = g.points[0].position.y / 65536.0;
    // On the other guide line: y = 2x - 20; on the turned line: y = x + 10.
    EXPECT_NEAR(x, 30.0, 0.01);
    EXPECT_NEAR(y, 40.0, 0.01);
    EXPECT_EQ(Pixels(g.points[0].control_points[0]), std::make_pair(80, 90)) << "the control point stays";
    EXPECT_EQ(Pixels(g.points[0].control_points[1]), std::make_pair(70, 120));

    // Pointer on the other guide line's direction: the lines are parallel,
    // the move is ignored and the next one applies again.
    ThreePointsAndTheTool();
    Tools::g_Tool().OnMouseDown(At(180, 165));
    Tools::g_Tool().OnMouseMove(At(110, 150)); // (80, 90) + (30, 60): parallel to (30, 60)
    EXPECT_EQ(Pixels(g.points[0].position), std::make_pair(40, 60));
    Tools::g_Tool().OnMouseMove(At(180, 190));
    Tools::g_Tool().OnMouseUp(At(180, 190));
    EXPECT_NEAR(g.points[0].position.x / 65536.0, 30.0, 0.01);
}

TEST_F(ProgramPerspectiveGuidesTool, TheReleaseHandsTheGuidesToThePropertyBar) {
    ThreePointsAndTheTool();
    auto& s = Sources();
    EXPECT_TRUE(s.enabled.getValue());
    EXPECT_EQ(s.numPoints.getValue(), 3);
    EXPECT_FLOAT_EQ(s.points[1].x.getValue(), float(250.0 / doc->width)) << "taken when the tool begins";
    const int half = doc->width / 2;
    Tools::g_Tool().OnMouseDown(At(40, 60));
    Tools::g_Tool().OnMouseMove(At(half, 30));
    EXPECT_FLOAT_EQ(s.points[0].x.getValue(), float(40.0 / doc->width)) << "the sources wait for the release";
    Tools::g_Tool().OnMouseUp(At(half, 30));
    EXPECT_FLOAT_EQ(s.points[0].x.getValue(), float(double(half) / doc->width));
    EXPECT_FLOAT_EQ(s.points[0].y.getValue(), float(30.0 / doc->height));
    EXPECT_EQ(Pixels(doc->perspective_guides.points[0].position), std::make_pair(half, 30));
}

TEST_F(ProgramPerspectiveGuidesTool, CursorsFollowWhatLiesUnderThePointer) {
    app_test::RecordedCursors cursors;
    ThreePointsAndTheTool();
    struct Case {
        int x, y, cursor;
    };
    for (const Case& c : {Case{40, 60, 216}, Case{200, 100, 216}, Case{180, 165, 217}, Case{150, 61, 216},
                          Case{300, 250, -1}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Tools::g_Tool().OnTrackCursor(At(c.x, c.y));
        EXPECT_EQ(cursors.last, c.cursor);
    }
    // During a drag the cursor is left alone.
    Tools::g_Tool().OnMouseDown(At(40, 60));
    cursors.last = -100;
    Tools::g_Tool().OnTrackCursor(At(300, 250));
    EXPECT_EQ(cursors.last, -100);
    Tools::g_Tool().OnMouseUp(At(40, 60));
}

// The guides' drawing asks the current tool for its drag and handles.
TEST_F(ProgramPerspectiveGuidesTool, TheDrawingSeesTheToolAndItsDrag) {
    Picture::IGuideTools& drawing = Registered<Picture::IGuideTools>::get();
    Picture::perspective_pick pick;
    ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
    EXPECT_FALSE(drawing.perspective_tool_current(pick));
    ThreePointsAndTheTool();
    ASSERT_TRUE(drawing.perspective_tool_current(pick));
    EXPECT_EQ(pick.state, 0);
    Tools::g_Tool().OnMouseDown(At(210, 150));
    ASSERT_TRUE(drawing.perspective_tool_current(pick));
    EXPECT_EQ(pick.state, CPerspectiveGuidesTool::kMoveControlPoint);
    EXPECT_EQ(pick.point, 1);
    EXPECT_EQ(pick.control, 1);
    Tools::g_Tool().OnMouseUp(At(210, 150));
    double centre[2] = {}, direction[2] = {};
    ASSERT_TRUE(drawing.GetRotationPoint(*doc, 0, 0, 1, centre, direction));
    EXPECT_EQ(int(centre[0]) / kOne, 180);
    EXPECT_NEAR(direction[0], 0.8, 1e-4);
    EXPECT_FALSE(drawing.GetRotationPoint(*doc, 0, 2, 1, centre, direction));
}

TEST_F(ProgramPerspectiveGuidesTool, TheResetSwitchesTheGuidesOffUntilTheyAreSetUpAgain) {
    ThreePointsAndTheTool();
    ASSERT_TRUE(Sources().enabled.getValue());
    Tools::g_Tool().GetCurrentTool()->ResetTool();
    EXPECT_FALSE(doc->perspective_guides.in_use);
    EXPECT_FALSE(doc->perspective_guides.enabled);
    EXPECT_FALSE(Sources().enabled.getValue());
    // A record switched on but never set up (as a stored one may be) reads
    // as off when the tool begins: picking the tool sets nothing up.
    doc->perspective_guides.enabled = true;
    ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
    Tool();
    EXPECT_FALSE(Sources().enabled.getValue());
    EXPECT_FALSE(doc->perspective_guides.in_use);
    // Switched on again, the guides are set up afresh.
    Sources().enabled.setValue(true, nullptr);
    EXPECT_TRUE(doc->perspective_guides.in_use);
    EXPECT_TRUE(doc->perspective_guides.enabled);
}

} // namespace program_perspective_guides_tool_test
