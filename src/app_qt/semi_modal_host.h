// The semi-modal dialogs on screen: the framework's dialog objects by layout
// name, the document windows they disable while open, and Qt's event loop
// for the callers that wait for them to end.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the on-screen host of the semi-modal dialogs.
void RegisterSemiModalHost();

} // namespace Zantiq::Orvella::App
