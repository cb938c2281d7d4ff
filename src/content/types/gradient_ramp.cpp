// The ramp table rebuild, the orders, the turn angle, the extents of a fill's
// region and the scan lines and preview squares of the four ramp types.
#include "content/content_library.h"
#include "content/types/gradient_ramp.h"

#include "content/content_services.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "platform/classic/fix_math.h"
#include "utility/color_mix.h"
#include "utility/fixed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace Zantiq::Orvella::Content {

namespace {

constexpr double kFullTurnRadians = 411776.0; // 2 pi in 16.16, as the turn units count it
// This is 1.0 in the 2.30 form used by the cosines and by the linear ramp values.
constexpr double k2p30 = 1073741824.0;

// A double truncated to 32 bits, saturating at +-2147483647 (NaN gives 0).
int32_t SaturatingTrunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    // Both limits double as an overflow mark: FinishLinear looks for exactly these two values.
    if (v <= -2147483647.0) return -2147483647;
    return int32_t(v);
}

int16_t ClampShort(int v) {
    return int16_t(std::clamp(v, -32768, 32767));
}

// The 16.16 length from the centre to (x, y), the shifts taken without overflow.
Fixed DistanceFixed(int dx, int dy) {
    // 32767 shifted by 16 still fits in an int, while 32768 would not, which is why the offset is
    // clamped first.
    const int64_t x = int64_t(std::clamp(dx, -32767, 32767)) << 16;
    const int64_t y = int64_t(std::clamp(dy, -32767, 32767)) << 16;
    return Utility::FixedVectorLength(int(x), int(y));
}

// The colour of a two-colour ramp at p.
uint32_t TwoColourAt(int32_t p, uint32_t main, uint32_t background) {
    // Both ends are settled before the cast below, since 65536 would become 0 in 16 bits.
    if (p >= 65536) return main & 0x00FFFFFFu;
    if (p <= 0) return background & 0x00FFFFFFu;
    return Utility::mix_colors(background, main, uint16_t(p));
}

// The colour of a sampled ramp at p (samples not empty).
uint32_t SampledAt(int32_t p, const std::vector<uint32_t>& samples) {
    // Reversed colour orders produce -1 at their far end, and it belongs to the first sample.
    if (p < 0) return samples[0] & 0x00FFFFFFu;
    const int64_t m = int64_t(samples.size()) - 1;
    // The whole part of the product picks the sample and the low 16 bits are the weight towards
    // the next. With 3 samples, p = 49152 gives 98304: sample 1, mixed halfway with sample 2. The
    // last sample is returned unmixed because it has no neighbour.
    const int64_t product = int64_t(p) * m;
    const int64_t k = std::min<int64_t>(product >> 16, m);
    const uint16_t w = uint16_t(product & 0xFFFF);
    if (k == m) return samples[size_t(k)] & 0x00FFFFFFu;
    return Utility::mix_colors(samples[size_t(k)], samples[size_t(k + 1)], w);
}

bool AllocateTable(GradientRampState& s) {
    if (!s.table.empty()) return true;
    // The forced failure works once. The flag is cleared, so the next attempt allocates normally.
    if (s.fail_next_allocation) {
        s.fail_next_allocation = false;
        return false;
    }
    try {
        s.table.assign(kRampTableSize, 0u);
    } catch (const std::bad_alloc&) {
        s.table.clear();
        return false;
    }
    return true;
}

bool BuildAtanTable(GradientRampState& s) {
    if (!s.atan_table.empty()) return true;
    try {
        s.atan_table.resize(kAtanTableSize);
    } catch (const std::bad_alloc&) {
        s.atan_table.clear();
        return false;
    }
    for (int i = 0; i < kAtanTableSize; ++i) {
        // Entry i is the angle whose tangent is i / 4096, counted in 65536ths of a turn.
        // AtanOfRatio reads indexes 0 .. 4096, the last being a ratio of 1, an eighth of a turn or
        // about 8192.
        const Fixed a = FixATan2(65536, i * 16);
        s.atan_table[size_t(i)] = uint16_t(int32_t(a / kFullTurnRadians * 65536.0));
    }
    return true;
}

