// Zoom Blur's pass over a rectangle of a picture held in memory.
#include "imaging/zoom_blur.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr int64_t kZoomOne = 65536;

// The source with a border of one pixel on every side that repeats the edge
// pixels fully transparent, so that samples past the target weigh nothing.
bool ZoomBorderedCopy(const WarpSource& s, bool opacityMask, std::vector<uint32_t>& copy, WarpSource& bordered) {
    const int w = s.width + 2, h = s.height + 2;
    try {
        copy.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - 1, 0, s.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - 1, 0, s.width - 1);
            uint32_t v = s.pixels[size_t(sy) * size_t(s.width) + size_t(sx)];
            if (sy != y - 1 || sx != x - 1) v = opacityMask ? v & 0x00FFFFFFu : v | 0xFF000000u;
            copy[size_t(y) * size_t(w) + size_t(x)] = v;
        }
    }
    bordered = WarpSource{copy.data(), w, h};
    return true;
}

uint32_t ZoomAlphaPixel(const WarpSource& s, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int count,
                        bool opacityMask) {
    int64_t sums[3] = {0, 0, 0}, weight = 0;
    for (int k = 0; k < count; ++k) {
        int c[4];
        sample_bilinear16_transparent(s, x + k * stepX, y + k * stepY, opacityMask, c);
        const int64_t w = opacityMask ? c[3] : 4080 - c[3];
        for (int i = 0; i < 3; ++i)
            sums[i] += (c[i] * w + 2048) >> 12;
        weight += w;
    }
    const int64_t q = weight >> 6;
    if (q == 0) return 0xFF000000u;
    uint32_t word = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t v = ((sums[i] * 64 + q / 2) / q + 8) >> 4;
        word |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * i);
    }
    const int64_t a = ((weight + count / 2) / count + 8) >> 4;
    const uint32_t mask = uint32_t(opacityMask ? a : 255 - a) & 0xFFu;
    return word | mask << 24;
}

// Red, green and blue (or only the low byte) averaged; the rest of `own` kept.
uint32_t ZoomPlainPixel(const WarpSource& s, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int count,
                        uint32_t own, int bytes) {
    int64_t sums[3] = {0, 0, 0};
    for (int k = 0; k < count; ++k) {
        int c[4];
        sample_bilinear16(s, x + k * stepX, y + k * stepY, false, c);
        for (int i = 0; i < bytes; ++i)
            sums[i] += c[i];
    }
    uint32_t word = own;
    for (int i = 0; i < bytes; ++i) {
        const int64_t v = ((sums[i] + count / 2) / count + 8) >> 4;
        word = (word & ~(0xFFu << (8 * i))) | uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * i);
    }
    return word;
}

} // namespace

void zoom_blur_factors(double amount, bool in, int64_t& nearFactor, int64_t& farFactor) {
    const double rest = 1.0 - amount;
    if (in) {
        nearFactor = int64_t(rest * double(kZoomOne) + 0.5);
        farFactor = kZoomOne;
    } else {
        nearFactor = kZoomOne;
        farFactor = rest < 0.1 ? 10 * kZoomOne : int64_t(double(kZoomOne) / rest + 0.5);
    }
}

bool zoom_blur_rect(const WarpSource& source, const Rect& rect, const ZoomBlurSettings& settings, uint32_t* out,
                    const std::function<bool(int)>& rowDone) {
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0 || out == nullptr) return false;
    const int width = rect.right - rect.left, rows = rect.bottom - rect.top;
    if (width <= 0 || rows <= 0) return true;
    if (rect.left < 0 || rect.top < 0 || rect.right > source.width || rect.bottom > source.height) return false;
    int64_t nearFactor = 0, farFactor = 0;
    zoom_blur_factors(settings.amount, settings.in, nearFactor, farFactor);
    std::vector<uint32_t> copy;
    WarpSource sampled = source;
    int64_t shift = 0;
    if (settings.mode == ZoomBlurMode::alpha) {
        if (!ZoomBorderedCopy(source, settings.opacityMask, copy, sampled)) return false;
        shift = kZoomOne;
    }
    const int bytes = settings.mode == ZoomBlurMode::channel ? 1 : 3;
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = out + size_t(y - rect.top) * size_t(width);
        const int64_t dy = int64_t(y) * kZoomOne - settings.centreY;
        for (int x = rect.left; x < rect.right; ++x) {
            const int64_t dx = int64_t(x) * kZoomOne - settings.centreX;
            const int64_t startX = settings.centreX + dx * nearFactor / kZoomOne;
            const int64_t startY = settings.centreY + dy * nearFactor / kZoomOne;
            const int64_t endX = settings.centreX + dx * farFactor / kZoomOne;
            const int64_t endY = settings.centreY + dy * farFactor / kZoomOne;
            // The segment's length in pixels decides the number of samples.
            const double ex = double(endX - startX), ey = double(endY - startY);
            const double length = std::sqrt(ex * ex + ey * ey) / double(kZoomOne);
            const int count = int(std::clamp(std::floor(length + 0.5), double(kZoomBlurFewestSamples),
                                             double(kZoomBlurMostSamples)));
            const int64_t stepX = (endX - startX) / count, stepY = (endY - startY) / count;
            const uint32_t own = source.pixels[size_t(y) * size_t(source.width) + size_t(x)];
            row[x - rect.left] =
                settings.mode == ZoomBlurMode::alpha
                    ? ZoomAlphaPixel(sampled, startX + shift, startY + shift, stepX, stepY, count,
                                     settings.opacityMask)
                    : ZoomPlainPixel(sampled, startX, startY, stepX, stepY, count, own, bytes);
        }
        if (rowDone && rowDone(y - rect.top + 1)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
