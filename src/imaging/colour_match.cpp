// The colour match's conversions, statistics and transfer. The arithmetic
// keeps its written order and precision (some steps in single precision), so
// a match gives the same bytes everywhere.
#include "imaging/colour_match.h"

#include <cmath>

namespace Zantiq::Orvella::Imaging {

namespace {

// Narrowed to single precision and widened again.
double ColourMatchSingle(double v) { return double(float(v)); }

uint8_t ColourMatchByte(double v) {
    // Written as a negated test so that NaN gives 0 as well and the cast sees only values a byte
    // can hold.
    if (!(v > 0.0)) return 0;
    if (v > 255.0) return 255;
    return uint8_t(v);
}

} // namespace

uint32_t rgb_to_ycbcr(uint32_t pixel) {
    constexpr float kScale = 1.0f / 255.0f;
    const double r = double(float((pixel >> 16) & 0xFFu) * kScale);
    const double g = double(float((pixel >> 8) & 0xFFu) * kScale);
    const double b = double(float(pixel & 0xFFu) * kScale);
    const double y = ColourMatchSingle(0.299 * r + 0.5876 * g + 0.114 * b);
    const double cb = ColourMatchSingle(-0.169 * r - 0.331 * g + 0.5 * b);
    const double cr = ColourMatchSingle(0.5 * r - 0.419 * g - 0.081 * b);
    // Truncation goes towards 0 after the 0.5 is added, so negative chroma is not rounded to
    // nearest: pure red has cb x 224 = -37.856, which becomes -37 and Cb 91. Its Y is 65 + 16 = 81
    // and its Cr 112 + 128 = 240.
    const auto Y = uint32_t(int(std::trunc(y * 219.0 + 0.5)) + 16);
    const auto Cb = uint32_t(int(std::trunc(cb * 224.0 + 0.5)) + 128);
    const auto Cr = uint32_t(int(std::trunc(cr * 224.0 + 0.5)) + 128);
    return (pixel & 0xFF000000u) | ((Y & 0xFFu) << 16) | ((Cb & 0xFFu) << 8) | (Cr & 0xFFu);
}

uint32_t ycbcr_to_rgb(uint32_t pixel) {
    const double Y = double((pixel >> 16) & 0xFFu);
    const double Cb = double((pixel >> 8) & 0xFFu);
    const double Cr = double(pixel & 0xFFu);
    // The small factors are 1 / 219 and 1 / 224, undoing the scales of rgb_to_ycbcr; 0.9994 takes
    // back its luma weights' sum of 1.0006. White (235, 128, 128) gives 0.9994 x 255 + 0.5, cut to
    // 255.
    const double y = ColourMatchSingle((Y - 16.0) * 0.00456621) * 0.9994;
    const double cb = ColourMatchSingle((Cb - 128.0) * 0.004464285);
    const double cr = ColourMatchSingle((Cr - 128.0) * 0.004464285);
    const double r = (-0.0007 * cb + y) + 1.4021 * cr;
    const double g = (-0.3435 * cb + y) - 0.7137 * cr;
    const double b = (y + 1.7724 * cb) + 0.0014 * cr;
    return (pixel & 0xFF000000u) | (uint32_t(ColourMatchByte(std::trunc(r * 255.0 + 0.5))) << 16) |
           (uint32_t(ColourMatchByte(std::trunc(g * 255.0 + 0.5))) << 8) |
           uint32_t(ColourMatchByte(std::trunc(b * 255.0 + 0.5)));
}

void YCbCrMeasure::addSums(const uint32_t* run, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        sum[0] += double((run[i] >> 16) & 0xFFu);
        sum[1] += double((run[i] >> 8) & 0xFFu);
        sum[2] += double(run[i] & 0xFFu);
    }
    // Only this pass counts pixels, so addSquares must be given the same ones again or finish
    // divides by the wrong number.
    pixels += count;
}

void YCbCrMeasure::finishMeans() {
    for (int c = 0; c < 3; ++c) mean[c] = pixels == 0 ? 0.0 : sum[c] / double(pixels);
}

void YCbCrMeasure::addSquares(const uint32_t* run, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Needs finishMeans first: until then mean is 0 and the squares would measure the distance
        // from 0.
        const double d0 = double((run[i] >> 16) & 0xFFu) - mean[0];
        const double d1 = double((run[i] >> 8) & 0xFFu) - mean[1];
        const double d2 = double(run[i] & 0xFFu) - mean[2];
        squares[0] += d0 * d0;
        squares[1] += d1 * d1;
        squares[2] += d2 * d2;
    }
}

YCbCrStatistics YCbCrMeasure::finish() const {
    YCbCrStatistics out;
    if (pixels == 0) return out;
    for (int c = 0; c < 3; ++c) {
        out.mean[c] = mean[c];
        // Two pixels with Y 100 and 110 have mean 105 and squares 25 + 25, so the deviation is
        // sqrt(50 / 2) = 5.
        out.deviation[c] = std::sqrt(squares[c] / double(pixels));
    }
    return out;
}

YCbCrStatistics blended_statistics(const YCbCrStatistics& own, const YCbCrStatistics& reference, double lumaWeight,
                                   double lumaFactor, double chromaWeight, double chromaFactor) {
    YCbCrStatistics out;
    for (int c = 0; c < 3; ++c) {
        const double weight = c == 0 ? lumaWeight : chromaWeight;
        const double factor = c == 0 ? lumaFactor : chromaFactor;
        out.mean[c] = own.mean[c] + weight * (reference.mean[c] - own.mean[c]);
        // The factor scales the deviation after blending and leaves the mean alone: own 40,
        // reference 20, weight 0.5 and factor 1.2 give 1.2 x 30 = 36.
        out.deviation[c] = factor * (own.deviation[c] + weight * (reference.deviation[c] - own.deviation[c]));
    }
    return out;
}

void transfer_ycbcr(uint32_t* run, size_t count, const YCbCrStatistics& from, const YCbCrStatistics& to) {
    double ratio[3];
    double offset[3];
    for (int c = 0; c < 3; ++c) {
        // In a flat channel v - from.mean is about 0, so it comes out near the mean of to; the 1
        // only avoids dividing by almost nothing.
        const double spread = from.deviation[c] < 0.00001 ? 1.0 : from.deviation[c];
        ratio[c] = to.deviation[c] / spread;
        // The rounding half is folded in here: from mean 100, deviation 10 to mean 120, deviation
        // 20, a value of 105 gives 5 x 2 + 120.5, cut to 130.
        offset[c] = to.mean[c] + 0.5;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t out = run[i] & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const double v = double((run[i] >> shift) & 0xFFu);
            out |= uint32_t(ColourMatchByte(std::trunc((v - from.mean[c]) * ratio[c] + offset[c]))) << shift;
        }
        run[i] = out;
    }
}

} // namespace Zantiq::Orvella::Imaging
