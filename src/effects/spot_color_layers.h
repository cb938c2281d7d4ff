// The Serigraphy record and the spot-colour layers it makes: the separation
// of a rectangle into the coverage of one ink (for a layer or for the shared
// preview), and the making of one layer holding that ink. The headless
// default makes an ordinary image layer per ink; the program's spot-colour
// layers register their own.
#pragma once

#include <cstdint>

#include "imaging/spot_colour_rows.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

class canvas;
class picture;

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

// The ranges a record must lie in before any work: smoothing 0 to 100,
// threshold 0 to 3, each weighting 0 to 1.
bool serigraphy_arguments_valid(const SerigraphyArguments& arguments);
Imaging::SpotColourSettings spot_colour_settings(const SerigraphyArguments& arguments);

// Waiting for: the spot-colour layers.
class ISpotColorLayers {
public:
    virtual ~ISpotColorLayers() = default;
    // The separation of `rect` of `source` (its own coordinates). With a
    // destination the ink is written into it where each source pixel lies on
    // the canvas; with `preview` and no destination it is laid over the
    // source into the shared preview's rows. With `useSelection` the
    // selection limits it. False when nothing could be written.
    virtual bool spot_color_rect(picture* source, picture* destination, const Rect& rect, bool useSelection,
                                 bool preview, const SerigraphyArguments& arguments);
    // A new image layer over the selection's bounds (or the whole canvas)
    // holding the ink of `bounds` of `target`, inserted at the top, recorded
    // into the open undo entry and as a "spot_color" line. Alert 590 and false
    // when it cannot be made.
    virtual bool create_spot_layer(canvas* c, picture* target, const Rect& bounds, bool useSelection,
                                   const SerigraphyArguments& arguments);
};
using SpotColorLayers = Registered<ISpotColorLayers>;

} // namespace Zantiq::Orvella::Effects
