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

    explicit CBrushGhost(EditArea* area) : editArea(area) {}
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

protected:
    // The brush the ghost shows and the engine that draws its dab, as the
    // ghost services hand them.
    static const Brush::brush_def_record& ghostBrush();
    static Brush::brush_engine& ghostEngine();

    bool visible = false;
    bool windowValid = false;
    int32_t lastX = 0;
    int32_t lastY = 0;
    EditArea* editArea;
};

// The extent rule alone: a dab type and a 16.16 radius give one side length,
// divided by the display scale (which must be at least 1).
short dab_extent(int dabType, int size, int displayScale);

} // namespace Zantiq::Orvella::Document
