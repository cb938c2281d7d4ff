// The fields of a lens layer's settings block as its dialog reads and
// writes them: big-endian 16-bit and 32-bit integers and 32-bit IEEE
// floats, at byte offsets; 16.16 fields as floats; a 0 to 1 fraction as a
// byte value; and the seeds Rain draws from the block.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace Zantiq::Orvella::App::LensBytes {

inline uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
// A 16.16 fixed-point field as a float.
inline float get_fixed(const uint8_t* p) { return float(int32_t(get32(p)) / 65536.0); }
inline int16_t get16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }
inline void put16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v) >> 8);
    p[1] = uint8_t(v);
}
inline float get_float(const uint8_t* p) {
    const uint32_t bits = get32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void put_float(uint8_t* p, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put32(p, bits);
}
// round(clamp(x, 0, 1) x 255); not a number gives 0.
inline int16_t fraction_to_byte(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 1.0f) return 255;
    return int16_t(x * 255.0f + 0.5f);
}

// The seed of one press of Rain: the block's bytes hashed (FNV-1a) from the
// salt, so the same presses on the same settings rain alike, with no clock.
inline uint32_t settings_seed(const std::vector<uint8_t>& block, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (uint8_t b : block) h = (h ^ b) * 16777619u;
    return h;
}

// The seed of one drop of a rain: every drop its own, the same for the same
// rain and drop, never 0.
inline uint32_t drop_seed(uint32_t rain, int32_t drop) {
    uint32_t h = rain ^ (uint32_t(drop) * 0x9E3779B9u);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h != 0 ? h : 1;
}

} // namespace Zantiq::Orvella::App::LensBytes
