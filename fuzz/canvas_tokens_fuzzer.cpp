// Fuzz target: the canvas size, crop, flip, super soften and shift pattern
// script lines. The input is read both
// as script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back
// (without a document nothing changes). Any input must end in a
// result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "canvasedit/canvas_scripts.h"
#include "canvasedit/canvas_size.h"
#include "canvasedit/shift_pattern.h"
#include "effects/focus/super_soften_effect.h"
#include "canvasedit/flip_operations.h"
#include "canvasedit/flip_scripts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <climits>
#include <cstdint>

namespace {

using namespace Zantiq::Orvella::CanvasEdit;

script_handler canvas_handler(uint16_t token) {
    switch (token) {
    case kCanvasSizeToken: return proc_canvas_size;
    case kCropToken: return proc_crop;
    case Zantiq::Orvella::Effects::kSuperSoftenToken: return Zantiq::Orvella::Effects::proc_super_soften;
    case kShiftPatternToken: return proc_shift_pattern;
    case kFlipHorizontalToken: return proc_flip_horizontal;
    case kFlipVerticalToken: return proc_flip_vertical;
    case kFlipCanvasHorizontalToken: return proc_flip_canvas_horizontal;
    case kFlipCanvasVerticalToken: return proc_flip_canvas_vertical;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_canvas_script_handlers();
        attach_script_handler("proc_super_soften", Zantiq::Orvella::Effects::proc_super_soften);
        attach_script_handler("proc_shift_pattern", proc_shift_pattern);
        attach_flip_script_handlers();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    // Each token written as text, then played (without a document the size
    // changes nothing).
    script_fuzz::binaryTokens(data, size, canvas_handler);
    return 0;
}
