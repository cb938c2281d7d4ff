// Shapes as path selections and image layers: the fill's path selection
// keeps the shape's control points as its Bezier path (closed, compound and
// open shapes), and a shape converted into an image layer hands the layer
// the path selections of its fill and stroke, moved into the layer.
#include "masks/shape_to_layer.h"
#include "masks/frisket_bezier.h"
#include "shapes/shape_create.h"

#include <cstring>
#include <vector>

#include "../shapes/polygon_fixture.h"
#include "frisket_fixture.h"
#include "layers/vector_layers.h"
#include "masks/frisket_curves.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "shapes/shape_render.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Layers = Zantiq::Orvella::Layers;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::fx;
using shape_tests::Records;

Picture::shape* Polygon(std::initializer_list<std::pair<double, double>> corners, bool closed = true) {
    return shape_tests::StraightPolygon(corners, closed, [](Shapes::control_point&, int) {});
}

// The first seven words of each record: what a path selection keeps.
bool SameControls(Picture::shape* s, const frisket* f) {
    if (f->control_count != s->point_count || !f->has_controls()) return false;
    for (int i = 0; i <= s->point_count; ++i) {
        const Shapes::control_point& r = Records(s)[i == s->point_count ? 0 : i];
        const frisket_control_point& c = f->control_array()[i];
        const frisket_control_point want{int32_t(r.flags), r.point.x, r.point.y, r.wing.x,
                                         r.wing.y,        r.handle.x, r.handle.y};
        if (std::memcmp(&c, &want, sizeof c) != 0) return false;
    }
    return true;
}

class ShapeToLayer : public masks_test::PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        Masks::install_frisket_curves();
    }
    void TearDown() override {
        FrisketBezier::set(nullptr);
        PathsTest::TearDown();
    }
};

TEST_F(ShapeToLayer, TheFillSelectionKeepsTheShapesBezierPath) {
    struct Case {
        const char* what;
        bool even_odd, closed;
        uint16_t flags;
    } const cases[] = {
        {"closed, non-zero", false, true, FRI_BEZIER_CLOSED | FRI_RENDERED | FRI_SELECTED | FRI_WINDING},
        {"closed, even-odd", true, true, FRI_BEZIER_CLOSED | FRI_RENDERED | FRI_SELECTED},
        {"open: closes back to the first anchor", false, false,
         FRI_BEZIER_CLOSED | FRI_RENDERED | FRI_SELECTED | FRI_WINDING},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Picture::shape* s = Polygon({{2, 3}, {12, 3}, {12, 9.5}}, k.closed);
        if (k.even_odd) s->flags |= Shapes::kShapePathEvenOdd;
        s->name = TKvoStringUTF8("Wedge");
        s->shape_kind = Shapes::kShapePath;
        frisket* f = Masks::shape_path_selection(s, false);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->flags, k.flags) << "the polygon is rebuilt from the curves";
        EXPECT_TRUE(SameControls(s, f));
        ASSERT_TRUE(f->has_points());
        const frisket_point* p = f->point_array();
        EXPECT_EQ(p[0].x, p[f->point_count].x);
        EXPECT_EQ(p[0].y, p[f->point_count].y);
        EXPECT_STREQ(f->name.GetUTF8(), "Wedge");
        EXPECT_EQ(f->shape_kind, Shapes::kShapePath);
        EXPECT_EQ(f->bounds[0], fx(2));
        EXPECT_EQ(f->bounds[3], fx(9.5));
        freefrisket(f);
        s->Dispose();
    }
    EXPECT_EQ(Masks::shape_path_selection(nullptr, false), nullptr);
    auto* empty = new Picture::shape;
    EXPECT_EQ(Masks::shape_path_selection(empty, false), nullptr);
    empty->Dispose();
}

