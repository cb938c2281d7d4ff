// The Super Soften dialog: the radius in pixels ("SuperSoften-Dialog-Pixels",
// 3 at first and after Reset) and the wrap switch
// ("SuperSoften-Dialog-WrapAround", off), both kept from one opening and
// session to the next, previewed live on the document.
#pragma once

#include <cstdint>

#include "effects/declared_controls.h"
#include "effects/effects_dialog.h"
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

private:
    // The wrap switch and the pixel slider, made from the declaration: a
    // change goes into its field (the slider's pixels as the 16.16 radius),
    // then one preview.
    DeclaredControls<CanvasEdit::SuperSoftenArguments> controls;
};

} // namespace Zantiq::Orvella::Effects
