/*
 * Builds the antialiased 8-bit masks of a brush dab, one for each subpixel phase in a phases by
 * phases grid. allocate_aa_pen sizes each mask with dab_shape and stores height, width and hot
 * spot in a header before the pixels; make_aa_pen later picks a fill routine by dab type. The fill
 * routines take the size back from that header, so the pen must be allocated for the same type,
 * radius, squeeze and phase count it is filled with. Radii, phases and squeezes are 16.16 fixed
 * point, and brush settings, speckles and picture size travel in pen_fill_inputs.
 */
#include "brush/engine/aa_pen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/engine_state.h"
#include "brush/engine/pen_geometry.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/speckles.h"
#include "platform/classic/memory.h"
#include "utility/memory_blocks.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

namespace {

// Both dab_shape and make_aa_pen branch on this set, so a type added here gains a mask size and a
// fill together.
bool thick_dab_type(int32_t t) { return t == 48 || t == 49 || t == 50 || t == 52; }

// Rows, columns and hot spot of the dab of one phase; false when the dab
// type has no pens.
bool dab_shape(const brush_def_record& brush, int32_t type, int32_t radius, int32_t x, int32_t y,
               double px, double py, pen_header& h);

} // namespace

// Gives callers outside the unnamed namespace the same sizing that allocate_aa_pen uses.
bool aa_pen_dab_shape(const brush_def_record& brush, int32_t type, int32_t radius, int32_t x,
                      int32_t y, double px, double py, pen_header& head) {
    return dab_shape(brush, type, radius, x, y, px, py, head);
}

