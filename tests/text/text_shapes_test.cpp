// Text outlines converted into document shapes: every record with its closing
// copy mapped into 16.16, the attributes with their opacity words, nested
// contours as sub-shapes, and the bounds measured.
#include "text/text_shapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "picture/picture.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_shape.h"
#include "shapes/shape_create.h"
#include "shapes/shape_walk.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace text_shapes_cases {

using Shapes::control_point;
using Shapes::kShapeFromText;
using Shapes::shape_points;

// Builds a closed square from four cubic records, one per corner. Each record's control points sit
// at one and two thirds of the edge to the next corner, so every curve is a straight line at even
// speed.
std::unique_ptr<ShapeKernel::DTShape> Square(float l, float t, float size) {
    const Utility::Vector2D c[4] = {{l, t}, {l + size, t}, {l + size, t + size}, {l, t + size}};
    std::vector<ShapeKernel::TShapePoint> r(4);
    for (int i = 0; i < 4; ++i) {
        // The modulo wraps the last edge back to the first corner: for i = 3, b is c[0].
        const Utility::Vector2D a = c[i], b = c[(i + 1) % 4];
        r[i].flags = ShapeKernel::TShapePoint::kCubicSegment
                     << ShapeKernel::TShapePoint::kSegmentShift;
        r[i].anchor = a;
        r[i].c1 = {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3};
        r[i].c2 = {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3};
    }
    auto s = std::make_unique<ShapeKernel::DTShape>();
    s->SetPoints(r.data(), 4, true);
    return s;
}

TEST(TextShapes, AnOutlineBecomesAShapeWithItsHolesAsSubShapes) {
    auto body = Square(0, 0, 10);
    // The hole spans 3 to 7 on both axes, inside the outer 0 to 10, so it can't widen the bounds
    // checked below.
    body->AddSubshape(Square(3, 3, 4));
    body->fill_colour = 0x00112233u;
    body->fill_opacity = 1.0f;
    body->stroke_opacity = 0.5f;
    body->stroke_width = 2.5f;
    body->style = 0x12;
    ShapeKernel::DTFullTransform full;
    // The offset moves the outer square to x 10..20 and y 20..30, the source of the coordinates
    // expected below.
    full.offset = {10, 20};
    Picture::shape* s = Text::ConvertToShape(*body, nullptr, full);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, Picture::kCruiserShape);
    EXPECT_EQ(s->shape_kind, kShapeFromText);
    EXPECT_EQ(s->fill_color, 0x00112233u);
    // 1.0 in 16.16 is 0x10000, one more than 16 bits hold, so full opacity is expected as 0xFFFF,
    // while 0.5 gives 0x8000.
    EXPECT_EQ(uint16_t(s->fill_opacity), 0xFFFFu) << "exactly 1 is opaque";
    EXPECT_EQ(uint16_t(s->stroke_opacity), 0x8000u);
    // 2.5 * 65536 = 163840, which is 0x28000.
    EXPECT_EQ(s->stroke_width, 0x28000);
    EXPECT_EQ(s->cap_join, 0x12);
    int count = 0;
    control_point* points = shape_points(s, count);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(count, 4);
    bool found_corner = false;
    // The bound is inclusive because the closing copy sits at index 4, just past the counted
    // records.
    for (int i = 0; i <= 4; ++i) {
        EXPECT_GE(points[i].point.x, 10 << 16);
        found_corner |= points[i].point.x == (20 << 16) && points[i].point.y == (30 << 16);
    }
    EXPECT_TRUE(found_corner) << "the far corner mapped through the offset";
    EXPECT_EQ(points[4].point, points[0].point) << "the closing copy";
    int subs = 0;
    // The list is circular with its head inside the shape, so the walk ends on returning to that
    // head.
    for (Utility::queue* q = s->children.next; q != &s->children; q = q->next)
        ++subs;
    EXPECT_EQ(subs, 1);
    EXPECT_EQ(s->shape_param1, 10 << 16) << "bounds measured: minimum x";
    EXPECT_EQ(s->shape_param4, 30 << 16) << "maximum y";
    delete s;
}

} // namespace text_shapes_cases
