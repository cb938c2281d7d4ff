// Fuzz target: the shape script lines (making a shape, the curve move and the
// selection scan). The input is read both as script text (read into a
// session, written back and read again) and as a session of binary tokens,
// each written as text and played back (without a document nothing is made,
// the curve move stops and the scan finds nothing). Any input must end in a
// result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "shapes/shape_create.h"
#include "shapes/shape_tokens.h"

#include <cstdint>

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

script_handler shape_handler(uint16_t token) {
    switch (token) {
    case Shapes::kMakeShapeToken: return Shapes::proc_make_shape;
    case Shapes::kCurveMoveToken: return Shapes::proc_curve_move;
    case Shapes::kControlPointScanToken: return Shapes::proc_control_point_scan;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_script_handler("proc_make_shape", Shapes::proc_make_shape);
        Shapes::attach_shape_point_scripts(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, shape_handler);
    return 0;
}
