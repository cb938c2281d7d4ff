/*
 * Turns a brush variant into the discrete sizes, angles and squeezes of its pens, and supplies
 * edge and falloff values for dabs. compute_pen_steps runs first and must succeed; the other step
 * functions read its pen_steps without changing it. do_squeeze_step precedes phases_for and
 * do_angular_step, which take its x and y. Each step is computed from its index alone, so steps
 * may be requested in any order. The standard dab tables are built on first use.
 */
#include "brush/engine/pen_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/classic/fix_math.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Brush {

namespace {

// Rounding as the pen set computes it: add one half and truncate.
int32_t round_half_up(double v) { return int32_t(std::trunc(v + 0.5)); }
int32_t to_fixed(double v) { return round_half_up(v * 65536.0); }
// A ratio of two 16.16 values rounded to whole steps.
int32_t whole_steps(double ratio) {
    // Adding 32768, one half in 16.16, rounds to the nearest step: 2.5 becomes 163840 + 32768 =
    // 196608, which is 3 steps.
    return int32_t((int64_t(std::trunc(ratio * 65536.0)) + 32768) >> 16);
}

} // namespace

bool compute_pen_steps(const brush_def_record& b, pen_steps& out) {
    out = pen_steps{};
    if (!(b.radius > 0.0f) || !std::isfinite(b.radius)) return false;
    out.thinness = to_fixed(b.thinness);
    out.min_radius = to_fixed(double(b.radius) * double(b.min_radius_fraction));
    out.max_x = to_fixed(b.max_x_squeeze);
    out.max_y = to_fixed(b.max_y_squeeze);
    out.min_x = to_fixed(b.min_x_squeeze);
    out.min_y = to_fixed(b.min_y_squeeze);

    // Sizes.
    if (b.min_radius_fraction != 1.0f) {
        const double m = double(b.radius) * double(b.min_radius_fraction);
        if (!(b.min_radius_fraction > 0.0f) || !(b.radius_log > 1.0f)) return false;
        int32_t L;
        // Below one pixel the sizes start at radius 1 instead, so the range to cover is
        // ln(radius). With radius 8, fraction 0.1 and radius_log 2, m is 0.8 and L / D is 3,
        // giving four sizes of about 1, 2, 4 and 8 pixels.
        if (m < 1.0) {
            out.from_one_pixel = true;
            L = to_fixed(std::log(double(b.radius)));
        } else {
            L = -to_fixed(std::log(double(b.min_radius_fraction)));
        }
        const int32_t D = to_fixed(std::log(double(b.radius_log)));
        if (D <= 0) return false;
        int32_t steps = whole_steps(double(L) / double(D));
        if (steps < 0) steps = 0;
        // The ratio is worked out again from the rounded count, so that the last size still comes
        // out close to the full radius.
        if (steps > 0)
            out.growth = Utility::FixExp(int32_t(std::trunc(double(L) / (double(steps) * 65536.0) * 65536.0)));
        if (steps + 1 > 32767) return false;
        out.n_rad_steps = int16_t(steps + 1);
    }

    // Angles.
    if (b.delta_angle != 0.0f) {
        int32_t A = to_fixed(b.min_angle);
        if (A < 2288) A = 2288; // two degrees
        const int32_t delta = to_fixed(b.delta_angle);
        // Both ends of the range get a pen: 205887 (pi) / 2288 rounds to 90 steps, hence 91
        // angles, 2287 apart.
        int32_t steps = whole_steps(double(delta) / double(A));
        if (steps < 0) steps = 0;
        if (steps > 0)
            out.angle_increment =
                int32_t(std::trunc(double(delta) / (double(steps) * 65536.0) * 65536.0));
        if (steps + 1 > 32767) return false;
        out.n_ang_steps = int16_t(steps + 1);
    }

    // Squeezes.
    if (out.min_x == out.max_x && out.min_y == out.max_y) {
        out.squeeze_active = b.max_x_squeeze < 1.0f || b.max_y_squeeze < 1.0f;
    } else {
        out.squeeze_active = true;
        const bool x_axis = std::fabs(double(b.min_x_squeeze) - b.max_x_squeeze) >=
                            std::fabs(double(b.min_y_squeeze) - b.max_y_squeeze);
        const double a = x_axis ? b.min_x_squeeze : b.min_y_squeeze;
        const double c = x_axis ? b.max_x_squeeze : b.max_y_squeeze;
        const double lo = std::min(a, c), hi = std::max(a, c);
        if (!(lo > 0.0) || !(b.squeeze_log > 1.0f)) return false;
        const int32_t D = to_fixed(std::log(double(b.squeeze_log)));
        if (D <= 0) return false;
        // The count comes from a logarithmic scale: 0.25 to 1 with squeeze_log 2 gives 2 - 0 = 2
        // steps. The squeezes themselves are evenly spaced from max to min, here about 1, 0.625
        // and 0.25.
        int32_t steps = whole_steps(-double(to_fixed(std::log(lo))) / D) -
                        whole_steps(-double(to_fixed(std::log(hi))) / D);
        if (steps < 1) steps = 1;
        if (steps + 1 > 32767) return false;
        out.x_increment = to_fixed((double(b.min_x_squeeze) - b.max_x_squeeze) / steps);
        out.y_increment = to_fixed((double(b.min_y_squeeze) - b.max_y_squeeze) / steps);
        out.n_squeeze_steps = int16_t(steps + 1);
    }
    return true;
}

