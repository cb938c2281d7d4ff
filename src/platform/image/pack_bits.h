// Decoder of PackBits run-length data, the compression of the scan lines of
// several foreign image formats.
#pragma once

namespace Zantiq::Orvella::Platform::rle {

// Decodes PackBits data from *source (sourceLength bytes available) into
// *destination until count bytes have been written, and advances both
// pointers past what was used. Never reads more than sourceLength bytes nor
// writes more than count bytes. Returns false when the source ends before
// count bytes are decoded (truncated or malformed data): the pointers are
// then left unchanged and the destination holds a partial line. A count of 0
// or below decodes nothing and succeeds.
bool UnpackBits(char** source, long sourceLength, char** destination, short count);

} // namespace Zantiq::Orvella::Platform::rle
