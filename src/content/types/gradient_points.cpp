/*
 * Converts control-point gradients between their stored bytes and a row of points and segments,
 * and works out the colour at any 16.16 place along such a row. The reader accepts a block only
 * when the count and size fit, and the row it fills is what the sampler searches. The sampler
 * finds the segment around the fraction, turns the position into a weight, bends that by the
 * slopes of the two end points, and mixes in RGB or by hue. No state is kept here between calls; a
 * caller taking many samples passes in its own walk. The colour order is a separate step, applied
 * to the fraction before sampling.
 */
#include "content/types/gradient_points.h"

#include "utility/color_mix.h"
#include "utility/pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zantiq::Orvella::Content {

namespace {

// Copying the bytes avoids any demand on the alignment of the block. They are taken in the
// machine's own byte order, so the little-endian stored form assumes a little-endian machine.
template <class T> T LoadAt(const unsigned char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <class T> void StoreAt(unsigned char* bytes, T value) { std::memcpy(bytes, &value, sizeof value); }

// A double truncated toward zero into 64 bits without overflow (NaN 0).
int64_t Truncated(double v) {
    if (std::isnan(v)) return 0;
    // The bound 9.0e18 lies below 2^63, about 9.22e18, so the cast stays defined. NaN has to be
    // caught first because clamp would pass it on.
    return int64_t(std::clamp(v, -9.0e18, 9.0e18));
}

uint32_t HueMix(uint32_t first, uint32_t second, uint16_t w, int16_t blend) {
    short from[3], to[3], mixed[3];
    Utility::rgb2hsv2(first, from);
    Utility::rgb2hsv2(second, to);
    int y0 = to[0];
    // A full turn of hue is 4096 units. Turning up from 4000 to 100 aims at 4196, so halfway gives
    // 4098, which wraps to 2; without the added turn the hue would run backwards through the
    // middle.
    if (blend == kGradientBlendHueUp && from[0] > to[0]) y0 += 4096;
    if (blend == kGradientBlendHueDown && from[0] < to[0]) y0 -= 4096;
    const double f = w / 65536.0;
    for (int k = 0; k < 3; ++k) {
        const int x = from[k], y = k == 0 ? y0 : to[k];
        // The step is truncated to sixteenths and then floored, so falling and rising values round
        // differently: halfway over a difference of 3 gives +1, over -3 gives -2.
        const double step = std::trunc(f * 16.0 * double(y - x));
        mixed[k] = short(x + int(std::floor(step / 16.0)));
    }
    // The mask brings the hue back into 0 .. 4095 from either side; -50 becomes 4046.
    mixed[0] = short(mixed[0] & 4095);
    return Utility::hsv2rgb2(mixed);
}

} // namespace

bool ReadGradientPoints(const unsigned char* data, std::size_t size, int samples, GradientPointRow& row) {
    if (samples < kGradientLeastPoints || samples > kGradientMostPoints) return false;
    if (data == nullptr || size < GradientPointBytes(samples)) return false;
    // Starting from a fresh row gives the entries past the count their default values instead of
    // leftovers from an earlier use of the caller's row.
    GradientPointRow read;
    read.count = int16_t(samples);
    for (int i = 0; i < samples; ++i) {
        const unsigned char* p = data + std::size_t(i) * kGradientPointBytes;
        read.points[std::size_t(i)] = {LoadAt<uint16_t>(p), LoadAt<uint16_t>(p + 2), LoadAt<int32_t>(p + 4),
                                       LoadAt<uint32_t>(p + 8), LoadAt<int32_t>(p + 12)};
    }
    // Segments follow the last point directly. With 3 points they start at byte 48 and the second
    // one ends at byte 64.
    const unsigned char* segments = data + std::size_t(samples) * kGradientPointBytes;
    for (int i = 0; i + 1 < samples; ++i) {
        const unsigned char* s = segments + std::size_t(i) * kGradientSegmentBytes;
        read.segments[std::size_t(i)] = {LoadAt<uint16_t>(s), LoadAt<int16_t>(s + 2), LoadAt<int32_t>(s + 4)};
    }
    row = read;
    return true;
}

std::vector<unsigned char> WriteGradientPoints(const GradientPointRow& row) {
    const int n = std::clamp<int>(row.count, 0, kGradientMostPoints);
    // The size formula subtracts a segment, so for a count of 0 it would wrap to a huge unsigned
    // value.
    if (n == 0) return {};
    std::vector<unsigned char> bytes(GradientPointBytes(n));
    for (int i = 0; i < n; ++i) {
        unsigned char* p = bytes.data() + std::size_t(i) * kGradientPointBytes;
        const GradientPoint& point = row.points[std::size_t(i)];
        StoreAt(p, point.flags);
        // The reserved and spare fields are written as held, so a row that is read and written
        // again keeps them.
        StoreAt(p + 2, point.reserved);
        StoreAt(p + 4, point.location);
        StoreAt(p + 8, point.colour);
        StoreAt(p + 12, point.slope);
    }
    unsigned char* segments = bytes.data() + std::size_t(n) * kGradientPointBytes;
    for (int i = 0; i + 1 < n; ++i) {
        unsigned char* s = segments + std::size_t(i) * kGradientSegmentBytes;
        const GradientSegment& segment = row.segments[std::size_t(i)];
        StoreAt(s, segment.flags);
        StoreAt(s + 2, segment.blend);
        StoreAt(s + 4, segment.spare);
    }
    return bytes;
}

uint32_t SampleGradientPoints(const GradientPointRow& row, int32_t u) {
    GradientPointWalk walk;
    return SampleGradientPoints(row, u, walk);
}

// A walk belongs to one row. Nothing here notices a change of row, so start a new walk for another
// one.
uint32_t SampleGradientPoints(const GradientPointRow& row, int32_t u, GradientPointWalk& walk) {
    const int n = std::clamp<int>(row.count, 0, kGradientMostPoints);
    if (n == 0) return row.points[0].colour;
    // The segment is the first whose end lies beyond u: for a larger u no
    // earlier segment can be it, so the search goes on from the last one.
    if (u < walk.last) walk.segment = 0;
    walk.last = u;
    // The last point is the answer when no end lies beyond u. With locations 0, 32768 and 65536, u
    // = 40000 finds segment 1 and u = 65536 keeps point 2.
    int i = n - 1;
    for (int k = std::clamp(walk.segment, 0, n - 1); k + 1 < n; ++k)
        if (u < row.points[std::size_t(k + 1)].location) {
            i = k;
            break;
        }
    walk.segment = i;
    const GradientPoint& a = row.points[std::size_t(i)];
    if (i == n - 1 || u <= a.location) return a.colour;
    const GradientPoint& b = row.points[std::size_t(i + 1)];
    // u lies strictly between the two locations, so the span is positive.
    const double span = double(b.location) - double(a.location);
    int64_t t = Truncated((double(u) - double(a.location)) / span * 65536.0);
    const GradientSegment& segment = row.segments[std::size_t(i)];
    if (!(segment.flags & kGradientSegmentLinear)) {
        // The cubic Hermite curve from 0 to 1 with the two points' slopes as
        // its tangents, in the three truncated steps of the stored form.
        const double tau = double(t) / 65536.0;
        // Two slopes of 1.0 (65536) make p and q zero and leave the weight as it was. Two slopes
        // of 0 ease in and out: a quarter of the way, p is -32768, q is 40960 and the weight
        // becomes 10240 instead of 16384.
        const double sa = a.slope, sb = b.slope;
        const int64_t p = Truncated((sa + sb - 0x20000) * tau);
        const int64_t q = Truncated((3.0 * 0x10000 - 2.0 * sa - sb + double(p)) * tau);
        t = Truncated(tau * (sa + double(q)));
    }
    // The full weight is returned early because 65536 does not fit in 16 bits and would wrap to 0,
    // showing the first colour.
    if (t >= kGradientFractionEnd) return b.colour;
    // Slopes outside 0 .. 3 can bend the weight below the start: held there.
    const uint16_t w = uint16_t(std::max<int64_t>(t, 0));
    if (segment.blend == kGradientBlendHueUp || segment.blend == kGradientBlendHueDown)
        return HueMix(a.colour, b.colour, w, segment.blend);
    return Utility::mix_colors(a.colour, b.colour, w);
}

// Doubling is done in 64 bits so that a large u cannot overflow. For u = 49152, orders 1 and 2
// both give 32768, one on its way back and the other on its second run. Orders 3 and 5 give -1 at
// u = 65536, so whoever samples the result must accept a value just below 0.
int32_t OrderedGradientFraction(int16_t order, int32_t u) {
    const int64_t twice = int64_t(u) * 2;
    const auto thereAndBack = [&] { return twice < kGradientFractionEnd ? twice : 2 * int64_t(kGradientFractionEnd) - twice; };
    const auto repeated = [&] { return twice < kGradientFractionEnd ? twice : twice - kGradientFractionEnd; };
    int64_t mapped = u;
    switch (order) {
    case 1: mapped = thereAndBack(); break;
    case 2: mapped = repeated(); break;
    case 3: mapped = 0xFFFF - int64_t(u); break;
    case 4: mapped = 0xFFFF - thereAndBack(); break;
    case 5: mapped = 0xFFFF - repeated(); break;
    default: break;
    }
    return int32_t(std::clamp<int64_t>(mapped, INT32_MIN, INT32_MAX));
}

} // namespace Zantiq::Orvella::Content
