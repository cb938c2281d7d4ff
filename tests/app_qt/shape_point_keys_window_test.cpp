// Home, End, Page Up and Page Down in the program on screen: with the direct
// selection tool and one control point selected, each key moves the
// selection to the first, last, previous or next anchor of the shape, with
// no wrapping and no undo step; with another tool the keys leave it.
#include "picture/canvas.h"
#include "picture/undo.h"
#include "shapes/point_selection.h"
#include "shapes/shape_walk.h"
#include "support/test_support.h"
#include "tools/direct_selection_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QTest>
#include <QToolButton>

#include "shapes_on_screen_fixture.h"

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_point_keys_window_test {

using shapes_on_screen::ShapesOnScreen;

std::vector<int> SelectedAnchors(Picture::shape* s) {
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*s->points);
    std::vector<int> selected;
    for (int i = 0; i < s->point_count; ++i)
        if (p[i].flags & Shapes::kPointSelected) selected.push_back(i);
    return selected;
}

TEST_F(ShapesOnScreen, PagingKeysWalkTheSelectedPointAlongTheShape) {
    NewDocumentInView(240, 200);
    Picture::canvas* doc = document;
    ASSERT_EQ(shell->handle({"play", scratch.write("oval.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                               "make_shape type 102 top 40 left 40 bottom 150 "
                                                               "right 190 flags 0\n")}),
              "");
    ASSERT_EQ(Layers(doc).size(), 1u);
    auto* oval = dynamic_cast<Picture::shape*>(Layers(doc)[0]);
    ASSERT_NE(oval, nullptr);
    const int last = oval->point_count - 1;
    ASSERT_GE(last, 3);

    QToolButton* button = window().toolButton(Zantiq::Orvella::Tools::kDirectSelectionTool);
    ASSERT_NE(button, nullptr);
    button->click();
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*oval->points);
    const QPoint anchor1 = At((p[1].point.x + 0x8000) >> 16, (p[1].point.y + 0x8000) >> 16);
    DragOn(view, anchor1, anchor1, {}, 1);
    ASSERT_EQ(SelectedAnchors(oval), std::vector<int>{1});
    const int undos = countqueue(doc->get_undo_stack());

    struct Step {
        Qt::Key key;
        int selected;
    };
    const Step steps[] = {
        {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1}, {Qt::Key_Home, 0},    {Qt::Key_PageUp, 0},
        {Qt::Key_End, last},   {Qt::Key_PageDown, last}, {Qt::Key_PageUp, last - 1},
    };
    for (const Step& step : steps) {
        QTest::keyClick(view, step.key);
        EXPECT_EQ(SelectedAnchors(oval), std::vector<int>{step.selected}) << step.key;
    }
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos);

    // With the brush the keys move nothing; the screen shows the document.
    EXPECT_TRUE(Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber));
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(SelectedAnchors(oval), std::vector<int>{last - 1});
    screen_check::Settle();
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");
}

} // namespace shape_point_keys_window_test
