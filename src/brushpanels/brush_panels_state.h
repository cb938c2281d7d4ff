// What the brush panels keep while the program runs: the dab preview their
// palette shows, and the variant previews.
#pragma once

#include "platform/core/owned_part.h"

namespace Zantiq::Orvella::BrushPanels {

class BrushDabPreview;
class BrushVariantPreview;

class BrushPanelsState {
public:
    BrushPanelsState();
    ~BrushPanelsState();
    BrushPanelsState(const BrushPanelsState&) = delete;
    BrushPanelsState& operator=(const BrushPanelsState&) = delete;

    // Made on first use; start-up makes it anew, once, and loads it.
    OwnedPart<BrushDabPreview> dabPreview;
    // Whether start-up has made and loaded its preview.
    bool dabPreviewStarted = false;
    // The variant previews and the live stroke picture (made on first use).
    OwnedPart<BrushVariantPreview> variantPreview;
};

// The program's brush panels state. Never destroyed, so that calls made while
// static objects are torn down at exit still find it.
BrushPanelsState& BrushPanelsOfProgram();

} // namespace Zantiq::Orvella::BrushPanels
