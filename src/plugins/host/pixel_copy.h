// Copying a rectangle between two described pixel buffers (interleaved or
// planar, 1 to 32 bits per pixel, grayscale, indexed, RGB, CMYK, planes in
// any byte order), the row converters between packed pixel formats, and the
// row down-scalers that average boxes of pixels.
#pragma once

#include <cstdint>

#include "plugins/host/orvella_image_callbacks.h"

namespace Zantiq::Orvella::Plugins::Host {

// Number of plane positions of a buffer: max(bitsPerPixel / 8, planes), at most 16.
int plane_positions(const sEntireImageInfo& info);

// Copies the clipped sections (low 16 bits of each coordinate, signed) from
// src into dst. RGB sources, and CMYK into CMYK, are copied plane by plane
// in the order of `planes`; other sources are converted. 0, or
// kOrvImageFailed for a destination mode other than grayscale, RGB or
// CMYK, a negative clipped size, a null buffer, or a pair of layouts that
// has no conversion (nothing is written then). The caller makes sure both
// buffers hold the rectangles their descriptions name.
int32_t CopyPixelsRect(const sEntireImageInfo* src, const sSectionInfo* srcSection, sEntireImageInfo* dst,
                       const sSectionInfo* dstSection, const sPlanesList* planes);

// Whether the layouts have a conversion (or a plane copy) from src to dst.
bool can_copy_pixels(const sEntireImageInfo& src, const sEntireImageInfo& dst);

// 0 when an acquired buffer of this layout can be converted into the host's
// ARGB buffers, else kOrvImageFailed.
int32_t CopyPixelsFromRectToRect_CanHandleThisSrcImage(const sEntireImageInfo* src);

// Resolution in pixels per inch; 0 gives 72.
float GethDPI_From_sEntireImageInfo(const sEntireImageInfo* info);
float GetvDPI_From_sEntireImageInfo(const sEntireImageInfo* info);

// ---- row converters: n pixels from src to dst; src and dst may be the
// same buffer. 32-bit results are the bytes alpha (or 0), red, green, blue.
void SpreadRow_8PixelsPerByte_To_1PixelPerByte(int n, const uint8_t* src, uint8_t* dst);
void SpreadRow_2PixelsPerByte_To_1PixelPerByte(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_8BitIndicesIntoBGRXColorTable_To_32Bit(int n, const uint8_t* table, const uint8_t* src, uint8_t* dst);
void ConvertRow_8BitIndicesIntoBGRColorTable_To_32Bit(int n, const uint8_t* table, const uint8_t* src, uint8_t* dst);
void ConvertRow_8BitGray_To_32Bit(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_16BitPC_To_24BitBGR(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_16Bit_To_32Bit(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_16BitPC_To_32Bit(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_24BitBGR_To_32Bit(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_24BitRGB_To_32Bit0RGB(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_32BitBGRA_To_24BitBGR(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_32BitARGB_To_24BitRGB(int n, const uint8_t* src, uint8_t* dst);
// Alpha, red, green, blue become red, green, blue, alpha.
void ConvertRow_32BitARGB_To_32BitRGBA(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_32Bit_ReverseByteOrder(int n, const uint8_t* src, uint8_t* dst);
void ConvertRow_32BitBGRA_To_32Bit(int n, const uint8_t* src, uint8_t* dst);

// ---- down-scalers of 4, 3 and 1 bytes per pixel: destination pixel i is
// the average of a box of floor(x) source pixels starting at floor(i * x),
// moved back to end at the row's end. A step below 1 (or not a number)
// averages boxes of one pixel; nothing is written for dstCount or srcCount
// below 1.
void ScaleDown_ARGB_Row(int srcCount, int dstCount, const uint8_t* src, uint8_t* dst, float x);
void ScaleDown_RGB_Row(int srcCount, int dstCount, const uint8_t* src, uint8_t* dst, float x);
void ScaleDown_Gray_Row(int srcCount, int dstCount, const uint8_t* src, uint8_t* dst, float x);

} // namespace Zantiq::Orvella::Plugins::Host
