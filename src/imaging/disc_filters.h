// The moving-window engine behind the circular-aperture Soften, Highpass and
// Sharpen and behind Motion Blur: the aperture (a disc, or a thin tilted
// ellipse) as rows of pixels, and the filter the program registers as its
// IDiscFilter.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/disc_filter.h"

namespace Zantiq::Orvella::Imaging {

// The largest radius the engine takes, in pixels.
inline constexpr float kMostDiscRadius = 100.0f;

// One row of an aperture: its offset from the centre row (down positive),
// its first column relative to the centre and its number of pixels.
struct DiscApertureRow {
    int16_t offset = 0;
    int16_t start = 0;
    int16_t width = 0;
};

// The offsets (x, y) with (x cos a - y sin a)^2 + ((x sin a + y cos a) / t)^2
// <= r^2: an ellipse whose long semi-axis r lies at angle a (radians,
// counter-clockwise on screen) and whose short one is r t; a disc for a = 0,
// t = 1. Each row runs from floor(m - h) to floor(m + h), so a row whose
// half-width is not whole reaches one pixel further left than right.
struct DiscAperture {
    std::vector<DiscApertureRow> rows; // top row first, offsets consecutive
    int pixels = 0;                    // the pixels of all rows
    int least = 0;                     // the smallest start
    int most = 0;                      // the largest last column
};

// Builds the aperture of `radius` (0 ... kMostDiscRadius), `angle` and
// `thinness` (above 0, at most 1). False, `out` empty, for any value outside
// those ranges or not finite: a thinness of 0 has no ellipse.
bool build_disc_aperture(float radius, float angle, float thinness, DiscAperture& out);

// The engine. Each aperture row's sum is two reads of its source row's
// prefix sums, so a pixel costs the aperture's height, not its area. Over a layer
// or the canvas Soften and Motion Blur average red, green and blue (a layer
// whose transparency the effect respects: weighted by opacity, spreading
// colour and opacity outwards by the radius), Highpass and Sharpen change the
// lightness only; over a channel all four work on its values. Results are
// blended through the selection when asked, written row by row into the
// target or handed to the preview, with a cancellable progress report
// (a cancel returns `cancelled`; the caller puts the target back).
class DiscFilters : public IDiscFilter {
public:
    FilterStatus apply_disc_filter(DiscFilterKind kind, const BaseImageProcessingArguments& args, const Rect& rect,
                                   float amount, float a, float b, bool obey_selection, bool preview) override;
};

// Registers the program's disc filter (once; later calls do nothing).
void install_disc_filters();

} // namespace Zantiq::Orvella::Imaging
