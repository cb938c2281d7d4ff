// The one door through which the program's panels, commands and scripts
// change the current brush: the brush (its definition or state record)
// edited, then, where a change asks for it, the engine's methods bound for
// it again. The areas
// below the shell reach it through the chosen brush's hand
// (brush/engine/chosen_brush.h), which the shell registers over it.
#pragma once

#include <functional>

#include "brush/engine/active_brush.h"

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::App {

// Edits the current brush with `change` (may be empty); `bind`: binds the
// engine's methods for it again afterwards (set_pen_type).
void choose_current_brush(const std::function<void(Brush::ActiveBrush&)>& change, bool bind = false);

// The shell's one brush session over the door: what the shell hands the
// commands it runs (through its command host, to the menus, palettes and
// requests), the tools and the areas it starts.
Brush::IChosenBrush& brush_session();

// Registers the session as the chosen brush's hand (start-up).
void install_chosen_brush();

} // namespace Zantiq::Orvella::App
