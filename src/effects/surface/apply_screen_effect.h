// Apply Screen as an effect of the framework, under the name "ApplyScreen":
// every pixel of the picture or layer (within the selection) becomes one of
// three colours by its luminance plus a screen taken from the paper grain,
// the image, the clone source or a channel. Its declaration
// (surface/apply_screen_declaration.cpp) makes its line "apply_screen"
// (token 15), its range check, its recorder, its registration and its menu
// item; its dialog keeps its own controls.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kApplyScreenName = "ApplyScreen";
inline constexpr short kApplyScreenToken = 15;

// Screen sources: 1 the paper grain, 2 the image's luminance, 3 the clone
// source's luminance, 5 and above channel number usingSource - 4.
inline constexpr int16_t kScreenFromPaper = 1, kScreenFromImage = 2, kScreenFromCloneSource = 3,
                         kScreenFromFirstChannel = 5;
// The thresholds the effect takes.
inline constexpr float kLeastScreenThreshold = 0.0f, kMostScreenThreshold = 2.0f;

struct ApplyScreenArgs : TypedEffectArguments<ApplyScreenArgs> {
    int16_t usingSource = kScreenFromPaper;
    // The upper and the lower threshold, fractions of 255 (0 to 2). Kept as
    // the script line's doubles, they hold floats' values.
    double threshold1 = double(1.1f);
    double threshold2 = double(0.8f);
    uint32_t colour1 = 0xFFFFFFu; // above threshold 1
    uint32_t colour2 = 0x008000u; // above threshold 2 only
    uint32_t colour3 = 0x000000u; // the rest
};

template <> const EffectDeclaration<ApplyScreenArgs>& declaration<ApplyScreenArgs>();
extern template class EffectDeclaration<ApplyScreenArgs>;

// Thresholds 0 to 2 (as floats), a source of 1 to 3 or a channel; a picture
// or layer, not a channel.
bool apply_screen_target_and_values_taken(const ApplyScreenArgs& args);

class ApplyScreenEffect : public DeclaredEffectKind<ApplyScreenArgs> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "apply_screen"; values or a target the effect refuses are not
    // recorded. The declaration checks the colours (0RGB) and the rest.
    bool record(IEffectArguments* args) override;
};

// Writes the token of `args` into every running recording.
inline void rec_apply_screen(const ApplyScreenArgs& args) { declaration<ApplyScreenArgs>().record(args); }

// Applies the screen to the current document (its selected image layer, or
// the canvas) as a menu item does: one undo step, redrawn and recorded;
// false when nothing was changed.
bool run_apply_screen(const ApplyScreenArgs& args);

bool proc_apply_screen(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
