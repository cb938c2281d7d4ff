// The geometry of a pen set before any dab is drawn: how many size, angle
// and squeeze steps the current variant needs, the radius, squeeze, angle
// matrices and sub-pixel phases of each step, the water-colour edge profile
// and the standard dab's distance and profile tables.
#pragma once

#include <cstdint>
#include <cstring>

#include "brush/engine/engine_context.h"

namespace Zantiq::Orvella::Brush {

// The step counts and increments of a variant's pen set (16.16 unless said).
struct pen_steps {
    int32_t thinness = 65536;   // T
    int32_t min_radius = 0;     // Rmin
    int32_t max_x = 65536, max_y = 65536, min_x = 65536, min_y = 65536;
    bool from_one_pixel = false; // sizes grow from one pixel instead of Rmin
    int32_t growth = 65536;      // G, the ratio between successive sizes
    int32_t angle_increment = 0; // radians
    int32_t x_increment = 0, y_increment = 0;
    bool squeeze_active = false;
    int16_t n_rad_steps = 1, n_ang_steps = 1, n_squeeze_steps = 1;
};

// The steps of `b`; false when the variant cannot be stepped (a radius that
// is not positive, a step ratio of 1 or less where steps are needed, or a
// squeeze that is not positive): `out` is then not to be used.
bool compute_pen_steps(const brush_def_record& b, pen_steps& out);

// The squeeze of step s on each axis (16.16), never narrower than one pixel
// at the smallest size when the squeeze is active.
void do_squeeze_step(const pen_steps& steps, int s, int32_t& x, int32_t& y);
// The radius of size step r in 16.16 pixels.
int32_t radius_of_step(const pen_steps& steps, int r);
// Sub-pixel phases per axis of a dab of that radius and squeeze.
int phases_for(int32_t dab_type, const pen_steps& steps, int32_t radius, int32_t x, int32_t y);
// The angle of step a (16.16 radians) and the forward and inverse pen
// matrices; (m0, m1, m2, m3) maps (u, v) to (m0 u + m1 v, m2 u + m3 v).
void do_angular_step(const pen_steps& steps, float base_angle, int a, int32_t x, int32_t y,
                     int32_t& angle, int32_t forward[4], int32_t inverse[4]);

// The water-colour edge value x pixels inside a dab edge for a dab of width
// w: even values on the rising fringe, odd values inside it.
uint8_t water_profile(double x, double w);

// The standard dab, made once and kept: 129 x 129 distances (16,384 = the
// dab radius) followed by four profile tables of 4,097 bytes.
constexpr int kStandardDabBytes = 49670;
constexpr int kStandardDabDistanceSide = 129;
constexpr int kStandardDabProfileBase = 29185;
constexpr int kStandardDabProfileBytes = 4097;
const unsigned char* standard_dab();
// Distance table entry [row][column].
uint16_t standard_dab_distance(int row, int column);
// Profile table n (1 to 4), entry k for t = k / 4096.
uint8_t standard_dab_profile(int n, int k);
// The same of the tables `dab` (standard_dab()), for loops over many pixels.
inline uint16_t standard_dab_distance(const unsigned char* dab, int row, int column) {
    uint16_t d;
    std::memcpy(&d, dab + (row * kStandardDabDistanceSide + column) * 2, 2);
    return d;
}
inline uint8_t standard_dab_profile(const unsigned char* dab, int n, int k) {
    return dab[kStandardDabProfileBase + kStandardDabProfileBytes * n + k];
}

} // namespace Zantiq::Orvella::Brush
