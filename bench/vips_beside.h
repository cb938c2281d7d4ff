// libvips' operations as the effect benchmarks set them beside ours (the
// Gaussian blur, integer convolution, table lookups and the displacement
// map): a picture of 8-bit channels held in memory, on one worker thread,
// the result written to memory. The libvips headers stay in
// vips_beside.cpp, away from the other benchmarks' sources.
#pragma once

#include <cstdint>
#include <vector>

namespace vips_beside {

// Channel bytes of a picture of 32-bit words (blue in the low byte): the
// first `bands` of blue, green, red and the top byte, red first, as libvips
// lays out an RGB(A) picture.
std::vector<uint8_t> interleaved_bands(const std::vector<uint32_t>& words, int bands);

// The processor milliseconds (the process's, all its threads) of vips_gaussblur over `bytes` (width x height x bands,
// interleaved), best of `runs` runs on one thread; negative when libvips
// could not start or the blur failed. `min_ampl` is the share of the
// kernel's peak below which it is cut (libvips' own default is 0.2).
double gaussian_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, double sigma,
                             double min_ampl, int runs);

// The processor milliseconds of vips_conv over `bytes` with an integer mask
// of `mask_width` x `mask_height` weights (row by row) and its scale, in
// integer precision, best of `runs` runs on one thread; negative on failure.
double conv_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                         const std::vector<int>& mask, int mask_width, int mask_height, double scale, int runs);

// The processor milliseconds of vips_hist_find over `bytes` followed by
// vips_maplut through `table` (256 levels, the same for every band), the
// mapped picture written to memory, best of `runs` runs on one thread;
// negative on failure.
double hist_maplut_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                                const uint8_t* table, int runs);

// The processor milliseconds of vips_maplut over `bytes` through a table of
// its own for each band (`tables`: 256 bytes a band, band after band), the
// mapped picture written to memory, best of `runs` runs on one thread;
// negative on failure.
double maplut_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                           const std::vector<uint8_t>& tables, int runs);

// The processor milliseconds of vips_linear1 (out = a x in + b, cast back
// to 8 bits) over `bytes`, best of `runs` runs on one thread; negative on
// failure.
double linear_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, double a, double b,
                           int runs);

// The processor milliseconds of vips_invert over `bytes` (each band's
// negative), best of `runs` runs on one thread; negative on failure.
double invert_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, int runs);

// The kernel width libvips chose for that blur (its taps along one axis).
int gaussian_taps(double sigma, double min_ampl);

// The processor milliseconds of a highpass by libvips over `bytes`: the
// picture less its vips_gaussblur (vips_subtract), lifted by 128 and cast
// back to 8-bit bands, best of `runs` runs on one thread; negative on failure.
double highpass_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, double sigma,
                             double min_ampl, int runs);

// The processor milliseconds of vips_mapim over `bytes` (width x height x
// bands of 8 bits, interleaved) with the bilinear interpolator, `index`
// holding two floats per output pixel (the source column and row, pixel
// centres at whole numbers), best of `runs` runs on one thread; negative when
// libvips could not start or the map failed. For the effects that displace
// pixels (Glass Distortion, Image Warp).
double mapim_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                          const std::vector<float>& index, int runs);
// One disc of a pull walk: its centre and squared radius.
struct pull_disc {
    double cx = 0, cy = 0, r2 = 0;
};

// The processor milliseconds of libvips' arithmetic walking every pixel centre
// (x, y) of width x height through `discs` in turn: each disc the point has
// not yet fallen into (d^2 < r^2 stops it there) pulls it to
// c + (p - c) (d^2 - r^2) / d^2; the walked points less half a pixel, a
// point inside a disc at its own place, written out as two floats per pixel
// into `positions` (the index image vips_mapim is handed). One run, one
// thread; negative when libvips could not start or an operation failed.
double pull_walk_milliseconds(int width, int height, const std::vector<pull_disc>& discs,
                              std::vector<float>& positions);
// The same with another of libvips' interpolators ("nearest" for a map
// that only copies pixels, as the kaleidoscope's fold does).
double mapim_milliseconds_with(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                               const std::vector<float>& index, int runs, const char* interpolator);

// The processor milliseconds of libvips' interpolator `interpolator` (say
// "bicubic") sampling `bytes` (width x height x bands of 8 bits, interleaved)
// at each of the points of `points` (two floats a point, the column and row,
// pixel centres at whole numbers), the samples written to memory: vips_mapim
// over index images of up to 256 x 256 points, one after another, on one
// thread. Negative when libvips could not start or a map failed.
double sample_points_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                                  const std::vector<float>& points, const char* interpolator);

// The processor milliseconds of converting `bytes` (width x height x 3 of 8
// bits, red first) to L*a*b* (vips_sRGB2scRGB, then vips_colourspace) and
// taking vips_dE76 to each colour of `labs` (L, a, b after one another), the
// distances written to memory as one picture of a band per colour, best of
// `runs` runs on one thread; negative on failure. For the spot-colour
// separation.
double lab_de76_milliseconds(const std::vector<uint8_t>& bytes, int width, int height,
                             const std::vector<double>& labs, int runs);

} // namespace vips_beside
