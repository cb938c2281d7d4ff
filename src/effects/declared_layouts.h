// The dialogs of declared effects laid out from their declarations: each one
// whose declaration says so has no layout file; the framework asks for its
// layout by name and gets the text made here. A layout file's slider over a
// declared slider's source takes its ends from the declaration, and one over
// a dialog's slider family row from the row (dialog_slider_ends.h).
#pragma once

#include <optional>
#include <string>

#include "commands/dialog_layout_source.h"
#include "effects/effect_declaration.h"

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

// The layout text of the effect's dialog, as a layout file would hold it;
// empty when its dialog is not laid out from the declaration.
std::string declared_dialog_layout(const DeclaredEffect& effect);
// The layout of the declared effect's dialog named `name`
// ("EffectsManager/FX Posterize Dialog"); empty when none is.
std::string declared_dialog_layout(const std::string& name);
// The ends, steps and decimals a dialog's slider over data source `source`
// shows, where a declared slider of that source gives them; none otherwise.
std::optional<Commands::SliderEnds> declared_slider_ends(const std::string& source);
// The declared layouts (and slider ends) offered to the framework before its layout files.
void install_declared_layouts(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