namespace {

bool dab_shape(const brush_def_record& brush, int32_t type, int32_t radius, int32_t x, int32_t y,
               double px, double py, pen_header& h) {
    const double r = radius / 65536.0;
    int side = 0;
    switch (type) {
    case 0:
    case 4:
    case 6: {
        int32_t rr = radius;
        // A squeezed dab is sized by its longer axis, so the mask still holds the whole ellipse.
        // With a 10 pixel radius, x at 0.5 and y at 0.75, rr is 7.5 pixels, and the side below
        // becomes 2 * 7 + 4 = 18 with the hot spot at 9.
        if (x < 65536 || y < 65536) rr = int32_t(std::trunc(std::max(x, y) / 65536.0 * radius));
        side = 2 * int(std::floor(rr / 65536.0)) + 4;
        h = {int16_t(side), int16_t(side), int16_t(side / 2), int16_t(side / 2)};
        return true;
    }
    case 1: {
        const double H = brush.hardness;
        // Softer brushes need room for their tail: the side grows by 1.5 radii as hardness goes
        // from 1 to 0. Taking 0.0001 off before the ceiling keeps rounding noise just above a
        // whole number from adding a pixel.
        side = int(std::trunc(std::ceil(2 * (r + 0.75 * (r - H * r)) - 0.0001) + 0.0001));
        // Keeps the side odd or even like the rounded diameter. With r = 4 and H = 0.5 the side is
        // 11 but the diameter 8, so it becomes 12.
        if ((side & 1) != (int(std::trunc(2 * r + 0.5)) & 1)) ++side;
        h = {int16_t(side), int16_t(side), int16_t(side / 2), int16_t(side / 2)};
        return true;
    }
    case 2:
        // A single pixel, which allocate_aa_pen sets to 255; make_aa_pen has no branch for this
        // type and leaves it so.
        h = {1, 1, 0, 0};
        return true;
    case 3: {
        // The box follows the phase and has a spare pixel on each side, so it need not be square.
        // With r = 3 and px = 0.25, left is -5 and right is 4, which gives 9 columns and a hot
        // spot at column 5.
        const int left = int(std::floor(-px - r)) - 1, right = int(std::ceil(-px + r)) + 1;
        const int top = int(std::floor(-py - r)) - 1, bottom = int(std::ceil(-py + r)) + 1;
        h = {int16_t(bottom - top), int16_t(right - left), int16_t(-top), int16_t(-left)};
        return true;
    }
    default:
        if (!thick_dab_type(type)) return false;
        // Whole pixels on both sides of the centre plus a margin: r = 2.5 gives 3 + 3 + 2 = 8,
        // with the hot spot at 4.
        side = int(std::ceil(r)) - int(std::floor(-r)) + 2;
        const int16_t hot = int16_t(1 - int(std::floor(-r)));
        h = {int16_t(side), int16_t(side), hot, hot};
        return true;
    }
}

// Linear interpolation of the standard dab's distance table (of `dab`, the
// standard dab's tables) at a point of the unit square (16.16 offsets from
// the centre); 16,384 outside.
int dab_distance(const unsigned char* dab, int32_t uu, int32_t vv) {
    const int32_t au = uu < 0 ? -uu : uu, av = vv < 0 ? -vv : vv;
    // Rejecting exactly 65536 as well keeps col and row at 127 or less, so the neighbour lookups
    // below go no further than index 128.
    if (au >= 65536 || av >= 65536) return 16384;
    // The table holds one quadrant, which is why the signs were dropped. Each cell spans 512
    // units: an offset of 700 falls in column 1 with a fraction of 188.
    const int col = au >> 9, row = av >> 9, fx = au & 511, fy = av & 511;
    int d0 = standard_dab_distance(dab, row, col);
    int d1 = standard_dab_distance(dab, row, col + 1);
    if (fy > 0) {
        d0 += ((standard_dab_distance(dab, row + 1, col) - d0) * fy) >> 9;
        // d1 counts only when there is a horizontal fraction, so its vertical step is skipped
        // otherwise.
        if (fx > 0) d1 += ((standard_dab_distance(dab, row + 1, col + 1) - d1) * fy) >> 9;
    }
    if (fx > 0) d0 += (fx * (d1 - d0)) >> 9;
    return d0;
}

// Static-bristle speckles of one phase: copies of the point set, repeated
// every S pixels, each inside the radius a small disc of random size. Every
// fill starts its own sequence from the same seed, so phases, builds and
// threads all draw alike.
void fill_speckles(Handle dab, int32_t radius, int32_t phase_x, int32_t phase_y, int32_t scale,
                   const pen_fill_inputs& in) {
    const brush_def_record& b = *in.variant;
    const speckle_set& speckles = *in.speckles;
    const pen_header h = *dab_header(dab);
    unsigned char* out = dab_bytes(dab);
    // Cleared before the checks below, so unusable settings leave an empty mask and not old
    // pixels.
    std::memset(out, 0, size_t(h.height) * size_t(h.width));
    const double r = radius / 65536.0;
    // S is the size of one repeat in pixels. The exponent sets how far it follows the brush scale:
    // 0 ignores the scale, 1 follows it in proportion.
    const double S =
        b.speckle_scale * speckles.scale * std::pow(scale / 65536.0, double(b.scale_size));
    // Written as negated comparisons so that a NaN also returns here. A spacing near zero would
    // make the tile ranges below enormous.
    if (speckles.count <= 0 || speckles.points == nullptr || !(S > 1e-6) || !(r > 0) ||
        !std::isfinite(S))
        return;
    const double px = phase_x / 65536.0, py = phase_y / 65536.0;
    const double left = -h.hot_spot_h, right = h.width - h.hot_spot_h;
    const double top = -h.hot_spot_v, bottom = h.height - h.hot_spot_v;
    // Points are shifted by half a tile when placed, so one more tile is visited on the high side
    // to cover the right and bottom edges.
    const int cx0 = int(std::floor((left - px) / S)), cx1 = int(std::floor((right - px) / S)) + 1;
    const int cy0 = int(std::floor((top - py) / S)), cy1 = int(std::floor((bottom - py) / S)) + 1;
    int state = 19088743;
    for (int k = 0; k < speckles.count; ++k) {
        const speckle_point& p = speckles.points[k];
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const double X = (cx + p.x - 0.5) * S + px, Y = (cy + p.y - 0.5) * S + py;
                const double delta = std::hypot(X, Y);
                // Tested before the random step, so only points inside the radius use up a number.
                // Moving this test, or changing the loop order, would change the size of every
                // later disc.
                if (delta >= r) continue;
                state = Utility::random_step(state);
                const double u = state / 2147483647.0;
                // Discs shrink over the outer fifth of the radius: at 0.9 r the factor is 0.5, and
                // it nears 0 at the rim.
                const double f = std::min(1.0, 5 * (1 - delta / r));
                double rho =
                    ((u - 0.5) * b.rand_rad + 1) * b.factor * speckles.avg_min_dist * S * f;
                double weight = 1.0;
                // A disc smaller than a pixel could slip between pixel centres, so it is drawn at
                // radius 1 and dimmed instead: rho = 0.5 peaks at 127. A negative rho gives a
                // negative weight and draws nothing.
                if (rho < 1) {
                    weight = rho;
                    rho = 1;
                }
                const int r0 = std::max(0, int(std::floor(Y - rho)) + h.hot_spot_v);
                const int r1 = std::min(int(h.height) - 1, int(std::ceil(Y + rho)) + h.hot_spot_v);
                const int c0 = std::max(0, int(std::floor(X - rho)) + h.hot_spot_h);
                const int c1 = std::min(int(h.width) - 1, int(std::ceil(X + rho)) + h.hot_spot_h);
                for (int row = r0; row <= r1; ++row)
                    for (int col = c0; col <= c1; ++col) {
                        const double d = std::hypot(col - h.hot_spot_h - X, row - h.hot_spot_v - Y);
                        if (d >= rho) continue;
                        // Coverage drops from full to zero over the last pixel before the disc's
                        // edge.
                        const int c = int(std::trunc(std::min(1.0, rho - d) * weight * 255));
                        unsigned char& o = out[row * h.width + col];
                        // Overlapping discs keep the larger value and do not add up.
                        if (c > o) o = uint8_t(std::clamp(c, 0, 255));
                    }
            }
    }
    // These pens get a two-level mask: a value of 9 becomes 0, while 10 and above become 65.
    if (b.pen_type >= 41 && b.pen_type <= 45 && b.stroke_type != 3)
        for (int i = 0; i < h.height * h.width; ++i) out[i] = out[i] < 10 ? 0 : 65;
}

} // namespace

