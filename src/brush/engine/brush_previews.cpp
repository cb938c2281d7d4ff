/*
 * Draws small pictures of a brush into a caller's 32-bit image: display_brush_dab stamps a real
 * dab, while brush_fpu and the squeeze displays shade outlines. The outlines come from a matrix
 * that turns the squeezed shape back into a circle, so shade_preview can test each pixel by its
 * distance against a radius. Pixels outside the shape are left as they were, so the caller must
 * fill the background first. The engine's pdef_forwards is shared state: display_brush_dab
 * overwrites it for a squeezed brush, and brush_fpu reads it for an unsqueezed one.
 */
#include "brush/engine/brush_previews.h"
#include "brush/engine/engine_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_geometry.h"
#include "platform/classic/memory.h"
#include "picture/memory_info.h"
#include "utility/memory_blocks.h"

namespace Zantiq::Orvella::Brush {

namespace {

constexpr uint32_t kMidGrey = 0x808080u;

uint32_t grey_level(double g) {
    const uint32_t v = uint32_t(std::clamp(std::round(g), 0.0, 255.0));
    return (v << 16) | (v << 8) | v;
}

uint32_t& preview_pixel(uint32_t* out, int rowbytes, int row, int col) {
    // The row step is in bytes, not pixels, so it is taken on a char pointer before the column is
    // indexed.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(out) + ptrdiff_t(row) * rowbytes)[col];
}

bool squeeze_is_active(const brush_def_record& b) {
    return b.max_x_squeeze < 1.0f || b.max_y_squeeze < 1.0f || b.min_x_squeeze < 1.0f ||
           b.min_y_squeeze < 1.0f;
}

// The squeezes at the current transition of `engine`'s variant (0: the
// maximum squeezes, 1: the minimum ones).
void transition_squeezes(const brush_engine& engine, const brush_def_record& b, double& x,
                         double& y) {
    const double t = BrushToolHost::get().mapped_tilt(engine.bdef_extras.mouse_tilt);
    x = b.max_x_squeeze + (double(b.min_x_squeeze) - b.max_x_squeeze) * t;
    y = b.max_y_squeeze + (double(b.min_y_squeeze) - b.max_y_squeeze) * t;
}

// Rotates an offset by theta, then divides by the squeezes, so the squeezed edge lands on a
// circle. With theta 0 and x = 0.5 an offset of 10 across measures 20. Neither squeeze may be 0.
void squeeze_matrix(double x, double y, double theta, double m[4]) {
    m[0] = std::cos(theta) / x;
    m[1] = -std::sin(theta) / x;
    m[2] = std::sin(theta) / y;
    m[3] = std::cos(theta) / y;
}

// A squeeze rounded to 16.16 and widened so that the squeezed radius R
// stays at least one pixel; never below 0.01.
double one_pixel_squeeze(double s, double R) {
    int64_t s16 = std::llround(s * 65536.0);
    const int64_t R16 = std::llround(R * 65536.0);
    // At R = 10 a squeeze of 0.05 leaves half a pixel, so s16 becomes 6553 + 1, about 0.1; the
    // added 1 makes up for the truncation. A radius under one pixel gives a squeeze above 1, and a
    // zero radius skips the division.
    if (R16 > 0 && std::trunc(double(s16) * double(R16) / 65536.0) < 65536.0)
        s16 = int64_t(std::trunc(65536.0 / double(R16) * 65536.0)) + 1;
    return std::max(0.01, double(s16) / 65536.0);
}

double matrix_distance(const double m[4], double dx, double dy) {
    return std::hypot(m[0] * dx + m[1] * dy, m[2] * dx + m[3] * dy);
}

// One outline at R of a distance D with half-width h: black inside, a full
// ramp across the edge; false (not written) outside.
bool single_outline(double D, double h, double R, uint32_t& px) {
    if (D <= R - h) {
        px = 0;
        return true;
    }
    if (D <= R + h) {
        // Runs from 0 at R - h through mid grey at R to 255 at R + h. With h = 0 the first test
        // takes everything up to R and the second nothing more, so this never divides by zero.
        px = grey_level((D - R + h) * 127.5 / h);
        return true;
    }
    return false;
}

// Calls `shade(dx, dy, S, pixel)` for every pixel with its offset from the
// image centre; the centre itself (S = 0) is black.
template <class Shade>
void shade_preview(uint32_t* out, int rows, int cols, int rowbytes, double cy, double cx, Shade shade) {
    if (out == nullptr) return;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const double dx = j - cx, dy = i - cy;
            const double S = std::hypot(dx, dy);
            uint32_t& px = preview_pixel(out, rowbytes, i, j);
            // The shaders divide by S to get the edge's half-width, so the centre must not reach
            // them.
            if (S == 0.0)
                px = 0;
            else
                shade(dx, dy, S, px);
        }
}

// A dab to copy into a preview: coverage rows and the cell that goes on the
// image centre.
struct preview_dab {
    // The dab owns `handle` and `block` and frees them when it goes, which is why it can't be
    // copied. `bytes` only points at the coverage and is never freed.
    Handle handle = nullptr; // pen dabs
    Ptr block = nullptr;     // rendered dabs
    const unsigned char* bytes = nullptr;
    int rows = 0, cols = 0, centre_row = 0, centre_col = 0;

