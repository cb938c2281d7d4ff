// Zoom Blur's pixel pass: every pixel becomes the average of bilinear samples
// along the segment that joins it to a centre, as if the picture had been
// zoomed towards or away from that centre during the exposure.
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/warp_sampler.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

// The most and fewest samples one pixel takes.
inline constexpr int kZoomBlurMostSamples = 120;
inline constexpr int kZoomBlurFewestSamples = 2;

enum class ZoomBlurMode : uint8_t {
    colour,  // red, green and blue averaged, each pixel's mask byte kept
    alpha,   // a layer's transparency: colour weighted by opacity, the mask averaged
    channel, // a channel's values in the low byte of each word
};

struct ZoomBlurSettings {
    double amount = 0.5; // strength, 0 to 1
    bool in = true;      // towards the centre; false: away from it
    // The centre in picture pixels, 16.16.
    int64_t centreX = 0, centreY = 0;
    ZoomBlurMode mode = ZoomBlurMode::colour;
    // The layer keeps opacity, not transparency, in its mask byte (alpha mode).
    bool opacityMask = false;
};

// The segment's factors (16.16) of the pixel's offset from the centre: the
// near end and the far end.
void zoom_blur_factors(double amount, bool in, int64_t& nearFactor, int64_t& farFactor);

// Blurs `rect` of `source` (the whole target, as it was) into `out`, rows of
// rect's width one after another; every sample reads `source`. In alpha mode
// samples outside the target count as fully transparent. `rowDone(rows
// finished)` after each row returns true to stop: the answer is then false.
// False too when the working copy cannot be had.
bool zoom_blur_rect(const WarpSource& source, const Rect& rect, const ZoomBlurSettings& settings, uint32_t* out,
                    const std::function<bool(int)>& rowDone);

} // namespace Zantiq::Orvella::Imaging