// Refills one existing dab from the engine's current settings. The dab's header must already hold
// the shape for this radius and phase, since only the pixels are written.
void fill_static_bristle_dab(const brush_engine& e, const brush_def_record& brush, Handle dab,
                             int32_t radius, int32_t phase_x, int32_t phase_y, int32_t scale) {
    if (dab != nullptr)
        fill_speckles(dab, radius, phase_x, phase_y, scale, current_pen_fill_inputs(e, brush));
}

// Variant and speckles are held by address, so both must outlive the result, while the picture
// size is read now. Both picture size pointers must be set, even for dab types that sample no
// picture.
pen_fill_inputs current_pen_fill_inputs(const brush_engine& e, const brush_def_record& variant) {
    pen_fill_inputs in;
    in.variant = &variant;
    in.speckles = &e.speckles;
    in.angle_steps = e.pens.n_ang_steps;
    in.picture_width = *e.context.pen_picture_width;
    in.picture_height = *e.context.pen_picture_height;
    return in;
}

namespace {

// Multiplies in double because the product of two 16.16 values can exceed 32 bits. The result is
// truncated toward zero, where a right shift would round negative values down.
int32_t fixed_mul(int32_t a, int32_t b) { return int32_t(std::trunc(double(a) * b / 65536.0)); }

} // namespace