    preview_dab() = default;
    preview_dab(const preview_dab&) = delete;
    preview_dab& operator=(const preview_dab&) = delete;
    ~preview_dab() {
        if (handle) DisposeHandle(handle);
        if (block) DisposePtr(block);
    }
    // A pen dab of the given shape, cleared; false without memory.
    bool make(const pen_header& h) {
        // The 8 extra bytes hold the header in front of the coverage rows. `bytes` stays unset
        // here; the caller takes it after filling the dab.
        handle = Utility::FullNewHandle(int(h.height) * int(h.width) + 8);
        if (handle == nullptr) return false;
        std::memcpy(*handle, &h, sizeof h);
        std::memset(dab_bytes(handle), 0, size_t(h.height) * size_t(h.width));
        rows = h.height;
        cols = h.width;
        centre_row = h.hot_spot_v;
        centre_col = h.hot_spot_h;
        return true;
    }
};

// The ranges include both ends. Types 1, 2, 3 and 18 have branches of their own in
// display_brush_dab; others in the gaps, such as 12, draw nothing.
bool circular_preview_type(int32_t t) {
    if (t == 0 || t == 4 || t == 6 || t == 52 || t == 53) return true;
    const int ranges[][2] = {{8, 11},  {13, 16}, {20, 24}, {26, 30}, {32, 34},
                             {36, 38}, {40, 42}, {44, 46}, {48, 50}};
    for (const auto& r : ranges)
        if (t >= r[0] && t <= r[1]) return true;
    return false;
}

} // namespace

// Returns a square block of coverage that the caller must free, or null with the four outputs
// untouched. `size` is a 16.16 length, and left and top are the offsets of the block's corner from
// its centre.
Ptr compute_rectangular_pen_dab(const brush_def_record& b, int32_t size, int16_t& height,
                                int16_t& width, int16_t& left, int16_t& top) {
    if (b.radius == 0.0f || size <= 0) return nullptr;
    int B = int((int64_t(size) + 0x8000) >> 16);
    const double shrink[] = {1.0, 0.63, 0.78, 0.88, 0.95};
    // Profiles 1 to 4 shorten the line: 10 pixels become 7 under profile 2. A single pixel can
    // shrink to 0, which yields a blank 3 by 3 block.
    if (b.profile >= 1 && b.profile <= 4) B = int(std::trunc(B * shrink[b.profile]));
    const int n = B < 1 ? 3 : B + 2;
    // The sides are returned as 16-bit values, and the limit also keeps n * n within an int.
    if (n > 32767) return nullptr;
    Ptr block = Utility::FullNewPtr(n * n);
    if (block == nullptr) return nullptr;
    std::memset(block, 0, size_t(n) * size_t(n));
    // One row is filled, just below the centre row: for B = 10, n is 12 and the line takes columns
    // 1 to 10 of row 7.
    if (B >= 1) std::memset(block + (n / 2 + 1) * n + (n / 2 - B / 2), 255, size_t(B));
    height = width = int16_t(n);
    left = top = int16_t(-(n / 2));
    return block;
}

