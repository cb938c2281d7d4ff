// Fuzz target: the mosaic's script lines and their tokens (laying, erasing
// and recolouring tiles, the grout colour, the mosaic's other commands). The
// input is read both as script text (read into a session, written back and
// read again) and as a session of binary tokens, each written as text and
// played back (without the mosaic effect nothing is changed). Any input must
// end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/esoterica/mosaic_script.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

namespace Fx = Zantiq::Orvella::Effects;

script_handler mosaic_token_handler(uint16_t token) {
    switch (short(token)) {
    case Fx::kLayTilesToken:
    case Fx::kEraseTilesToken:
    case Fx::kColorTilesToken:
    case Fx::kInitMosaicToken:
    case Fx::kGroutColorToken:
    case Fx::kResetMosaicToken:
    case Fx::kRerenderMosaicToken:
    case Fx::kTilesIntoMaskToken:
    case Fx::kRespectEdgeToken:
    case Fx::kAllocTileDatabaseToken: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Fx::attach_mosaic_scripts();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, mosaic_token_handler);
    return 0;
}
