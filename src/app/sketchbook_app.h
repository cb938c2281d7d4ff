// The shell's side of the sketchbook: its shut-down, sleep and palette
// hooks registered, its commands and script lines attached, the file panels
// and messages of the shell lent to it, and sketchbook mode, in which the
// book takes the place of ordinary documents (File Open acts on it, and Save
// when its page is the document saved).
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

// Registers the hooks and attaches the commands (once per process).
void InstallSketchbook();
// Sketchbook mode asked for once the program runs: the feature "Sketchbook"
// on, the book opened as the at-launch preference says, and the untitled
// document the program started with closed when it is unchanged. An error
// text when no book could be opened.
std::string StartSketchbookMode();
// The start-up step with the feature on: the book opened as the at-launch
// preference ("Dialog-Prefs-AtLaunch": 0 the New Sketchbook dialog, 1 the
// last book, 2 the last book and a new page, 3 none) says; false when none
// could be opened.
bool StartSketchbookAtLaunch();
// The page the start opened, shown again in the window's final layout.
void ShowSketchbookPageAfterLaunch();
// The stored at-launch preference (1 when none is stored).
short SketchbookLaunchMode();

} // namespace Zantiq::Orvella::App
