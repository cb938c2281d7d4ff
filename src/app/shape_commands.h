// The Shapes menu's Convert To Selection and Show/Hide Shape Marquee,
// attached to the command table with the script line of the conversion, and
// the shape marquee's switch told to the menus and panels.
#pragma once

namespace Zantiq::Orvella::App {

void attach_shape_commands();

} // namespace Zantiq::Orvella::App
