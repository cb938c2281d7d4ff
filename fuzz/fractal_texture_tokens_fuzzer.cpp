// Fuzz target: the "make_fractal_texture" line. The input is read as script
// text (into a session, written back and read again) and as a session of
// binary tokens of either length, each written as text and played back; the
// room for a pattern is refused, so a played token goes as far as its
// picture and stops there, told. Any input must end in a result, never a
// crash or a hang.
#include "script_fuzz_support.h"

#include "effects/patterns/fractal_pattern_dialog.h"
#include "rip/tile_manager.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"
#include "utility/tile_memory.h"

#include <cstdint>

namespace RIP = Zantiq::Orvella::RIP;

namespace {

script_handler fractal_texture_handler(uint16_t token) {
    return token == Zantiq::Orvella::Effects::kFractalTextureToken
               ? script_vocabulary().to_table[token].handler
               : nullptr;
}

// No pattern's spectrum gets its room: playback never makes a whole pattern.
class NoFractalRoom final : public Zantiq::Orvella::Utility::IMemoryPreparer {
public:
    bool memory_prep(unsigned long long bytes) override { return bytes < 128ull * 128ull * 8ull; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::attach_fractal_pattern();
        // The tile manager registers itself when it is made: it is made first.
        (void)RIP::ITileManager::instance();
        static NoFractalRoom room;
        Zantiq::Orvella::Utility::TileMemoryPreparer::set(&room);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, fractal_texture_handler);
    return 0;
}
