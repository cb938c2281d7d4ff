// The mixer pad's painting tools share this base: it smooths the pointer's
// path, steps dabs along it and fills the quadrilateral between successive
// dab edges, handing every covered pad pixel to the tool's ApplyPaint. Each
// tool keeps separate state (and 100 paint wells) per pointer id.
#pragma once

#include "color/mixer/mixer_types.h"
#include "utility/utility_forward.h"

#include <memory>

class CColorMixCanvas;

// The paint a tool carries for one pointer, index 0 at the start of the dab
// edge: colour (coverage in the top byte) and how much paint is left
// (kMixerFullLoad full, 0 dry), now and before the current dab's pick-up.
struct MixerWellRecord {
    uint32_t colour[kMixerToolWells] = {};
    uint32_t load[kMixerToolWells] = {};
    uint32_t prevColour[kMixerToolWells] = {};
    uint32_t prevLoad[kMixerToolWells] = {};
};

class CColorMixToolBase {
public:
    CColorMixToolBase();
    virtual ~CColorMixToolBase();
    CColorMixToolBase(const CColorMixToolBase&) = delete;
    CColorMixToolBase& operator=(const CColorMixToolBase&) = delete;

    virtual MixerStatus SetupTool() { return kMixerOk; }
    virtual int Type() const { return m_type; }
    virtual void SetToolSize(float size) { m_size = size; }
    virtual float ToolSize() const { return m_size; }
    virtual void ToggleMixingMode() { m_subtractive = !m_subtractive; }
    virtual bool IsSubtractiveMode() const { return m_subtractive; }
    virtual void SetDabReversal(bool reversed, int id) { m_reversed[id] = reversed; }

    virtual MixerStatus DoFirstDab(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, gCRect& out, int id) = 0;
    virtual MixerStatus DoDab(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, gCRect& out, int id) = 0;
    virtual MixerStatus DoLastDab(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, gCRect& out, int id) = 0;
    // Paints one pad pixel at (u, v) inside the quadrilateral.
    virtual void ApplyPaint(CColorMixCanvas* canvas, uint32_t* pixel, const gCRPoint& uv, float width, int x,
                            int y, float coverage, int id) = 0;

    virtual void SetCanvasInvalidationArea(CColorMixCanvas* canvas, gCRect& rect);
    virtual MixerStatus StartQuad(CColorMixCanvas* canvas, const gCRPoint& start, const gCRPoint& end, gCRect& out,
                                  int id);
    virtual MixerStatus DrawQuad(CColorMixCanvas* canvas, const gCRPoint& p0, const gCRPoint& p1,
                                 const gCRPoint& p2, const gCRPoint& p3, int id);
    virtual gCRPoint DabSelfIntersect(const gCRPoint& p1, const gCRPoint& p2, const gCRPoint& p3,
                                      const gCRPoint& p4) const;
    virtual float RasterIntersect(const gCRPoint& a, const gCRPoint& b, int row) const;
    virtual float RasterIntersectExtrapolate(const gCRPoint& a, const gCRPoint& b, int row) const;
    virtual void FilterWells(int id);
    virtual MixerStatus ProtectArea(CColorMixCanvas* canvas, gCRect& rect, int id, bool restore);
    virtual MixerStatus ToolDown(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, int id);
    virtual MixerStatus ToolMove(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, int id);
    virtual MixerStatus ToolUp(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, int id);
    virtual MixerStatus MouseMove(CColorMixCanvas* canvas, const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, int id);
    // Picks paint up from the pad along a dab edge into the wells.
    virtual void SampleCanvasPaint(CColorMixCanvas* canvas, const gCRPoint& start, const gCRPoint& end, int id) = 0;

    // The tool's state for one pointer id (read by the canvas and by tests).
    const Zantiq::Orvella::Brush::CColorMixTabletPoint& DabPoint(int id) const { return m_dabPoint[id]; }
    const MixerWellRecord& Wells(int id) const { return m_wells[id]; }
    MixerWellRecord& Wells(int id) { return m_wells[id]; }
    bool Reversed(int id) const { return m_reversed[id]; }
    gCRPoint Direction(int id) const { return m_direction[id]; }
    int DabCount(int id) const { return m_dabCount[id]; }

protected:
    // The dab edge at q: from start to end, perpendicular to the edge direction.
    void EdgeAt(const Zantiq::Orvella::Brush::CColorMixTabletPoint& q, int id, gCRPoint& start, gCRPoint& end) const;

    int m_type = -1;
    int m_dabCount[kMixerPointers] = {};
    float m_size = 0;
    bool m_reversed[kMixerPointers] = {};
    bool m_subtractive = false;
    std::unique_ptr<Zantiq::Orvella::Utility::CPicture> m_protect[kMixerPointers];
    Zantiq::Orvella::Brush::CColorMixTabletPoint m_dabPoint[kMixerPointers];
    gCRPoint m_direction[kMixerPointers];
    gCRPoint m_edgeDirection[kMixerPointers];
    gCRPoint m_prevEdge[kMixerPointers][2];
    Zantiq::Orvella::Brush::CColorMixTabletPoint m_prevDabPoint[kMixerPointers];
    gCRPoint m_prevDirection[kMixerPointers];
    bool m_primed[kMixerPointers] = {};
    // Newest first: S0, S1, S2, S3.
    gCRPoint m_path[kMixerPointers][4];
    MixerWellRecord m_wells[kMixerPointers];
};
