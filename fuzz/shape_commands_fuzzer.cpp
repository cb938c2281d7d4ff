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

namespace Shapes = Zantiq::Orvella::Shapes;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

script_handler shape_command_handler(uint16_t token) {
    switch (token) {
    case Masks::kConvertToShapeToken: return Masks::proc_convert_to_shape;
    case Shapes::kDuplicateShapesToken: return Shapes::proc_duplicate;
    case Shapes::kMakeCompoundToken: return Shapes::proc_make_compound;
    case Shapes::kReleaseCompoundToken: return Shapes::proc_release_compound;
    case Shapes::kJoinToken: return Shapes::proc_join;
    case Shapes::kAveragePointsToken: return Shapes::proc_average;
    case Shapes::kScissorsClickToken: return Shapes::proc_scissors_click;
    case Shapes::kShapeFillColorToken: return Shapes::proc_shape_fill_color;
    case Shapes::kShapeStrokeColorToken: return Shapes::proc_shape_stroke_color;
    case Shapes::kWingChangeToken: return Shapes::proc_wing_change;
    case Shapes::kDeleteBackToken: return Shapes::proc_delete_back;
    case Zantiq::Orvella::LayerOps::kSetDuplicateTransformToken:
        return Zantiq::Orvella::LayerOps::proc_set_duplicate_transform;
    case Shapes::kAdjustShapeHandlesToken: return Shapes::proc_adjust_shape_handles;
    case Shapes::kRotateShapesToken: return Shapes::proc_shape_rots;
    case Shapes::kSkewShapesToken: return Shapes::proc_shape_skews;
    case Shapes::kCornerClickToken: return Shapes::proc_corner_click;
    case Shapes::kQuickCurveDataToken: return Shapes::proc_quick_curve_data;
    case Shapes::kQuickCurveCloseToken: return Shapes::proc_quick_curve_close;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Masks::attach_paths_to_shapes_script(true);
        attach_script_handler("proc_duplicate", Shapes::proc_duplicate);
        attach_script_handler("proc_make_compound", Shapes::proc_make_compound);
        attach_script_handler("proc_release_compound", Shapes::proc_release_compound);
        attach_script_handler("proc_join", Shapes::proc_join);
        attach_script_handler("proc_average", Shapes::proc_average);
        Shapes::install_shape_scissors();
        Shapes::install_shape_default_colours();
        Shapes::install_shape_wing_change();
        attach_script_handler("proc_set_duplicate_transform",
                              Zantiq::Orvella::LayerOps::proc_set_duplicate_transform);
        Shapes::install_shape_handles();
        attach_script_handler("proc_corner_click", Shapes::proc_corner_click);
        attach_script_handler("proc_quick_curve_data", Shapes::proc_quick_curve_data);
        attach_script_handler("proc_quick_curve_close", Shapes::proc_quick_curve_close);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, shape_command_handler);
    return 0;
}
