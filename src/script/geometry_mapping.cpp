// The recorded-geometry transform.
#include "script/geometry_mapping.h"

#include "script/playback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncation toward zero into 32 bits; values beyond the range saturate
// instead of being undefined.
int32_t truncToInt32(double m) {
    // NaN fails both range comparisons and would reach the cast, which is undefined for it.
    if (std::isnan(m)) return 0;
    if (m >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (m <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(m);
}

// The sum is made in unsigned arithmetic, where overflow wraps; signed overflow would be
// undefined.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

Fixed mapOne(Fixed x, Fixed ref, Fixed scale, Fixed dest) {
    // In 16.16 numbers, x = 3.0, ref = 1.0, scale = 2.0 and dest = 10.0 give a difference of
    // 131072, scaled to 262144, and a result of 14.0. The scaled difference is truncated before
    // dest is added.
    const int32_t d = wrapSub(x, ref);
    const double m = double(d) * double(scale) * (1.0 / 65536.0);
    return wrapAdd(truncToInt32(m), dest);
}

// Whole pixels, rounded; negative results become 0.
int16_t mapPixel(int16_t c, Fixed ref, Fixed scale, Fixed dest) {
    // The shift is done unsigned because c may be negative; the 64-bit result leaves room for
    // adding the rounding half.
    const int64_t m = mapOne(Fixed(uint32_t(int32_t(c)) << 16), ref, scale, dest);
    // Half a pixel is added before the shift rounds down: 2.5 becomes 3.
    const int64_t r = (m + 32768) >> 16;
    if (r < 0) return 0;
    return r > 32767 ? int16_t(32767) : int16_t(r);
}

int16_t scaleDistance(int16_t d, Fixed scale) {
    // No origin enters, since a distance is the difference of two positions. With scale 1.5, 3
    // becomes 4.5 and rounds to 5, while -3 becomes -4.
    const int32_t t = truncToInt32(double(d) * 65536.0 * double(scale) * (1.0 / 65536.0));
    return int16_t(uint16_t(uint32_t((int64_t(t) + 32768) >> 16)));
}

double mapDouble(double c, Fixed ref, Fixed scale, Fixed dest) {
    // The coordinate passes through 16.16, so results are multiples of 1/65536 and very large
    // inputs saturate.
    const int32_t f = truncToInt32(c * 65536.0 + 0.5);
    return double(mapOne(f, ref, scale, dest)) * (1.0 / 65536.0);
}

} // namespace

Fixed xform_fixed_h(const playback_state& s, Fixed x) { return mapOne(x, s.ref_origin_h, s.scale_h, s.dest_origin_h); }
Fixed xform_fixed_v(const playback_state& s, Fixed y) { return mapOne(y, s.ref_origin_v, s.scale_v, s.dest_origin_v); }

void xform_fixed_pnt(const playback_state& s, fixed_pnt& p) {
    p.h = xform_fixed_h(s, p.h);
    p.v = xform_fixed_v(s, p.v);
}

void xform_pnt(const playback_state& s, Point& p) {
    p.h = mapPixel(p.h, s.ref_origin_h, s.scale_h, s.dest_origin_h);
    p.v = mapPixel(p.v, s.ref_origin_v, s.scale_v, s.dest_origin_v);
}

void xform_Rect(const playback_state& s, Rect& r) {
    // Each edge is mapped alone and negative results become 0, so a rectangle mapped wholly left
    // of zero ends with both side edges at 0.
    r.left = mapPixel(r.left, s.ref_origin_h, s.scale_h, s.dest_origin_h);
    r.right = mapPixel(r.right, s.ref_origin_h, s.scale_h, s.dest_origin_h);
    r.top = mapPixel(r.top, s.ref_origin_v, s.scale_v, s.dest_origin_v);
    r.bottom = mapPixel(r.bottom, s.ref_origin_v, s.scale_v, s.dest_origin_v);
}

void xform_delta_x(const playback_state& s, int16_t& d) { d = scaleDistance(d, s.scale_h); }
void xform_delta_y(const playback_state& s, int16_t& d) { d = scaleDistance(d, s.scale_v); }

void xform_double_pnt(const playback_state& s, double_pnt& p) {
    p.h = mapDouble(p.h, s.ref_origin_h, s.scale_h, s.dest_origin_h);
    p.v = mapDouble(p.v, s.ref_origin_v, s.scale_v, s.dest_origin_v);
}

void xform_frisket(const playback_state& s, script_frisket& f) {
    // The state returned by lock is kept and handed back to unlock once the points are written.
    const bool locked = f.lock ? f.lock(f) : false;
    // last_point is an index, hence the + 1 below; a negative one means no points to map, but the
    // subpaths are still visited.
    if (f.points && f.last_point >= 0) {
        // Never past the points the selection actually holds.
        const size_t last = std::min<size_t>(size_t(f.last_point) + 1, f.points->size());
        for (size_t i = 0; i < last; ++i) xform_fixed_pnt(s, (*f.points)[i]);
    }
    if (f.unlock) f.unlock(f, locked);
    // Subpaths are mapped whatever their flags. The points change in place, so a frisket reached
    // twice is mapped twice, and a cycle would never end.
    for (script_frisket* sub : f.subpaths)
        if (sub) xform_frisket(s, *sub);
}

void xform_frisket_queue(const playback_state& s, const std::vector<script_frisket*>& queue) {
    // Null and inactive entries are skipped together with their subpaths.
    for (script_frisket* f : queue)
        if (f && (f->flags & script_frisket::kActive)) xform_frisket(s, *f);
}
