// The mixer pad's oil paint tool: a flat brush loaded with the active colour
// (or the mixer's brush wells) that lays paint down, picks up what it passes
// over and carries it along, so colours blend as the user drags.
#pragma once

#include "color/mixer/color_mix_tool_base.h"

class CColorMixOilPaint : public CColorMixToolBase {
public:
    CColorMixOilPaint();
    ~CColorMixOilPaint() override;

    // Fills the falloff and pick-up tables.
    MixerStatus SetupTool() override;
    MixerStatus DoFirstDab(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, gCRect& out, int id) override;
    MixerStatus DoDab(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, gCRect& out, int id) override;
    MixerStatus DoLastDab(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, gCRect& out, int id) override;
    void ApplyPaint(CColorMixCanvas* canvas, uint32_t* pixel, const gCRPoint& uv, float width, int x, int y,
                    float coverage, int id) override;
    void SampleCanvasPaint(CColorMixCanvas* canvas, const gCRPoint& start, const gCRPoint& end, int id) override;

    // The kind of dab being painted: 0 stamp, 1 first continuing dab, 2
    // ordinary, 3 U-turn, 4 last.
    int Phase(int id) const { return m_phase[id]; }
    float Falloff(int i) const { return m_falloff[i]; }
    float PickUp(int i) const { return m_pickUp[i]; }

protected:
    // The protect square around q.
    gCRect ProtectSquare(const Zantiq::Orvella::Brush::CColorMixTabletPoint& q) const;
    // The paint model of one pad pixel. The smear tool's texture is finer
    // and it carries on with a deposit of 0 (which leaves the pixel as it was).
    void PaintPixel(uint32_t* pixel, const gCRPoint& uv, float width, float coverage, int id, bool smear) const;
    // The pad pixel under pad point (x, y), or null off the pad.
    static const uint32_t* PadPixelAt(CColorMixCanvas* canvas, int x, int y);
    // What one well of load `load` takes from a pad pixel holding `padLoad`
    // (its coverage in load units): its new load and the strength with which
    // the pixel's colour is laid over it. `noiseRow` is the noise's row step.
    struct WellPickUp {
        uint32_t load;
        uint32_t strength;
    };
    virtual WellPickUp PickUpWell(int well, uint32_t load, uint32_t padLoad, double noiseRow) const;

    int32_t m_distance = 0; // 16.16; the noise's x coordinate
    Zantiq::Orvella::Brush::CColorMixTabletPoint m_firstDabPoint[kMixerPointers];
    int m_phase[kMixerPointers] = {};
    gCRandom m_random;
    float m_falloff[kMixerToolWells] = {};
    float m_pickUp[kMixerToolWells] = {};
};