int display_brush_dab(brush_engine& engine, const brush_def_record& b, Handle* captured,
                      int32_t radius, int32_t angle, uint32_t* out, int16_t rows, int16_t cols,
                      int16_t rowbytes, bool preview) {
    if (b.thinness == 0.0f || b.radius == 0.0f || out == nullptr || rows <= 0 || cols <= 0) return 0;
    uint8_t water[512];
    const bool wet_method = b.pen_type >= 41 && b.pen_type <= 45 && b.stroke_type != 3;
    // The table is filled only under this condition, and the call to compute_circular_pen_dab must
    // test the same one before passing it, since it is otherwise uninitialised.
    if (wet_method || b.profile == 5)
        for (int i = 0; i < 512; ++i) water[i] = water_profile(i / 16.0, 6.0);

    const bool active = squeeze_is_active(b);
    double x = 1.0, y = 1.0;
    if (active) {
        transition_squeezes(engine, b, x, y);
        double m[4];
        squeeze_matrix(x, y, b.base_angle, m);
        // The engine gets the matrix of the squeezes as they are, in 16.16; the widening to one
        // pixel comes after and reaches only x and y.
        for (int k = 0; k < 4; ++k) engine.pdef_forwards[k] = int32_t(std::lround(m[k] * 65536.0));
        x = one_pixel_squeeze(x, radius / 65536.0);
        y = one_pixel_squeeze(y, radius / 65536.0);
    }
    const int32_t x16 = int32_t(std::lround(x * 65536.0)), y16 = int32_t(std::lround(y * 65536.0));

    preview_dab dab;
    const int32_t type = b.dab_type;
    if (circular_preview_type(type)) {
        // The longer squeezed axis sets the size. A radius of 10 with both squeezes at 0.5 gives I
        // = 5.0 in 16.16, so N = 14 and the centre cell is 7; the added 4 leaves two spare pixels
        // on each side.
        const int64_t I = x < 1.0 || y < 1.0
                              ? int64_t(std::trunc(radius / 65536.0 * std::max(x16, y16)))
                              : int64_t(radius);
        const int64_t N = 2 * (I >> 16) + 4;
        if (I < 0 || N > 32767) return 0;
        const int16_t n = int16_t(N), k = int16_t(N / 2);
        standard_dab();
        if (!dab.make(pen_header{n, n, k, k})) return 0;
        compute_circular_pen_dab(engine, b, dab.handle, captured, radius, angle, x16, y16, 0, 0,
                                 wet_method || b.profile == 5 ? water : nullptr, engine.pdef_forwards,
                                 active);
        dab.bytes = dab_bytes(dab.handle);
    } else if (type == 1) {
        const double r = radius / 65536.0, H = preview ? 0.5 : b.hardness;
        // A softer brush gets a wider dab: r = 10 at hardness 0.5 needs 27.5, hence 28. A preview
        // uses that hardness whatever the brush says. The small offsets keep rounding noise from
        // adding a pixel.
        int D = int(std::trunc(std::ceil(2 * (r + 0.75 * (r - H * r)) - 0.0001) + 0.0001));
        // Keeps the dab's side odd or even as the rounded diameter is, so both centre alike: r =
        // 10 at hardness 0.4 gives 29, raised to 30 to match 20.
        if ((D & 1) != (int(std::trunc(2 * r + 0.5)) & 1)) ++D;
        if (D <= 0 || D > 32767 || !Picture::prepare_memory(uint64_t(D) * uint64_t(D)))
            return 0;
        if (!dab.make(pen_header{int16_t(D), int16_t(D), int16_t(D / 2), int16_t(D / 2)})) return 0;
        compute_psstyle_dab(engine, b, dab.handle, radius, angle, preview);
        dab.bytes = dab_bytes(dab.handle);
    } else if (type == 2) {
        // Static because `bytes` still points at it after this branch has ended.
        static const unsigned char full = 255;
        dab.bytes = &full;
        dab.rows = dab.cols = 1;
    } else if (type == 3) {
        pen_header h;
        if (!aa_pen_dab_shape(b, 3, radius, 65536, 65536, 0.0, 0.0, h) || !dab.make(h)) return 0;
        fill_static_bristle_dab(engine, b, dab.handle, radius, 0, 0, 65536);
        dab.bytes = dab_bytes(dab.handle);
    } else if (type == 18) {
        int16_t h = 0, w = 0, left = 0, top = 0;
        // Doubled in 64 bits and clamped, as twice a large radius would overflow 32.
        const int32_t size = int32_t(std::clamp<int64_t>(2 * int64_t(radius), INT32_MIN, INT32_MAX));
        dab.block = compute_rectangular_pen_dab(b, size, h, w, left, top);
        if (dab.block == nullptr) return 0;
        dab.bytes = reinterpret_cast<const unsigned char*>(dab.block);
        dab.rows = h;
        dab.cols = w;
        // The corner offsets are negative, so their negation is the cell of the centre.
        dab.centre_row = -top;
        dab.centre_col = -left;
    } else {
        return 0;
    }

    // The dab's centre on the image centre, cut to the image.
    const int row_shift = rows / 2 - dab.centre_row, col_shift = cols / 2 - dab.centre_col;
    // A dab larger than the image loses cells on both sides: 24 rows centred on 12 in a 20-row
    // image shift by -2, so rows 2 to 21 are copied.
    for (int d = std::max(0, -row_shift); d < dab.rows && d + row_shift < rows; ++d)
        for (int c = std::max(0, -col_shift); c < dab.cols && c + col_shift < cols; ++c) {
            // Coverage becomes darkness, repeated in all four bytes: 255 gives 0 and 0 gives
            // 0xFFFFFFFF. Uncovered cells of the dab therefore overwrite the image with white.
            const uint32_t v = 255u - dab.bytes[d * dab.cols + c];
            preview_pixel(out, rowbytes, d + row_shift, c + col_shift) = v * 0x01010101u;
        }
    return 0;
}

