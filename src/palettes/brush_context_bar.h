// The brush context refresh: the brush tools' property bar, the brush
// dynamic property panels and the hints panel follow the brush in use, its
// method and the current tool. The bar is four sections per tool (grain,
// dynamic, stroke attributes, dynamic controls); each section is a named
// text source holding the path of the layout file it shows, which the bar's
// slots load.
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "platform/core/registered.h"

class BrushDefinition;

namespace Zantiq::Orvella {

// The hints panel's contexts, each one page of the hints map.
enum class HintsContext : int {
    Index = 0,
    RealWaterColor = 1,
    LiquidInk = 2,
    Cloning = 3,
    Particle = 4,
    DynamicDabs = 5,
    Impasto = 6,
    Captured = 7,
    Blending = 8,
    GenericBrushHints = 9,
    GenericToolHints = 10,
};

// The hints panel as the brush refresh tells it which page to show.
// Default: no panel, nothing shown.
// Waiting for: the hints panel.
class IBrushHintsPanel {
public:
    virtual ~IBrushHintsPanel() = default;
    virtual void switchContext(HintsContext) {}
};
using BrushHintsPanel = Registered<IBrushHintsPanel>;

// What the refresh reads, gathered so that the rules can be tried alone.
struct BrushContext {
    int tool = -1;                        // the current tool's number, -1 for none
    const BrushDefinition* brush = nullptr;     // the variant's definition
    const BrushDefinition* inEffect = nullptr;  // the substitute while one is active, else brush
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
std::string resolveBrushUI(const BrushDefinition& brush, int16_t methodsCategory);
BrushBarSections ChooseBrushBarSections(const BrushContext& context);
HintsContext ChooseBrushHints(const BrushContext& context);

// The full refresh; nothing while a stroke preview is drawn.
void UpdateBrushContextUI();
// The hints panel alone.
void UpdateBrushHints();

// "dynamicbrushpopup-show-divider": whether the bar's dynamic pop-up shows a divider.
DataBinding::DataSource<bool>& BrushPopupDivider();
// The layout path a section shows ("" before its first placement).
std::string BrushBarSectionLayout(const std::string& section);

} // namespace Zantiq::Orvella
