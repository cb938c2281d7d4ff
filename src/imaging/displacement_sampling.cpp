// The nearest, bilinear and transparency-weighed samples of a plane held in
// memory, and their averages along a displacement.
#include "imaging/displacement_sampling.h"

#include <algorithm>

namespace Zantiq::Orvella::Imaging {

namespace {

// Positions further out than this (about a billion pixels) all read the same
// edge or repeat, and stay clear of overflow.
constexpr int64_t kFarthestSamplePosition = int64_t(1) << 46;

int64_t HeldSamplePosition(int64_t p) {
    return std::clamp(p, -kFarthestSamplePosition, kFarthestSamplePosition);
}

int SampleFloorModulo(int64_t a, int period) {
    const int64_t r = a % period;
    return int(r < 0 ? r + period : r);
}

int64_t SampleFloorQuotient(int64_t a, int period) {
    return (a - SampleFloorModulo(a, period)) / period;
}

// The word at whole pixel (column, row), either of which may lie beyond the
// plane; null when it lies outside an unrepeated plane and `outside` asks for
// that instead of the edge.
const uint32_t* SamplePlaneWord(const SamplePlane& p, int64_t column, int64_t row, bool outside) {
    switch (p.edges) {
    case PlaneEdges::kClamp:
        if (outside && (column < 0 || row < 0 || column >= p.width || row >= p.height))
            return nullptr;
        column = std::clamp<int64_t>(column, 0, p.width - 1);
        row = std::clamp<int64_t>(row, 0, p.height - 1);
        break;
    case PlaneEdges::kWrap:
        column = SampleFloorModulo(column, p.width);
        row = SampleFloorModulo(row, p.height);
        break;
    case PlaneEdges::kWrapRowsShifted: {
        const int64_t repeat = SampleFloorQuotient(row, p.height);
        row = SampleFloorModulo(row, p.height);
        column = SampleFloorModulo(column + repeat * p.shift, p.width);
        break;
    }
    case PlaneEdges::kWrapColumnsShifted: {
        const int64_t repeat = SampleFloorQuotient(column, p.width);
        column = SampleFloorModulo(column, p.width);
        row = SampleFloorModulo(row + repeat * p.shift, p.height);
        break;
    }
    }
    return p.words + row * p.stride + column;
}

int SampleInterpolate15(int a, int b, int f) {
    return a + (((b - a) * f) >> 15);
}

struct SampleCorners {
    uint32_t t0, t1, b0, b1;
    int fx, fy;
};

// The four pixels around (x - 0.5, y - 0.5) and the 15-bit fractions; with
// `transparent`, a corner beyond an unrepeated plane is transparent black.
SampleCorners SampleCornersAt(const SamplePlane& p, int64_t x, int64_t y, bool transparent) {
    const int64_t u = HeldSamplePosition(x) - 0x8000, v = HeldSamplePosition(y) - 0x8000;
    const int64_t cx = u >> 16, cy = v >> 16;
    SampleCorners c{0, 0, 0, 0, int((u & 0xFFFF) >> 1), int((v & 0xFFFF) >> 1)};
    if (cx >= 0 && cy >= 0 && cx + 1 < p.width && cy + 1 < p.height) {
        const uint32_t* top = p.words + cy * p.stride + cx;
        c.t0 = top[0];
        c.t1 = top[1];
        c.b0 = top[p.stride];
        c.b1 = top[p.stride + 1];
        return c;
    }
    constexpr uint32_t kTransparentBlack = 0xFF000000u;
    const auto word = [&](int64_t column, int64_t row) {
        const uint32_t* w = SamplePlaneWord(p, column, row, transparent);
        return w != nullptr ? *w : kTransparentBlack;
    };
    c.t0 = word(cx, cy);
    c.t1 = word(cx + 1, cy);
    c.b0 = word(cx, cy + 1);
    c.b1 = word(cx + 1, cy + 1);
    return c;
}

uint32_t SampleBilinearBytes(const SampleCorners& c) { return bilinear_words(c.t0, c.t1, c.b0, c.b1, c.fx, c.fy); }

// The colour of each corner weighed by its opacity; the top byte is 255 less
// the interpolated opacity.
uint32_t SampleBilinearWeighed(const SampleCorners& c) {
    const auto opacity = [](uint32_t w) { return 255 - int(w >> 24); };
    const int o_left = SampleInterpolate15(opacity(c.t0) << 8, opacity(c.b0) << 8, c.fy);
    const int o_right = SampleInterpolate15(opacity(c.t1) << 8, opacity(c.b1) << 8, c.fy);
    const int o = SampleInterpolate15(o_left, o_right, c.fx); // opacity x 256
    uint32_t out = uint32_t(255 - ((o + 128) >> 8)) << 24;
    if (o <= 0) return out;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto weighed = [&](uint32_t w) { return int((w >> shift) & 0xFF) * opacity(w); };
        const int left = SampleInterpolate15(weighed(c.t0), weighed(c.b0), c.fy);
        const int right = SampleInterpolate15(weighed(c.t1), weighed(c.b1), c.fy);
        const int sum = SampleInterpolate15(left, right, c.fx); // colour x opacity
        out |= uint32_t(std::clamp((sum * 256 + o / 2) / o, 0, 255)) << shift;
    }
    return out;
}

} // namespace

uint32_t sample_plane_anywhere(const SamplePlane& plane, int64_t x, int64_t y, SampleForm form) {
    if (plane.words == nullptr || plane.width <= 0 || plane.height <= 0) return 0;
    switch (form) {
    case SampleForm::kNearest:
        return *SamplePlaneWord(plane, (HeldSamplePosition(x) + 0x8000) >> 16,
                                (HeldSamplePosition(y) + 0x8000) >> 16, false);
    case SampleForm::kBilinear:
        return SampleBilinearBytes(SampleCornersAt(plane, x, y, false));
    case SampleForm::kBilinearTransparent:
        return SampleBilinearWeighed(SampleCornersAt(plane, x, y, true));
    }
    return 0;
}

uint32_t sample_along(const SamplePlane& plane, int64_t x, int64_t y, int32_t dx, int32_t dy,
                      int count, SampleForm form) {
    if (count <= 1) return sample_plane(plane, x + dx, y + dy, form);
    uint32_t sums[4] = {0, 0, 0, 0};
    for (int j = 1; j <= count; ++j) {
        const uint32_t w = sample_plane(plane, x + int64_t(j) * dx, y + int64_t(j) * dy, form);
        for (int b = 0; b < 4; ++b)
            sums[b] += (w >> (8 * b)) & 0xFF;
    }
    const uint32_t n = uint32_t(count);
    uint32_t out = 0;
    for (int b = 0; b < 4; ++b)
        out |= ((sums[b] + n / 2) / n) << (8 * b);
    return out;
}

void displace_row(const SamplePlane& plane, int64_t x0, int64_t y, const int32_t* dx,
                  const int32_t* dy, int width, int count, SampleForm form, uint32_t* out) {
    for (int i = 0; i < width; ++i)
        out[i] = sample_along(plane, x0 + int64_t(i) * 65536, y, dx[i], dy[i], count, form);
}

} // namespace Zantiq::Orvella::Imaging
