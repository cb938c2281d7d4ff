// The script line "spot_color" (token 306): the Serigraphy record's six
// values and two colours; playback makes one spot-colour layer.
#pragma once

#include <string>

#include "effects/surface/spot_color_layers.h"

namespace Zantiq::Orvella::Effects {

// Appends the "spot_color" token of the record to the recording session.
void rec_spot_color(const SerigraphyArguments& arguments);

// The record's "spot_color" line as a script prints it, its line end included.
std::string spot_color_line(const SerigraphyArguments& arguments);

// Gives the line its handler; once at start-up.
void attach_serigraphy_script();

} // namespace Zantiq::Orvella::Effects
