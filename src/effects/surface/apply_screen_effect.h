// Apply Screen as an effect of the framework, under the name "ApplyScreen":
// every pixel of the picture or layer (within the selection) becomes one of
// three colours by its luminance plus a screen taken from the paper grain,
// the image, the clone source or a channel; its script line "apply_screen"
// (token 15).
#pragma once

#include <cstdint>

#include "effects/effects_manager.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kApplyScreenName = "ApplyScreen";
inline constexpr short kApplyScreenToken = 15;

// Screen sources: 1 the paper grain, 2 the image's luminance, 3 the clone
// source's luminance, 5 and above channel number usingSource - 4.
inline constexpr int16_t kScreenFromPaper = 1, kScreenFromImage = 2, kScreenFromCloneSource = 3,
                         kScreenFromFirstChannel = 5;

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

class ApplyScreenEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "apply_screen".
    bool record(IEffectArguments* args) override;
    // Thresholds 0 to 2, colours 0RGB, a source of 1 to 3 or a channel; a
    // picture or layer, not a channel.
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Writes the token of `args` into every running recording.
void rec_apply_screen(const ApplyScreenArgs& args);

// Applies the screen to the current document (its selected image layer, or
// the canvas) as a menu item does: one undo step, redrawn and recorded;
// false when nothing was changed.
bool run_apply_screen(const ApplyScreenArgs& args);

bool proc_apply_screen(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The script command attached.
void attach_apply_screen_effect();

} // namespace Zantiq::Orvella::Effects
