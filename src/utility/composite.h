// Scan-line compositing kernels of 32-bit pixel rows: the eighteen composite methods laid
// from a source row, from one flat colour, and front to back behind an accumulated row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utility/pixel.h"

namespace Zantiq::Orvella::Utility {

// Composite method numbers shared by every 32-bit kernel.
enum CompositeMethod : short {
    kCompositeNormal = 0,
    kCompositeReplaceChroma = 1,
    kCompositeReverseOut = 2,
    kCompositeZBuffer = 3,
    kCompositePseudocolor = 4,
    kCompositeDissolve = 5,
    kCompositeMultiply = 6,
    kCompositeScreen = 7,
    kCompositeOverlay = 8,
    kCompositeSoftLight = 9,
    kCompositeHardLight = 10,
    kCompositeDarken = 11,
    kCompositeLighten = 12,
    kCompositeDifference = 13,
    kCompositeHue = 14,
    kCompositeSaturation = 15,
    kCompositeColor = 16,
    kCompositeLuminosity = 17,
};
constexpr int kCompositeMethodCount = 18;

// The HSB pair on pixel words, inlined into the hue, saturation, colour and luminosity
// methods; same results as rgb2hsb and hsb2rgb on unsigned words.
inline CPixel rgb2hsb(CPixel pixel) {
    return Zantiq::Orvella::Utility::pixel_detail::rgb2hsb(pixel.value);
}
inline CPixel hsb2rgb(CPixel hsb) {
    return Zantiq::Orvella::Utility::pixel_detail::hsb2rgb(hsb.value);
}

// Kernels whose source is a row of pixels. A count <= 0, an opacity of 0 or a method outside
// 0-17 leaves the destination untouched. Opacity and 32-bit coverage use 0x10000 = 1.0.

// Coverage from a 32-bit mask row (0x10000 = full).
void composite_scan(short method, int opacity, CPixel* dst, const CPixel* src, const int* mask,
                    short count);
// Coverage from an 8-bit mask row (255 = full).
void composite_scan8(short method, int opacity, CPixel* dst, const CPixel* src,
                     const unsigned char* mask, short count);
// Coverage from the source pixels' own mask bytes (255 - mask byte).
void composite_scan32(short method, int opacity, CPixel* dst, const CPixel* src, short count);
// Coverage from the source pixels' mask bytes, colour from one constant.
void composite_scan32_flat_color(short method, int opacity, CPixel* dst, const CPixel* src,
                                 short count, CPixel color);

// Kernels laying one colour word (its mask byte included) through a coverage row.

// Coverage from a 32-bit mask row (0x10000 = full).
void composite_flat_color(short method, int opacity, CPixel* dst, CPixel color, const int* mask,
                          short count);
// Coverage from an 8-bit mask row (255 = full).
void composite_flat_color8(short method, int opacity, CPixel* dst, CPixel color,
                           const unsigned char* mask, short count);
// The normal method at full opacity through coverage kept in 16 bits as v / 2 + 16384, v
// being an even 32-bit coverage value from -0x8000 to below 0x18000 (the scan converter's
// remembered rows): the very pixels composite_flat_color gives for v, several at a time.
void composite_flat_color_packed(CPixel* dst, CPixel color, const uint16_t* coverage, short count);
// One row of such coverage in a block: its row, its first column and its columns.
struct PackedCoverageSpan {
    int32_t row, x, count;
};
// composite_flat_color_packed for each of span_count spans in turn (read by copy from
// `spans`, which need not be aligned), the coverage of one after that of the one before,
// onto the rows of a block of `height` rows whose row 0 column 0 lies at origin and whose
// rows lie row_step bytes apart. The pixels the next rows and the next glyphs of a line
// draw are asked for while a row is drawn.
void composite_flat_color_packed_spans(unsigned char* origin, ptrdiff_t row_step, int height, CPixel color,
                                       const unsigned char* spans, uint32_t span_count, const uint16_t* coverage);
// Coverage from an inverted 8-bit mask row (0 = full).
void composite_flat_color8_inverse(short method, int opacity, CPixel* dst, CPixel color,
                                   const unsigned char* mask, short count);
// No mask: the opacity is the weight of every pixel.
void composite_overlay_flat_color(short method, int opacity, CPixel* dst, CPixel color,
                                  short count);
// Normal method through a 32-bit mask row, only where a repeating on/off pattern is on:
// pixel i is composited when pattern[((start + i) mod 65536) mod length] is true. A pattern
// length of 0 leaves the destination untouched.
void composite_flat_color_opacity(int opacity, CPixel* dst, CPixel color, const int* mask,
                                  short count, const bool* pattern, unsigned short length,
                                  unsigned short start);

// Front-to-back kernels: lay a back layer behind a destination row that holds the result so
// far (its mask byte the transparency left, 255 = nothing laid, 0 = opaque).

// Back colour from the source row, coverage from an 8-bit mask row.
void f2b_composite_scan8(int opacity, CPixel* dst, const CPixel* src, const unsigned char* mask,
                         short count);
// Back colour and coverage from the source pixels (255 - mask byte).
void f2b_composite_scan32(int opacity, CPixel* dst, const CPixel* src, short count);
// One back colour through an 8-bit mask row.
void f2b_composite_flat_color8(int opacity, CPixel* dst, CPixel color, const unsigned char* mask,
                               short count);
// One back colour covering every pixel with the opacity alone.
void f2b_composite_flat_color(int opacity, CPixel* dst, CPixel color, short count);

} // namespace Zantiq::Orvella::Utility
