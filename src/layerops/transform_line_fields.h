// The reference transform's twelve numbers as the "place" and "set_transform"
// lines carry them: fields of the transform's own names in the line's record,
// each a 16.16 value written "%8.5f" and taken at any value.
#pragma once

#include <vector>

#include "picture/picture.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::LayerOperations {

// One of the numbers as a field of the line.
template <class Line> Script::TokenField<Line> TransformNumberField(const char* name, int32_t Line::*member) {
    Script::TokenField<Line> f{name, member, Script::kAnyValue, Script::kAnyValue, "%8.5f"};
    f.fixed_point = true;
    return f;
}

// The twelve fields in token order: the source point, the forwards and the
// backwards matrix, the destination point.
template <class Line> std::vector<Script::TokenField<Line>> TransformNumberFields() {
    using L = Line;
    return {TransformNumberField<L>("source_x", &L::source_x),
            TransformNumberField<L>("source_y", &L::source_y),
            TransformNumberField<L>("forwards_xx", &L::forwards_xx),
            TransformNumberField<L>("forwards_xy", &L::forwards_xy),
            TransformNumberField<L>("forwards_yx", &L::forwards_yx),
            TransformNumberField<L>("forwards_yy", &L::forwards_yy),
            TransformNumberField<L>("backwards_xx", &L::backwards_xx),
            TransformNumberField<L>("backwards_xy", &L::backwards_xy),
            TransformNumberField<L>("backwards_yx", &L::backwards_yx),
            TransformNumberField<L>("backwards_yy", &L::backwards_yy),
            TransformNumberField<L>("dest_x", &L::dest_x),
            TransformNumberField<L>("dest_y", &L::dest_y)};
}

// The transform a line holds.
template <class Line> ref_trans TransformOfLine(const Line& l) {
    return {l.source_x,     l.source_y,     l.forwards_xx,  l.forwards_xy,
            l.forwards_yx,  l.forwards_yy,  l.backwards_xx, l.backwards_xy,
            l.backwards_yx, l.backwards_yy, l.dest_x,       l.dest_y};
}

// A transform into a line's fields.
template <class Line> void PutTransformInLine(Line& l, const ref_trans& t) {
    l.source_x = t.source_x;
    l.source_y = t.source_y;
    l.forwards_xx = t.forwards_xx;
    l.forwards_xy = t.forwards_xy;
    l.forwards_yx = t.forwards_yx;
    l.forwards_yy = t.forwards_yy;
    l.backwards_xx = t.backwards_xx;
    l.backwards_xy = t.backwards_xy;
    l.backwards_yx = t.backwards_yx;
    l.backwards_yy = t.backwards_yy;
    l.dest_x = t.dest_x;
    l.dest_y = t.dest_y;
}

} // namespace Zantiq::Orvella::LayerOperations
