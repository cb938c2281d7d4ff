// The shell's side of a workspace switch: what the workspace manager asks of
// the layers above it while it makes another workspace current.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the switch's host (with the workspace services); once.
void RegisterWorkspaceSwitchHost();

} // namespace Zantiq::Orvella::App
