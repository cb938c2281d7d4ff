// The web views of the program's own pages on screen (the welcome screen):
// a web engine view inside a branded window, whose page hands links of the
// program's own "orvella" scheme to the web control and loads nothing but
// the program's local pages; the keys pressed while the welcome screen is
// open.
#pragma once

namespace Zantiq::Orvella::App {

// Makes the "orvella" scheme known to the web engine; before the
// application object is made (the scheme's links reach the page then).
void RegisterOwnWebScheme();
// The web views (IWebViews) and the welcome screen's keys (IWelcomeScreenHost).
void RegisterWebViews();
// Running as root the web engine's sandbox cannot start: it is turned off
// for this process (before the application object is made).
void PrepareWebEngineSandbox();
// ORVELLA_NO_WEB_VIEWS set (to anything but "0"): pages are not shown, the
// windows and panels that hold them open without them (test programs whose
// sanitizer settings do not suit the web engine).
bool WebViewsTurnedOff();

} // namespace Zantiq::Orvella::App
