// The Match Palette dialog of Effects > Tonal Control > Match Palette: the
// open document to match (the one made last at first) and five weights
// (colour, colour variance, brightness, brightness variance and amount; 0, 0,
// 0, 0 and 1 at first and after Reset, kept from one opening and session to
// the next), each change previewed live on the document.
#pragma once

#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/tonal/match_palette_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kMatchPaletteLayout = L"EffectsManager/FX Match Palette Dialog";
inline constexpr const char* kMatchPaletteColorName = "match-palette-color";
inline constexpr const char* kMatchPaletteColorVarianceName = "match-palette-color-variance";
inline constexpr const char* kMatchPaletteBrightnessName = "match-palette-brightness";
inline constexpr const char* kMatchPaletteBrightnessVarianceName = "match-palette-brightness-variance";
inline constexpr const char* kMatchPaletteAmountName = "match-palette-amount";
inline constexpr const char* kMatchPaletteSourceName = "match-palette-source";

// The weights' sliders: sources, fields, defaults, kept ranges and what each shows.
extern const FloatSliderFamily<MatchPaletteArguments, 5>::Rows kMatchPaletteWeights;

class MatchPaletteDialog : public ArgumentsDialog<MatchPaletteArguments> {
public:
    MatchPaletteDialog();
    // The sources leave the registry (storing the weights) before the base ends the run.
    ~MatchPaletteDialog() override;

    // Binds the controls, begins a "MatchPalette" run (undo code 342), lists
    // the open documents in the Window menu's order and chooses the last,
    // which previews the match against it.
    bool setupEffect() override;

    // The chosen document becomes the source and runs the preview.
    void onSourceSelectedChanged(const DataBinding::IDataSource* source);

private:
    // A weight's change goes into its field, then one preview.
    FloatSliderFamily<MatchPaletteArguments, 5> weights;
    DataBinding::ListDataSource<short> sourceList;
    DataBinding::ReflectBinding<MatchPaletteDialog> sourceListener;
};

} // namespace Zantiq::Orvella::Effects
