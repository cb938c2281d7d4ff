// Which brush ghost an edit area shows: the enhanced ghost, drawn in the
// edit area's overlay, while the cursor preference
// "preferences-interface-cursor-mode" reads "EnhancedBrushGhost" (its
// default), else the standard ghost (the dab's outline).
#pragma once

#include <memory>

#include "document/brush_ghost.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

// Whether the cursor preference asks for the enhanced ghost; true while the
// preference is not registered.
bool enhanced_ghost_preferred();
// A new ghost of the preferred kind for the area, showing the brush of
// `shown` (a tool's own brush while it is swapped in; null: the engine's
// stand-ins).
std::unique_ptr<CBrushGhost> make_brush_ghost(EditArea* area, Brush::IActiveBrushOwner* shown = nullptr);

} // namespace Zantiq::Orvella::Document
