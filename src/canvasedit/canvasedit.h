// Entry of the canvas edit operations: start-up registers the crop tool, the
// crop bar's commands, the crop and canvas size menu commands and the
// canvas-size and crop script commands.
#pragma once

namespace Zantiq::Orvella::CanvasEdit {

// Idempotent; main thread.
void canvasedit_init();

} // namespace Zantiq::Orvella::CanvasEdit
