// Fuzz target: the pen's and the control point edits' script lines
// ("pen_point", "control_point_move", "delete_control_points",
// "control_point_add", "control_point_sub"). The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back (without a
// document the lines stop as failed). Any input must end in a result, never
// a crash or a hang.
#include "script_fuzz_support.h"

#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "shapes/pen_paths.h"
#include "shapes/point_editing.h"
#include "shapes/shape_tokens.h"

#include <cstdint>

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

script_handler pen_line_handler(uint16_t token) {
    switch (token) {
    case Shapes::kPenPointToken: return Shapes::proc_shape_dig;
    case Shapes::kControlPointMoveToken: return Shapes::proc_control_point_move;
    case Shapes::kDeleteControlPointsToken: return Shapes::proc_delete_control_points;
    case Shapes::kControlPointAddToken: return Shapes::proc_control_point_add;
    case Shapes::kControlPointSubToken: return Shapes::proc_control_point_sub;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_script_handler("proc_shape_dig", Shapes::proc_shape_dig);
        Shapes::install_point_edits();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, pen_line_handler);
    // A line that stopped for want of a document leaves the stop flag for
    // the player; no player runs here.
    aborted = false;
    return 0;
}
