// Fuzz target: the script line "place_elements" (token 261) with the painted
// elements as "hex_data" lines. The input is read both as script text (read
// into a session, written back and read again) and as a session of binary
// tokens, each written as text and played back (without a document nothing
// is changed). Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/esoterica/place_elements_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler place_elements_handler(uint16_t token) {
    return token == Zantiq::Orvella::Effects::kPlaceElementsToken ? script_vocabulary().to_table[token].handler
                                                                   : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::PlaceElementsArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, place_elements_handler);
    return 0;
}
