// Fuzz target: the "correct_colors" line and its curve text of "hex_data"
// lines. The input is read as script text (into a session, written back and
// read again) and as a session of binary tokens, each written as text and
// played back headless (nothing applies the tables, so the line answers that
// it is not available). Any input must end in a result, never a crash, a
// hang or a write past a curve.
#include "script_fuzz_support.h"

#include "effects/tonal/color_correction_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler correct_colors_handler(uint16_t token) {
    return token == 220 ? script_vocabulary().to_table[token].handler : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::CorrectColorsLine>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, correct_colors_handler);
    return 0;
}
