// Fuzz target: the script lines of Apply Surface Texture,
// "new_apply_surface_texture" with its light lines and closing line, in its
// long and short forms, and the older "apply_surface_texture". The input is
// read both as script text (read into a session, written back and read
// again) and as a session of binary tokens, each written as text and played
// back (without a document nothing is changed). Any input must end in a
// result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/surface/surface_texture_script.h"
#include "effects/surface/surface_texture_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler surface_texture_handler(uint16_t token) {
    switch (token) {
    case Zantiq::Orvella::Effects::kOlderSurfaceTextureToken:
    case Zantiq::Orvella::Effects::kSurfaceTextureToken: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::SurfaceTextureArguments>().attachScript();
        Zantiq::Orvella::Effects::attach_older_surface_texture_line();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, surface_texture_handler);
    return 0;
}