void do_squeeze_step(const pen_steps& steps, int s, int32_t& x, int32_t& y) {
    x = steps.max_x + s * steps.x_increment;
    y = steps.max_y + s * steps.y_increment;
    if (!steps.squeeze_active) return;
    const double base = steps.from_one_pixel ? 65536.0 : double(steps.min_radius);
    if (base <= 0.0) return;
    // The extra unit makes up for truncation: at a 3 pixel base, 21845 * 3 is 65535, just under a
    // pixel, while 21846 * 3 reaches it.
    const int32_t narrowest = int32_t(std::trunc(65536.0 / base * 65536.0)) + 1;
    if (std::trunc(x / 65536.0 * base) < 65536.0) x = narrowest;
    if (std::trunc(y / 65536.0 * base) < 65536.0) y = narrowest;
}

int32_t radius_of_step(const pen_steps& steps, int r) {
    const int32_t scale = Utility::FixExp(int32_t(std::trunc(double(r) * Utility::FixLog(steps.growth))));
    if (steps.from_one_pixel) return scale;
    return int32_t(std::trunc(steps.min_radius / 65536.0 * scale));
}

int phases_for(int32_t dab_type, const pen_steps& steps, int32_t radius, int32_t x, int32_t y) {
    if (dab_type == 1) return 1;
    if (dab_type == 3) return 4;
    if (steps.squeeze_active) {
        const double m = std::trunc(double(radius) * std::max(x, y) / 65536.0);
        return m < 2 * 65536.0 ? 4 : m < 10 * 65536.0 ? 2 : 1;
    }
    return radius < 2 * 65536 ? 8 : radius < 10 * 65536 ? 4 : radius < 30 * 65536 ? 2 : 1;
}

