// Freehand paths and cuts in the program on screen: the quick-curve tool
// turns one drag into a fitted path (one undo step, its recorded line plays
// the same path back; a click makes nothing), Close Shape closes it, and the
// scissors tool cuts a closed path open at a clicked anchor. Bad quick-curve
// lines are refused. A brush stroke near a shape follows its path while
// aligning is on. A click takes the selection away as one undo step.
#include "shapes_on_screen_fixture.h"

#include "commands/command_table.h"
#include "picture/selections_neighbour.h"

#include "picture/undo.h"
#include "shapes/shape_walk.h"
#include "support/session_text.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QToolButton>

#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace quick_curve_window_test {

using shapes_on_screen::ShapesOnScreen;

std::vector<Shapes::control_point> PathOf(Picture::shape* s) {
    int n = 0;
    const Shapes::control_point* r = Shapes::shape_points(s, n);
    return r == nullptr ? std::vector<Shapes::control_point>{} : std::vector<Shapes::control_point>(r, r + n + 1);
}

bool SamePath(const std::vector<Shapes::control_point>& a, const std::vector<Shapes::control_point>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].point == b[i].point) || !(a[i].wing == b[i].wing) || !(a[i].handle == b[i].handle) ||
            (a[i].flags & 0x001F0000u) != (b[i].flags & 0x001F0000u))
            return false;
    return true;
}

