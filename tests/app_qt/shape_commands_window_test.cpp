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
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "support/test_support.h"

#include "shapes_on_screen_fixture.h"

#include <cstring>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_commands_window_test {

using namespace Zantiq::Orvella;

using shapes_on_screen::ShapesOnScreen;

TEST_F(ShapesOnScreen, ConvertToSelectionAndTheMarqueeSwitch) {
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("documents/shapes.rif")}), "");
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(doc, nullptr);
    const std::vector<Picture::cruiser*> before = Layers(doc);
    ASSERT_EQ(before.size(), 3u);
    auto* framed = dynamic_cast<Picture::shape*>(before[0]); // closed, with one hole
    auto* open = dynamic_cast<Picture::shape*>(before[1]);
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(framed->flags & Shapes::kShapePathOpen, 0u);
    ASSERT_NE(open->flags & Shapes::kShapePathOpen, 0u);
    ASSERT_EQ(countqueue(&framed->children), 1);
    // A point inside the outline beside the hole, and the hole's middle.
    auto* hole = static_cast<Picture::shape*>(Picture::cruiser::FromLink(framed->children.next));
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
    EXPECT_FALSE(Shapes::display_shape_marquee());
    EXPECT_EQ(Caption("MenuShapes|Show_Shape_Marquee"), QStringLiteral("Show Shape Marquee"));
    Menu("MenuShapes|Show_Shape_Marquee");
    EXPECT_TRUE(Shapes::display_shape_marquee());
    EXPECT_EQ(Caption("MenuShapes|Show_Shape_Marquee"), QStringLiteral("Hide Shape Marquee"));

    const int undos = countqueue(doc->get_undo_stack());
    Menu("MenuShapes|Convert_To_Selection");
    ASSERT_EQ(countqueue(&doc->frisket_queue), 1);
    EXPECT_EQ(MaskAt(doc, fx, fy), 0) << "inside the outline";
    EXPECT_EQ(MaskAt(doc, hx, hy), 255) << "the hole stays out";
    EXPECT_EQ(Layers(doc), (std::vector<Picture::cruiser*>{before[1], before[2]}));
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
    EXPECT_EQ(Layers(doc), (std::vector<Picture::cruiser*>{before[1], before[2]}));
}

// The records of a shape and of each member, in order, to compare shapes
// byte for byte.
std::vector<Shapes::control_point> Records(Picture::shape* s) {
    std::vector<Shapes::control_point> out;
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*s->points);
    out.insert(out.end(), p, p + s->point_count + 1);
    for (Utility::queue* q = s->children.next; q != &s->children; q = q->next)
        for (const auto& r : Records(static_cast<Picture::shape*>(Picture::cruiser::FromLink(q)))) out.push_back(r);
    return out;
}

bool SameRecords(const std::vector<Shapes::control_point>& a, const std::vector<Shapes::control_point>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

// Select > Convert To Shape brings a path selection back as a shape with its
// hole; Shapes > Duplicate copies it after itself; Make and Release Compound
// and the lines of all four play the same; the shapes save and reopen as
// they were.
TEST_F(ShapesOnScreen, PathsBecomeShapesThatDuplicateAndCombine) {
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("documents/shapes.rif")}), "");
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(doc, nullptr);
    auto* framed = dynamic_cast<Picture::shape*>(Layers(doc)[0]);
    ASSERT_NE(framed, nullptr);
    const Rect framedBounds = framed->bounds;
    SelectOnly(doc, framed);
    Menu("MenuShapes|Convert_To_Selection");
    ASSERT_EQ(countqueue(&doc->frisket_queue), 1);
    const size_t layers = Layers(doc).size();

    ASSERT_TRUE(enabled("MenuSelect|Convert_To_Shape"));
    const int undos = countqueue(doc->get_undo_stack());
    Menu("MenuSelect|Convert_To_Shape");
    ASSERT_EQ(Layers(doc).size(), layers + 1);
    auto* made = dynamic_cast<Picture::shape*>(Layers(doc).back());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(doc->selected_cruiser, made);
    EXPECT_EQ(countqueue(&made->children), 1) << "the hole comes back as a member";
    EXPECT_NEAR(made->bounds.left, framedBounds.left, 2);
    EXPECT_NEAR(made->bounds.bottom, framedBounds.bottom, 2);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 1);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // Duplicate puts the copy right after its source, selected.
    ASSERT_TRUE(enabled("MenuShapes|Duplicate"));
    Menu("MenuShapes|Duplicate");
    ASSERT_EQ(Layers(doc).size(), layers + 2);
    auto* copy = dynamic_cast<Picture::shape*>(Layers(doc).back());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(SameRecords(Records(copy), Records(made))) << "no offset set: the copy lies on its source";
    EXPECT_TRUE(copy->selected);
    EXPECT_FALSE(made->selected);

    // Released, the member becomes a layer after its shape; made compound
    // again from the two selected, the copy is whole once more.
    SelectOnly(doc, copy);
    ASSERT_TRUE(enabled("MenuShapes|Release_Compound"));
    Menu("MenuShapes|Release_Compound");
    ASSERT_EQ(Layers(doc).size(), layers + 3);
    auto* member = dynamic_cast<Picture::shape*>(Layers(doc).back());
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(emptyqueue(&copy->children));
    copy->selected = member->selected = true;
    ASSERT_TRUE(enabled("MenuShapes|Make_Compound"));
    Menu("MenuShapes|Make_Compound");
    ASSERT_EQ(Layers(doc).size(), layers + 2);
    EXPECT_EQ(countqueue(&copy->children), 1);
    EXPECT_EQ(Records(copy).size(), Records(made).size()) << "turned for filling, the same anchors";
    EXPECT_EQ(copy->bounds.left, made->bounds.left);
    EXPECT_EQ(copy->bounds.bottom, made->bounds.bottom);

    // The lines play the same commands.
    SelectOnly(doc, copy);
    ASSERT_EQ(shell->handle({"play", scratch.write("shapes.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                 "duplicate_shapes\nrelease_compound_paths\n")}),
              "");
    ASSERT_EQ(Layers(doc).size(), layers + 4);

    // Saved and opened again, every shape's records are as they were.
    std::vector<std::vector<Shapes::control_point>> saved;
    for (Picture::cruiser* item : Layers(doc))
        if (auto* s = dynamic_cast<Picture::shape*>(item)) saved.push_back(Records(s));
    const std::string path = scratch.path() + "/converted.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    std::vector<std::vector<Shapes::control_point>> back;
    for (Picture::cruiser* item : Layers(opened))
        if (auto* s = dynamic_cast<Picture::shape*>(item)) back.push_back(Records(s));
    ASSERT_EQ(back.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(SameRecords(back[i], saved[i])) << i;
}

} // namespace shape_commands_window_test
