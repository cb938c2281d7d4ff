// Shapes > Set Shape Attributes in the program: the Shape Attributes window
// beside the documents, the current colours and tool the shape attributes
// read, and the shapes property bar's functions and script lines.
#pragma once

namespace Zantiq::Orvella::App {

void install_shape_attribute_commands();

} // namespace Zantiq::Orvella::App
