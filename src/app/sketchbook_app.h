// The shell's side of the sketchbook: its shut-down, sleep and palette
// hooks registered, its commands and script lines attached, the file panels
// and messages of the shell lent to it, and sketchbook mode, in which the
// book takes the place of ordinary documents (File Open and Save act on it).
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

// Registers the hooks and attaches the commands (once per process).
void InstallSketchbook();
// Sketchbook mode: the feature "Sketchbook" on, the remembered book (or a
// new one in the documents folder) opened at its current page. An error
// text when no book could be opened.
std::string StartSketchbookMode();

} // namespace Zantiq::Orvella::App
