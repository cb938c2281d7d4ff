// Fuzz target: the "adjust_colors" and "adjust_selected_colors" script lines.
// The input is read both as script text (read into a session, written back
// and read again) and as a session of binary tokens, each written as text and
// played back (without a document nothing changes). Any input must end in a
// result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/tonal/adjust_color_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

namespace Fx = Zantiq::Orvella::Effects;

script_handler colour_adjust_handler(uint16_t token) {
    switch (token) {
    case Fx::kAdjustColorToken:
        return Fx::proc_adjust_color;
    case Fx::kAdjustSelectedColorsToken:
        return Fx::proc_adjust_selected_color;
    default:
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Fx::declaration<Fx::AdjustColorArguments>().attachScript();
        Fx::declaration<Fx::AdjustSelectedColorsArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, colour_adjust_handler);
    return 0;
}
