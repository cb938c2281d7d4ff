// Negative as an effect of the framework, under the name "Negative" (token and
// undo code 24): the colours of the target inverted, or the values of the
// channel being edited; its script line "negative" and its menu item.
#pragma once

#include "effects/effects_manager.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kNegativeName = "Negative";
inline constexpr short kNegativeToken = 24;

struct NegativeArgs : TypedEffectArguments<NegativeArgs> {};

class NegativeEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "negative".
    bool record(IEffectArguments* args) override;
    bool acceptsArguments(const IEffectArguments* args) override { return NegativeArgs::of(args) != nullptr; }
};

// Inverts the colours of the current document's target (the values of a
// channel being edited) as one undo step, redrawn and recorded; false when
// nothing was changed.
bool run_negative();
bool proc_negative(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The script command and the menu item attached.
void attach_negative_effect();

} // namespace Zantiq::Orvella::Effects
