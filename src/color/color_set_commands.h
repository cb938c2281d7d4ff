// The colour-set panel's display commands (display mode and swatch size) and
// its colour commands (rename and delete the selected colour), attached to
// their menu items.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Color {

// The colour palette's swatches take the size; the set's view redraws.
void colorset_set_swatch_size(int16_t width, int16_t height);

void attach_color_set_display_commands();

} // namespace Zantiq::Orvella::Color
