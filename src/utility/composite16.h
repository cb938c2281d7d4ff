// Scan-line compositing kernels of 16-bit pixel rows (Pixel16): the normal and multiply
// methods laid from a source row or one flat colour through a coverage row, the source
// pixels' presence flags or the opacity alone.
#pragma once

#include "utility/pixel.h"

namespace Zantiq::Orvella::Utility {

// Every kernel processes pixels 0 to count - 1. A count <= 0, an opacity of 0 or a method
// other than normal (0) and multiply (6) leaves the destination untouched. Opacity and 32-bit
// coverage use 0x10000 = 1.0; 8-bit coverage uses 255 = full.

// Source row through a 32-bit mask row.
void composite_scan16(short method, int opacity, Pixel16* dst, const Pixel16* src, const int* mask,
                      short count);
// Source row through an 8-bit mask row.
void composite_scan8_16(short method, int opacity, Pixel16* dst, const Pixel16* src,
                        const unsigned char* mask, short count);
// Source row, only where the source pixel's presence flag is set; the opacity is the weight.
void composite_scan16_alpha(short method, int opacity, Pixel16* dst, const Pixel16* src,
                            short count);
// One colour where the source pixel's presence flag is set; the opacity is the weight.
void composite_scan16_flat_color(short method, int opacity, Pixel16* dst, const Pixel16* src,
                                 short count, Pixel16 color);
// One colour through a 32-bit mask row.
void composite_flat_color16(short method, int opacity, Pixel16* dst, Pixel16 color, const int* mask,
                            short count);
// One colour through an 8-bit mask row.
void composite_flat_color8_16(short method, int opacity, Pixel16* dst, Pixel16 color,
                              const unsigned char* mask, short count);
// One colour through an inverted 8-bit mask row (0 = full).
void composite_flat_color8_inverse16(short method, int opacity, Pixel16* dst, Pixel16 color,
                                     const unsigned char* mask, short count);
// One colour over every pixel; the opacity is the weight.
void composite_overlay_flat_color16(short method, int opacity, Pixel16* dst, Pixel16 color,
                                    short count);

} // namespace Zantiq::Orvella::Utility
