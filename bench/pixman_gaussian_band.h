// pixman's separable Gaussian convolution of a picture, as the soften
// benchmarks set it beside ours: a kernel of a given spread, the edges padded,
// and, since pixman multiplies out the whole square kernel at every pixel, a
// band of rows whose time is scaled to the whole picture. Also the noise the
// benchmarks fill their pictures with.
#pragma once

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Colour noise of a xorshift generator (top bytes 0).
inline std::vector<uint32_t> xorshift_noise(size_t count, uint32_t seed) {
    std::vector<uint32_t> pixels(count);
    uint32_t x = seed;
    for (uint32_t& p : pixels) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        p = x & 0x00FFFFFFu;
    }
    return pixels;
}

class PixmanGaussianBand {
public:
    // `divisor` sets the band: rows = height x 225 / taps^2 / divisor, at least `least_rows`.
    PixmanGaussianBand(const std::vector<uint32_t>& pixels, int width, int height, double sigma,
                       double divisor, int least_rows)
        : mWidth(width), mHeight(height), mSource(pixels), mTarget(pixels.size()) {
        // pixman's Gaussian has sigma sqrt(2)/2 at scale 1.
        const double scale = sigma / (std::sqrt(2.0) / 2.0);
        int values = 0;
        mFilter = pixman_filter_create_separable_convolution(
            &values, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 0, 0);
        // The filter's first value is the width of the kernel in taps.
        mTaps = mFilter != nullptr && values > 0 ? double(pixman_fixed_to_int(mFilter[0])) : 0.0;
        for (uint32_t& v : mSource) v |= 0xFF000000u;
        mSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, mSource.data(), width * 4);
        mDst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, mTarget.data(), width * 4);
        pixman_image_set_filter(mSrc, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, mFilter, values);
        pixman_image_set_repeat(mSrc, PIXMAN_REPEAT_PAD);
        mBand = std::clamp(int(height * 225.0 / std::max(1.0, mTaps * mTaps) / divisor), least_rows, height);
    }
    ~PixmanGaussianBand() {
        pixman_image_unref(mSrc);
        pixman_image_unref(mDst);
        std::free(mFilter);
    }
    PixmanGaussianBand(const PixmanGaussianBand&) = delete;
    PixmanGaussianBand& operator=(const PixmanGaussianBand&) = delete;

    // Convolves the band; its time in milliseconds, scaled to the whole picture.
    double milliseconds() {
        const auto start = std::chrono::steady_clock::now();
        pixman_image_composite32(PIXMAN_OP_SRC, mSrc, nullptr, mDst, 0, 0, 0, 0, 0, 0, mWidth, mBand);
        benchmark::DoNotOptimize(mTarget.data());
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::milli>(end - start).count() * mHeight / mBand;
    }
    double taps() const { return mTaps; }
    int band() const { return mBand; }

private:
    int mWidth, mHeight;
    std::vector<uint32_t> mSource, mTarget;
    pixman_fixed_t* mFilter = nullptr;
    double mTaps = 0;
    pixman_image_t* mSrc = nullptr;
    pixman_image_t* mDst = nullptr;
    int mBand = 1;
};
