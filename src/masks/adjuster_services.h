// The selection adjuster's operations as the tool framework reaches them:
// the press decision, the drags by code and phase, pick-then-move, the
// selection traced then moved, and duplicating the selected path selections.
#pragma once

#include "tools/tool.h"

namespace Zantiq::Orvella::Masks {

class AdjusterReplacements : public Zantiq::Orvella::Tools::IReplacementServices {
public:
    using ReplacementTool = Zantiq::Orvella::Tools::ReplacementTool;
    using DocEvent = Zantiq::Orvella::Document::DocEvent;
    using CTool = Zantiq::Orvella::Tools::CTool;

    using EditArea = Zantiq::Orvella::Document::EditArea;

    ReplacementTool FrisketPressOperation(const DocEvent& event, bool hot_spots, int* cursor) override;
    bool FrisketHotSpotAt(const DocEvent& event, int* which) override;
    void SelectionToPathForAdjuster(EditArea* area) override;
    void FrisketOperation(ReplacementTool code, int phase, const DocEvent& event, CTool& tool) override;
    void FrisketSelToPath(const DocEvent& event, CTool& tool) override;
    void FrisketPickThenTransform(const DocEvent& event, CTool& tool) override;
    void CopySelectedFriskets(Picture::canvas* c) override;
};

// Registers the adjuster's operations with the tool framework.
void install_adjuster();

} // namespace Zantiq::Orvella::Masks
