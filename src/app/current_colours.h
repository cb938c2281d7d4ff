// The current colours as the shell meets them, under the shell's own names:
// the owner's interface is the colour area's (color/shell_colors.h), which
// registers it.
#pragma once

#include "color/shell_colors.h"

namespace Zantiq::Orvella::App {

using ICurrentColours = Color::ICurrentColours;
using Color::CurrentColours;

// Offsets of the two colour words in the general preference record.
constexpr unsigned kPrefsMainColour = 678;
constexpr unsigned kPrefsBackgroundColour = 682;

} // namespace Zantiq::Orvella::App