// Returns a pen that the caller releases with dispose_aa_pen, or null for a phase count out of
// range, zero thinness or radius, a type without a shape, or a failed allocation. After a failure
// part-way through the dabs, bytes holds a partial count.
aa_pen* allocate_aa_pen(const brush_def_record& brush, int32_t radius, int32_t x, int32_t y,
                        int16_t phases, int32_t& bytes) {
    if (phases < 1 || phases > kMaxPhases) return nullptr;
    auto* pen = reinterpret_cast<aa_pen*>(Utility::FullNewPtr(int(sizeof(aa_pen))));
    if (pen == nullptr) return nullptr;
    std::memset(pen, 0, sizeof(aa_pen));
    // Set before any dab exists, because dispose_aa_pen uses it to walk a half-built pen; the
    // zeroed slots tell it which handles were never made.
    pen->phases = phases;
    bytes = 536;
    const int32_t type = brush.dab_type;
    for (int i = 0; i < phases; ++i) {
        for (int j = 0; j < phases; ++j) {
            pen_header h;
            // The column index j shifts the dab horizontally and the row index i vertically: with
            // 4 phases, j = 1 means a quarter of a pixel. The dab is stored at i * phases + j, the
            // index make_aa_pen reads.
            if (brush.thinness == 0.0f || brush.radius == 0.0f ||
                !dab_shape(brush, type, radius, x, y, double(j) / phases, double(i) / phases, h) ||
                h.height <= 0 || h.width <= 0) {
                dispose_aa_pen(pen);
                return nullptr;
            }
            if (type == 0 || type == 4 || type == 6) standard_dab();
            const int n = int(h.height) * int(h.width);
            Handle dab = Utility::FullNewHandle(n + 8);
            if (dab == nullptr) {
                dispose_aa_pen(pen);
                return nullptr;
            }
            std::memcpy(*dab, &h, sizeof h);
            std::memset(dab_bytes(dab), type == 2 ? 255 : 0, size_t(n));
            pen->dab[i * phases + j] = dab;
            bytes += n + 8;
        }
    }
    return pen;
}

// Accepts null and half-built pens. The handles go first, since they can be reached only through
// the pen.
void dispose_aa_pen(aa_pen* pen) {
    if (pen == nullptr) return;
    const int n = std::clamp<int>(pen->phases, 0, kMaxPhases);
    for (int k = 0; k < n * n; ++k)
        if (pen->dab[k]) DisposeHandle(pen->dab[k]);
    DisposePtr(reinterpret_cast<Ptr>(pen));
}

