// The mixer's pixel rules: a pad word seen over the background, one paint
// word laid over another, and the value noise keyed by a 32-bit seed.
#include "color/mixer/mixer_paint.h"

namespace Zantiq::Orvella::Color::Mixer {

namespace {

// Moves the colour of c towards the colour of p by a/256, in the packed
// green and red-blue halves; the top byte of c is kept.
inline uint32_t BlendColourTowards(uint32_t p, uint32_t c, uint32_t a) {
    const uint32_t pG = (p >> 8) & 0xFFu;
    const uint32_t cG = (c >> 8) & 0xFFu;
    const uint32_t green = ((c & 0xFF00FF00u) + a * (pG - cG + 1u)) & 0xFF00FF00u;
    const uint32_t redBlue =
        ((c & 0x00FF00FFu) + ((a * ((p & 0x00FF00FFu) - (c & 0x00FF00FFu) + 0x00010001u)) >> 8)) & 0x00FF00FFu;
    return green | redBlue;
}

inline uint32_t NoiseHashColumn(uint32_t seed, int32_t i) {
    const uint32_t u = uint32_t(i);
    return (1103501489u - 709807431u * u) * (214013u * u + seed - 1640531527u);
}

inline uint32_t NoiseHashRow(int32_t j) {
    const uint32_t u = uint32_t(j);
    return (214013u * u - 1640531527u) * (u - 1640531527u);
}

inline uint32_t FoldNoiseHash(uint32_t t) { return (t ^ (t >> 16)) & 0xFFFFu; }

inline uint32_t NoiseLattice1D(uint32_t seed, int32_t i) { return FoldNoiseHash(NoiseHashColumn(seed, i)); }

inline uint32_t NoiseLattice2D(uint32_t seed, int32_t i, int32_t j) {
    const uint32_t hx = NoiseHashColumn(seed, i);
    return FoldNoiseHash((NoiseHashRow(j) * hx) ^ hx);
}

// Smoothstep of a 16-bit fraction; the product stays below 2^32 for every f.
inline uint32_t SmoothNoiseFraction(uint32_t f) { return (((f * f) >> 16) * (3u * 65536u - 2u * f)) >> 16; }

// a to b by s/65536. The product is taken in 64 bits so that large steps
// between lattice values interpolate instead of wrapping.
inline uint32_t LerpNoise16(uint32_t a, uint32_t b, uint32_t s) {
    const int64_t step = (int64_t(b) - int64_t(a)) * int64_t(s);
    return uint32_t(int64_t(a) + (step >> 16)) & 0xFFFFu;
}

} // namespace

uint32_t CompositeOverBackground(uint32_t p, uint32_t c) {
    const uint32_t a = p >> 24;
    if (a == 0) return c;
    if (a == 255) return p;
    return BlendColourTowards(p, c, a);
}

uint32_t PaintOver(uint32_t q, uint32_t w) {
    const uint32_t aq = q >> 24;
    const uint32_t aw = w >> 24;
    if (aq == 0) return w;
    if (aq == 255) return q;
    if (aw == 0) return q;
    if (aw == 255) return BlendColourTowards(q, w, aq);

    const uint32_t a = aq * 257u;
    const uint32_t b = aw * 257u;
    const uint32_t m = b + (((65535u - b) * (a + 1u)) >> 16);
    const uint32_t e = ((65535u - a) * b) >> 16;
    // (255 a + 255 e) k stays below 2^32 for every pair of coverages 1 to 254.
    const uint32_t k = 0x01010101u / m;
    uint32_t out = (m >> 8) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t cq = (q >> shift) & 0xFFu;
        const uint32_t cw = (w >> shift) & 0xFFu;
        out |= (((cq * a + cw * e) * k) >> 24) << shift;
    }
    return out;
}

uint32_t Noise1D(uint32_t seed, int32_t x) {
    const int32_t xi = x >> 16;
    const uint32_t xf = uint32_t(x) & 0xFFFFu;
    return LerpNoise16(NoiseLattice1D(seed, xi), NoiseLattice1D(seed, int32_t(uint32_t(xi) + 1u)), SmoothNoiseFraction(xf));
}

uint32_t Noise2D(uint32_t seed, int32_t x, int32_t y) {
    const int32_t xi = x >> 16, yj = y >> 16;
    const int32_t xi1 = int32_t(uint32_t(xi) + 1u), yj1 = int32_t(uint32_t(yj) + 1u);
    const uint32_t sx = SmoothNoiseFraction(uint32_t(x) & 0xFFFFu);
    const uint32_t sy = SmoothNoiseFraction(uint32_t(y) & 0xFFFFu);
    const uint32_t a = LerpNoise16(NoiseLattice2D(seed, xi, yj), NoiseLattice2D(seed, xi, yj1), sy);
    const uint32_t b = LerpNoise16(NoiseLattice2D(seed, xi1, yj), NoiseLattice2D(seed, xi1, yj1), sy);
    return LerpNoise16(a, b, sx);
}

} // namespace Zantiq::Orvella::Color::Mixer
