// One run of an effect through the effects manager as one undo step, for the
// menu items whose effect has no dialog.
#pragma once

namespace Zantiq::Orvella::Effects {

class IEffectArguments;

// Runs the named effect once on the current document with `args`; true when
// it was applied (and recorded). Nothing happens without a document or while
// another effect runs.
bool run_focus_filter(const char* name, IEffectArguments* args, short undoCode);

} // namespace Zantiq::Orvella::Effects
