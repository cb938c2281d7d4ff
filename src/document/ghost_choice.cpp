/*
 * Turns the cursor preference into a concrete ghost object; the preference is read only when a
 * ghost is made, so a ghost already made keeps its kind.
 */
#include "document/ghost_choice.h"

#include <string>

#include "databinding/binding_services.h"
#include "databinding/typed_data_source.h"
#include "document/ghost_drawing.h"
#include "document/standard_ghost.h"

namespace Zantiq::Orvella::Document {

bool enhanced_ghost_preferred() {
    auto* mode = dynamic_cast<DataBinding::TypedDataSource<std::wstring>*>(
        DataBinding::BindingServices()->findDataSource("preferences-interface-cursor-mode", false));
    // A source holding another value type also gives null from the cast, so it counts as enhanced
    // too.
    return mode == nullptr || mode->getValue() == L"EnhancedBrushGhost";
}

std::unique_ptr<CBrushGhost> make_brush_ghost(EditArea* area, Brush::IActiveBrushOwner* shown) {
    if (enhanced_ghost_preferred()) return std::make_unique<COverlayBrushGhost>(area, shown);
    return std::make_unique<CStandardBrushGhost>(area, shown);
}

} // namespace Zantiq::Orvella::Document
