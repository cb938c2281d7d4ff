// The pixel rules of the colour mixer: a pad word (coverage in the top byte,
// then red, green, blue) seen over the pad's background, one paint word laid
// over another, and the deterministic value noise that textures the tools'
// strokes and the brush's wells.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Color::Mixer {

// The pad word p composed over the background c (top byte 0xFF); the result
// carries c's top byte.
uint32_t CompositeOverBackground(uint32_t p, uint32_t c);

// Paint word q laid over w by q's coverage ("over" for unpremultiplied
// colour); both in the pad's word layout.
uint32_t PaintOver(uint32_t q, uint32_t w);

// Value noise 0 to 65535 at 16.16 coordinates, keyed by seed.
uint32_t Noise1D(uint32_t seed, int32_t x);
uint32_t Noise2D(uint32_t seed, int32_t x, int32_t y);

// Rounds half away from zero, as the mixer does throughout.
inline int32_t RoundNearest(double v) { return int32_t(v < 0 ? v - 0.5 : v + 0.5); }

} // namespace Zantiq::Orvella::Color::Mixer
