// Fuzz target: the magic wand's script lines. The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back with its
// range checks. Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "masks/wand_scripts.h"
#include "masks/wand_settings.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace Masks = Zantiq::Orvella::Masks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Masks::install_magic_wand();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    // Each token written as text, then played (without a document a wand
    // selection is refused).
    script_fuzz::binaryTokens(data, size, [](uint16_t token) -> script_handler {
        return token == 268 ? Masks::proc_magic_wand_options : token == 267 ? Masks::proc_magic_wand_down : nullptr;
    });
    return 0;
}
