// The pixel rules of Colour Overlay and Dye Concentration: a row tinted with
// one colour by a strength, evenly or weighted per pixel, in the dye
// (subtractive) or hiding-power (opaque) model; and a row whose dye density
// is scaled between a least and a most factor by the same weights. Every
// pixel keeps its top byte.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// How a row is tinted.
enum class OverlayModel : int16_t { kDyeConcentration = 0, kHidingPower = 1 };

// An opacity of -1 to 1 as a strength: its magnitude in 1/65536 (at most
// 65535) and whether it was negative.
struct OverlayStrength {
    uint32_t magnitude = 0;
    bool negative = false;
};
OverlayStrength overlay_strength(double opacity);

// Tints `width` pixels of `row` with `colour` (0x00RRGGBB). `weights` (null:
// the whole strength everywhere) scale the strength per pixel by w / 255.
// The dye model adds the colour's density by the strength (its sign
// ignored); the hiding-power model mixes towards the colour, or away from it
// for a negative strength. The subtractive tables must be loaded.
void overlay_row(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, OverlayStrength strength,
                 OverlayModel model);

// As overlay_row weighed by each pixel's own screen value (screen_luminance),
// in one pass where the kernels can; `weights` is room for `width` weights.
void overlay_row_by_luminance(uint32_t* row, int width, uint32_t colour, OverlayStrength strength,
                              OverlayModel model, uint8_t* weights);

// A dye factor (above 0, at most 8) in 1/8191.875, so that 8 is 65535.
uint16_t dye_factor(double factor);

// Scales the dye density of `width` pixels of `row` by the factor: `most`
// everywhere for null `weights`, else from `least` at weight 0 to `most` at
// 255. The subtractive tables must be loaded.
void dye_row(uint32_t* row, const uint8_t* weights, int width, uint16_t most, uint16_t least);

// Whether the subtractive tables the two rules read are loaded (loading
// them when they are not).
bool subtractive_tables_ready();

} // namespace Zantiq::Orvella::Imaging
