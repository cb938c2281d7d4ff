// Glass Distortion's map values, normaliser, scale and displacements, and
// the running-window softening of a stored map.
#include "imaging/glass_distortion_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/classic/fix_math.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// Pixels or grain become heights, rows of heights are measured and turned into horizontal and
// vertical displacements in 16.16, and a stored map can be softened in place. The scale from
// glass_scale and the tables from glass_steering are worked out beforehand and passed to
// glass_displacements, so the row functions keep no state between calls. Results too large for 32
// bits are held at the limit instead of wrapping round.
int32_t GlassHeldTo32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

int32_t GlassHeldTo32(double v) {
    // NaN would pass through the clamp, and casting it to an integer is undefined, so it becomes 0
    // first.
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

// The 16.16 sine of a 16.16 angle, from the 2.30 fraction.
int32_t GlassSine(int32_t angle) {
    return FracSin(angle) >> 14;
}
int32_t GlassCosine(int32_t angle) {
    return FracCos(angle) >> 14;
}

int16_t GlassComplement(int value, bool complement) {
    return int16_t(complement ? 255 - value : value);
}

// An index beyond 0 .. limit - 1 brought inside: the nearest end, or round
// from the other side when the map wraps.
int GlassLimitedIndex(int i, int limit, bool wraps) {
    // With limit 10, index -3 becomes 7 and 12 becomes 2 when wrapping, otherwise 0 and 9. The
    // remainder of a negative number is negative in C++, hence the added limit. The limit must be
    // above 0.
    if (i >= 0 && i < limit) return i;
    if (wraps) {
        const int r = i % limit;
        return r < 0 ? r + limit : r;
    }
    return i < 0 ? 0 : limit - 1;
}

// One running-window pass over the lines of the stored map, horizontal when
// `across`: each line of the rectangle grown by `grow` within the limits, its
// span grown by `grow` and read `radius` further on both sides.
bool GlassSoftenPass(const GlassMapPlane& plane, const GlassArea& rect, int grow, int radius,
                     bool across, bool wraps, const std::function<bool()>& cancelled) {
    // A radius of 0 changes nothing but still counts as success, so the passes after it run.
    if (radius <= 0) return true;
    // The rectangle's own right and bottom serve as the limits for reading and writing, so growth
    // takes effect only towards the left and the top.
    const int lineLimit = across ? rect.bottom : rect.right; // rows of a horizontal pass
    const int spanLimit = across ? rect.right : rect.bottom;
    const int firstLine = std::max(0, (across ? rect.top : rect.left) - grow);
    const int endLine = std::min(lineLimit, (across ? rect.bottom : rect.right) + grow);
    const int spanStart = (across ? rect.left : rect.top) - grow;
    const int spanEnd = (across ? rect.right : rect.bottom) + grow;
    const int window = 2 * radius + 1;
    // Each line is copied here before it is written, because the averages go back into the same
    // map and would otherwise feed on values already averaged.
    std::vector<int32_t> in(size_t(spanEnd - spanStart + 2 * radius));
    const auto value = [&](int line, int along) -> int32_t& {
        return across ? plane.at(along, line) : plane.at(line, along);
    };
    for (int line = firstLine; line < endLine; ++line) {
        for (size_t k = 0; k < in.size(); ++k)
            in[k] = value(line, GlassLimitedIndex(spanStart - radius + int(k), spanLimit, wraps));
        int64_t sum = 0;
        for (int k = 0; k < window; ++k)
            sum += in[size_t(k)];
        // For position p the sum covers p - radius to p + radius. Each step adds the value
        // entering the window and drops the one leaving, so the cost does not grow with the
        // radius. Positions outside the limits move the window but are not written. The division
        // drops the fraction towards zero.
        for (int p = spanStart; p < spanEnd; ++p) {
            const size_t k = size_t(p - spanStart);
            if (p >= 0 && p < spanLimit) value(line, p) = int32_t(sum / window);
            if (k + size_t(window) < in.size()) sum += in[k + size_t(window)] - in[k];
        }
        // Asked once per line; a stop leaves the lines done so far softened.
        if (cancelled && cancelled()) return false;
    }
    return true;
}

} // namespace

int16_t glass_grain_height(uint8_t grain, bool inverted) {
    // The grain is complemented when `inverted` is false, the reverse of the other two height
    // functions: grain 200 gives 55 plain and 200 inverted.
    return GlassComplement(grain, !inverted);
}

int16_t glass_luminance_height(uint32_t pixel, bool inverted) {
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    // The weights add up to 100, so the result stays within 0 to 255: white gives 255 and pure
    // green 150.
    return GlassComplement((30 * r + 59 * g + 11 * b) / 100, inverted);
}

int16_t glass_difference_height(uint32_t pixel, uint32_t clone, bool inverted) {
    int sum = 0;
    // Takes blue, green and red in turn and leaves the top byte out. Differences of 10, 20 and 31
    // give 61 / 3 = 20.
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(int((pixel >> shift) & 0xFF) - int((clone >> shift) & 0xFF));
    return GlassComplement(sum / 3, inverted);
}

