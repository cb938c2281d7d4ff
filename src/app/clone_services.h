// What cloning asks of the shell: the clone-source panel's cloning requests
// reach the clone mapping and clone documents, and a clone opens its file
// through the shell's file commands.
#pragma once

namespace Zantiq::Orvella::App {

// Registers both at start-up.
void InstallCloneServices();

} // namespace Zantiq::Orvella::App
