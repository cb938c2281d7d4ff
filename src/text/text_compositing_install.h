// The text area's answers about a text layer's shadow and composite method
// to the layer operations: dragging the shadow and the text merge-mode list.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Text {

// Registers the shadow and composite-method answers (once; later calls do nothing).
void install_text_compositing();

// Sets the text layer's composite method with one undo step and redraws
// it; false, nothing changed, for a method outside 0-25 or no text.
bool set_text_layer_composite_method(Picture::text_cruiser* layer, int method);

} // namespace Zantiq::Orvella::Text
