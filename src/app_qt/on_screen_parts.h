// The on-screen parts of the program: the user-interface framework's entry
// points, the document windows and their event targets. Called once before
// start-up; until these parts are linked in, the program runs headless (no
// menus or palettes, documents without windows).
#pragma once

namespace Zantiq::Orvella::App {

void RegisterOnScreenParts();
// What a job that saves a picture without a display needs of these parts:
// only the current colours with their scripts and commands. The framework
// stays the headless one (no menus, palettes or windows are built) and
// documents have no windows.
void RegisterHeadlessJobParts();

} // namespace Zantiq::Orvella::App
