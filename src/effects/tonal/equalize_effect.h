// Equalize as an effect of the framework, under the name "Equalize" (token
// 50): the levels of the target stretched between a black and a white point
// through the transfer tables, and the histogram of the target the dialog
// shows and the automatic run takes its points from. Its declaration
// (tonal/equalize_declaration.cpp) makes its script line "equalize", its
// range check, its recorder, its registration and its menu item.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect_declaration.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kEqualizeName = "Equalize";
inline constexpr short kEqualizeToken = 50;
// The fractions the effect takes for each point and the gamma.
inline constexpr Script::FieldRange kEqualizeFractions{0, 1};

// The values are the script line's own record: the black and white points
// and the gamma (where between them mid-grey lies), each a fraction 0 to 1
// that the token holds as a level of 255; and two values the effect leaves
// alone: the line's gamma width (the scale a played line's gamma is a level
// of; 0 stands for 256) and its entire-image switch.
struct EqualizeArgs : TypedEffectArguments<EqualizeArgs> {
    float black = 0.0f;
    float white = 1.0f;
    float gamma = 0.5f;
    int16_t gammaWidth = 256;
    int16_t entireImage = 0;
};

template <> const EffectDeclaration<EqualizeArgs>& declaration<EqualizeArgs>();
extern template class EffectDeclaration<EqualizeArgs>;

// Takes black, white and gamma each 0 to 1 (black above white is taken); its
// record writes "equalize" of a record it takes.
class EqualizeEffect : public DeclaredEffectKind<EqualizeArgs> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

// The counts of the levels of the open run's target over `area` (target
// coordinates): the luminance of pixels, a channel's values. All 0 without
// a run or a target.
std::array<uint64_t, 256> equalize_histogram(const EffectsManager& manager, const Rect& area);
// Writes the token of `args` into every running recording.
inline void rec_equalize(const EqualizeArgs& args) { declaration<EqualizeArgs>().record(args); }
// Equalizes the current document with the black and white points taken from
// its own histogram, as Auto Set and OK do: one undo step, redrawn and
// recorded; false when nothing was changed.
bool run_equalize_automatic();
bool proc_equalize(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
