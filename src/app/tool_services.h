// Registers the shell's side of the tools (toolbox updates, tool scripts,
// substituted-brush folders).
#pragma once

namespace Zantiq::Orvella::App {

void InstallToolServices();

} // namespace Zantiq::Orvella::App
