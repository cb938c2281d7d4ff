// Small previews of a variant (the caller's brush) drawn into a caller's 32-bit image:
// the dab as it would be stamped (dark on white), the footprint (outlines of
// the largest and smallest size) and the squeeze (outlines of the dab at its
// two squeeze extremes). None of them touches the built pen set.
#pragma once

#include "brush/engine/engine_context.h"

#include <cstdint>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

// The dab preview writes the squeeze matrix of the current transition into
// the forward pen matrix of the engine it is handed (brush_engine's
// pdef_forwards).

// The dab of `radius` and `angle` (16.16) centred on pixel (rows / 2,
// cols / 2), made with engine `e`'s point set and pen picture: each covered
// pixel becomes 255 - coverage in all four bytes, the rest is left as it
// was. `captured` is the captured bitmap of dab type 4; `preview` takes the
// preview hardness for computed elliptic dabs. Always 0.
int display_brush_dab(brush_engine& e, const brush_def_record& brush, Handle* captured,
                      int32_t radius, int32_t angle, uint32_t* out, int16_t rows, int16_t cols,
                      int16_t rowbytes, bool preview);
// The dab of a "Rendered" variant for a size (16.16): a one-pixel line just
// below the centre, in a new block of height x width bytes whose centre lies
// -left, -top from its corner; null for a radius of 0, a size not above 0,
// or no memory.
Ptr compute_rectangular_pen_dab(const brush_def_record& brush, int32_t size, int16_t& height,
                                int16_t& width, int16_t& left, int16_t& top);
// The image size the footprint preview needs at `scale` (16.16).
void get_brush_fpu_size(const brush_def_record& brush, int16_t& width, int16_t& height,
                        int32_t scale);
// Footprint: the outline of the largest size (radius capped at
// `max_radius` pixels, times scale) and, when smaller, of the smallest; the
// centre pixel is 0, between the outlines mid grey. Without a squeeze the
// dab's shape is `engine`'s current pen matrix; a squeeze is taken at the
// transition of `engine`'s variant.
void brush_fpu(const brush_engine& engine, const brush_def_record& brush, uint32_t* out,
               int16_t rows, int16_t cols, int16_t rowbytes, int32_t scale, float max_radius);
// Squeeze: the thinness ellipse when no squeeze is set, else the outlines
// of the dab at its two squeeze extremes.
void display_brush_squeeze(const brush_def_record& brush, uint32_t* out, int16_t rows, int16_t cols,
                           int16_t rowbytes, int32_t scale, float max_radius);
// The three cases of the squeeze preview with the matrices given: both
// extremes alike (one outline), the maximum squeeze the narrower on some
// axis, and the other way round.
void display_equal_brush_squeeze(uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes,
                                 double R, double m0, double m1, double m2, double m3);
void display_normal_brush_squeeze(uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes,
                                  double R, const double max_matrix[4], const double min_matrix[4]);
void display_inverted_brush_squeeze(uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes,
                                    double R, const double max_matrix[4],
                                    const double min_matrix[4]);
// The squeeze matrix at the current transition of `engine`'s variant and
// the squeezes there, each kept at least one pixel wide at radius R (and at
// least 0.01).
void GetCurrentSqueezeAffineTransform(const brush_engine& engine, const brush_def_record& brush,
                                      double& m0, double& m1, double& m2, double& m3, double& x,
                                      double& y, double R);

} // namespace Zantiq::Orvella::Brush
