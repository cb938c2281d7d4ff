// The underpainting's colour schemes: the seven preset targets of luma and
// chroma statistics, and the match of a run's area to a preset or to another
// open document that the scheme selector of the underpainting names.
#pragma once

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

class IEffectArguments;

// A preset's target means and deviations of Y, Cb and Cr, the weights (0 to 1)
// with which an area's own statistics move to them, and the factors applied to
// the resulting deviations afterwards.
struct UnderpaintingColorScheme {
    double lumaMean;
    double lumaDeviation;
    double cbMean;
    double cbDeviation;
    double crMean;
    double crDeviation;
    double lumaAmount;
    double lumaContrast;
    double chromaAmount;
    double chromaContrast;
};

// The scheme selector: 0 no matching, 1 to 7 the presets, 8 the list's
// separator, from 9 on the documents of the Window menu in its order.
inline constexpr int kFirstPresetColorScheme = 1;
inline constexpr int kLastPresetColorScheme = 7;
inline constexpr int kColorSchemeSeparator = 8;
inline constexpr int kFirstDocumentColorScheme = 9;

// Preset `number` (1 to 7); null for any other number.
const UnderpaintingColorScheme* preset_color_scheme(int number);

// Moves `area` of the target `args` describes to the preset's statistics,
// blended through the selection when `maskResult`. False, nothing changed,
// without a target or area.
bool MatchColourToPreset(const UnderpaintingColorScheme& scheme, IEffectArguments& args, const Rect& area,
                         bool maskResult);

// Matches `area` to whatever `scheme` selects: a preset, or the whole canvas
// of that document of the Window menu with every weight and factor 1. Every
// other selector (0, the separator, negative numbers, documents past the end
// of the menu) changes nothing and answers false.
bool DoColorMatch(IEffectArguments& args, const Rect& area, int scheme, bool maskResult);

// Start-up registers the underpainting's colour match; shut-down takes it off.
void AttachColorSchemes();
void DetachColorSchemes();

} // namespace Zantiq::Orvella::Effects
