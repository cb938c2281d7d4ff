// Posterize as an effect of the framework, under the name "Posterize": every
// 8-bit value of the picture, layer or channel being edited (within the
// selection) goes to one of a number of evenly spaced levels; its script line
// "posterize" (token 23). Its dialogs are in tonal/posterize_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effects_manager.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kPosterizeName = "Posterize";
inline constexpr short kPosterizeToken = 23;
inline constexpr int16_t kDefaultPosterizeLevels = 8;

struct PosterizeArguments : TypedEffectArguments<PosterizeArguments> {
    int16_t levels = kDefaultPosterizeLevels; // levels per channel, 2 to 128
};

class PosterizeEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "posterize".
    bool record(IEffectArguments* args) override;
    // A level count of 2 to 128.
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Writes the token of `args` into every running recording.
void rec_posterize(const PosterizeArguments& args);

bool proc_posterize(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The script command attached.
void attach_posterize_effect();

} // namespace Zantiq::Orvella::Effects
