// Reads the fields of an effect's script token into its argument record: each
// field read within the token's bytes and checked against its range, so a
// record rebuilt from a script or a file is refused whole before any work.
#pragma once

#include <cstdint>

struct session_channel;

namespace Zantiq::Orvella::Effects {

class EffectArgumentReader {
public:
    explicit EffectArgumentReader(session_channel* channel) : mChannel(channel) {}

    // A 16-bit field within [least, most].
    EffectArgumentReader& int16(int16_t& out, int least, int most);
    // A 32-bit field (16.16 fixed and counts) within [least, most].
    EffectArgumentReader& int32(int32_t& out, int64_t least, int64_t most);
    // A single-precision field, finite and within [least, most].
    EffectArgumentReader& real(float& out, float least, float most);
    // A colour word: 0x00RRGGBB (the top byte must be clear).
    EffectArgumentReader& colour(uint32_t& out);

    // Every field so far was there and in range.
    bool ok() const { return mOk; }

private:
    bool bytes(void* out, short n, short kind);
    session_channel* mChannel;
    bool mOk = true;
};

} // namespace Zantiq::Orvella::Effects
