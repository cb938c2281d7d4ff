// The bounded field reader of effect script tokens.
#include "effects/effect_argument_reader.h"

#include <cmath>
#include <cstring>

#include "canvasedit/edit_shared.h"
#include "script/session.h"

namespace Zantiq::Orvella::Effects {

using namespace CanvasEdit;

// A failure sticks: later calls read nothing more, so fields can be chained and ok() asked once at
// the end. n must not exceed the buffer's 8 bytes.
bool EffectArgumentReader::bytes(void* out, short n, short kind) {
    if (!mOk || mChannel == nullptr) return mOk = false;
    char buffer[8] = {};
    if (session_get_bytes(mChannel, buffer, n, kind) != 0) return mOk = false;
    std::memcpy(out, buffer, size_t(n));
    return true;
}

EffectArgumentReader& EffectArgumentReader::int16(int16_t& out, int least, int most) {
    int16_t v = 0;
    if (bytes(&v, 2, kShortKind)) {
        // A value out of range leaves out as it was, but fields read earlier in the chain are
        // already written, so the record is usable only once ok() holds.
        if (v < least || v > most) mOk = false;
        else out = v;
    }
    return *this;
}

EffectArgumentReader& EffectArgumentReader::int32(int32_t& out, int64_t least, int64_t most) {
    int32_t v = 0;
    if (bytes(&v, 4, kLongKind)) {
        if (v < least || v > most) mOk = false;
        else out = v;
    }
    return *this;
}

EffectArgumentReader& EffectArgumentReader::real(float& out, float least, float most) {
    float v = 0.0f;
    if (bytes(&v, 4, kFloatKind)) {
        // NaN compares false with both limits and would pass them, hence the separate finite test.
        if (!std::isfinite(v) || v < least || v > most) mOk = false;
        else out = v;
    }
    return *this;
}

EffectArgumentReader& EffectArgumentReader::colour(uint32_t& out) {
    uint32_t v = 0;
    if (bytes(&v, 4, kColourKind)) {
        // 0x00FF8000 is taken, while 0x01FF8000 fails the whole read.
        if ((v & 0xFF000000u) != 0) mOk = false;
        else out = v;
    }
    return *this;
}

} // namespace Zantiq::Orvella::Effects
