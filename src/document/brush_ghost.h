// The brush-outline cursor an edit area shows under the pointer while a
// brushing tool is active: the state every ghost shares and the dab-size rule
// the concrete ghosts use.
#pragma once

#include <cstdint>
#include <vector>

#include "brush/engine/active_brush.h"
#include "document/doc_event.h"

namespace Zantiq::Orvella::Document {

class EditArea;
class IOverlayContext;

// Positions of the particle brushes' particles, in the painted layer's
// coordinates; a spring joins two spring particles.
struct FlowParticle {
    float x = 0.0f, y = 0.0f;
};
struct OrbitParticle {
    float x = 0.0f, y = 0.0f;
};
struct SpringParticle {
    float x = 0.0f, y = 0.0f;
};
struct Spring {
    SpringParticle* a = nullptr;
    SpringParticle* b = nullptr;
};

class CBrushGhost {
public:
    // The pen state passed with every tracked pointer position.
    struct GhostMetrics {
        int32_t reserved0 = 0;
        int32_t reserved1 = 0;
        float tilt = 0.0f;     // fraction of 90 degrees
        float bearing = 0.0f;  // fraction of a full turn
        float rotation = 0.0f; // fraction of a full turn
        float wheel = 0.0f;    // airbrush wheel; no ghost reads it
    };

    // `shown`: the owner of the brush the ghost shows (a tool's own brush
    // while it is swapped in) and of the engine that draws its dab, handed by
    // whoever makes the ghost; without one the engine's stand-ins.
    explicit CBrushGhost(EditArea* area, Brush::IActiveBrushOwner* shown = nullptr) : editArea(area), shown(shown) {}
    virtual ~CBrushGhost() = default;
    CBrushGhost(const CBrushGhost&) = delete;
    CBrushGhost& operator=(const CBrushGhost&) = delete;

    virtual void paintingStarted() {}
    virtual void paintingEnded() {}
    virtual void hide() {}
    virtual void show() {}
    virtual void move(DocPoint p) = 0;
    virtual void draw(IOverlayContext& context) = 0;
    virtual void invalidate() { windowValid = false; }
    // Rebuilds the ghost where it stands: the stored point is forgotten so the
    // move that follows finds a new place.
    virtual void update();
    virtual bool isGhostVisible() const { return visible; }
    virtual void SetFlowParticles(unsigned /*count*/, const FlowParticle* /*particles*/) {}
    virtual void SetOrbitParticles(unsigned /*count*/, const OrbitParticle* /*particles*/) {}
    virtual void SetSpringParticles(const std::vector<SpringParticle*>* /*particles*/,
                                    const std::vector<Spring*>* /*springs*/) {}
    virtual void SetCapturedDab() {}
    virtual void setBrushMetrics(const GhostMetrics& /*metrics*/) {}

    // The dab's extent in view pixels for a 16.16 radius already scaled to the
    // window; both extents come out equal.
    void getDabSize(int size, short& width, short& height) const;

    int32_t getLastX() const { return lastX; }
    int32_t getLastY() const { return lastY; }
    bool isWindowValid() const { return windowValid; }
    EditArea* getEditArea() const { return editArea; }
    // The owner the ghost was handed (null: the stand-ins).
    Brush::IActiveBrushOwner* shownOwner() const { return shown; }

protected:
    // The brush the ghost shows and the engine that draws its dab, of the
    // owner it was handed.
    const Brush::brush_def_record& ghostBrush() const;
    Brush::brush_engine& ghostEngine() const;

    bool visible = false;
    bool windowValid = false;
    int32_t lastX = 0;
    int32_t lastY = 0;
    EditArea* editArea;

private:
    Brush::IActiveBrushOwner* shown;
    // The owner a ghost handed none shows: the base answers the engine's
    // stand-ins and holds nothing of its own.
    mutable Brush::IActiveBrushOwner standins;
};

// The extent rule alone: a dab type and a 16.16 radius give one side length,
// divided by the display scale (which must be at least 1).
short dab_extent(int dabType, int size, int displayScale);

} // namespace Zantiq::Orvella::Document
