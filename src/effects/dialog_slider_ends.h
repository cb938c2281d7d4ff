// The ends the effect dialogs' sliders show: a layout file's slider over a
// slider family row's source that writes no ends of its own takes those the
// row states (its checked range, or the ends the effect takes), with the
// row's steps and decimals; one over a source a dialog makes itself takes
// those the dialog lists beside it (the range it holds the source to).
#pragma once

#include <optional>
#include <string>

#include "commands/dialog_layout_source.h"

namespace Zantiq::Orvella::Effects {

// What the slider of data source `source` shows; none where no row or list
// of that source states it.
std::optional<Commands::SliderEnds> dialog_slider_ends(const std::string& source);

} // namespace Zantiq::Orvella::Effects
