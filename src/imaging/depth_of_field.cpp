// Depth of Field's aperture tables, footprints and weighted sums.
#include "imaging/depth_of_field.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace Zantiq::Orvella::Imaging {

namespace {

int LensSourceRow(int r, int height, bool wraps) {
    if (r < 0) return wraps ? ((r % height) + height) % height : 0;
    if (r >= height) return wraps ? r % height : height - 1;
    return r;
}

} // namespace

LensAperture::LensAperture(int32_t radius)
    : mRadius(radius), mExtent(-int(int16_t(uint16_t(uint32_t(0x8000 - int64_t(radius)) >> 16)))) {
    if (mExtent < 0) mExtent = 0;
}

bool LensAperture::compute() {
    const int side = this->side();
    try {
        mWeights.assign(size_t(side) * size_t(side), 0);
    } catch (const std::bad_alloc&) {
        mWeights.clear();
        return false;
    }
    if (side == 1) {
        mWeights[0] = 65536;
        return true;
    }
    const double r = double(mRadius) / 65536.0;
    std::vector<float> raw(mWeights.size(), 0.0f);
    double sum = 0.0;
    for (int i = -mExtent; i <= mExtent; ++i)
        for (int j = -mExtent; j <= mExtent; ++j) {
            const double d2 = (i / r) * (i / r) + (j / r) * (j / r);
            float w = 0.0f;
            if (d2 < 1.0) {
                const double d = std::sqrt(d2);
                w = float((2.0 * d - 3.0) * d2 + 1.0);
            }
            raw[size_t(i + mExtent) * size_t(side) + size_t(j + mExtent)] = w;
            sum += double(w);
        }
    if (sum != 0.0)
        for (size_t k = 0; k < raw.size(); ++k)
            mWeights[k] = int32_t(65536.0 * double(raw[k]) / sum + 0.5);
    return true;
}

void LensAperture::load(const WarpSource& s, bool wraps, int row, int column, uint32_t* out) const {
    const int side = this->side();
    const int first = column - mExtent;
    for (int i = 0; i < side; ++i) {
        const uint32_t* line = s.pixels + size_t(LensSourceRow(row - mExtent + i, s.height, wraps)) * size_t(s.width);
        uint32_t* dst = out + size_t(i) * size_t(side);
        for (int j = 0; j < side; ++j) {
            const int x = first + j;
            if (x >= 0 && x < s.width)
                dst[j] = line[x];
            else if (wraps)
                dst[j] = line[((x % s.width) + s.width) % s.width];
            else
                dst[j] = line[x < 0 ? 0 : s.width - 1] | 0xFF000000u;
        }
    }
}

uint32_t LensAperture::integrate(const uint32_t* footprint, ApertureMode mode, bool opacityMask) const {
    const size_t count = mWeights.size();
    if (mode == ApertureMode::alpha) {
        int64_t sums[3] = {0, 0, 0}, total = 0;
        bool partial = false;
        for (size_t k = 0; k < count; ++k) {
            const int64_t w = mWeights[k];
            if (w == 0) continue;
            const uint32_t v = footprint[k];
            const int64_t m = int64_t(v >> 24), o = opacityMask ? m : 255 - m;
            if (o == 0) {
                partial = true;
                continue;
            }
            int64_t scaled = w * 64;
            if (o != 255) {
                scaled = (w * (o * 257)) >> 10;
                partial = true;
            }
            for (int b = 0; b < 3; ++b)
                sums[b] += int64_t((v >> (8 * b)) & 0xFF) * scaled;
            total += scaled;
        }
        if (total <= 0) return 0xFF000000u;
        uint32_t word = 0;
        for (int b = 0; b < 3; ++b) {
            const int64_t c = partial ? (sums[b] + total / 2) / total : ((sums[b] >> 6) + 0x8000) >> 16;
            word |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << (8 * b);
        }
        int64_t a = ((total * 255 >> 6) + 0x8000) >> 16;
        a = a < 0 ? 0 : a > 255 ? 255 : a;
        return word | uint32_t(opacityMask ? a : 255 - a) << 24;
    }
    const int bytes = mode == ApertureMode::channel ? 1 : 3;
    int64_t sums[3] = {0, 0, 0};
    for (size_t k = 0; k < count; ++k) {
        const int64_t w = mWeights[k];
        if (w == 0) continue;
        for (int b = 0; b < bytes; ++b)
            sums[b] += w * int64_t((footprint[k] >> (8 * b)) & 0xFF);
    }
    uint32_t word = 0;
    for (int b = 0; b < bytes; ++b) {
        const int64_t c = (sums[b] + 0x8000) >> 16;
        word |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << (8 * b);
    }
    return word;
}

int32_t lens_aperture_radius(int32_t least, int32_t most, int k) {
    return int32_t(int64_t(least) + ((int64_t(most - least) * k + 128) >> 8));
}

bool depth_of_field_rect(const WarpSource& source, bool wraps, const Rect& rect, int32_t least, int32_t most,
                         const uint8_t* values, ApertureMode mode, bool opacityMask, uint32_t* out,
                         const std::function<bool(int)>& rowDone) {
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0 || out == nullptr || values == nullptr)
        return false;
    const int width = rect.right - rect.left;
    if (width <= 0 || rect.bottom <= rect.top) return true;
    if (rect.left < 0 || rect.top < 0 || rect.right > source.width || rect.bottom > source.height) return false;
    // Every table is made once for the run; a pixel only looks one up.
    std::vector<std::unique_ptr<LensAperture>> apertures;
    size_t largest = 1;
    try {
        apertures.reserve(kLensApertures);
        for (int k = 0; k < kLensApertures; ++k) {
            apertures.push_back(std::make_unique<LensAperture>(lens_aperture_radius(least, most, k)));
            if (!apertures.back()->compute()) return false;
            largest = std::max(largest, apertures.back()->weights().size());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<uint32_t> footprint;
    try {
        footprint.resize(largest);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        const size_t at = size_t(y - rect.top) * size_t(width);
        for (int x = rect.left; x < rect.right; ++x) {
            const LensAperture& a = *apertures[size_t(255 - values[at + size_t(x - rect.left)])];
            a.load(source, wraps, y, x, footprint.data());
            uint32_t v = a.integrate(footprint.data(), mode, opacityMask);
            if (mode == ApertureMode::colour)
                v |= source.pixels[size_t(y) * size_t(source.width) + size_t(x)] & 0xFF000000u;
            else if (mode == ApertureMode::channel)
                v |= source.pixels[size_t(y) * size_t(source.width) + size_t(x)] & ~0xFFu;
            out[at + size_t(x - rect.left)] = v;
        }
        if (rowDone && rowDone(y - rect.top + 1)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