void get_brush_fpu_size(const brush_def_record& brush, int16_t& width, int16_t& height,
                        int32_t scale) {
    // The scale is 16.16, so a radius of 10 at 65536 gives a side of 11. The clamp comes before
    // the narrowing to 16 bits.
    const double side = std::trunc(brush.radius * (scale / 65536.0) + 1.0);
    width = height = int16_t(std::clamp(side, -32768.0, 32767.0));
}

// Shows the largest and smallest radius as two nested outlines: black inside the smaller, mid grey
// between them, and the background beyond the larger.
void brush_fpu(const brush_engine& engine, const brush_def_record& b, uint32_t* out, int16_t rows,
               int16_t cols, int16_t rowbytes, int32_t scale, float max_radius) {
    const double r = std::min(max_radius, b.radius);
    const double R = r * scale / 65536.0, Rin = r * b.min_radius_fraction * scale / 65536.0;
    double m[4];
    if (squeeze_is_active(b)) {
        double x, y;
        transition_squeezes(engine, b, x, y);
        squeeze_matrix(x, y, b.base_angle, m);
    } else {
        // Without a squeeze the shape follows whatever matrix the engine holds at the time of the
        // call, not the brush's base angle.
        for (int k = 0; k < 4; ++k) m[k] = engine.pdef_forwards[k] / 65536.0;
    }
    // With equal radii the two edge ramps would fall on each other, so a single black-to-white
    // edge is drawn.
    const bool one = R == Rin;
    // Whole-number halves put the centre on a pixel even for odd sizes; the squeeze displays use
    // rows / 2.0, which falls between pixels there.
    shade_preview(out, rows, cols, rowbytes, rows / 2, cols / 2,
                  [&](double dx, double dy, double S, uint32_t& px) {
                      // D / S is how far the matrix stretches one image pixel in this direction,
                      // so h is half a pixel and the edge stays one pixel wide however strong the
                      // squeeze.
                      const double D = matrix_distance(m, dx, dy), h = 0.5 * D / S;
                      if (one) {
                          single_outline(D, h, R, px);
                      } else if (D > R + h) {
                      } else if (D > R - h) {
                          // The outer edge climbs from 128 to 255 and the inner one from 0 to 128,
                          // so both meet the grey ring without a step. With R = 20 and h = 0.5, D
                          // = 20 gives 192.
                          px = grey_level(128 + std::round((D - R + h) * 63.5 / h));
                      } else if (D > Rin + h) {
                          px = kMidGrey;
                      } else if (D > Rin - h) {
                          px = grey_level((D - Rin + h) * 64 / h);
                      } else {
                          px = 0;
                      }
                  });
}

void display_equal_brush_squeeze(uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes,
                                 double R, double m0, double m1, double m2, double m3) {
    const double m[4] = {m0, m1, m2, m3};
    shade_preview(out, rows, cols, rowbytes, rows / 2.0, cols / 2.0,
                  [&](double dx, double dy, double S, uint32_t& px) {
                      const double D = matrix_distance(m, dx, dy);
                      single_outline(D, 0.5 * D / S, R, px);
                  });
}

// For maximum squeezes smaller than the minimum ones: a smaller squeeze gives longer distances, so
// the maximum outline lies inside, black, with a grey ring out to the minimum one.
void display_normal_brush_squeeze(uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes,
                                  double R, const double max_matrix[4], const double min_matrix[4]) {
    shade_preview(out, rows, cols, rowbytes, rows / 2.0, cols / 2.0,
                  [&](double dx, double dy, double S, uint32_t& px) {
                      const double Dmax = matrix_distance(max_matrix, dx, dy), hM = 0.5 * Dmax / S;
                      const double Dmin = matrix_distance(min_matrix, dx, dy), hm = 0.5 * Dmin / S;
                      // The outlines can cross when only one axis is smaller. Where the maximum
                      // shape sticks out past the minimum one it is drawn here with its own edge
                      // to white; elsewhere the pixel is left alone.
                      if (Dmin >= R + hm) {
                          if (Dmax < R - hM)
                              px = 0;
                          else if (Dmax < R + hM)
                              px = grey_level((Dmax - R + hM) * 127.5 / hM);
                      } else if (Dmax < R - hM) {
                          px = 0;
                      } else if (Dmax > R - hM && Dmax < R + hM) {
                          px = grey_level((Dmax - R + hM) * 64 / hM);
                      } else if (Dmin > R - hm) {
                          px = grey_level(128 + std::round((Dmin - R + hm) * 63.5 / hm));
                      } else {
                          px = kMidGrey;
                      }
                  });
}

