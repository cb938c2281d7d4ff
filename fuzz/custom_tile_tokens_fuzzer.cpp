// Fuzz target: the script line "custom_tile" (token 276). The input is read
// both as script text (read into a session, written back and read again) and
// as a session of binary tokens, each written as text and played back
// (without a document nothing is changed). Any input must end in a result,
// never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/esoterica/custom_tile_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler custom_tile_handler(uint16_t token) {
    return token == Zantiq::Orvella::Effects::kCustomTileToken ? script_vocabulary().to_table[token].handler : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::CustomTileEffectArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, custom_tile_handler);
    return 0;
}
