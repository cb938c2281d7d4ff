// The navigator panel's dock as the navigator and the thumbnails ask about
// it: whether it is open and shown, and its change callback when it is shown
// or hidden.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the on-screen answers (once; the framework's dock is found when
// it exists).
void RegisterNavigatorPanelLink();

} // namespace Zantiq::Orvella::App