// Prepares the extents by type; false when the type adds no points (circular).
bool PrepareExtents(GradientRampState& s) {
    switch (s.type_index) {
    case kRampLinear:
        s.v_initialized = false;
        s.k1 = FracCos(s.angle);
        // The sine is negated here, in move_extents and in render_grad_square. The three must keep
        // the same sign or fills and previews would run in different directions.
        s.k2 = -FracSin(s.angle);
        return true;
    case kRampCircular:
        s.angle_offset = ramp_turn_offset(s.angle);
        s.center_x = s.gseedx;
        s.center_y = s.gseedy;
        // False tells the callers to skip the points: a circular ramp needs just its centre and
        // its turn.
        return false;
    case kRampRadial:
        // AddPoint can only raise this value, so a length left from an earlier region would
        // stretch the ramp.
        s.maxlength = 0;
        s.center_x = s.gseedx;
        s.center_y = s.gseedy;
        return true;
    case kRampSpiral:
        s.angle_offset = ramp_turn_offset(s.angle);
        s.center_x = s.gseedx;
        s.center_y = s.gseedy;
        s.maxlength = 0;
        return true;
    default: return true;
    }
}

// The projection of (x, y), relative to the region's top-left, on the ramp direction.
Fixed Projection(int x, int y, Fract k1, Fract k2) {
    // Each product is truncated on its own before the sum. With k1 at 1.0 and k2 at 0, x = 100
    // gives 100.0 in 16.16.
    const double a = std::trunc(double(int64_t(x) << 16) * double(k1) / k2p30);
    const double b = std::trunc(double(int64_t(y) << 16) * double(k2) / k2p30);
    return SaturatingTrunc(a + b);
}

void AddProjection(Fixed v, Fixed& lo, Fixed& hi, bool& initialized) {
    if (!initialized) {
        // The first value sets both ends, so stale limits play no part and the low end starts no
        // higher than the high end.
        lo = hi = v;
        initialized = true;
    } else if (v < lo) {
        lo = v;
    } else if (v > hi) {
        hi = v;
    }
}

// The linear coefficients from the projections: a point's value runs from 0
// at the lowest projection to 2^30 at the highest. A region that projects to
// one value (or none) gives all three 0: entry 0 everywhere.
void FinishLinear(Fixed lo, Fixed hi, Fract k1, Fract k2, int32_t& c1, int32_t& c2, int32_t& c3) {
    const double range = double(hi) - double(lo);
    c1 = c2 = c3 = 0;
    if (!(range > 0.0)) return;
    // The scale maps the range to 2^30. For a region 100 pixels long on a direction of 1.0, g and
    // c1 are 10737418 per pixel, so 100 steps come to just under 2^30.
    const int32_t g = SaturatingTrunc(65536.0 / range * k2p30);
    c1 = SaturatingTrunc(double(k1) * double(g) / k2p30);
    c2 = SaturatingTrunc(double(k2) * double(g) / k2p30);
    c3 = SaturatingTrunc(-double(lo) / range * k2p30);
    // A saturated coefficient no longer describes the slope, for instance when the region projects
    // to half a pixel or less along a direction of 1.0. The fill then falls back to one flat
    // colour.
    for (int32_t c : {c1, c2, c3}) {
        if (c == 2147483647 || c == -2147483647) {
            c1 = c2 = c3 = 0;
            return;
        }
    }
}

void FinishExtents(GradientRampState& s) {
    if (s.type_index != kRampLinear) return;
    // If no point was added, v1 and v2 may still belong to an earlier region and must not be used.
    if (!s.v_initialized) {
        s.c1 = s.c2 = s.c3 = 0;
        return;
    }
    FinishLinear(s.v1, s.v2, s.k1, s.k2, s.c1, s.c2, s.c3);
}

void AddPoint(GradientRampState& s, int x, int y) {
    switch (s.type_index) {
    case kRampLinear:
        // The point is taken relative to the corner of totrect because the scan line code
        // subtracts the same corner when it applies the coefficients.
        AddProjection(Projection(x - s.totrect.left, y - s.totrect.top, s.k1, s.k2), s.v1, s.v2, s.v_initialized);
        break;
    case kRampRadial:
    case kRampSpiral: s.maxlength = std::max(s.maxlength, DistanceFixed(x - s.center_x, y - s.center_y)); break;
    default: break;
    }
}

