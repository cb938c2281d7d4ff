// The nozzle panel's commands of its own: load a nozzle file into the image
// hose, make a nozzle from a layer group or the frame stack, add the loaded
// nozzle to the current nozzle library under a name, check the selected
// nozzle out into a new document at a chosen scale, set the nozzle scale and
// open a nozzle library folder; and the program's image hose as the nozzle
// library sees it.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the program's image hose and attaches the nozzle commands.
void AttachNozzleCommands();

} // namespace Zantiq::Orvella::App
