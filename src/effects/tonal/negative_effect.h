// Negative as an effect of the framework, under the name "Negative" (token and
// undo code 24): the colours of the target inverted, or the values of the
// channel being edited. Its declaration (negative_declaration.cpp) makes its
// script line "negative" (the keyword alone), its registration, its recorder
// and its menu item, which runs it at once.
#pragma once

#include "effects/effect_declaration.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kNegativeName = "Negative";
inline constexpr short kNegativeToken = 24;

struct NegativeArgs : TypedEffectArguments<NegativeArgs> {};

class NegativeEffect : public DeclaredEffectKind<NegativeArgs> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

template <> const EffectDeclaration<NegativeArgs>& declaration<NegativeArgs>();
extern template class EffectDeclaration<NegativeArgs>;

// Inverts the colours of the current document's target (the values of a
// channel being edited) as one undo step, redrawn and recorded; false when
// nothing was changed.
bool run_negative();

} // namespace Zantiq::Orvella::Effects
