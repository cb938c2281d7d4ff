// The Serigraphy record and the spot-colour layers it makes: the separation
// of a rectangle into the coverage of one ink (for a layer or for the shared
// preview), and the making of one layer holding that ink.
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/spot_colour_rows.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

// The script token and undo code of a spot-colour layer.
inline constexpr short kSpotColorToken = 306;

struct SerigraphyArguments {
    float smoothing = 1.0f;
    float threshold = 0.28f;
    float distanceWeighting = 1.0f;
    float hueWeighting = 0.0f;
    float satWeighting = 0.0f;
    float lumWeighting = 0.0f;
    uint32_t matchColor = 0; // 0x00RRGGBB
    uint32_t fillColor = 0;  // 0x00RRGGBB

    bool operator==(const SerigraphyArguments&) const = default;
};

// The most smoothing, threshold and weighting a record takes; each lies from 0.
inline constexpr float kMostSpotSmoothing = 100.0f;
inline constexpr float kMostSpotThreshold = 3.0f;
inline constexpr float kMostSpotWeighting = 1.0f;

// The ranges a record must lie in before any work: smoothing 0 to 100,
// threshold 0 to 3, each weighting 0 to 1.
bool serigraphy_arguments_valid(const SerigraphyArguments& arguments);
Imaging::SpotColourSettings spot_colour_settings(const SerigraphyArguments& arguments);

// How a separation ended.
enum class SpotColorResult {
    done,      // written
    cancelled, // the user stopped it before anything was written
    failed,    // bad arguments, no pixels, or no memory (alert 11 shown)
};

// The separation of `rect` of `source` (its own coordinates). With a
// destination the ink is written into it where each source pixel lies on the
// canvas, under a progress report the user may stop; with `preview` and no
// destination it is laid over the source into the shared preview's rows,
// without a report. With `useSelection` the selection limits it. A stopped
// separation writes nothing.
SpotColorResult spot_color_rect(Picture::picture* source, Picture::picture* destination, const Rect& rect, bool useSelection,
                                bool preview, const SerigraphyArguments& arguments);

// One spot-colour layer: the ink of `bounds` of `target` is separated first
// (the user may stop it, and then nothing changes); then a new image layer
// over the selection's bounds (or the whole canvas) is put on top, named after
// its ink with the next free number, filled with the ink, noted with its
// "spot_color" line, recorded into the open undo entry and as that line, and
// shown in the layers panel. Alert 590 and `failed` when the layer cannot be
// made. Main thread; the undo step is the caller's: `openStep`, when given,
// is called once the ink is separated and before the layer is made, and its
// false makes nothing (so a stopped separation opens no step).
SpotColorResult create_spot_layer(Picture::canvas* c, Picture::picture* target, const Rect& bounds, bool useSelection,
                                  const SerigraphyArguments& arguments,
                                  const std::function<bool()>& openStep = {});

} // namespace Zantiq::Orvella::Effects
