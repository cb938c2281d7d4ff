// The Super Soften dialog: the radius in pixels ("SuperSoften-Dialog-Pixels",
// 3 at first and after Reset) and the wrap switch
// ("SuperSoften-Dialog-WrapAround", off), both kept from one opening and
// session to the next, previewed live on the document.
#pragma once

#include <cstdint>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/focus/super_soften_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSuperSoftenLayout = L"EffectsManager/FX SuperSoften Dialog";
inline constexpr const char* kSuperSoftenPixelsName = "SuperSoften-Dialog-Pixels";
inline constexpr const char* kSuperSoftenWrapName = "SuperSoften-Dialog-WrapAround";

// A slider's pixels as a 16.16 radius: toward zero of v x 65536 + 0.5, held to
// the 32 bits (not a number: 0).
int32_t super_soften_radius_of(float pixels);

class SuperSoftenDialog : public ArgumentsDialog<SuperSoftenArguments> {
public:
    SuperSoftenDialog();
    // Both values leave the registry (storing them) before the base ends the run.
    ~SuperSoftenDialog() override;

    // Binds both controls, begins a "SuperSoften" run (undo code 127) and
    // previews the restored values.
    bool setupEffect() override;
    void onWrapAroundChanged(const DataBinding::IDataSource* source);

private:
    // A move of the slider goes into the radius, then one preview.
    FloatSliderFamily<CanvasEdit::SuperSoftenArguments, 1, int32_t> pixelsSlider;
    DataBinding::ReflectBinding<SuperSoftenDialog> wrapListener;
    DataBinding::ResettableDataSource<bool> wrapSource;
};

} // namespace Zantiq::Orvella::Effects
