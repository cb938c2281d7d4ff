// The menu item of the disc-aperture effect without a dialog yet: Effects >
// Esoterica > Highpass, run once
// through the effects manager as one undo step with the default settings
// below (the circular aperture), until their dialogs take the items over.
#pragma once

namespace Zantiq::Orvella::Effects {

class IEffectArguments;

// The settings the menu items run with.
struct FocusFilterDefaults {
    static constexpr float kHighpassRadius = 10.0f;
};

// Runs the named effect once on the current document with `args`; true when
// it was applied (and recorded). Nothing happens without a document or while
// another effect runs.
bool run_focus_filter(const char* name, IEffectArguments* args, short undoCode);

// Attaches the menu item.
void attach_focus_filter_commands();

} // namespace Zantiq::Orvella::Effects