void do_angular_step(const pen_steps& steps, float base_angle, int a, int32_t x, int32_t y,
                     int32_t& angle, int32_t forward[4], int32_t inverse[4]) {
    angle = int32_t(std::trunc(double(a) * 65536.0 * steps.angle_increment / 65536.0)) +
            to_fixed(base_angle);
    // FracCos and FracSin return 2.30 fractions; the shift by 14 brings them to 16.16.
    const double cs = double(FracCos(angle) >> 14);
    const double sn = double(FracSin(angle) >> 14);
    auto t = [](double v) { return int32_t(std::trunc(v)); };
    if (!steps.squeeze_active) {
        const double T = steps.thinness;
        forward[0] = t(cs);
        forward[1] = t(-sn);
        forward[2] = T != 0 ? t(sn / T * 65536.0) : 0;
        forward[3] = T != 0 ? t(cs / T * 65536.0) : 0;
        inverse[0] = t(cs);
        inverse[1] = t(sn * T / 65536.0);
        inverse[2] = t(-sn);
        inverse[3] = t(cs * T / 65536.0);
    } else {
        // Squeeze replaces thinness here. The forward matrix rotates, then divides each axis by
        // its squeeze; the inverse multiplies first, then rotates back. A zero squeeze yields a
        // zero row instead of a division by zero.
        const double X = x, Y = y;
        forward[0] = X != 0 ? t(cs / X * 65536.0) : 0;
        forward[1] = X != 0 ? t(-sn / X * 65536.0) : 0;
        forward[2] = Y != 0 ? t(sn / Y * 65536.0) : 0;
        forward[3] = Y != 0 ? t(cs / Y * 65536.0) : 0;
        inverse[0] = t(cs * X / 65536.0);
        inverse[1] = t(sn * Y / 65536.0);
        inverse[2] = t(-sn * X / 65536.0);
        inverse[3] = t(cs * Y / 65536.0);
    }
}

uint8_t water_profile(double x, double w) {
    const double A = std::min(w - 1.0, 4.0), B = std::min(A, 2.0);
    auto byte = [](double v) { return uint8_t(std::clamp(std::trunc(v * 255.0 + 0.5), 0.0, 255.0)); };
    if (x >= 0.0 && x <= 1.3) return byte((std::sin(x / 1.3 * M_PI - M_PI / 2) + 1.0) * 0.5) & 0xFE;
    if (x > 1.3 && x < B) return byte(1.0) | 1;
    // Falls from 1.0 at B towards 0.25 at A, where 64 with the low bit set is 65, so it meets the
    // constant returned beyond. When w is 3 or less, A equals B and this range is empty, which
    // keeps A - B from dividing by zero.
    if (x >= B && x < A)
        return byte((std::sin(std::pow((x - B) / (A - B), 0.6) * M_PI + M_PI / 2) + 1.0) * 0.375 + 0.25) | 1;
    return 65;
}

namespace {

constexpr int kDistanceSide = kStandardDabDistanceSide;
// Profiles are numbered from 1, so this base lies one table before the first: 29185 + 4097 = 33282
// = 129 * 129 * 2, right after the distances.
constexpr int kProfileBase = kStandardDabProfileBase;
constexpr int kProfileBytes = kStandardDabProfileBytes;

struct standard_dab_tables {
    unsigned char bytes[kStandardDabBytes];
    standard_dab_tables() {
        for (int i = 0; i < kDistanceSide; ++i)
            for (int j = 0; j < kDistanceSide; ++j) {
                const uint16_t d = uint16_t(uint32_t(Utility::quick_length(short(i), short(j))) >> 9);
                std::memcpy(bytes + (i * kDistanceSide + j) * 2, &d, 2);
            }
        for (int n = 1; n <= 4; ++n)
            for (int k = 0; k < kProfileBytes; ++k) {
                // k includes 4096 so that t reaches 1, where all four curves arrive at 0 after
                // starting from 1.
                const double t = k / 4096.0;
                double v = 0;
                switch (n) {
                case 1: v = (1 - t) * (1 - t); break;
                case 2: v = 2 * t * t * t - 3 * t * t + 1; break;
                case 3: v = 1 - t; break;
                default: v = 1 - t * t; break;
                }
                bytes[kProfileBase + kProfileBytes * n + k] =
                    uint8_t(std::clamp<int>(Utility::trueround(v * 255.0), 0, 255));
            }
    }
};

} // namespace

const unsigned char* standard_dab() {
    static const standard_dab_tables tables; // made once, thread-safe
    return tables.bytes;
}

uint16_t standard_dab_distance(int row, int column) { return standard_dab_distance(standard_dab(), row, column); }

uint8_t standard_dab_profile(int n, int k) { return standard_dab_profile(standard_dab(), n, k); }

} // namespace Zantiq::Orvella::Brush
