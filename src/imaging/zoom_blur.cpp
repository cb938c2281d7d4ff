// Zoom Blur's pass over a rectangle of a picture held in memory.
#include "imaging/zoom_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr int64_t kZoomOne = 65536;

uint32_t ZoomAlphaPixel(const WarpSource& s, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int count,
                        bool opacityMask) {
    TransparentSampleSum sum(opacityMask);
    for (int k = 0; k < count; ++k) {
        int c[4];
        sample_bilinear16_transparent(s, x + k * stepX, y + k * stepY, opacityMask, c);
        sum.add(c);
    }
    return sum.result(count);
}

// Red, green and blue (or only the low byte) averaged; the rest of `own` kept.
uint32_t ZoomPlainPixel(const WarpSource& s, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int count,
                        uint32_t own, int bytes) {
    PlainSampleSum sum(bytes);
    for (int k = 0; k < count; ++k) {
        int c[4];
        sample_bilinear16(s, x + k * stepX, y + k * stepY, false, c);
        sum.add(c);
    }
    return sum.result(count, own);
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
        if (!transparent_border_copy(source, settings.opacityMask, copy, sampled)) return false;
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