// Adds up one row's contribution. For refraction `cur` must hold width + 1 values, since the last
// pixel looks one to its right, and `prev` must hold width; the other maps do not read `prev`. A
// step of 3 across and 4 down adds 5.
double glass_row_measure(GlassMap map, const int16_t* cur, const int16_t* prev, int width) {
    double sum = 0;
    for (int i = 0; i < width; ++i) {
        switch (map) {
        case GlassMap::kRefraction: {
            const double across = double(cur[i] - cur[i + 1]), down = double(prev[i] - cur[i]);
            sum += std::sqrt(across * across + down * down);
            break;
        }
        case GlassMap::kVector:
            sum += cur[i];
            break;
        case GlassMap::kAngle:
            sum += cur[i] >> 6;
            break;
        }
    }
    return sum;
}

int32_t glass_scale(double amount, double normaliser) {
    const double squared = amount * amount;
    // Without a usable normaliser the squared amount stands alone. Amount 10 with normaliser 50
    // gives 2.0, or 131072 in 16.16; with normaliser 0 it gives 100.0.
    const bool measured = normaliser != 0 && !std::isnan(normaliser);
    // A tiny normaliser (from a script line) would take the quotient far past
    // 32 bits: it is held there, so the pixels move as far as they can.
    return GlassHeldTo32(std::trunc((measured ? squared / normaliser : squared) * 65536.0 + 0.5));
}

GlassSteering glass_steering(int32_t direction) {
    GlassSteering s;
    s.sine = GlassSine(direction);
    s.cosine = GlassCosine(direction);
    // The direction in 256ths of a turn: a quarter turn is 64. A full turn wraps to 0 and a
    // negative quarter to 192.
    s.angleUnit = uint8_t(int32_t(double(direction) / kGlassFullTurn * 65536.0) >> 8);
    for (int k = 0; k < 256; ++k) {
        const int32_t angle = k * kGlassFullTurn / 256;
        // Scaled by 100 here, so that a length of 1.0 later moves a pixel by up to 100.0 in 16.16.
        s.sines[size_t(k)] = GlassSine(angle) * 100;
        s.cosines[size_t(k)] = GlassCosine(angle) * 100;
    }
    return s;
}

void glass_displacements(GlassMap map, const GlassSteering& steering, int32_t scale,
                         const int16_t* cur, const int16_t* prev, int width, bool softened,
                         int32_t* dx, int32_t* dy) {
    const int64_t s = scale;
    for (int i = 0; i < width; ++i) {
        switch (map) {
        case GlassMap::kRefraction:
            // Needs the same extra value at cur[width] as the measure does. With a scale of 2.0, a
            // drop of 3 to the right neighbour gives 6.0.
            dx[i] = GlassHeldTo32(s * (cur[i] - cur[i + 1]));
            dy[i] = GlassHeldTo32(s * (prev[i] - cur[i]));
            break;
        case GlassMap::kVector: {
            // Scale times height stays within 2^46, and a sine or cosine of at most 65536 brings
            // it to 2^62, so the product fits 64 bits before it is divided and held.
            const int64_t u = s * cur[i];
            dx[i] = GlassHeldTo32(u * steering.cosine / 65536);
            dy[i] = GlassHeldTo32(u * steering.sine / 65536);
            break;
        }
        case GlassMap::kAngle: {
            // Softened values carry six extra low bits, dropped here: 6400 means step 100. The
            // mask then wraps the sum round the circle, so unit 200 plus step 100 reads entry 44.
            const int step = softened ? cur[i] >> 6 : cur[i];
            const size_t k = size_t((steering.angleUnit + step) & 0xFF);
            const double length = double(scale) / 65536.0;
            dx[i] = GlassHeldTo32(std::trunc(length * steering.cosines[k]));
            dy[i] = GlassHeldTo32(std::trunc(length * steering.sines[k]));
            break;
        }
        }
    }
}

GlassSoftenRadii glass_soften_radii(int32_t softness) {
    GlassSoftenRadii radii;
    // Only the whole part of the 16.16 softness counts, and a negative one gives 0. From 3 up, two
    // rounds with 71 hundredths of the radius replace one: 10 gives 7 and 7, 3 gives 2 and 2.
    radii.r = std::max(0, softness >> 16);
    if (radii.r >= 3)
        radii.r1 = radii.r2 = radii.r * 71 / 100;
    else
        radii.r1 = radii.r;
    return radii;
}

void soften_glass_map(const GlassMapPlane& plane, const GlassArea& rect,
                      const GlassSoftenRadii& radii, bool wraps,
                      const std::function<bool()>& cancelled) {
    // An empty rectangle must stop here, as a limit of 0 would be divided by when an index wraps.
    if (plane.values == nullptr || rect.right <= 0 || rect.bottom <= 0) return;
    // Horizontal and vertical passes alternate, each reading what the last one wrote, and repeated
    // box averages come close to a Gaussian blur. The first false ends the chain, so a cancelled
    // map stays partly softened and the caller is not told through a result.
    const int r = radii.r, r1 = radii.r1, r2 = radii.r2;
    (void)(GlassSoftenPass(plane, rect, r, r1, true, wraps, cancelled) &&
           GlassSoftenPass(plane, rect, r + r1, r1, false, wraps, cancelled) &&
           GlassSoftenPass(plane, rect, r + r1, r2, true, wraps, cancelled) &&
           GlassSoftenPass(plane, rect, r + r1 + r2, r2, false, wraps, cancelled));
}

} // namespace Zantiq::Orvella::Imaging
