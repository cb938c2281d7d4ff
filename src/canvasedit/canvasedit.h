// Entry of the canvas edit operations: start-up registers the crop tool, the
// crop bar's commands, the crop menu commands and the canvas-size and crop
// script commands.
#pragma once

namespace Zantiq::Orvella::CanvasEdit {

// Idempotent; main thread.
void canvasedit_init();
// Asserts that the caller runs on the thread that called canvasedit_init.
void assert_main_thread();

} // namespace Zantiq::Orvella::CanvasEdit
