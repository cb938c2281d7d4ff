// Gives the picture model the captions of user-interface items, so that the
// edit menu can name undo entries by their operations.
#pragma once

namespace Zantiq::Orvella::App {

void RegisterUIItemStrings();

} // namespace Zantiq::Orvella::App
