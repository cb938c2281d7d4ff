// The auto-painting engine's default behaviour: it paints over the current
// document with whatever clone source the user has set up, through the
// program's auto playback.
#pragma once

#include "autopaint/autopainting.h"

namespace Zantiq::Orvella::AutoPaint {

class AutoPaintingDefaultBehavior final : public AutoPainting {
public:
    AutoPaintingSettings* CreateAutoPaintingSettings() override;
    void ApplyUnderPainting() override;
    bool ValidateCanvas() override;
    void RestoreBrushRadius(float radius) override;
    int ApplyAutoPainting() override;
    bool ShouldWarnMergeWithCanvas() override { return true; }
    float GetYieldSpeedSetting() override;
};

// Makes the engine and attaches its commands (start-up), and ends it.
void AttachAutoPaintingEngine();
void DetachAutoPaintingEngine();

} // namespace Zantiq::Orvella::AutoPaint
