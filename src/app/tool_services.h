// Registers the shell's side of the tools (toolbox updates, tool scripts,
// substituted-brush folders, and the brush options' questions of the
// document, the tools and the cloning panels).
#pragma once

namespace Zantiq::Orvella::App {

void InstallToolServices();

} // namespace Zantiq::Orvella::App
