// The brush engine's host binding: the program fills the engine's host
// context with the addresses of its own variables and hands it to BEInit
// once at start-up, before any document exists; the program's functions
// reach the engine through the host interfaces it registers.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::App {

// Fills the context, registers the hosts and calls BEInit. main_rsrcid is the open resource file
// of the brush engine's resources (0: none).
void InitBrushEngine(int16_t main_rsrcid);

} // namespace Zantiq::Orvella::App

// The most recent entry of a canvas's undo (redo) list, or null when the
// list is empty (also for a null canvas).
Zantiq::Orvella::Picture::base_undo_stack_entry* canvas_get_latest_undo(Zantiq::Orvella::Picture::canvas* c);
Zantiq::Orvella::Picture::base_undo_stack_entry* canvas_get_latest_redo(Zantiq::Orvella::Picture::canvas* c);

namespace Zantiq::Orvella::App::JitterUI {
// The jitter switch of the jitter controls.
bool UseJitter();
} // namespace Zantiq::Orvella::App::JitterUI