TEST_F(ShapesOnScreen, QuickCurveDrawsClosesAndScissorsCut) {
    NewDocumentInView(300, 240);
    auto undoDepth = [&] { return size_t(countqueue(document->get_undo_stack())); };
    auto tool = [&](short number) {
        QToolButton* button = window().toolButton(number);
        ASSERT_NE(button, nullptr) << number;
        button->click();
        ASSERT_EQ(Zantiq::Orvella::Tools::g_Tool().number(), number);
    };
    const std::string head = "is_orvella_3\nscript_version_number version 15\n";

    // A click is too short to fit: nothing is made or recorded as a curve.
    tool(12);
    {
        orvella_test::RecordingChannel clicked;
        QTest::mouseClick(view, Qt::LeftButton, {}, At(150, 120));
        screen_check::Settle();
        EXPECT_TRUE(Layers(document).empty());
        EXPECT_EQ(clicked.text().find("quick_curve_data"), std::string::npos) << clicked.text();
    }

    // A freehand arc, drawn in small steps with pauses between them.
    const size_t depth = undoDepth();
    orvella_test::RecordingChannel channel;
    {
        const QPoint start = At(40, 150);
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        for (int i = 1; i <= 40; ++i) {
            const double t = i / 40.0;
            const QPoint p = At(40 + int(200 * t), 150 - int(400 * t * (1 - t)));
            QTest::mouseMove(view, p, 20);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, At(240, 150), 20);
        screen_check::Settle();
    }
    const std::string recorded = channel.text();
    std::vector<Picture::cruiser*> layers = Layers(document);
    ASSERT_EQ(layers.size(), 1u) << recorded;
    auto* curve = dynamic_cast<Picture::shape*>(layers[0]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_NE(curve->flags & Shapes::kShapePathOpen, 0u) << "an open arc";
    const std::vector<Shapes::control_point> drawn = PathOf(curve);
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_LE(drawn.size(), 12u) << "fitted, not one segment per sample";
    EXPECT_NEAR(drawn.front().point.x >> 16, 40, 3);
    EXPECT_NEAR(drawn[drawn.size() - 2].point.x >> 16, 240, 3);
    ASSERT_EQ(recorded.rfind("quick_curve_data size ", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("  hex_data  "), std::string::npos);

    // Undone, the arc goes; its line draws it again.
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(Layers(document).empty());
    ASSERT_EQ(shell->handle({"play", scratch.write("curve.txt", head + recorded)}), "");
    layers = Layers(document);
    ASSERT_EQ(layers.size(), 1u);
    curve = dynamic_cast<Picture::shape*>(layers[0]);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(SamePath(PathOf(curve), drawn)) << "played back";

    // Close Shape closes the selected open path with a straight run.
    SelectOnly(document, curve);
    const size_t before_close = undoDepth();
    {
        orvella_test::RecordingChannel closing;
        ASSERT_TRUE(execute_command("MenuShapes|Close_Shape",
                                    CMDParams(0, 0, "MenuShapes|Close_Shape", "", "MenuShapes|Close_Shape")));
        EXPECT_EQ(closing.text(), "quick_curve_close\n");
    }
    EXPECT_EQ(curve->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_EQ(undoDepth(), before_close + 1);
    int n = 0;
    const Shapes::control_point* r = Shapes::shape_points(curve, n);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[n - 1].handle, r[0].point) << "the closing run ends at the first anchor";

    // The scissors cut the closed path open at its first anchor.
    tool(17);
    const QPoint anchor = At((r[0].point.x + 0x8000) >> 16, (r[0].point.y + 0x8000) >> 16);
    const size_t before_cut = undoDepth();
    orvella_test::RecordingChannel cutting;
    QTest::mouseClick(view, Qt::LeftButton, {}, anchor);
    screen_check::Settle();
    EXPECT_EQ(cutting.text().rfind("scissors_click", 0), 0u) << cutting.text();
    EXPECT_NE(curve->flags & Shapes::kShapePathOpen, 0u) << "cut open";
    EXPECT_EQ(undoDepth(), before_cut + 1);

    // Lines with a size out of range, a bad digit or too few bytes are
    // refused as they are read; bytes that are no packed shape are refused
    // as they play. Either way the play fails and nothing changes.
    const size_t count = Layers(document).size();
    for (const char* bad : {"quick_curve_data size -1\n", "quick_curve_data size 100000001\n",
                            "quick_curve_data size 2\n  hex_data  0G\n", "quick_curve_data size 4\n  hex_data  0102\n",
                            "quick_curve_data size 3\n  hex_data  010203\n"}) {
        const std::string answer = shell->handle({"play", scratch.write("bad.txt", head + bad)});
        EXPECT_NE(answer.find("could not play"), std::string::npos) << bad << answer;
        EXPECT_EQ(Layers(document).size(), count) << bad;
    }

    // With aligning to the path on, a brush stroke drawn 12 pixels below a
    // rectangle's top side (and far from the arc) is painted along the side.
    ASSERT_EQ(shell->handle({"play", scratch.write("box.txt", head + "make_shape type 101 top 190 left 60 bottom 230 "
                                                                     "right 260 flags 2\n")}),
              "");
    for (Picture::cruiser* item : Layers(document)) item->selected = false;
    Registered<Picture::ILayersModel>::get().set_floating_picture(document, nullptr, false, false);
    ASSERT_TRUE(execute_command("MenuOther|Toggle_Snap_To_Path",
                                CMDParams(0, 0, "MenuOther|Toggle_Snap_To_Path", "", "MenuOther|Toggle_Snap_To_Path")));
    tool(1);
    const uint32_t paper = DocumentPixel(160, 40);
    DragOn(view, At(100, 202), At(220, 202), {}, 24);
    screen_check::Settle();
    EXPECT_NE(DocumentPixel(160, 190), paper) << "painted along the side";
    EXPECT_EQ(DocumentPixel(160, 202), paper) << "not where the pointer went";
    ASSERT_TRUE(execute_command("MenuOther|Toggle_Snap_To_Path",
                                CMDParams(0, 0, "MenuOther|Toggle_Snap_To_Path", "", "MenuOther|Toggle_Snap_To_Path")));
}


TEST_F(ShapesOnScreen, QuickCurveClickTakesTheSelectionAwayAsOneUndoStep) {
    NewDocumentInView(200, 160);
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    QToolButton* button = window().toolButton(12);
    ASSERT_NE(button, nullptr);

    ASSERT_TRUE(execute_command("MenuSelect|All", CMDParams{}));
    ASSERT_TRUE(selections.is_selection(document));
    button->click();
    const int depth = countqueue(document->get_undo_stack());
    QTest::mouseClick(view, Qt::LeftButton, {}, At(100, 80));
    screen_check::Settle();
    EXPECT_FALSE(selections.is_selection(document)) << "a click deselects";
    EXPECT_EQ(countqueue(document->get_undo_stack()), depth + 1);
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(selections.is_selection(document)) << "Undo brings the selection back";

    // The screen shows the document once the tool's overlay is put away.
    EXPECT_TRUE(Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber));
    screen_check::Settle();
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

} // namespace quick_curve_window_test
