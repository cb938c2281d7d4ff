// Which advice page the hints panel shows for the current tool and brush:
// the rule over the tool, the dab, method and stroke types and a few flags
// of the current variant, and the refresh that switches the panel to it.
#pragma once

#include "content/hints_context.h"

#include <cstdint>

namespace Zantiq::Orvella::Palettes {

// What the hint choice looks at: the current tool (-1: none) and the
// current variant's definition.
struct BrushHintFacts {
    short tool = -1;
    int32_t dabType = 0;
    int16_t penType = 0;
    int16_t strokeType = 0;
    bool cloneSample = false;
    bool alphaWells = false;
    bool impastoDepthOnly = false;
    bool impastoColourAndDepth = false;
};

HintsPanel::Context hint_context_for(const BrushHintFacts& facts);

// Switches the hints panel to the context of the current tool and brush
// (after a change of tool or variant, and from the brush context refresh).
void UpdateBrushHints();

} // namespace Zantiq::Orvella::Palettes