// For maximum squeezes no smaller than the minimum ones on either axis: the maximum outline is the
// outer one, so the ring is black and the inside of the minimum outline mid grey, the reverse of
// the normal display.
void display_inverted_brush_squeeze(uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes,
                                    double R, const double max_matrix[4],
                                    const double min_matrix[4]) {
    shade_preview(out, rows, cols, rowbytes, rows / 2.0, cols / 2.0,
                  [&](double dx, double dy, double S, uint32_t& px) {
                      const double Dmax = matrix_distance(max_matrix, dx, dy), hM = 0.5 * Dmax / S;
                      const double Dmin = matrix_distance(min_matrix, dx, dy), hm = 0.5 * Dmin / S;
                      if (Dmax > R + hM) return;
                      if (Dmax > R - hM)
                          px = grey_level((Dmax - R + hM) * 127.5 / hM);
                      else if (Dmin > R + hm)
                          px = 0;
                      else if (Dmin > R - hm)
                          px = grey_level((R - Dmin + hm) * 64 / hm);
                      else
                          px = kMidGrey;
                  });
}

void display_brush_squeeze(const brush_def_record& b, uint32_t* out, int16_t rows, int16_t cols,
                           int16_t rowbytes, int32_t scale, float max_radius) {
    const double R = scale / 65536.0 * std::min(b.radius, max_radius);
    const double theta = b.base_angle;
    if (!squeeze_is_active(b)) {
        // An unsqueezed brush is flattened by its thinness across the turned axis instead; the
        // floor of 0.01 keeps the division below from meeting zero.
        const double T = std::max(0.01, double(b.thinness));
        const double c = std::cos(theta), s = std::sin(theta);
        shade_preview(out, rows, cols, rowbytes, rows / 2.0, cols / 2.0,
                      [&](double dx, double dy, double S, uint32_t& px) {
                          const double u = c * dx - s * dy, v = (s * dx + c * dy) / T;
                          const double D = std::hypot(u, v);
                          single_outline(D, 0.5 * D / S, R, px);
                      });
        return;
    }
    const double max_x = one_pixel_squeeze(b.max_x_squeeze, R), max_y = one_pixel_squeeze(b.max_y_squeeze, R);
    const double min_x = one_pixel_squeeze(b.min_x_squeeze, R), min_y = one_pixel_squeeze(b.min_y_squeeze, R);
    double max_m[4], min_m[4];
    squeeze_matrix(max_x, max_y, theta, max_m);
    squeeze_matrix(min_x, min_y, theta, min_m);
    // Compared after widening, since small squeezes can end up the same: at R = 4 both 0.1 and 0.2
    // become just over 0.25, and one outline is enough.
    if (max_x == min_x && max_y == min_y)
        display_equal_brush_squeeze(out, rows, cols, rowbytes, R, min_m[0], min_m[1], min_m[2], min_m[3]);
    else if (max_x < min_x || max_y < min_y)
        display_normal_brush_squeeze(out, rows, cols, rowbytes, R, max_m, min_m);
    else
        display_inverted_brush_squeeze(out, rows, cols, rowbytes, R, max_m, min_m);
}

void GetCurrentSqueezeAffineTransform(const brush_engine& engine, const brush_def_record& brush,
                                      double& m0, double& m1, double& m2, double& m3, double& x,
                                      double& y, double R) {
    // x and y serve as working values first: the matrix takes the squeezes as they are, and only
    // then are both widened for the caller. The returned x and y may therefore differ from those
    // in the matrix.
    transition_squeezes(engine, brush, x, y);
    double m[4];
    squeeze_matrix(x, y, brush.base_angle, m);
    m0 = m[0];
    m1 = m[1];
    m2 = m[2];
    m3 = m[3];
    x = one_pixel_squeeze(x, R);
    y = one_pixel_squeeze(y, R);
}

} // namespace Zantiq::Orvella::Brush
