// libvips' vips_mapim timed on a picture held in memory: each output pixel
// fetched bilinearly from the source at the position its index image gives,
// on one worker thread, the result written to memory. For the effects that
// displace pixels (Glass Distortion, Image Warp); the libvips headers stay in
// vips_mapim_beside.cpp.
#pragma once

#include <cstdint>
#include <vector>

namespace vips_mapim_beside {

// The processor milliseconds (the process's, all its threads) of vips_mapim
// over `bytes` (width x height x bands of 8 bits, interleaved) with the
// bilinear interpolator, `index` holding two floats per output pixel (the
// source column and row, pixel centres at whole numbers), best of `runs`
// runs; negative when libvips could not start or the map failed.
double mapim_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                          const std::vector<float>& index, int runs);

} // namespace vips_mapim_beside
