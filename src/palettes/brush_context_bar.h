// The brush context refresh: the brush tools' property bar, the brush
// dynamic property panels and the hints panel (palettes/brush_hints.h)
// follow the brush in use, its method and the current tool. The bar is four sections per tool (grain,
// dynamic, stroke attributes, dynamic controls); each section is a named
// text source holding the path of the layout file it shows, which the bar's
// slots load.
#pragma once

#include <cstdint>
#include <string>

#include "brushdef/brushdef_forward.h"
#include "databinding/data_source.h"

namespace Zantiq::Orvella::Palettes {

// What the refresh reads, gathered so that the rules can be tried alone.
struct BrushContext {
    int tool = -1;                        // the current tool's number, -1 for none
    const BrushDef::BrushDefinition* brush = nullptr;     // the variant's definition
    const BrushDef::BrushDefinition* inEffect = nullptr;  // the substitute while one is active, else brush
    bool substituted = false;
    int16_t methodsCategory = 0;
};

// The property bar's section names and layout files chosen for a context.
struct BrushBarSections {
    std::string toolWord;
    std::string grain, dynamic, stroke, controls; // layout names without folder or extension
    bool divider = false;
};

// The current context of the program.
BrushContext CurrentBrushContext();
// The dynamic section's layout for a definition in a method category.
std::string resolveBrushUI(const BrushDef::BrushDefinition& brush, int16_t methodsCategory);
BrushBarSections ChooseBrushBarSections(const BrushContext& context);

// The full refresh (the bar, the dynamic property panels, the hints page);
// nothing while a stroke preview is drawn.
void UpdateBrushContextUI();

// "dynamicbrushpopup-show-divider": whether the bar's dynamic pop-up shows a divider.
DataBinding::DataSource<bool>& BrushPopupDivider();
// The layout path a section shows ("" before its first placement).
std::string BrushBarSectionLayout(const std::string& section);

} // namespace Zantiq::Orvella::Palettes
