// The file commands' questions on screen: the New dialog, the open and
// save panels and the revert and replace questions, the script commands'
// panels (export a script as text, open a library), and the common file
// dialogs of the library, import and export commands. Unattended (a request
// of the socket, or the offscreen platform) nobody answers: each is
// cancelled and messages go to the report.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the on-screen panels for the file and script commands.
void RegisterOnScreenFilePanels();

} // namespace Zantiq::Orvella::App