namespace {

// Turns each pixel into an offset in radii, undoes rotation and squeeze, looks up the distance
// from the centre, and maps that to a value through profile J. Type 4 samples the captured picture
// instead when there is one.
void circular_dab(Handle dab, Handle* captured, int32_t radius, int32_t angle, int32_t x, int32_t phase_x,
                  int32_t phase_y, const uint8_t* water, const int32_t forward[4], bool active,
                  const pen_fill_inputs& in) {
    // Leaves the dab as it was. A zero radius would also divide by zero below.
    if (dab == nullptr || radius <= 0) return;
    const brush_def_record& b = *in.variant;
    const pen_header h = *dab_header(dab);
    unsigned char* out = dab_bytes(dab);
    const int N = h.width;
    std::memset(out, 0, size_t(h.height) * size_t(h.width));

    // The profile.
    const int32_t type = b.dab_type;
    int J = b.profile;
    const bool flat = type == 9 || type == 21 || type == 27 || type == 33;
    const bool knife = type == 10 || type == 22 || type == 28;
    const bool spray = type == 11 || type == 23 || type == 29;
    // The type decides before the pen type does. make_aa_pen sends only types 0, 4 and 6 here, so
    // the types tested in this line arrive through compute_circular_pen_dab.
    if (flat || knife || spray || type == 32 || type == 34)
        J = 6;
    else if ((b.pen_type == 41 || b.pen_type == 43) && b.stroke_type != 3)
        J = 5;

    // Offsets from the centre in units of the radius.
    const int half = N / 2;
    const double R = radius;
    // One pixel in units of the radius, as 16.16. For a 10 pixel radius step is 6553, and a mask
    // with half = 12 starts at -78643, or -1.2 radii, at phase 0. Adding the phase moves the
    // centre right and down by that fraction of a pixel.
    const int32_t step = int32_t(std::trunc(65536.0 / R * 65536.0));
    const int32_t u_start = int32_t(std::trunc(-(double(phase_x) + half * 65536.0) / R * 65536.0));
    const int32_t v_start = int32_t(std::trunc(-(double(phase_y) + half * 65536.0) / R * 65536.0));

    // Orientation and width factor.
    int32_t e[4];
    // W is the width factor w in 16.16, so 0.05 becomes 3277. It chooses the mapping in the pixel
    // loop, while e holds the matrix for the general case.
    int32_t W;
    if (flat || knife || type == 32 || type == 34) {
        double w, theta;
        if (knife) {
            w = 0.05;
            W = 3277;
            theta = b.mouse_bearing * 6.283 + 3.1415;
        } else if (flat) {
            w = 0.3;
            W = 19661;
            theta = b.mouse_bearing * 6.283 + 1.57075;
        } else {
            w = 0.5;
            W = 32768;
            theta = b.mouse_bearing * 6.283 + 1.57075;
        }
        // A rotation whose second row is divided by w. The stretched offset reaches one radius
        // sooner, so the dab is only w radii deep on that axis.
        e[0] = int32_t(std::trunc(std::cos(theta) * 65536 + 0.5));
        e[1] = int32_t(std::trunc(-std::sin(theta) * 65536 + 0.5));
        e[2] = int32_t(std::trunc(std::sin(theta) / w * 65536 + 0.5));
        e[3] = int32_t(std::trunc(std::cos(theta) / w * 65536 + 0.5));
    } else {
        W = int32_t(std::trunc(b.thinness * 65536.0 + 0.5));
        for (int k = 0; k < 4; ++k) e[k] = forward ? forward[k] : (k == 0 || k == 3 ? 65536 : 0);
    }

    // Where the pencil's tip lies along the dab.
    double V = -0.8;
    // Half the gap between the two squeezes is the divisor below, so a gap near zero keeps the
    // default of -0.8. On the maximum side V slides from -0.8 at the midpoint to 0 at
    // max_x_squeeze: with limits 1.0 and 0.5, an x of 0.875 gives -0.4.
    if (J == 7 && active && std::fabs(double(b.min_x_squeeze) - b.max_x_squeeze) / 2 > 0.00001) {
        const double mid = b.max_x_squeeze + (double(b.min_x_squeeze) - b.max_x_squeeze) / 2;
        const double xs = x / 65536.0;
        const bool max_side = b.max_x_squeeze > mid ? xs > mid : xs < mid;
        if (max_side) V = -0.8 * (xs - b.max_x_squeeze) / (mid - b.max_x_squeeze);
    }

    const unsigned char* const tables = standard_dab();
    for (int row = 0; row < h.height; ++row) {
        const int32_t v = v_start + row * step;
        for (int col = 0; col < N; ++col) {
            const int32_t u = u_start + col * step;
            int32_t uu, vv;
            // An active squeeze uses the caller's matrix. A round dab at full width looks the same
            // at every angle and needs no mapping, but profile 7 and type 4 vary with direction
            // and so skip that shortcut.
            if (active && forward) {
                uu = fixed_mul(forward[0], u) + fixed_mul(forward[1], v);
                vv = fixed_mul(forward[2], u) + fixed_mul(forward[3], v);
            } else if (W == 65536 && J != 7 && type != 4) {
                uu = u;
                vv = v;
            } else if (angle == 0 && W != 0) {
                uu = u;
                // Without rotation only v needs stretching: with W = 32768, an offset of 0.25
                // radius counts as 0.5. A zero W never reaches this division.
                vv = int32_t(std::trunc(double(v) / W * 65536.0));
            } else {
                uu = fixed_mul(e[0], u) + fixed_mul(e[1], v);
                vv = fixed_mul(e[2], u) + fixed_mul(e[3], v);
            }
            if (type == 4 && captured && *captured) {
                // The captured bitmap spans the dab's square: sampled where
                // both offsets lie within one radius, nothing outside.
                if (std::abs(int64_t(uu)) > 65536 || std::abs(int64_t(vv)) > 65536) continue;
                const int64_t bw = in.picture_width, bh = in.picture_height;
                // Maps -1 to 1 radius onto the picture's width as a 16.16 position: for a width of
                // 200, uu = 0 gives 100.0. The 64-bit operands keep the product from overflowing
                // before it is halved.
                const int sx = int(bw * (int64_t(uu) + 65536) / 2);
                const int sy = int(bh * (int64_t(vv) + 65536) / 2);
                const int sample =
                    penpic_get_tmap(reinterpret_cast<unsigned char**>(*captured), int(bw), int(bh), sx, sy);
                out[size_t(row) * size_t(N) + size_t(col)] = uint8_t(std::clamp(sample, 0, 255));
                continue;
            }
            const int d = dab_distance(tables, uu, vv);
            // Distances count 16,384 to the radius, so this pixel lies outside and keeps the
            // cleared 0.
            if (d >= 16384) continue;
            int value = 0;
            switch (J) {
            case 1:
            case 2:
            case 3:
            case 4:
                value = standard_dab_profile(tables, J, d >> 2);
                break;
            case 5: {
                // i is the depth inside the rim in sixteenths of a pixel: halfway into a 10 pixel
                // radius is 5 pixels, so i = 80. From 32 pixels inward, or without a table, the
                // value is a flat 65.
                const int32_t i = int32_t((int64_t(radius) - int64_t(std::trunc(4.0 * d * R / 65536.0))) >> 12);
                value = i < 0 ? 0 : i >= 512 ? 65 : (water ? water[i] : 65);
                break;
            }
            case 6:
                // Full up to one pixel from the rim, then a straight ramp to 0; half a pixel into
                // the ramp gives 127. Below a one pixel radius even the centre lies on the ramp,
                // so tiny dabs grow fainter.
                if (4 * d < 65536 - step) {
                    value = 255;
                } else {
                    const int64_t t = int64_t(std::trunc((4.0 * d - (65536.0 - step)) * R / 65536.0));
                    value = int(std::clamp<int64_t>((16711680 - 255 * t) >> 16, 0, 255));
                }
                break;
            case 7: {
                const double yy = uu / 65536.0, av = std::fabs(vv / 65536.0);
                double t = 0;
                // Brightness peaks at V and falls to 0 at both ends, linearly toward -1 and by a
                // square root toward 1. With V at -0.8, yy = -0.9 gives t = 0.5, while yy = 0.1
                // gives about 0.71.
                if (yy < V) t = (yy - V) / (-1 - V);
                else if (yy > V) t = std::sqrt((yy - V) / (1 - V));
                double c = (1 - t) * 255;
                // w is half the circle's half-width at this yy. Up to w the value holds, then it
                // falls in a straight line to 0 at the circle's edge.
                const double w = std::sqrt(std::max(0.0, 1 - yy * yy)) * 0.5;
                if (av > w) c *= w > 0 ? 1 - (av - w) / w : 0;
                value = int(std::clamp(std::round(c), 0.0, 255.0));
                break;
            }
            default:
                break;
            }
            out[row * N + col] = uint8_t(value);
        }
    }
}

// Draws an elliptical dab with a constant core of radius r * H and a Gaussian tail beyond it. A
// preview replaces the brush's hardness and opacity with 0.5 and 1.
void psstyle_dab(Handle dab, int32_t radius, int32_t angle, bool preview, const pen_fill_inputs& in) {
    if (dab == nullptr) return;
    const brush_def_record& b = *in.variant;
    const pen_header h = *dab_header(dab);
    unsigned char* out = dab_bytes(dab);
    const double r = radius / 65536.0;
    const double H = preview ? 0.5 : b.hardness;
    const double O = preview ? 1.0 : b.dab_opacity;
    double k = b.thinness;
    // The angle is in radians as 16.16; zero and negative angles take the unrotated path.
    const bool rotated = angle / 65536.0 > 0.00001;
    const double sn = rotated ? std::sin(angle / 65536.0) : 0, cs = rotated ? std::cos(angle / 65536.0) : 1;
    const double hi = 0.02 * O, lo = 0.002 * O, q = hi / (hi - lo);
    // f is the tail's spread and g its inverse, capped so that a fully hard brush does not divide
    // by zero. With r = 10 and H = 0.5, core is 5, f is 2.5 and g is 0.4.
    const double core = r * H, f = (r - core) / 2, g = f <= 0.00001 ? 10000 : 1 / f;
    double Vc = O;
    // A core this small does not fill the centre pixel, so its value becomes an average of 20
    // samples of the profile outward from the centre. With r = 0.5 and H = 0.5, core / st is 10,
    // so half the samples count as full opacity.
    if (core < 0.499 && H < 1.0) {
        const double st = std::min(0.5, 0.5 - (0.5 - r) * H) / 20;
        const int n = int(std::trunc(core / st));
        double sum = O * core / st;
        for (int i = n + 1; i <= 20; ++i) sum += O * std::exp(-std::pow((i * st - core) * g, 2));
        Vc = sum / 20;
    }
    if (core + f < 1) k = k / (core + f);
    // Keeps the short half-axis at 1.42 pixels or more so that thin dabs do not break up: r = 10
    // with k = 0.1 is raised to 0.142. The cap at 1 stops the short axis from outgrowing the long
    // one.
    if (r * k < 1.42) k = std::min(1.0, 1.42 / r);
    const int half = h.width / 2;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            // Both offsets run opposite to the pixel axes. That changes nothing, because u and v
            // flip sign together and only their squares and absolute values are used.
            const double dx = half - x, dy = half - y;
            const double u = rotated ? cs * dx - sn * dy : dx;
            const double v = rotated ? (sn * dx + cs * dy) / k : dy / k;
            int value;
            if (u * u + v * v <= core * core) {
                value = int(std::trunc(Vc * 255 + 0.5));
            } else if (H > 0.999999) {
                value = 0;
            } else {
                const double rho = std::sqrt(u * u + v * v);
                // a and c split the scaled distance past the core along the two axes, so a * a + c
                // * c equals ((rho - core) * g) squared. With r = 10, H = 0.5 and full opacity,
                // rho = 7.5 gives 155.
                const double a = std::fabs(u) * (rho - core) / rho * g;
                const double c = std::fabs(v) * (rho - core) / rho * g;
                double e = O * std::exp(-(a * a + c * c) / 2);
                // Stretches the faint end of the tail so that it reaches exactly 0 at lo without a
                // visible step. At full opacity 0.011 becomes 0.01, while values above 0.02 stay
                // as they are.
                if (e <= lo) e = 0;
                else if (e <= hi) e = hi - (hi - e) * q;
                value = int(std::trunc(e * 255 + 0.5));
            }
            out[y * h.width + x] = uint8_t(std::clamp(value, 0, 255));
        }
}

} // namespace

