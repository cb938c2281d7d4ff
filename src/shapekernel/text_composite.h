// The text engine's compositing: the map from a layer's composite method to
// the core kernel's composite kind, and a float-coverage kernel of its own
// that composites source rows, weighted mixes and colour-pattern fills by
// layer composite method.
#pragma once

#include <cstdint>

#include "platform/core/pixel_word.h"

namespace Zantiq::Orvella::ShapeKernel {

class CColorPatternWithOffset;

// The composite kind (0-17) of a layer composite method (0-25); 0 outside.
int16_t convert_composite_method(int16_t method);

// b when w >= 65536, a when w <= 0, else each colour channel moved toward b
// by w >> 1 of 32768; the mask byte is a's.
CPixel dtmix(CPixel a, CPixel b, int32_t w);
CPixel dtmix(CPixel a, CPixel b, float t);
// a at t <= 0, b at t >= 1, else trunc(a + 0.5 + (b - a) t) per channel; a's mask byte.
CPixel Blend(CPixel a, CPixel b, float t);

// Source rows composited into destination rows by layer composite method:
// coverage as floats 0-1, as bytes (255 full), or the source's own mask byte.
void dtcomposite_scan(int16_t method, float opacity, CPixel* dst, const CPixel* src, const float* coverage,
                      int16_t count);
void dtcomposite_scan8(int16_t method, int32_t opacity, CPixel* dst, const CPixel* src,
                       const unsigned char* coverage, int16_t count);
void dtcomposite_scan32(int16_t method, int32_t opacity, CPixel* dst, const CPixel* src, int16_t count);

// A colour pattern's colours mixed into a row through a coverage row: bytes
// with 255 absent, 16.16 values, or (the flat-colour fill) bytes with 0 absent.
void CompositePattern(float opacity, CPixel* dst, const unsigned char* mask, int16_t count,
                      const CColorPatternWithOffset& pattern);
void CompositePatternFixed(float opacity, CPixel* dst, const int32_t* coverage, int16_t count,
                           const CColorPatternWithOffset& pattern);
void dtcomposite_flat_color(float opacity, CPixel* dst, const CColorPatternWithOffset& pattern,
                            const unsigned char* mask, int16_t count);

} // namespace Zantiq::Orvella::ShapeKernel
