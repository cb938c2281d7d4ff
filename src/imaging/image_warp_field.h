// The warps of Image Warp: circular areas that pull the picture along a
// displacement, most at their centre and not at all at their rim, with three
// fall-off profiles, composed in list order, and the pass that warps a row of
// a picture held in memory through a list of them.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/warp_sampler.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

// A warp's fall-off from 1 at its centre to 0 at its rim.
enum class ImageWarpFunction : int8_t { Linear = 0, Smooth = 1, Spherical = 2 };
inline constexpr int kImageWarpFunctions = 3;

// One warp in normalised units (see WarpSquare); the last three values are
// derived from `radius` by `make_warp_func`.
struct WarpFunc {
    int8_t kind = 0;
    double centerX = 0, centerY = 0;
    double offsetX = 0, offsetY = 0;
    double radius = 0;
    double radiusSquared = 0;
    double inverseRadius = 0;
    double inverseRadiusSquared = 0;
};

WarpFunc make_warp_func(int8_t kind, double centerX, double centerY, double offsetX, double offsetY, double radius);

// A list is used only when it holds warps and every kind is a profile.
bool warp_funcs_valid(const std::vector<WarpFunc>& funcs);

// The square of side `side` = the larger of a rectangle's width and height,
// centred on it: a picture point (h, v) is ((h - ox) / side, (v - oy) / side).
struct WarpSquare {
    int side = 1;
    double ox = 0, oy = 0;
};
WarpSquare warp_square(const Rect& rect);

// Moves the normalised point through every warp in order, each measured from
// where the ones before left it; true when any of them touched it.
bool apply_warp_funcs(const std::vector<WarpFunc>& funcs, double& x, double& y);

// Warps `width` pixels of row `v` from column `left` in place: a pixel that
// a warp touches becomes the bilinear sample of `copy` at its moved point, or
// white (0xFFFFFFFF) when that lies outside the picture.
void image_warp_row(const WarpSource& copy, const std::vector<WarpFunc>& funcs, const WarpSquare& square, int v,
                    int left, int width, uint32_t* row);

// The normalised x of `width` columns from `left`, (h - ox) / side: the same
// for every row, so a pass over many rows makes them once.
void warp_columns(const WarpSquare& square, int left, int width, double* columns);
// image_warp_row with the columns' x from warp_columns(square, left, width).
void image_warp_row(const WarpSource& copy, const std::vector<WarpFunc>& funcs, const WarpSquare& square, int v,
                    int left, int width, const double* columns, uint32_t* row);

} // namespace Zantiq::Orvella::Imaging