// Fills a single dab from the engine's current settings, for any dab type and not just those
// make_aa_pen sends to circular_dab. The y squeeze is ignored.
void compute_circular_pen_dab(const brush_engine& e, const brush_def_record& brush, Handle dab,
                              Handle* captured, int32_t radius, int32_t angle, int32_t x,
                              int32_t /*y*/, int32_t phase_x, int32_t phase_y, const uint8_t* water,
                              const int32_t forward[4], bool active) {
    circular_dab(dab, captured, radius, angle, x, phase_x, phase_y, water, forward, active,
                 current_pen_fill_inputs(e, brush));
}

// The only route to the preview look, since make_aa_pen passes false for it.
void compute_psstyle_dab(const brush_engine& e, const brush_def_record& brush, Handle dab,
                         int32_t radius, int32_t angle, bool preview) {
    psstyle_dab(dab, radius, angle, preview, current_pen_fill_inputs(e, brush));
}

// Fills every dab of a pen from allocate_aa_pen. phases must match the allocation, because it sets
// the index into the dab array; empty slots are skipped, and missing inputs leave the pen
// unchanged.
void make_aa_pen(aa_pen** pen_ref, Handle* captured, int32_t radius, int32_t angle, int32_t x,
                 int32_t y, int16_t phases, const uint8_t* water, int32_t scale,
                 const int32_t forward[4], const int32_t inverse[4], bool squeezed,
                 const pen_fill_inputs& in) {
    if (pen_ref == nullptr || *pen_ref == nullptr || phases < 1 || phases > kMaxPhases) return;
    if (in.variant == nullptr || in.speckles == nullptr) return;
    aa_pen* pen = *pen_ref;
    const brush_def_record& b = *in.variant;
    const int32_t smaller = std::min(x, y);
    // Records the shorter axis, whereas dab_shape sizes the mask by the longer one: a 10 pixel
    // radius with y at 0.5 is stored as 5 pixels.
    pen->radius = smaller == 65536 ? radius : int32_t(std::trunc(smaller / 65536.0 * radius));
    pen->profile = b.profile;
    if (in.angle_steps > 1 && inverse) std::memcpy(pen->inverse, inverse, sizeof pen->inverse);
    pen->phases = phases;

    // Declared outside the loops because water may point to it until the last dab is filled.
    uint8_t own_water[512];
    // Pen types 41, 43, 44 and 45 outside stroke type 3, and profile 5 at small radii, replace the
    // caller's table with one made for this radius. Entry i stands for a depth of i / 16 pixels,
    // the same index profile 5 computes in circular_dab.
    if (((b.pen_type == 41 || b.pen_type >= 43) && b.pen_type <= 45 && b.stroke_type != 3) ||
        (b.profile == 5 && radius < 334233)) {
        for (int i = 0; i < 512; ++i) own_water[i] = water_profile(i / 16.0, radius / 65536.0);
        water = own_water;
    }
    const int32_t type = b.dab_type;
    for (int i = 0; i < phases; ++i)
        for (int j = 0; j < phases; ++j) {
            Handle dab = pen->dab[i * phases + j];
            if (dab == nullptr) continue;
            const int32_t px = j * 65536 / phases, py = i * 65536 / phases;
            if (type == 0 || type == 4 || type == 6) {
                circular_dab(dab, captured, radius, angle, x, px, py, water, forward, squeezed, in);
            } else if (type == 1) {
                psstyle_dab(dab, radius, angle, false, in);
            } else if (type == 3) {
                fill_speckles(dab, radius, px, py, scale, in);
            } else if (thick_dab_type(type)) {
                const pen_header h = *dab_header(dab);
                unsigned char* out = dab_bytes(dab);
                std::memset(out, 0, size_t(h.height) * size_t(h.width));
                const double r = radius / 65536.0;
                if (r < 0.001) continue;
                const double R = std::max(1.0, r);
                // For these types angle is no direction but the peak level as 16.16. Below a one
                // pixel radius it is ignored: the cone keeps a radius of 1 and dims instead, so r
                // = 0.5 peaks at 127.
                const double peak = r < 1 ? 255 * r : angle / 65536.0;
                for (int row = 0; row < h.height; ++row)
                    for (int col = 0; col < h.width; ++col) {
                        const double d = std::hypot(row - h.hot_spot_v, col - h.hot_spot_h);
                        if (d >= R) continue;
                        // R (1 - d / R) is R - d, taken directly so that whole
                        // distances inside the hard edge stay exactly full.
                        const double t = b.dynamic_stamp_speckle_hard_edge ? std::min(1.0, R - d)
                                                                           : 1 - d / R;
                        // With R = 4, a peak of 200 and d = 1, the soft cone gives 150 and the
                        // hard edge 200.
                        const int c = int(std::trunc(t * peak));
                        unsigned char& o = out[row * h.width + col];
                        if (c > o) o = uint8_t(std::min(c, 255));
                    }
            }
        }
}

} // namespace Zantiq::Orvella::Brush
