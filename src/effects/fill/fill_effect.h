// Fill as an effect of the framework, under the name "Fill" (undo code and
// token 352): the target filled with the fill colour, the current gradient,
// the clone source or the current weave at an amount, through the selection,
// the rectangle or into the channel being edited; the played "edit_fill"
// line runs it. Its range check, its recorder, its registration, its menu
// item and its dialog entry come from its declaration (fill/fill_declaration.cpp).
#pragma once

#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "effects/fill/fill_tile_arguments.h"

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

inline constexpr const char* kFillName = "Fill";
inline constexpr short kFillToken = 352;
// The amounts the effect takes, ends included, which its dialog's slider shows.
inline constexpr Script::FieldRange kFillAmounts{0, 1};

template <> const EffectDeclaration<FillEffectArguments>& declaration<FillEffectArguments>();
extern template class EffectDeclaration<FillEffectArguments>;

// It takes a source of 0 to 3, an amount of 0 to 1 and a colour of
// 0x00RRGGBB, and records "edit_fill" of those alone.
class FillEffect : public DeclaredEffectKind<FillEffectArguments> {
public:
    // The record's source becomes the paint bucket's fill source (it stays
    // so); then a plain area fills uniformly, a channel takes the luminance
    // (what the selection protects kept with `maskBySelection`), anything
    // else fills through the selection.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool isOpenMPEnabled() override { return true; }
    bool canUseWholeLayer() override { return true; }
    bool respectCanvasBoundriesOnLayer() override { return true; }
};

// The played "edit_fill" line goes through the effect; registered at start-up.
void attach_fill_effect(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
