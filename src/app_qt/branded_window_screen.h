// The branded windows (the splash screen) on screen: a frameless,
// see-through Qt window in the middle of the screen, above other windows.
#pragma once

namespace Zantiq::Orvella::App {

void RegisterBrandedWindowScreen();

} // namespace Zantiq::Orvella::App
