// Fuzz target: the Serigraphy line "spot_color". The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back (without a
// document nothing is changed). Any input must end in a result, never a crash
// or a hang.
#include "script_fuzz_support.h"

#include "effects/surface/serigraphy_script.h"
#include "effects/surface/spot_color_layers.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler spot_color_handler(uint16_t token) {
    return token == uint16_t(Zantiq::Orvella::Effects::kSpotColorToken) ? script_vocabulary().to_table[token].handler
                                                                       : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::attach_serigraphy_script();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, spot_color_handler);
    return 0;
}
