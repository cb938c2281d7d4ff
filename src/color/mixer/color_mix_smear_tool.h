// The mixer pad's smear tool: a clean brush that carries only the paint it
// picks up from the pad and drags it along.
#pragma once

#include "color/mixer/color_mix_oil_paint.h"

class CColorMixSmearTool : public CColorMixOilPaint {
public:
    CColorMixSmearTool();
    ~CColorMixSmearTool() override;

    MixerStatus SetupTool() override;
    MixerStatus DoFirstDab(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, gCRect& out, int id) override;
    void ApplyPaint(CColorMixCanvas* canvas, uint32_t* pixel, const gCRPoint& uv, float width, int x, int y,
                    float coverage, int id) override;

protected:
    WellPickUp PickUpWell(int well, uint32_t load, uint32_t padLoad, double noiseRow) const override;
};
