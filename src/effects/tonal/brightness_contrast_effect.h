// Brightness and Contrast as an effect of the framework, under the name
// "BrightnessContrast" (undo code and token 67): every colour of the target,
// or the values of the channel being edited, through one tone curve of two
// numbers (-100 to 100 each, 0 unchanged), and the door through which the
// played "brightness_contrast" line reaches it. Its declaration
// (brightness_contrast_declaration.cpp) makes the line, its range check and
// recorder.
#pragma once

#include "effects/effect_declaration.h"
#include "effects/scripted_effect_run.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

// Its dialog (made from the declaration): the layout, the two kept sliders
// (0 at first and after Reset) and its own preview switch, on at every opening.
inline constexpr const wchar_t* kBrightnessContrastLayout = L"EffectsManager/FX Brightness Contrast Dialog";
inline constexpr const char* kBrightnessContrastBrightnessName = "brightness-contrast-brightness";
inline constexpr const char* kBrightnessContrastContrastName = "brightness-contrast-contrast";
inline constexpr const char* kBrightnessContrastPreviewName = "brightness-contrast-preview";

inline constexpr const char* kBrightnessContrastName = "BrightnessContrast";
inline constexpr short kBrightnessContrastToken = 67;

// The script line's own record (brightness: positive brightens; contrast:
// positive steepens the middle tones).
struct BrightnessContrastValues {
    float brightness = 0.0f;
    float contrast = 0.0f;
};

struct BrightnessContrastArgs : TypedEffectArguments<BrightnessContrastArgs>, BrightnessContrastValues {
    using DeclaredLine = BrightnessContrastValues;
};

// Takes both values within -100 to 100.
class BrightnessContrastEffect : public DeclaredEffectKind<BrightnessContrastArgs> {
public:
    // False, the target as it was, for values out of range, when the row
    // buffers cannot be had (alert 11) and when the user stops the pass.
    // The process-wide transfer tables are the identity again afterwards.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool isOpenMPEnabled() override { return true; }
};

template <> const EffectDeclaration<BrightnessContrastArgs>& declaration<BrightnessContrastArgs>();
extern template class EffectDeclaration<BrightnessContrastArgs>;

// Writes the "brightness_contrast" token into every running recording.
inline void rec_correction(const BrightnessContrastValues& values) {
    declaration<BrightnessContrastArgs>().record(values);
}

// The door of the played "brightness_contrast" line: the effect registers
// it, the line plays through it.
class IBrightnessContrastScript {
public:
    virtual ~IBrightnessContrastScript() = default;
    virtual ScriptedEffectRun play(const BrightnessContrastValues&) {
        return ScriptedEffectRun::unavailable;
    }
};
using BrightnessContrastScript = Registered<IBrightnessContrastScript>;

// The played line runs the effect through the manager.
void install_brightness_contrast_door(EffectsServices& services);

// The script handler of the "brightness_contrast" line.
bool proc_correction(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
