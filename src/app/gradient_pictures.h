// The gradient commands that work on the document: Capture Gradient (the
// selection's longer edge becomes a new gradient of the current library),
// Save Gradient (the current gradient into the current library under a name
// the user gives) and Express in Image (the picture mapped through the
// gradient), for the menus and for the script lines that replay them.
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

// Captures a gradient from the canvas into the current gradient library under
// `name`, asking for the name in the "Capture Gradient" dialog (and before
// replacing a gradient of that name) unless a script line asks for it or a
// script plays in full; false when nothing was created. `name` is left as the
// dialog left it.
bool CaptureGradientFromCanvas(std::wstring& name, bool fromScript);
// The capture command: the capture, then the new gradient's icon, the
// selector, the gradient selected as the current one and the capture
// recorded. False when nothing was captured.
bool DoCaptureGradient(std::wstring& name, bool fromScript);
// The save command: the current gradient stored in the current library under
// the name given in the "Save Gradient" dialog, then selected. False when
// nothing was stored.
bool SaveCurrentGradient();

// Attaches the three menu commands and registers the commands for script
// playback.
void AttachGradientPictures();

} // namespace Zantiq::Orvella::App
