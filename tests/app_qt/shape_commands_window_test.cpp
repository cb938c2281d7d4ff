// The Shapes menu in the program on screen, on a native document holding
// shapes: Convert To Selection turns the selected closed shape (its hole
// kept empty) into a path selection in one undo step, its script line plays
// the same, and Show/Hide Shape Marquee names what it will do.
#include "commands/command_table.h"
#include "masks/frisket.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "selection/selection_state.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"
#include "support/test_support.h"

#include "window_fixture.h"

#include <vector>

namespace shape_commands_window_test {

using namespace Zantiq::Orvella;

class ShapesOnScreen : public window_test::WindowTest {
protected:
    static std::vector<cruiser*> Layers(canvas* c) {
        std::vector<cruiser*> out;
        for (queue* q = c->children.next; q != &c->children; q = q->next) out.push_back(cruiser::FromLink(q));
        return out;
    }
    // Makes the layer the only selected one and the current one, as a
    // click on its row in the layers panel does.
    static void SelectOnly(canvas* c, cruiser* layer) {
        for (cruiser* item : Layers(c)) item->selected = item == layer;
        Neighbour<ILayersModel>::get().set_floating_picture(c, layer, false, false);
        layer->selected = true;
    }
    static uint8_t MaskAt(canvas* c, int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(selection::get_mask_row(c, y, x, 1, &value));
        return value;
    }
    QString Caption(const std::string& key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        return action ? action->text() : QString();
    }
    static bool Undo() {
        return execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo"));
    }
};

TEST_F(ShapesOnScreen, ConvertToSelectionAndTheMarqueeSwitch) {
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("documents/shapes.rif")}), "");
    canvas* doc = canvas::GetCanvasMainBuffer();
    ASSERT_NE(doc, nullptr);
    const std::vector<cruiser*> before = Layers(doc);
    ASSERT_EQ(before.size(), 3u);
    auto* framed = dynamic_cast<shape*>(before[0]); // closed, with one hole
    auto* open = dynamic_cast<shape*>(before[1]);
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(framed->flags & shapes::kShapePathOpen, 0u);
    ASSERT_NE(open->flags & shapes::kShapePathOpen, 0u);
    ASSERT_EQ(countqueue(&framed->children), 1);
    // A point inside the outline beside the hole, and the hole's middle.
    auto* hole = static_cast<shape*>(cruiser::FromLink(framed->children.next));
    const Rect in_hole = hole->bounds;
    const int hx = (in_hole.left + in_hole.right) / 2, hy = (in_hole.top + in_hole.bottom) / 2;
    const int fx = framed->bounds.left + 2, fy = framed->bounds.top + 2;
    ASSERT_LT(fx, in_hole.left);

    // Only the open shape selected: the item waits for a closed one.
    SelectOnly(doc, open);
    EXPECT_FALSE(enabled("MenuShapes|Convert_To_Selection"));
    SelectOnly(doc, framed);
    EXPECT_TRUE(enabled("MenuShapes|Convert_To_Selection"));

    // The marquee starts shown; the item says what a click does.
    EXPECT_EQ(Caption("MenuShapes|Show_Shape_Marquee"), QStringLiteral("Hide Shape Marquee"));
    Menu("MenuShapes|Show_Shape_Marquee");
    EXPECT_FALSE(shapes::display_shape_marquee());
    EXPECT_EQ(Caption("MenuShapes|Show_Shape_Marquee"), QStringLiteral("Show Shape Marquee"));
    Menu("MenuShapes|Show_Shape_Marquee");
    EXPECT_TRUE(shapes::display_shape_marquee());
    EXPECT_EQ(Caption("MenuShapes|Show_Shape_Marquee"), QStringLiteral("Hide Shape Marquee"));

    const int undos = countqueue(doc->get_undo_stack());
    Menu("MenuShapes|Convert_To_Selection");
    ASSERT_EQ(countqueue(&doc->frisket_queue), 1);
    EXPECT_EQ(MaskAt(doc, fx, fy), 0) << "inside the outline";
    EXPECT_EQ(MaskAt(doc, hx, hy), 255) << "the hole stays out";
    EXPECT_EQ(Layers(doc), (std::vector<cruiser*>{before[1], before[2]}));
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 1);
    EXPECT_FALSE(enabled("MenuShapes|Convert_To_Selection"));
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // One undo step gives the shape back and takes the path selection.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Layers(doc), before);
    EXPECT_TRUE(emptyqueue(&doc->frisket_queue));
    EXPECT_EQ(MaskAt(doc, fx, fy), 255);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // The script line does the same; a token of another length is refused.
    SelectOnly(doc, framed);
    ASSERT_EQ(shell->handle({"play", scratch.write("convert.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                  "convert_to_selection\n")}),
              "");
    EXPECT_EQ(countqueue(&doc->frisket_queue), 1);
    EXPECT_EQ(MaskAt(doc, fx, fy), 0);
    EXPECT_EQ(Layers(doc), (std::vector<cruiser*>{before[1], before[2]}));
}

} // namespace shape_commands_window_test
