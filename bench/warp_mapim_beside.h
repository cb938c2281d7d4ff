// libvips' vips_mapim as the warp benchmarks set it beside ours: a picture of
// 8-bit channels held in memory, resampled bilinearly at the positions a
// two-band float index image gives for every output pixel, on one worker
// thread, the result written to memory. The libvips headers stay in
// warp_mapim_beside.cpp.
#pragma once

#include <cstdint>
#include <vector>

namespace warp_mapim_beside {

// The processor milliseconds (the process's, all its threads) of vips_mapim
// over `bytes` (width x height x bands, interleaved) with `index` (width x
// height pairs of source x and y, row by row), best of `runs` runs; negative
// when libvips could not start or the resampling failed.
double mapim_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                          const std::vector<float>& index, int runs);

} // namespace warp_mapim_beside
