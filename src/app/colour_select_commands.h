// Select > Colour Select and Channels > New From Colour Range in the
// program: the dialog run by the user-interface framework over the current
// colour and the document's composite, and the script lines of both.
#pragma once

namespace Zantiq::Orvella::App {

void install_colour_select_commands();

} // namespace Zantiq::Orvella::App
