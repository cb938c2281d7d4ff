// Fuzz target: the shape command lines (convert_to_shape, duplicate_shapes,
// make_compound_path, release_compound_paths, join, average_points,
// scissors_click, shape_fill_color, shape_stroke_color,
// set_duplicate_transform, adjust_shape_handles, rotate_shapes, skew_shapes,
// corner_click, control_point_wing_change, delete_back). The input is read
// both as script text (read into a session, written back and read again) and
// as a session of binary tokens, each written as text and played back
// (without a document nothing changes; a token that claims a payload is
// refused). Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "layerops/reference_tokens.h"
#include "masks/paths_to_shapes.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "shapes/shape_average.h"
#include "shapes/shape_compound.h"
#include "shapes/shape_default_colours.h"
#include "shapes/shape_duplicate.h"
#include "shapes/shape_scissors.h"
#include "shapes/shape_gestures.h"
#include "shapes/shape_handles.h"
#include "shapes/shape_tokens.h"
#include "shapes/shape_wing_change.h"
#include "shapes/quick_curve.h"

#include <cstdint>

namespace {

script_handler shape_command_handler(uint16_t token) {
    switch (token) {
    case masks::kConvertToShapeToken: return masks::proc_convert_to_shape;
    case shapes::kDuplicateShapesToken: return shapes::proc_duplicate;
    case shapes::kMakeCompoundToken: return shapes::proc_make_compound;
    case shapes::kReleaseCompoundToken: return shapes::proc_release_compound;
    case shapes::kJoinToken: return shapes::proc_join;
    case shapes::kAveragePointsToken: return shapes::proc_average;
    case shapes::kScissorsClickToken: return shapes::proc_scissors_click;
    case shapes::kShapeFillColorToken: return shapes::proc_shape_fill_color;
    case shapes::kShapeStrokeColorToken: return shapes::proc_shape_stroke_color;
    case shapes::kWingChangeToken: return shapes::proc_wing_change;
    case shapes::kDeleteBackToken: return shapes::proc_delete_back;
    case Zantiq::Orvella::LayerOperations::kSetDuplicateTransformToken:
        return Zantiq::Orvella::LayerOperations::proc_set_duplicate_transform;
    case shapes::kAdjustShapeHandlesToken: return shapes::proc_adjust_shape_handles;
    case shapes::kRotateShapesToken: return shapes::proc_shape_rots;
    case shapes::kSkewShapesToken: return shapes::proc_shape_skews;
    case shapes::kCornerClickToken: return shapes::proc_corner_click;
    case shapes::kQuickCurveDataToken: return shapes::proc_quick_curve_data;
    case shapes::kQuickCurveCloseToken: return shapes::proc_quick_curve_close;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        masks::attach_paths_to_shapes_script(true);
        attach_script_handler("proc_duplicate", shapes::proc_duplicate);
        attach_script_handler("proc_make_compound", shapes::proc_make_compound);
        attach_script_handler("proc_release_compound", shapes::proc_release_compound);
        attach_script_handler("proc_join", shapes::proc_join);
        attach_script_handler("proc_average", shapes::proc_average);
        shapes::install_shape_scissors();
        shapes::install_shape_default_colours();
        shapes::install_shape_wing_change();
        attach_script_handler("proc_set_duplicate_transform",
                              Zantiq::Orvella::LayerOperations::proc_set_duplicate_transform);
        shapes::install_shape_handles();
        attach_script_handler("proc_corner_click", shapes::proc_corner_click);
        attach_script_handler("proc_quick_curve_data", shapes::proc_quick_curve_data);
        attach_script_handler("proc_quick_curve_close", shapes::proc_quick_curve_close);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, shape_command_handler);
    return 0;
}
