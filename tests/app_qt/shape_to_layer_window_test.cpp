// Shapes > Convert To Layer in the program on screen: the selected shape
// becomes an image layer in its place, named after it and holding the path
// selections of its fill (with the hole) and stroke, in one undo step; the script line
// does the same; the layer saves and reopens with the same pixels and path
// selections.
#include "masks/frisket.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "shapes/shape_walk.h"

#include "shapes_on_screen_fixture.h"

#include <cstring>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace shape_to_layer_window_test {

using namespace Zantiq::Orvella;
using shapes_on_screen::ShapesOnScreen;

// A layer's pixels over a rectangle of the canvas.
std::vector<unsigned int> Pixels(Picture::layer* l, const Rect& r) {
    const int width = r.right - r.left;
    std::vector<unsigned int> out(size_t(width) * size_t(r.bottom - r.top));
    for (int y = r.top; y < r.bottom; ++y)
        EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y - l->v, r.left - l->h, width,
                                        out.data() + size_t(y - r.top) * width));
    return out;
}

// The control points of a layer's path selections and their sub-paths.
std::vector<frisket_control_point> Controls(Utility::queue* head) {
    std::vector<frisket_control_point> out;
    for_each_frisket(head, [&](frisket* f) {
        if (f->has_controls()) out.insert(out.end(), f->control_array(), f->control_array() + f->control_count);
        for (const auto& c : Controls(&f->subpaths)) out.push_back(c);
    });
    return out;
}

bool Same(const std::vector<frisket_control_point>& a, const std::vector<frisket_control_point>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

TEST_F(ShapesOnScreen, ConvertToLayerPutsAnImageLayerInTheShapesPlace) {
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("documents/shapes.rif")}), "");
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(doc, nullptr);
    const std::vector<Picture::cruiser*> before = Layers(doc);
    ASSERT_EQ(before.size(), 3u);
    auto* framed = dynamic_cast<Picture::shape*>(before[0]); // closed, filled and stroked, with one hole
    ASSERT_NE(framed, nullptr);
    const std::string name = framed->name.GetUTF8();
    const Rect hole = static_cast<Picture::shape*>(Picture::cruiser::FromLink(framed->children.next))->bounds;

    SelectOnly(doc, framed);
    ASSERT_TRUE(enabled("MenuShapes|Convert_To_Layer"));
    const int undos = countqueue(doc->get_undo_stack());
    Menu("MenuShapes|Convert_To_Layer");
    std::vector<Picture::cruiser*> after = Layers(doc);
    ASSERT_EQ(after.size(), 3u);
    auto* made = dynamic_cast<Picture::layer*>(after[0]);
    ASSERT_NE(made, nullptr) << "an image layer in the shape's place";
    EXPECT_EQ(made->kind, Picture::kCruiserImage);
    EXPECT_EQ(made->name.GetUTF8(), name);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 1);
    ASSERT_EQ(countqueue(&made->frisket_queue), 2) << "the fill's path selection and the stroke's";
    auto* fill = frisket::of(made->frisket_queue.next);
    EXPECT_TRUE(frisket::of(made->frisket_queue.prev)->group) << "the stroke's rings";
    EXPECT_TRUE(fill->has_controls()) << "it keeps the shape's curves";
    EXPECT_EQ(countqueue(&fill->subpaths), 1) << "and its hole";
    // The hole's middle is transparent, the fill beside it is not.
    const auto alpha = [&](int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(made->pixel_db.get(), y - made->v, x - made->h, 1, &v));
        return v >> 24;
    };
    EXPECT_EQ(alpha((hole.left + hole.right) / 2, (hole.top + hole.bottom) / 2), 0xFFu);
    EXPECT_NE(alpha(framed->bounds.left + 2, framed->bounds.top + 2), 0xFFu);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // One undo step brings the shape back.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Layers(doc), before);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // The script line converts the selected layers the same way.
    SelectOnly(doc, framed);
    ASSERT_EQ(shell->handle({"play", scratch.write("to_layer.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                   "convert_to_floater\n")}),
              "");
    made = dynamic_cast<Picture::layer*>(Layers(doc)[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name.GetUTF8(), name);

    // Saved and opened again, the layer has the same pixels and path selections.
    const Rect bounds = made->bounds;
    const std::vector<unsigned int> pixels = Pixels(made, bounds);
    const std::vector<frisket_control_point> controls = Controls(&made->frisket_queue);
    const std::string path = scratch.path() + "/to_layer.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    auto* back = dynamic_cast<Picture::layer*>(Layers(opened)[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixels(back, bounds), pixels);
    EXPECT_TRUE(Same(Controls(&back->frisket_queue), controls));
}

} // namespace shape_to_layer_window_test
