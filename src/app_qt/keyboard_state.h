// The keys held on the keyboard now, as the window system tells them: the
// modifiers Qt reports and the space bar followed by an application event
// filter; the tools read them through the platform's keyboard state.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the keyboard state on screen (once; later calls do nothing).
void RegisterKeyboardState();

} // namespace Zantiq::Orvella::App
