// The ends the effect dialogs' slider families show: a layout file's slider
// over a family row's source that writes no ends of its own takes those the
// row states (its checked range, or the ends the effect takes), with the
// row's steps and decimals.
#pragma once

#include <optional>
#include <string>

#include "commands/dialog_layout_source.h"

namespace Zantiq::Orvella::Effects {

// What the family row of data source `source` shows; none where no row of
// that source states it.
std::optional<Commands::SliderEnds> dialog_slider_ends(const std::string& source);

} // namespace Zantiq::Orvella::Effects
