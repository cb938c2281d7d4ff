// The pen and the direct selection tool in the started program: the pen,
// chosen from the toolbox, draws a shape layer with three clicks and closes
// it on the first point; the direct selection tool drags one of its points;
// Edit > Undo takes the drag back, and the arrow keys and Edit > Clear work
// on the selected points; a dragged pen press pulls the handles, the command
// key makes the pen the shape pointer, shift-clicks and marquees select.
#include "window_fixture.h"

#include "picture/picture.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"
#include "tools/direct_selection_tool.h"
#include "tools/pen_tool.h"

#include <QToolButton>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class PenWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(120, 100);
    }
    void Pick(short tool) {
        QToolButton* button = window().toolButton(tool);
        ASSERT_NE(button, nullptr) << "the toolbox has tool " << tool;
        button->click();
        ASSERT_EQ(Orvella::Tools::g_Tool().number(), tool);
    }
    void Click(QPoint p) {
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
        screen_check::Settle();
    }
    std::vector<Picture::shape*> Shapes() const {
        std::vector<Picture::shape*> out;
        for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
            if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
        return out;
    }
    static std::vector<std::pair<int, int>> Anchors(Picture::shape* s) {
        std::vector<std::pair<int, int>> out;
        int n = 0;
        Shapes::control_point* r = Shapes::shape_points(s, n);
        for (int i = 0; r != nullptr && i < n; ++i)
            out.emplace_back((r[i].point.x + 0x8000) >> 16, (r[i].point.y + 0x8000) >> 16);
        return out;
    }
    // The screen against the document with the editing overlay put away: the
    // shapes' pixels only (a tool that shows no points, the shape marquee off).
    std::string ShapesMismatch() {
        const short tool = short(Orvella::Tools::g_Tool().number());
        EXPECT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
        const bool marquee = Shapes::display_shape_marquee();
        if (marquee) Shapes::toggle_display_shape_marquee();
        screen_check::Settle();
        const std::string mismatch = Mismatch();
        if (marquee) Shapes::toggle_display_shape_marquee();
        EXPECT_TRUE(Orvella::Tools::set_tool(tool));
        screen_check::Settle();
        return mismatch;
    }
};

TEST_F(PenWindow, ThreeClicksAndACloseMakeAShapeThatTheDirectSelectionToolEdits) {
    Pick(Orvella::Tools::kPenToolNumber);
    Click(At(20, 20));
    Click(At(80, 20));
    Click(At(80, 70));
    ASSERT_EQ(Shapes().size(), 1u) << "one shape layer for the whole path";
    Picture::shape* s = Shapes()[0];
    EXPECT_NE(s->flags & Shapes::kShapePathOpen, 0u);
    Click(At(20, 20));
    EXPECT_EQ(s->flags & Shapes::kShapePathOpen, 0u) << "a click on the first point closes the path";
    using Points = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Anchors(s), (Points{{20, 20}, {80, 20}, {80, 70}}));
    EXPECT_EQ(document->selected_cruiser, s);

    // The direct selection tool drags the second anchor 10 pixels down.
    Pick(Orvella::Tools::kDirectSelectionTool);
    DragOn(view, At(80, 20), At(80, 30));
    screen_check::Settle();
    EXPECT_EQ(Anchors(s), (Points{{20, 20}, {80, 30}, {80, 70}}));
    EXPECT_EQ(ShapesMismatch(), "") << "the path's old place is redrawn after the drag";
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(Anchors(s), (Points{{20, 20}, {80, 20}, {80, 70}})) << "the drag is one undo step";
    EXPECT_EQ(ShapesMismatch(), "") << "after undo";

    // A click selects the anchor alone; an arrow key moves it a pixel.
    Click(At(80, 70));
    QTest::keyClick(view, Qt::Key_Left);
    screen_check::Settle();
    EXPECT_EQ(Anchors(s), (Points{{20, 20}, {80, 20}, {79, 70}}));

    // A marquee round the first two anchors selects them; Edit > Clear cuts
    // them away.
    DragOn(view, At(10, 10), At(90, 25));
    screen_check::Settle();
    // Dragging the selected pair moves both; their old place is redrawn.
    DragOn(view, At(20, 20), At(20, 12));
    screen_check::Settle();
    EXPECT_EQ(Anchors(s), (Points{{20, 12}, {80, 12}, {79, 70}}));
    EXPECT_EQ(ShapesMismatch(), "") << "after dragging the selected points";
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(Anchors(s), (Points{{20, 20}, {80, 20}, {79, 70}}));
    EXPECT_EQ(ShapesMismatch(), "") << "after undoing the points' drag";
    DragOn(view, At(10, 10), At(90, 25));
    screen_check::Settle();
    Menu("MenuEdit|Clear");
    screen_check::Settle();
    ASSERT_EQ(Shapes().size(), 1u);
    EXPECT_EQ(Anchors(Shapes()[0]), (Points{{79, 70}}));
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(Anchors(s).size(), 3u);
}

TEST_F(PenWindow, DraggedPressesPullHandlesAndShiftClicksToggleTheSelection) {
    Pick(Orvella::Tools::kPenToolNumber);
    Click(At(20, 50));
    // A drag after the press pulls the new anchor's handle out; the handle
    // before it mirrors through the anchor.
    DragOn(view, At(60, 50), At(70, 40));
    screen_check::Settle();
    ASSERT_EQ(Shapes().size(), 1u);
    Picture::shape* s = Shapes()[0];
    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(s, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ((r[1].wing.x + 0x8000) >> 16, 70);
    EXPECT_EQ((r[1].wing.y + 0x8000) >> 16, 40);
    EXPECT_EQ((r[0].handle.x + 0x8000) >> 16, 50);
    EXPECT_EQ((r[0].handle.y + 0x8000) >> 16, 60);

    // With the command key the pen is the shape pointer: a click on an
    // anchor selects it and adds no point.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier | Qt::MetaModifier, At(20, 50));
    screen_check::Settle();
    r = Shapes::shape_points(s, n);
    EXPECT_EQ(n, 2);

    Pick(Orvella::Tools::kDirectSelectionTool);
    Click(At(20, 50));
    r = Shapes::shape_points(s, n);
    ASSERT_NE(r[0].flags & 0x00200000u, 0u) << "the clicked anchor is selected";
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, At(20, 50));
    screen_check::Settle();
    r = Shapes::shape_points(s, n);
    EXPECT_EQ(r[0].flags & 0x00200000u, 0u) << "shift-click deselects it";
    // A marquee from empty canvas round the first anchor selects it alone.
    DragOn(view, At(10, 40), At(30, 60));
    screen_check::Settle();
    r = Shapes::shape_points(s, n);
    EXPECT_NE(r[0].flags & 0x00200000u, 0u);
    EXPECT_EQ(r[1].flags & 0x00200000u, 0u);
}

} // namespace
