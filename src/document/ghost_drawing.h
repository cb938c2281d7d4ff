// The enhanced ghost drawn inside the edit area's own overlay: the dab ring
// (filled with the adjustment colour during an on-canvas adjustment), the
// rotation marker, the pen's orientation indicator and the audio ring, or the
// centre dot of a particle brush. Redraws are coalesced to one per 1/60 s.
#pragma once

#include "document/enhanced_ghost.h"

namespace Zantiq::Orvella::Document {

constexpr float kRingThickness = 1.75f;
constexpr float kMarkerDiameter = 6.0f;
constexpr uint32_t kRingColor = 0xffa9a9a9u;      // the ring's darker shade
constexpr uint32_t kIndicatorColor = 0xe6808080u; // grey, alpha 0.9
constexpr uint32_t kParticleColor = 0xffa9a9a9u;
constexpr double kGhostRedrawInterval = 1.0 / 60.0;

class COverlayBrushGhost : public CEnhancedBrushGhost {
public:
    explicit COverlayBrushGhost(EditArea* area, Brush::IActiveBrushOwner* shown = nullptr)
        : CEnhancedBrushGhost(area, shown) {}
    ~COverlayBrushGhost() override;

    bool createWindow(DocPoint p) override;
    void dispose() override;
    // On screen the ghost's old and new places are redrawn; a move to where
    // it already shows keeps it.
    void move(DocPoint p) override;
    void hide() override;
    void redrawWindow() override;
    float getMaxIndicatorLength() override { return std::max(2.2f * std::max(radiusY, radiusX), 40.0f); }
    float getMarkerDiameter() override { return kMarkerDiameter; }

    // Draws the ghost at its last point inside the edit area's overlay.
    void draw(IOverlayContext& context) override;
    // Draws the ghost centred on (cx, cy): also used by the adjustment readout.
    void drawGhost(IOverlayContext& context, float cx, float cy);
    // The particles of a particle brush around the point they gather at.
    void drawParticlesGhost(IOverlayContext& context);
    // The overlay rectangle the ghost covers at its last point.
    Rect ghostRect() const;
    int redrawsRequested() const { return redrawCount; }

private:
    void markForDisplay();
    void drawEllipse(IOverlayContext& context, float cx, float cy, float rx, float ry, float degrees,
                     uint32_t pen, int penWidth, uint32_t fill);
    void drawRake(IOverlayContext& context, float cx, float cy, uint32_t pen, int penWidth, uint32_t fill);
    void drawOrientationIndicator(IOverlayContext& context, float cx, float cy);
    void drawRotationMarker(IOverlayContext& context, float cx, float cy, float degrees);
    double lastRedraw = -1.0;
    int pendingTimer = 0;
    int redrawCount = 0;
    bool surface = false;
};

} // namespace Zantiq::Orvella::Document
