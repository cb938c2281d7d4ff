// Which brush ghost an edit area shows: the enhanced ghost, drawn in the
// edit area's overlay, while the cursor preference
// "preferences-interface-cursor-mode" reads "EnhancedBrushGhost" (its
// default), else the standard ghost that the platform edit area makes.
#pragma once

#include <memory>

#include "document/brush_ghost.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

// The standard ghost comes with the platform edit area; headless there is none.
class IStandardGhostFactory {
public:
    virtual ~IStandardGhostFactory() = default;
    virtual std::unique_ptr<CBrushGhost> makeStandardGhost(EditArea*) { return nullptr; }
};
using StandardGhostFactory = Registered<IStandardGhostFactory>;

// Whether the cursor preference asks for the enhanced ghost; true while the
// preference is not registered.
bool enhanced_ghost_preferred();
// A new ghost of the preferred kind for the area (null when the standard one
// is preferred and none can be made).
std::unique_ptr<CBrushGhost> make_brush_ghost(EditArea* area);

} // namespace Zantiq::Orvella::Document
