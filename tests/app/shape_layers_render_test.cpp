// Shape layers in the started program's composite: a shape made with points
// shows its fill and its stroke in the composited rows, a shape layer is no
// longer left out, and a native document with shapes saved and opened again
// composites to the same pixels.
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "shapes/shape_paths.h"
#include "program_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_layers_render_test {
namespace {

const std::string kShapesDocument = orvella_test::test_data_path("documents/shapes.rif");

std::vector<uint32_t> Composite(Picture::canvas* c) {
    std::vector<uint32_t> out(size_t(c->width) * size_t(c->height));
    for (int y = 0; y < c->height; ++y)
        EXPECT_TRUE(Registered<Picture::ILayersModel>::get().pb_get_composited(
            c, y, 0, c->width, out.data() + size_t(y) * c->width));
    return out;
}

// A closed rectangle of straight segments.
Picture::shape* Rectangle(int l, int t, int r, int b) {
    auto* s = new Picture::shape;
    const int corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    s->point_count = 4;
    s->points = NewHandleClear(Size(5 * sizeof(Shapes::control_point)));
    auto* rec = reinterpret_cast<Shapes::control_point*>(*s->points);
    for (int i = 0; i < 4; ++i) {
        rec[i].flags = Shapes::kPointSegmentCubic | Shapes::kPointCorner;
        rec[i].point = Utility::CFixedPoint2(corners[i][0] * 65536, corners[i][1] * 65536);
    }
    for (int i = 0; i < 4; ++i) {
        rec[i].wing = rec[i].point;
        rec[i].handle = rec[(i + 1) % 4].point;
    }
    rec[4] = rec[0];
    s->shape_kind = 101;
    s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
    s->fill_color = 0x00FF0000u;
    s->stroke_color = 0x000000FFu;
    s->fill_opacity = s->stroke_opacity = -1;
    s->stroke_width = 4 * 65536;
    s->shape_value = 7 * 65536;
    s->name = TKvoStringUTF8("Test box");
    s->document_canvas = false;
    Shapes::shape_bounds(s);
    return s;
}

class ShapeLayersRenderTest : public app_test::ShellProgramTest {};

TEST_F(ShapeLayersRenderTest, ShapesCompositeAndSurviveSavingAndOpening) {
    ASSERT_TRUE(shell->launch({{"open", kShapesDocument}}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_GE(document->width, 24);
    ASSERT_GE(document->height, 20);

    // The document's own shapes are drawn: hiding them changes the composite.
    const std::vector<uint32_t> shown = Composite(document);
    std::vector<Picture::cruiser*> own;
    for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
        if (Picture::cruiser::FromLink(q)->kind == Picture::kCruiserShape) own.push_back(Picture::cruiser::FromLink(q));
    ASSERT_FALSE(own.empty());
    for (Picture::cruiser* s : own) s->flags |= Picture::kCruiserHidden;
    EXPECT_NE(Composite(document), shown) << "shape layers are composited";
    for (Picture::cruiser* s : own) s->flags &= ~uint32_t(Picture::kCruiserHidden);

    // A shape made with points, on top: its fill and its stroke show.
    const int l = 4, t = 4, r = 20, b = 16;
    Picture::shape* box = Rectangle(l, t, r, b);
    append_cruiser(&document->children, box);
    const std::vector<uint32_t> composite = Composite(document);
    const auto at = [&](int x, int y) { return composite[size_t(y) * document->width + x] & 0x00FFFFFFu; };
    EXPECT_EQ(at((l + r) / 2, (t + b) / 2), 0x00FF0000u) << "the fill";
    EXPECT_EQ(at(l, (t + b) / 2), 0x000000FFu) << "the stroke over the left edge";
    EXPECT_EQ(at(l - 2, t - 2), 0x000000FFu) << "the mitred corner";

    // Saved and opened again: the same pixels, bit for bit.
    orvella_test::ScratchFolder scratch;
    const std::string saved = scratch / "shapes-again.rif";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    ASSERT_EQ(shell->handle({"open", saved}), "");
    Picture::canvas* reopened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, document);
    EXPECT_EQ(Composite(reopened), composite);
}

} // namespace
} // namespace shape_layers_render_test
