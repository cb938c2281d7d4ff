// The script line "spot_color" (token 306): the Serigraphy record's six
// values and two colours; playback makes one spot-colour layer.
#pragma once

#include <string>

#include "effects/surface/spot_color_layers.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kSpotColorScriptLine{"proc_spot_color", 40, "spot_color", -1, nullptr, -1, 306, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Effects {

// Appends the "spot_color" token of the record to the recording session.
void rec_spot_color(const SerigraphyArguments& arguments);

// The record's "spot_color" line as a script prints it, its line end included.
std::string spot_color_line(const SerigraphyArguments& arguments);

// Gives the line its handler; once at start-up.
void attach_serigraphy_script();

} // namespace Zantiq::Orvella::Effects