// The 16.16 distance as a ramp position 0 .. 65536 (radial: clamped).
int64_t DistancePosition(int d, int32_t maxlength, bool clamp) {
    // With no length to divide by, the centre takes the start of the ramp and other places its
    // end.
    if (maxlength <= 0) return d > 0 ? 65536 : 0;
    const double t = std::trunc(double(d) / double(maxlength) * 65536.0);
    if (clamp) return int64_t(std::clamp(t, 0.0, 65536.0));
    // A spiral goes on turning beyond the longest distance, so its position is not held to 65536.
    // The wide bound keeps the cast defined and leaves room for the later product with the
    // spirality.
    return int64_t(std::clamp(t, -1e12, 1e12));
}

} // namespace

GradientRampState::GradientRampState() = default;

// The functions here share this one state. The extents functions write the values that RampRender
// copies from it, so they have to run for a region before a renderer is loaded for it.
GradientRampState& GradientRamp() {
    return ContentOfProgram().gradientRamp.get();
}

const uint32_t* sample_ramp() {
    const GradientRampState& s = GradientRamp();
    return s.table.empty() ? nullptr : s.table.data();
}

// Converts 16.16 radians into 65536ths of a turn: a quarter turn, 102944, becomes 16384.
int32_t ramp_turn_offset(int32_t angle) {
    return int32_t(double(angle) / kFullTurnRadians * 65536.0);
}

// Rebuilds the table when it is out of date. A gradient with colours of its own relies on the
// changed flag having been set when it was altered. A two-colour ramp ignores the flag it finds
// and compares the current colours and order with those of its last build.
void test_update_ramp() {
    GradientRampState& s = GradientRamp();
    // The gradient the decisions read, and the one the colours come from:
    // an icon's own gradient while it is built, else the edit item.
    Gradient& g = s.lib_item ? *s.lib_item : GetEditItem();
    IRampColours& colours = RampColours();
    const uint32_t main = colours.main_colour() & 0x00FFFFFFu;
    const uint32_t background = colours.background_colour() & 0x00FFFFFFu;
    const int16_t order = g.GradOrder;

    std::vector<uint32_t> samples;
    GradientPointRow points;
    const bool controlPoints = g.Revision == kGradientControlPoints;
    const bool havePoints = controlPoints && g.ControlPoints(points);
    if (!controlPoints && g.Samples != -1) samples = g.ColourSamples();
    // A gradient whose data block cannot give its colours runs between the
    // current colours instead, and follows them as a two-colour ramp does.
    const bool twoColour = controlPoints ? !havePoints : samples.empty();
    if (g.Samples == -1 || twoColour) {
        if (s.current_color && main == s.fg_color && background == s.bg_color && order == s.grad_order)
            s.changed = false;
        else
            s.changed = true;
    }
    if (!s.changed) return;
    // The changed flag stays set when there is no memory, so the next call tries again.
    if (!AllocateTable(s)) return;

    uint32_t* table = s.table.data();
    // Table entries ask for neighbouring fractions, which the walk makes cheap in rising order.
    // Under a reversed order the fraction falls and each search starts over, with the same colours
    // as a result.
    GradientPointWalk walk;
    auto colourAt = [&](int32_t p) -> uint32_t {
        if (controlPoints) {
            uint32_t c = 0;
            // The clamp turns the -1 of a reversed order into the start. The colour source is
            // asked first, and the row's own points are used when it gives no answer.
            const int32_t q = std::clamp(p, 0, 65536);
            if (colours.ramp_from_frac(q, c)) return c & 0x00FFFFFFu;
            if (havePoints) return SampleGradientPoints(points, q, walk) & 0x00FFFFFFu;
            return TwoColourAt(q, main, background);
        }
        if (twoColour) return TwoColourAt(p, main, background);
        return SampledAt(p, samples);
    };
    // One entry stands for 16 units of position, which is why the drawing code shifts a position
    // right by 4 to get an index.
    for (int j = 0; j <= kRampEnd; ++j) table[j] = colourAt(OrderedGradientFraction(order, 16 * j));
    const uint32_t end = colourAt(OrderedGradientFraction(order, kGradientFractionEnd));
    // Index masks used in drawing let through values beyond the ramp's end, so the rest of the
    // table repeats the end colour.
    std::fill(table + kRampEnd + 1, table + kRampTableSize, end);

    s.changed = false;
    if (g.Samples == -1 || twoColour) {
        s.current_color = true;
        s.fg_color = main;
        s.bg_color = background;
        s.grad_order = order;
    } else {
        // With this cleared, the next two-colour ramp is rebuilt even if its colours and order
        // equal those last recorded.
        s.current_color = false;
    }
}

