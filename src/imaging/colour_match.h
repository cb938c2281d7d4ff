// The colour match of Match Palette and the underpainting: pixels to a
// YCbCr form and back, the mean and spread of its three channels over a run
// of pixels, and the shift and scale that gives a run the statistics of
// another picture, weighed and widened or narrowed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// A pixel word's red, green and blue as Y (16..235), Cb and Cr (17..240) in
// the same three bytes; the mask byte is kept.
uint32_t rgb_to_ycbcr(uint32_t pixel);
// The inverse, each colour byte held to 0..255; the mask byte is kept.
uint32_t ycbcr_to_rgb(uint32_t pixel);

// Mean and population standard deviation of Y, Cb and Cr, in that order.
struct YCbCrStatistics {
    double mean[3] = {0.0, 0.0, 0.0};
    double deviation[3] = {0.0, 0.0, 0.0};
};

// Adds `count` YCbCr pixels to a measurement in two passes over them.
class YCbCrMeasure {
public:
    void addSums(const uint32_t* pixels, size_t count);
    // After every run went through addSums: the means are known.
    void finishMeans();
    void addSquares(const uint32_t* pixels, size_t count);
    // The statistics; all 0 when no pixel was added.
    YCbCrStatistics finish() const;

private:
    double sum[3] = {0.0, 0.0, 0.0};
    double squares[3] = {0.0, 0.0, 0.0};
    double mean[3] = {0.0, 0.0, 0.0};
    size_t pixels = 0;
};

// The statistics a run of `own` statistics is moved to: each mean and
// deviation moved towards the reference's by a weight (luma for Y, chroma for
// Cb and Cr; 0 keeps the run's own), then each deviation times a factor.
YCbCrStatistics blended_statistics(const YCbCrStatistics& own, const YCbCrStatistics& reference, double lumaWeight,
                                   double lumaFactor, double chromaWeight, double chromaFactor);

// Shifts and scales each channel of `count` YCbCr pixels from `from` to `to`
// (a deviation of `from` below 0.00001 counts as 1), each byte held to 0..255.
void transfer_ycbcr(uint32_t* pixels, size_t count, const YCbCrStatistics& from, const YCbCrStatistics& to);

} // namespace Zantiq::Orvella::Imaging