TEST_F(ShapeToLayer, ACompoundShapesFillHasOneSubPathPerMemberTurnedAgainstIt) {
    // The member runs the same way as the outer path.
    Picture::shape* outer = Polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    Picture::shape* member = Polygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    append_cruiser(&outer->children, member);
    frisket* f = Masks::shape_path_selection(outer, false);
    ASSERT_NE(f, nullptr);
    const std::vector<frisket*> subs = masks_test::records(&f->subpaths);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_TRUE(subs[0]->has_controls());
    EXPECT_LT(frisket_area_sum(f) * frisket_area_sum(subs[0]), 0) << "turned against the outer path";
    const int32_t in_hole[2] = {fx(20), fx(20)}, in_fill[2] = {fx(5), fx(20)};
    EXPECT_FALSE(pt_in_frisket(in_hole, f));
    EXPECT_TRUE(pt_in_frisket(in_fill, f));
    freefrisket(f);
    outer->Dispose();
}

// Converted into an image layer, a filled and stroked shape's layer holds
// both path selections in its own coordinates; a layer without a shape's
// pixels is not made.
TEST_F(ShapeToLayer, TheConvertedLayerHoldsThePathSelectionsOfItsParts) {
    Picture::canvas* c = Picture::make_picture(60, 60, TKvoStringUTF8("doc"), 0x00FFFFFFu, false, false);
    ASSERT_NE(c, nullptr);
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas::SetCanvasMainBuffer(c);
    Layers::IVectorLayers* program = Layers::VectorLayers::set(nullptr);
    Shapes::install_shape_render();
    Masks::install_shape_to_layer();
    Picture::shape* s = Polygon({{20, 20}, {40, 20}, {40, 40}, {20, 40}});
    s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
    s->stroke_width = 4 * 65536;
    s->name = TKvoStringUTF8("Box");
    append_cruiser(&c->children, s);
    ASSERT_TRUE(Layers::VectorLayers::get().shape_to_floater(s));
    auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next));
    ASSERT_NE(l, nullptr);
    const std::vector<frisket*> paths = masks_test::records(&l->frisket_queue);
    ASSERT_EQ(paths.size(), 2u) << "the fill's and the stroke's";
    EXPECT_FALSE(paths[0]->group);
    EXPECT_TRUE(paths[1]->group);
    // The fill's corner (20, 20) lies at the layer's (20 - h, 20 - v).
    EXPECT_EQ(paths[0]->control_array()[0].x, fx(20) - l->h * 65536);
    EXPECT_EQ(paths[0]->control_array()[0].y, fx(20) - l->v * 65536);
    EXPECT_EQ(paths[0]->bounds[0], fx(20) - l->h * 65536);
    EXPECT_NEAR(paths[1]->bounds[0], fx(18) - l->h * 65536, 2) << "half the stroke outside";

    Picture::shape* bare = Polygon({{1, 1}, {5, 1}, {5, 5}});
    append_cruiser(&c->children, bare);
    EXPECT_FALSE(Layers::VectorLayers::get().shape_to_floater(bare));
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.prev), bare);

    Layers::VectorLayers::set(program);
    Picture::canvas::SetCanvasMainBuffer(before);
    s->Dispose(); // unlinked, no undo entry owns it
    Picture::dispose_picture(c);
}

// Installed again, as a second start of the program in one process does,
// the owners of these layers stay one chain: a call none of them answers
// reaches the default once instead of going round them for ever.
TEST_F(ShapeToLayer, OwnersInstalledAgainStayOneChain) {
    Layers::IVectorLayers* program = Layers::VectorLayers::set(nullptr);
    for (int start = 0; start < 3; ++start) {
        Shapes::install_shape_render();
        Masks::install_shape_to_layer();
    }
    EXPECT_FALSE(Layers::VectorLayers::get().plugin_to_floater(nullptr)) << "no owner of plug-in layers";
    EXPECT_FALSE(Layers::VectorLayers::get().text_to_layers(nullptr));
    EXPECT_EQ(Layers::VectorLayers::get().text_objects(nullptr), 0);
    Layers::VectorLayers::set(program);
}

} // namespace