namespace {

// The angle of (dx, dy) from the octant's table `t` at `ratio`, the smaller
// magnitude over the larger in 1/4096 (unread on an axis).
int32_t AtanOfRatio(const uint16_t* t, int x, int y, int32_t ratio) {
    // The table covers an eighth of a turn, and the other octants mirror or shift it. For (50,
    // 100) the ratio is 2048 and the angle 16384 - t[2048], measured back from the quarter turn.
    if (y > 0) {
        if (x > 0) return x >= y ? t[ratio] : 16384 - t[ratio];
        if (x == 0) return 16384;
        return -x >= y ? 32768 - t[ratio] : 16384 + t[ratio];
    }
    if (y == 0) return x < 0 ? 32768 : 0;
    // This octant gives a small negative angle instead of one near 65536, so callers mask the sum
    // with 0xFFFF before using it as an index.
    if (x > 0) return x >= -y ? -int32_t(t[ratio]) : 49152 + t[ratio];
    if (x == 0) return 49152;
    return -x >= -y ? 32768 + t[ratio] : 49152 - t[ratio];
}

// The smaller magnitude of (x, y) over the larger in 1/4096, and the larger; 0 for (0, 0).
int32_t MagnitudeRatio(int x, int y, int32_t& larger) {
    const int32_t ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    larger = ax < ay ? ay : ax;
    // For (3, -4) this is (3 << 12) / 4 = 3072, or 0.75. The quotient is at most 4096, the last
    // table index read.
    return larger == 0 ? 0 : ((ax < ay ? ax : ay) << 12) / larger;
}

} // namespace

// The vertical offset comes first in the parameters. The result is in 65536ths of a turn, not
// reduced to one turn, and is 0 when the angle table cannot be built.
int32_t frac_atan2(short dy, short dx) {
    GradientRampState& s = GradientRamp();
    if (!BuildAtanTable(s)) return 0;
    int32_t larger = 0;
    const int32_t ratio = MagnitudeRatio(dx, dy, larger);
    return AtanOfRatio(s.atan_table.data(), dx, dy, ratio);
}

// ---- extents

void add_extents(short h, short v) {
    // This widens the extents of the prepared type and does no more. The linear coefficients do
    // not follow until FinishExtents runs.
    AddPoint(GradientRamp(), h, v);
}

void rectextents() {
    GradientRampState& s = GradientRamp();
    if (!PrepareExtents(s)) return;
    const Rect r = s.totrect;
    // Four corners are enough: both a projection and a distance from a fixed centre reach their
    // extremes over a rectangle at a corner.
    AddPoint(s, r.left, r.top);
    AddPoint(s, r.right, r.top);
    AddPoint(s, r.left, r.bottom);
    AddPoint(s, r.right, r.bottom);
    FinishExtents(s);
}

void bitsetextents() {
    GradientRampState& s = GradientRamp();
    if (!PrepareExtents(s)) return;
    const Rect r = s.totrect;
    if (s.bitset != nullptr && s.bitrowbytes > 0) {
        for (int y = std::max<int>(r.top, 0); y < r.bottom; ++y) {
            // Bits are addressed by absolute coordinates, so row 0 of the bitset is y = 0 and not
            // the top of totrect. The high bit is the leftmost pixel: x = 10 is mask 0x20 in byte
            // 1.
            const unsigned char* row = s.bitset + long(y) * s.bitrowbytes;
            const int right = std::min<int>(r.right, int(s.bitrowbytes * 8));
            int x = std::max<int>(r.left, 0);
            while (x < right) {
                if (!(row[x >> 3] & (0x80 >> (x & 7)))) {
                    ++x;
                    continue;
                }
                const int first = x;
                while (x < right && (row[x >> 3] & (0x80 >> (x & 7)))) ++x;
                // The two ends of a run stand for everything between them. The second is one past
                // the last set pixel, its right edge.
                AddPoint(s, first, y);
                AddPoint(s, x, y);
            }
        }
    }
    FinishExtents(s);
}

