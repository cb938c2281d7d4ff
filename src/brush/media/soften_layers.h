// Views of a rectangular block of samples that soften (blur) in place by a
// fast approximation of a Gaussian: three-tap binomial passes whose tap
// spacing doubles from pass to pass, the last blended in by the fractional
// part of log2 of the radius so that the blur grows smoothly with it. The
// liquid-ink layer softens its height field with CFloatLayer and its colour
// with CPixelLayer (four 8-bit channels a sample).
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Brush {

// The margin in samples a soften of `radius` reaches beyond an area: 0 for
// radius 0, else floor(1.25 x radius) + 1.
int SoftenSidebearing(float radius);

class CFloatLayer {
public:
    CFloatLayer() = default;
    ~CFloatLayer();
    CFloatLayer(const CFloatLayer&) = delete;
    CFloatLayer& operator=(const CFloatLayer&) = delete;

    int SoftenSidebearing(float radius) const { return ::Zantiq::Orvella::Brush::SoftenSidebearing(radius); }
    // Blurs the samples in place; below radius 2, or without a scratch block
    // or with a side of one sample, nothing happens.
    void Soften(float radius);
    // One pass of (1, 2, 1) / 4 with its outer taps `spacing` samples away,
    // vertically into the scratch view, then horizontally back; edges repeat
    // the first or last row or column.
    void SoftenConvolution(CFloatLayer* scratch_view, int spacing);
    // The same pass, its result blended with the samples before it by
    // `amount`.
    void InterpolatedSoftenConvolution(CFloatLayer* scratch_view, int spacing, float amount);

    bool owns_samples = false; // the destructor frees `samples` (allocated with new[])
    int16_t rows = 0;
    int16_t columns = 0;
    float* samples = nullptr;
    float* scratch = nullptr; // same size; never freed by the layer
};

class CPixelLayer {
public:
    CPixelLayer() = default;
    ~CPixelLayer();
    CPixelLayer(const CPixelLayer&) = delete;
    CPixelLayer& operator=(const CPixelLayer&) = delete;

    int SoftenSidebearing(float radius) const { return ::Zantiq::Orvella::Brush::SoftenSidebearing(radius); }
    void Soften(float radius);
    // Each of the four bytes filtered on its own: (a + 2b + c + 2) >> 2.
    void SoftenConvolution(CPixelLayer* scratch_view, int spacing);
    void InterpolatedSoftenConvolution(CPixelLayer* scratch_view, int spacing, float amount);

    bool owns_samples = false;
    int16_t rows = 0;
    int16_t columns = 0;
    uint32_t* samples = nullptr;
    uint32_t* scratch = nullptr;
};

} // namespace Zantiq::Orvella::Brush
