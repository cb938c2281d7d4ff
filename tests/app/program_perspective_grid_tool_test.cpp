// The perspective grid tool in the started program: turning the perspective
// grid on makes it current; it finds the edge point, the vanishing point and
// the lines through them within 10 pixels, shows a cursor for each, and drags
// what it found, one coordinate for a line; with the grid off a press does
// nothing.
#include "document/doc_event.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/grid.h"
#include "picture/canvas.h"
#include "picture/guide_overlay.h"
#include "own_document_window.h"
#include "program_fixture.h"
#include "tools/perspective_grid_tool.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_perspective_grid_tool_test {

namespace Orvella = Zantiq::Orvella;
namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;
using Grid = Tools::CPerspectiveGridTool;

// Drives the perspective grid tool through the same mouse events the program sends and reads the
// result back from the one global grid record. The fixture switches the grid on, which also
// selects the tool, and places the two points far enough apart that their lines can be told apart.
// Events are written in picture coordinates and converted to window coordinates on the way in.
// Grid record, tracing flag and current tool outlive a test, so they are saved or reset around
// each one.
class ProgramPerspectiveGridTool : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The document in a window of its own, shown whole at 100 %.
        area = app_test::ShowInOwnWindow(*doc, window);
        ASSERT_NE(area, nullptr);
        // Saved before the grid is switched on, so what goes back at the end is the state from
        // before this test.
        saved = Picture::global_grid_read();
        savedTracing = Picture::grid_tracing;
        set_perspective_grid_on(true);
        ASSERT_TRUE(get_perspective_grid_on());
        // The vanishing point at (150, 100), the edge point at (250, 200).
        (void)set_grid_vanish(Point{100, 150});
        (void)set_grid_edges(Point{200, 250});
        Picture::global_grid_data().vertical_visible = true;
    }
    void TearDown() override {
        set_perspective_grid_on(false);
        // Restored after the grid is switched off, so whatever switching off writes to the record
        // or the flag is overwritten by the saved values.
        Picture::global_grid_data() = saved;
        Picture::grid_tracing = savedTracing;
        (void)Tools::set_tool(Tools::kBrushToolNumber);
        // The current edit area is cleared while the window still exists, so it does not stay
        // current past the window's end.
        Doc::EditArea::SetCurrent(nullptr);
        window.reset();
        DocumentProgramTest::TearDown();
    }
    Doc::DocEvent At(int x, int y) {
        // Point takes the vertical coordinate first, so x and y swap places here; Point{100, 150}
        // in the set-up likewise means x 150, y 100.
        Point picture{int16_t(y), int16_t(x)}, shown{0, 0};
        area->picture_point_to_window_point(&picture, &shown);
        return Doc::DocEvent(area, Doc::DocPoint{shown.h, shown.v}, true, 0);
    }
    void Drag(int x0, int y0, int x1, int y1) {
        Tools::g_Tool().OnMouseDown(At(x0, y0));
        // The halfway move makes the drag arrive in two steps, so a tool that added up offsets
        // wrongly would end elsewhere than the release point.
        Tools::g_Tool().OnMouseMove(At((x0 + x1) / 2, (y0 + y1) / 2));
        Tools::g_Tool().OnMouseMove(At(x1, y1));
        Tools::g_Tool().OnMouseUp(At(x1, y1));
    }
    static std::string Points() {
        const Picture::grid_record& g = Picture::global_grid_read();
        return "V " + std::to_string(g.vanish.h) + "," + std::to_string(g.vanish.v) + " E " +
               std::to_string(g.edges.h) + "," + std::to_string(g.edges.v);
    }

    std::unique_ptr<Doc::DocWindow> window;
    Doc::EditArea* area = nullptr;
    Picture::grid_record saved;
    bool savedTracing = false;
};