// On false, FinishExtents has not run, so a linear ramp still has its earlier coefficients. A
// circular ramp returns true without needing the reader.
bool frisketextents(RampRowReader read, void* context) {
    GradientRampState& s = GradientRamp();
    if (!PrepareExtents(s)) return true;
    const Rect r = s.totrect;
    const int width = r.right - r.left;
    if (read == nullptr) return false;
    std::vector<uint32_t> row;
    if (width > 0) {
        try {
            row.resize(size_t(width));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    for (int y = r.top; y < r.bottom && width > 0; ++y) {
        if (!read(context, y, r.left, width, row.data())) return false;
        int i = 0;
        while (i < width) {
            // A top byte of 255 marks a pixel outside the region; any lower value counts as
            // inside, even if partly covered.
            if ((row[size_t(i)] >> 24) == 255) {
                ++i;
                continue;
            }
            const int first = i;
            while (i < width && (row[size_t(i)] >> 24) != 255) ++i;
            AddPoint(s, r.left + first, y);
            AddPoint(s, r.left + i, y);
        }
    }
    FinishExtents(s);
    return true;
}

// ---- rendering

void ramp_scan(uint32_t* dst, short h, short v, short count) {
    RampRender render;
    render.loadCurrentGlobalOptions(false);
    render.render_ramp_scanline(dst, h, v, count);
}

// The options are copied once for the whole run of rows, and the cached row keeps its colours.
// Make a new object after the ramp or its extents change.
RampRows::RampRows() {
    mRender.loadCurrentGlobalOptions(false);
    // A linear ramp with no vertical step gives every row the same pixels. The table must already
    // exist, or the cached row could be kept without having been drawn.
    mAlike = mRender.type == kRampLinear && mRender.step_v == 0 && sample_ramp() != nullptr;
}

void RampRows::scan(uint32_t* dst, short h, short v, short count) {
    if (count <= 0 || dst == nullptr) return;
    if (!mAlike) {
        mRender.render_ramp_scanline(dst, h, v, count);
        return;
    }
    // The row depends on where it starts and how long it is, not on v, so those two values decide
    // whether it can be reused.
    if (mRow.empty() || h != mH || count != mCount) {
        try {
            mRow.resize(size_t(count));
        } catch (const std::bad_alloc&) {
            // Clearing makes the next call try the cache again. This row is drawn straight to its
            // destination instead.
            mRow.clear();
            mRender.render_ramp_scanline(dst, h, v, count);
            return;
        }
        mRender.render_ramp_scanline(mRow.data(), h, v, count);
        mH = h;
        mCount = count;
    }
    std::memcpy(dst, mRow.data(), size_t(count) * sizeof(uint32_t));
}

void RampRender::loadCurrentGlobalOptions(bool recompute_offset) {
    const GradientRampState& s = GradientRamp();
    bounds = s.totrect;
    center_x = s.center_x;
    center_y = s.center_y;
    type = s.type_index;
    maxlength = s.maxlength;
    // The stored offset is the one left by PrepareExtents or the preview. Ask for a new one when
    // the angle may have changed since.
    angle_offset = recompute_offset ? ramp_turn_offset(s.angle) : s.angle_offset;
    spirality = s.spirality;
    proj_min = s.v1;
    proj_max = s.v2;
    dir_cos = s.k1;
    dir_sin = s.k2;
    step_h = s.c1;
    step_v = s.c2;
    origin_value = s.c3;
    angle = s.angle;
}

// Refits this renderer to another rectangle, centred on its middle, and leaves the shared state
// alone. Type, angle and spirality stay as loaded.
void RampRender::move_extents(Rect r) {
    bounds = r;
    center_x = int16_t((r.left + r.right) / 2);
    center_y = int16_t((r.top + r.bottom) / 2);
    const int hx = std::max(center_x - r.left, r.right - center_x);
    const int hy = std::max(center_y - r.top, r.bottom - center_y);
    // The floor of one pixel keeps the later division by the length meaningful even for an empty
    // rectangle.
    maxlength = std::max<int32_t>(65536, DistanceFixed(hx, hy));
    dir_cos = FracCos(angle);
    dir_sin = -FracSin(angle);
    // Points list the vertical coordinate first, hence top or bottom before left or right.
    const Point corners[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left}};
    if (type == kRampLinear) {
        bool initialized = false;
        for (const Point& p : corners)
            AddProjection(Projection(p.h - r.left, p.v - r.top, dir_cos, dir_sin), proj_min, proj_max, initialized);
        FinishLinear(proj_min, proj_max, dir_cos, dir_sin, step_h, step_v, origin_value);
    } else if (type == kRampRadial || type == kRampSpiral) {
        for (const Point& p : corners) maxlength = std::max(maxlength, DistanceFixed(p.h - center_x, p.v - center_y));
    }
}

void RampRender::render_ramp_scanline(uint32_t* dst, short h, short v, short count) const {
    if (count <= 0 || dst == nullptr) return;
    const uint32_t* table = sample_ramp();
    // The table is built here only when there is none. One that exists is used as it stands even
    // if marked changed, so call test_update_ramp before drawing.
    if (table == nullptr) {
        test_update_ramp();
        table = sample_ramp();
        if (table == nullptr) return;
    }
    const int dy = v - center_y;
    switch (type) {
    case kRampLinear: {
        // The coefficients are truncated, so the region's lowest point may
        // come out a hair below 0: that is entry 0, not the wrapped end of
        // the table.
        auto entry = [](uint32_t a) {
            // Full scale is 2^30, and a shift by 18 makes it index 4096; the middle, 2^29, is
            // index 2048.
            const int32_t e = int32_t(a) >> 18;
            return e == -1 ? 0 : e & 0x1FFF;
        };
        // The sum is kept unsigned because the steps may be negative or overflow, and unsigned
        // arithmetic wraps in a defined way.
        uint32_t acc = uint32_t(int32_t(h - bounds.left)) * uint32_t(step_h) + uint32_t(origin_value) +
                       uint32_t(int32_t(v - bounds.top)) * uint32_t(step_v);
        int i = 0;
        for (; i + 1 < count; i += 2) {
            dst[i] = table[entry(acc)];
            acc += uint32_t(step_h);
            dst[i + 1] = table[entry(acc)];
            acc += uint32_t(step_h);
        }
        if (i < count) dst[i] = table[entry(acc)];
        break;
    }
    case kRampCircular:
        for (int i = 0; i < count; ++i) {
            const int32_t a = frac_atan2(ClampShort(dy), ClampShort(h + i - center_x));
            // The mask folds the sum into one turn: 16384 + 57344 = 73728 becomes 8192, entry 512.
            dst[i] = table[((angle_offset + a) & 0xFFFF) >> 4];
        }
        break;
    case kRampRadial:
    case kRampSpiral: {
        // The tables are looked up once a row, and each pixel's magnitude
        // ratio serves both its length and its angle.
        Utility::QuickLengthTables lengths;
        const bool haveLengths = Utility::quick_length_tables(lengths);
        const bool spiral = type == kRampSpiral;
        GradientRampState& s = GradientRamp();
        // Without memory for the angle table the spiral is still drawn, with the angle taken as 0.
        const uint16_t* atan = spiral && BuildAtanTable(s) ? s.atan_table.data() : nullptr;
        const int y = ClampShort(dy);
        for (int i = 0; i < count; ++i) {
            const int x = ClampShort(h + i - center_x);
            int32_t larger = 0;
            const int32_t ratio = MagnitudeRatio(x, y, larger);
            // The centre pixel has no larger magnitude and gets length 0. So does the whole row
            // when the length tables are not available.
            const int d = haveLengths && larger > 0 ? Utility::quick_length_of(lengths, larger, ratio) : 0;
            if (!spiral) {
                dst[i] = table[(DistancePosition(d, maxlength, true) >> 4) & 0x1FFF];
                continue;
            }
            const int32_t a = atan != nullptr ? AtanOfRatio(atan, x, y, ratio) : 0;
            const int64_t t = DistancePosition(d, maxlength, false);
            // The spirality is a 16.16 count of turns between the centre and the longest distance:
            // at 65536 the angle gains one full turn by position 65536.
            const int64_t sp = int64_t(std::trunc(double(spirality) * double(t) / 65536.0));
            dst[i] = table[((sp + angle_offset + a) & 0xFFFF) >> 4];
        }
        break;
    }
    default: break;
    }
}

bool render_grad_square(uint32_t* dst, short rows, short width) {
    test_update_ramp();
    const uint32_t* table = sample_ramp();
    // The squares table and the shifts below are laid out for a width of 64 with 32 or 64 rows, so
    // other sizes are refused.
    if (table == nullptr || dst == nullptr || width != 64 || (rows != 32 && rows != 64)) return false;
    GradientRampState& s = GradientRamp();
    // Squared distances from the centre line, worked out at compile time; index 32 is the centre
    // with 0 and index 0 holds 1024.
    static constexpr auto squares = [] {
        struct Squares {
            uint16_t v[64];
        } q{};
        for (int i = 0; i < 64; ++i) q.v[i] = uint16_t((i - 32) * (i - 32));
        return q;
    }();
    switch (s.type_index) {
    case kRampLinear: {
        const Fract cosine = FracCos(s.angle), sine = -FracSin(s.angle);
        // These are the projections of the full width and height in 16.16. Multiplying a 2.30
        // cosine by 64 pixels amounts to a shift by 8, and 32 rows take one shift more.
        const int32_t X = cosine >> 8, Y = rows == 64 ? sine >> 8 : sine >> 9;
        // The four values are the projections of the square's corners, the top-left one being 0.
        const int32_t lo = std::min({0, X, Y, X + Y}), hi = std::max({0, X, Y, X + Y});
        const double range = double(hi) - double(lo);
        if (!(range > 0.0)) {
            std::fill(dst, dst + rows * width, table[0]);
            break;
        }
        const int32_t scale = SaturatingTrunc(65536.0 / range * k2p30);
        const int32_t start = SaturatingTrunc(-double(lo) / range * k2p30);
        const int32_t step_x = SaturatingTrunc(double(cosine) / k2p30 * scale);
        const int32_t step_y = SaturatingTrunc(double(sine) / k2p30 * scale);
        for (int r = 0; r < rows; ++r) {
            uint32_t acc = uint32_t(start) + uint32_t(r) * uint32_t(step_y);
            uint32_t* out = dst + r * width;
            for (int k = 0; k < width; ++k, acc += uint32_t(step_x)) out[k] = table[(int32_t(acc) >> 18) & 0x1FFF];
        }
        break;
    }
    case kRampCircular: {
        // This writes the shared turn offset, which a renderer loaded later without recomputing
        // will pick up.
        s.angle_offset = ramp_turn_offset(s.angle);
        uint32_t* out = dst;
        for (int y = -rows / 2; y < rows / 2; ++y)
            for (int x = -32; x < 32; ++x)
                *out++ = table[((((frac_atan2(short(y), short(x)) & 0xFFFF) + s.angle_offset) >> 4) & 0xFFF)];
        break;
    }
    case kRampRadial:
    case kRampSpiral: {
        const bool spiral = s.type_index == kRampSpiral;
        if (spiral) s.angle_offset = ramp_turn_offset(s.angle);
        const int L = Utility::FixedVectorLength(65536, 65536);
        // The scale makes the corner of a 64 by 64 square the end of the ramp. The corner's d is
        // about 11585 and q about 23170, so e comes to about 4095.
        const int32_t q = int32_t(std::trunc(65536.0 / L * 65536.0)) >> 1;
        // A square of 32 rows shows the middle rows of the full one, so circles stay round instead
        // of being flattened.
        const int o = rows == 32 ? 16 : 0;
        for (int r = 0; r < rows; ++r) {
            uint32_t* out = dst + r * width;
            for (int k = 0; k < 64; ++k) {
                // Shifting the squares by 16 makes the root a distance in 1/256 pixel. The largest
                // sum is 2^27, which fits in an int.
                const int d = Utility::isqrt((int(squares.v[r + o]) << 16) + (int(squares.v[k]) << 16));
                const int64_t e = int64_t(std::trunc(double(d) * q / 65536.0));
                if (!spiral) {
                    out[k] = table[e & 0x1FFF];
                    continue;
                }
                const int32_t a = frac_atan2(short(r - rows / 2), short(k - 32));
                // Multiplying e by 16 turns a table index back into a ramp position, the scale the
                // spirality works on.
                const int64_t sp = int64_t(std::trunc(double(s.spirality) * double(e * 16) / 65536.0));
                out[k] = table[((a + s.angle_offset + sp) & 0xFFFF) >> 4];
            }
        }
        break;
    }
    default: break;
    }
    return true;
}

// Draws the ramp from left to right whatever the gradient's type or angle, with identical rows.
// Column k reads entry k x kRampEnd / width, so the first column is the start and the last stops
// short of the end.
bool compute_linear_grad(uint32_t* dst, short rows, short width) {
    test_update_ramp();
    const uint32_t* table = sample_ramp();
    if (table == nullptr || dst == nullptr || rows <= 0 || width <= 0) return false;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < width; ++k) dst[r * width + k] = table[(k * kRampEnd) / width];
    return true;
}

} // namespace Zantiq::Orvella::Content
