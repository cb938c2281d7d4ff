// Converting float outlines into document shapes.
#include "text/text_shapes.h"

#include <cmath>
#include <cstring>

#include "picture/picture.h"
#include "platform/core/float_to_int.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_shape.h"
#include "shapes/shape_create.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "utility/queues.h"

namespace Shapes = Zantiq::Orvella::Shapes;

namespace Zantiq::Orvella::Text {

namespace {

// The scaling is done in double, so a large coordinate keeps its fraction, and half a unit of
// 1/65536 is added before the conversion.
int32_t TextFixed(float v) { return SaturateToInt32(double(v) * 65536.0 + 0.5); }

// Full opacity needs its own case: 1.0 is 65536 in 16.16, whose low 16 bits are all zero, so
// masking would turn opaque into transparent.
int16_t OpacityWord(float v) { return v == 1.0f ? int16_t(-1) : int16_t(uint16_t(uint32_t(TextFixed(v)) & 0xFFFF)); }

// Works down the outline tree with the same transform for each nested contour. Only the points are
// transformed; stroke width and miter limit are converted unscaled.
Picture::shape* ConvertContour(const ShapeKernel::DTShape& src, Picture::canvas* c,
                      const ShapeKernel::DTFullTransform& full) {
    Picture::shape* s = Shapes::allocate_shape(Shapes::kShapeFromText);
    if (s == nullptr) return nullptr;
    s->kind = Picture::kCruiserShape;
    s->depth = 2;
    s->shape_kind = Shapes::kShapeFromText;
    if (Shapes::allocate_shape_points(s, src.count) != 0) {
        delete s;
        return nullptr;
    }
    s->flags = src.flags;
    s->cap_join = src.style;
    s->fill_color = src.fill_colour.value;
    s->stroke_color = src.stroke_colour.value;
    s->stroke_width = TextFixed(src.stroke_width);
    s->shape_value = TextFixed(src.miter_limit);
    s->fill_opacity = OpacityWord(src.fill_opacity);
    s->stroke_opacity = OpacityWord(src.stroke_opacity);
    // The points are reached through a handle, so it is locked before being dereferenced and given
    // back its earlier state afterwards.
    const bool locked = Shapes::lock_shape(s);
    auto* records = reinterpret_cast<Shapes::control_point*>(*s->points);
    // The loop includes index count itself, so both point arrays must hold count + 1 records.
    for (int i = 0; i <= src.count; ++i) {
        ShapeKernel::TShapePoint mapped;
        if (src.points != nullptr)
            full.TransformShape(src.points[i], mapped);
        Shapes::control_point& r = records[i];
        r = Shapes::control_point{};
        r.flags = src.points ? src.points[i].flags : 0;
        r.point = Utility::CFixedPoint2(TextFixed(mapped.anchor.x), TextFixed(mapped.anchor.y));
        r.wing = Utility::CFixedPoint2(TextFixed(mapped.c1.x), TextFixed(mapped.c1.y));
        r.handle = Utility::CFixedPoint2(TextFixed(mapped.c2.x), TextFixed(mapped.c2.y));
    }
    Shapes::unlock_shape(s, locked);
    for (const auto& child : src.subshapes) {
        Picture::shape* sub = ConvertContour(*child, c, full);
        // Adding at the tail keeps the sub-shapes in outline order; a failed one is skipped
        // without failing its parent.
        if (sub != nullptr) insqueue(s->children.prev, &sub->link);
    }
    // Orientation and bounds come last, once the points and children are in place.
    Shapes::orient_shape(s, 1);
    Shapes::shape_bounds(s);
    return s;
}

} // namespace

Picture::shape* ConvertToShape(const ShapeKernel::DTShape& outline, Picture::canvas* c,
                      const ShapeKernel::DTFullTransform& full) {
    return ConvertContour(outline, c, full);
}

} // namespace Zantiq::Orvella::Text
