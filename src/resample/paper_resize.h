// A resized copy of a paper texture: the one-byte grain resampled bicubically
// with wrap-around at every edge, so the copy still tiles seamlessly.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Resample {

// Header of a paper texture record: width at byte 2, height at byte 4 (both
// 16-bit) and the offset of the grain at byte 18 (32-bit).
constexpr int kPaperHeaderBytes = 22;

} // namespace Zantiq::Orvella::Resample

// A new record (owned by the caller) scaled by a 16.16 factor; null when the
// size would not change, the record is malformed, or memory can't be had.
char** resize_paper_texture(char** paper, int scale);
