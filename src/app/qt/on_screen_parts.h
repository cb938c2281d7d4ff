// The on-screen parts of the program: the user-interface framework's entry
// points, the document windows and their event targets. Called once before
// start-up; until these parts are linked in, the program runs headless (no
// menus or palettes, documents without windows).
#pragma once

namespace Zantiq::Orvella::App {

void RegisterOnScreenParts();

} // namespace Zantiq::Orvella::App
