// The arithmetic of Glass Distortion: the height map's values from their
// sources, the normaliser measured over the map, the scale it gives, the
// displacement of each pixel by the map's slope, height or angle, and the box
// filter that softens a stored map before it drives the displacement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Zantiq::Orvella::Imaging {

// How the map moves the pixels.
enum class GlassMap : int16_t {
    kRefraction = 1, // by the map's slope
    kVector = 2,     // by the map's height along a fixed direction
    kAngle = 3,      // by a fixed distance at an angle taken from the height
};

// A full turn in 16.16 radians, the largest direction.
inline constexpr int32_t kGlassFullTurn = 411776;

// Height values (0 to 255) of the map's sources; `inverted` takes the
// complement (the paper's grain is complemented unless inverted).
int16_t glass_grain_height(uint8_t grain, bool inverted);
int16_t glass_luminance_height(uint32_t pixel, bool inverted);
// The mean of the colour channels' differences between two pixels.
int16_t glass_difference_height(uint32_t pixel, uint32_t clone, bool inverted);

// The sum over `width` pixels of one map row's measure: the slope's length
// for refraction, the height for a vector, the height shifted right by 6 for
// an angle. `prev` is the row above, `cur` holds width + 1 values.
double glass_row_measure(GlassMap map, const int16_t* cur, const int16_t* prev, int width);

// The 16.16 scale of the displacement: amount squared over the normaliser
// (over 1 when the normaliser is 0 or not a number), rounded; held to the
// signed 32-bit range however small the normaliser.
int32_t glass_scale(double amount, double normaliser);

// What the direction gives the vector and angle displacements: its sine and
// cosine (16.16), its angle in 256ths of a turn, and 100 times the sine and
// cosine (16.16) of each 256th of a turn.
struct GlassSteering {
    int32_t sine = 0, cosine = 0;
    uint8_t angleUnit = 0;
    std::array<int32_t, 256> sines{}, cosines{};
};
GlassSteering glass_steering(int32_t direction);

// The 16.16 displacement of each of `width` pixels of a map row (`cur` holds
// width + 1 values, `prev` the row above); a softened map's values are 64
// times a plain one's. Displacements beyond the 32-bit range are held to it.
void glass_displacements(GlassMap map, const GlassSteering& steering, int32_t scale,
                         const int16_t* cur, const int16_t* prev, int width, bool softened,
                         int32_t* dx, int32_t* dy);

// The radii of the softening: the softness's whole pixels r, then one box
// filter of radius r1 and a second of radius r2 (0: none).
struct GlassSoftenRadii {
    int r = 0, r1 = 0, r2 = 0;
    int margin() const { return r + r1 + r2; }
    // How far outside the rectangle the filter reads.
    int reach() const { return margin() + r1 + r2; }
};
GlassSoftenRadii glass_soften_radii(int32_t softness);

// A rectangle in picture pixels: columns left .. right - 1, rows top .. bottom - 1.
struct GlassArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A stored map: `values` holds the columns area.left .. area.right - 1 and rows
// area.top .. area.bottom - 1 of the picture, row by row `stride` apart.
struct GlassMapPlane {
    int32_t* values = nullptr;
    GlassArea area;
    ptrdiff_t stride = 0;
    int32_t& at(int column, int row) const {
        return values[(row - area.top) * stride + (column - area.left)];
    }
};

// Softens the stored map around `rect` in four running-window passes
// (horizontal then vertical by r1, then by r2). The passes write only inside
// the picture's top and left edges and the rectangle's bottom and right edges;
// beyond those they read the nearest value inside, or with `wraps` the values
// from the other side. The plane must hold `rect` grown by radii.reach() within
// the picture. `cancelled` is asked after each line; true stops the filtering
// there.
void soften_glass_map(const GlassMapPlane& plane, const GlassArea& rect,
                      const GlassSoftenRadii& radii, bool wraps,
                      const std::function<bool()>& cancelled);

} // namespace Zantiq::Orvella::Imaging
