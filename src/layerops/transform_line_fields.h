// The reference transform's twelve numbers as the "place" and "set_transform"
// lines carry them: the line's record is a transform with the line's other
// values beside it, and each number is a 16.16 field written "%8.5f" and
// taken at any value.
#pragma once

#include <vector>

#include "picture/picture.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::LayerOps {

// One of the numbers as a field of the line (a record derived from
// ref_trans).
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

} // namespace Zantiq::Orvella::LayerOps
