// Posterize as an effect of the framework, under the name "Posterize": every
// 8-bit value of the picture, layer or channel being edited (within the
// selection) goes to one of a number of evenly spaced levels. Its declaration
// (posterize_declaration.cpp) makes its script line "posterize" (token 23),
// range check and recorder; its dialogs are in tonal/posterize_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kPosterizeName = "Posterize";
inline constexpr short kPosterizeToken = 23;
inline constexpr int16_t kDefaultPosterizeLevels = 8;

struct PosterizeArguments : TypedEffectArguments<PosterizeArguments> {
    int16_t levels = kDefaultPosterizeLevels; // levels per channel, 2 to 128
};

// Takes a level count of 2 to 128.
class PosterizeEffect : public DeclaredEffectKind<PosterizeArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

template <> const EffectDeclaration<PosterizeArguments>& declaration<PosterizeArguments>();
extern template class EffectDeclaration<PosterizeArguments>;

// Writes the token of `args` into every running recording.
inline void rec_posterize(const PosterizeArguments& args) { declaration<PosterizeArguments>().record(args); }

bool proc_posterize(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