// The static hit test is asked in picture coordinates and the cursor through a window event, so
// both routes must agree on the part found.
TEST_F(ProgramPerspectiveGridTool, TheHitTestFindsEachPartWithinTenPixels) {
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kPerspectiveGridToolNumber) << "the grid on makes the tool current";
    ASSERT_NE(dynamic_cast<Grid*>(Tools::g_Tool().GetCurrentTool()), nullptr);
    struct Case {
        const char* what;
        int x, y;
        Grid::Part part;
        int cursor;
    };
    // The reach is measured along each axis: (140, 110) is 10 away both ways, about 14 on the
    // diagonal, and still hits the vanishing point at (150, 100).
    const Case cases[] = {
        {"the edge point", 258, 192, Grid::kEdgePoint, 216},
        {"the vanishing point", 140, 110, Grid::kVanishingPoint, 216},
        {"the horizontal through the edge point", 40, 205, Grid::kEdgeHorizontal, 119},
        {"the vertical through the edge point", 245, 40, Grid::kEdgeVertical, 118},
        {"ten above the horizon", 40, 90, Grid::kHorizon, 119},
        {"eleven above the horizon", 40, 89, Grid::kNothing, 160},
        {"the vertical beats the horizon", 255, 95, Grid::kEdgeVertical, 118},
        {"nothing", 40, 150, Grid::kNothing, 160},
    };
    app_test::RecordedCursors cursors;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Grid::HitTest(c.x, c.y), c.part);
        Tools::g_Tool().OnTrackCursor(At(c.x, c.y));
        EXPECT_EQ(cursors.last, c.cursor);
    }
    // Near both lines' heights but on neither point: the edge's line first.
    (void)set_grid_edges(Point{108, 250});
    // Height 104 is 4 from the edge's line at 108 and 4 from the horizon at 100, so the order of
    // the checks decides.
    EXPECT_EQ(Grid::HitTest(40, 104), Grid::kEdgeHorizontal);
    // Vertical lines hidden: the edge point is its horizontal line.
    Picture::global_grid_data().vertical_visible = false;
    EXPECT_EQ(Grid::HitTest(250, 108), Grid::kEdgeHorizontal);
    EXPECT_EQ(Grid::HitTest(250, 40), Grid::kNothing);
    // The grid off: nothing.
    Picture::grid_tracing = false;
    EXPECT_EQ(Grid::HitTest(150, 100), Grid::kNothing);
}

TEST_F(ProgramPerspectiveGridTool, DragsMoveThePointOrTheOneCoordinateOfTheLine) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        const char* after;
    };
    // A dragged point lands on the pointer and does not keep the press offset: pressed at (252,
    // 198) and released at (300, 230), the edge point ends at (300, 230), not (298, 232).
    const Case cases[] = {
        {"the edge point follows", 252, 198, 300, 230, "V 150,100 E 300,230"},
        {"the vanishing point follows", 150, 100, 120, 60, "V 120,60 E 250,200"},
        {"the edge's horizontal: its height", 40, 200, 70, 260, "V 150,100 E 250,260"},
        {"the edge's vertical: its place across", 250, 40, 320, 90, "V 150,100 E 320,200"},
        {"the horizon: its height", 40, 100, 10, 50, "V 150,50 E 250,200"},
        {"nothing", 40, 150, 90, 170, "V 150,100 E 250,200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)set_grid_vanish(Point{100, 150});
        (void)set_grid_edges(Point{200, 250});
        Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Points(), c.after);
        EXPECT_FALSE(Tools::g_Tool().GetCurrentTool()->busy);
        EXPECT_EQ(dynamic_cast<Grid*>(Tools::g_Tool().GetCurrentTool())->part(), Grid::kNothing);
    }
    // With the grid hidden a press starts nothing.
    Picture::grid_tracing = false;
    // The press is exactly on the vanishing point, so the hidden grid is what stops it. The points
    // compared below are those the last case left in place.
    Tools::g_Tool().OnMouseDown(At(150, 100));
    EXPECT_FALSE(Tools::g_Tool().GetCurrentTool()->busy);
    Tools::g_Tool().OnMouseMove(At(100, 30));
    Tools::g_Tool().OnMouseUp(At(100, 30));
    EXPECT_EQ(Points(), "V 150,100 E 250,200");
}

} // namespace program_perspective_grid_tool_test
