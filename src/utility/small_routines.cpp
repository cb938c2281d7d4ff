// Rotate, double-click interval and the transparency mix of liquid ink.
#include "utility/small_routines.h"

#include <algorithm>

namespace Zantiq::Orvella::Utility {

unsigned short rotate(unsigned short v, short n) {
    const unsigned s = unsigned(n) & 15u;
    const unsigned x = v;
    return (unsigned short)(((x << s) | (x >> ((16u - s) & 15u))) & 0xFFFFu);
}

UInt32 GetDoubleTime() { return 32; }

// The mix of TransMix; `bare` says whether b counts as holding no colour
// (the result is then a's colour at the mix's opacity).
static unsigned trans_mix_with(unsigned a, unsigned b, int t, bool bare) {
    t = std::clamp(t, 0, 65536);
    const int g = (t - (t >> 8)) >> 8; // t scaled to 0..255
    const int mb = int(b >> 24);
    if (bare) return (unsigned(255 - g) << 24) | (a & 0xFFFFFFu);

    const int ig = 255 - g;
    const int ib = 255 - mb;
    const int f = ib * 257;
    int mask = mb == 0 ? 0 : ig - ((ig * ib * 257 + 0x8000) >> 16);

    int ch[3];
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k; // red, green, blue
        const int c = int((b >> shift) & 0xFF);
        // b's colour moved toward white by its transparency.
        const int cb = 255 - (((255 - c) * f + 0x8000) >> 16);
        const int ca = int((a >> shift) & 0xFF);
        ch[k] = cb + (((ca - cb) * t + 0x8000) >> 16); // arithmetic shift = floor
    }

    if (mask != 0 && mask != 255) {
        const int w = std::min({ch[0], ch[1], ch[2], mask});
        const int k = 0x7F8000 / (255 - w);
        for (int& c : ch) c = ((c - w) * k + 0x4000) >> 15;
        mask = w;
    }

    unsigned result = (unsigned(mask) << 24) | (unsigned(ch[0]) << 16) | (unsigned(ch[1]) << 8) |
                      unsigned(ch[2]);
    if (((a ^ b) & 0xFFFFFFu) == 0) result = (result & 0xFF000000u) | (a & 0xFFFFFFu);
    return result;
}

unsigned TransMix(unsigned a, unsigned b, int t) { return trans_mix_with(a, b, t, (b >> 24) == 255); }

unsigned TransMixExactBare(unsigned a, unsigned b, int t) { return trans_mix_with(a, b, t, b == 0xFF000000u); }

} // namespace Zantiq::Orvella::Utility
