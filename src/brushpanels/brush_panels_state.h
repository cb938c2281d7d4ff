// What the brush panels keep while the program runs: the dab preview their
// palette shows.
#pragma once

#include "platform/core/owned_part.h"

namespace Zantiq::Orvella {

class BrushDabPreview;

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
};

// The program's brush panels state. Never destroyed, so that calls made while
// static objects are torn down at exit still find it.
BrushPanelsState& BrushPanelsOfProgram();

} // namespace Zantiq::Orvella
