// The branded windows (the splash screen) on screen: a frameless,
// see-through Qt window in the middle of the screen, above other windows.
#pragma once

#include <cstdint>

class QWidget;

namespace Zantiq::Orvella::App {

void RegisterBrandedWindowScreen();
// The on-screen window of a branded window's id; null when there is none.
QWidget* BrandedWindowOnScreen(uintptr_t window);

} // namespace Zantiq::Orvella::App
