// The enhanced brush ghost's model: the dab ellipse from the current brush and
// the pen (half-axes, nib rotation, tilt-driven squeeze), the particles of a
// particle brush, the audio ring and the size of the surface it needs. How the
// ghost is drawn is left to a derived class.
#pragma once

#include <functional>
#include <memory>

#include "brushdef/brushdef_forward.h"
#include "document/brush_ghost.h"
#include "platform/core/registered.h"

using brush_def_record = Zantiq::Orvella::BrushDef::BrushDefinition;

namespace Zantiq::Orvella::Document {

// What the ghosts ask of the rest of the program: audio expression, the
// application defaults they read and the repeating timers of the main loop.
// Headless: audio off, defaults as given, timers that never fire (tests
// register their own and fire them).
class IGhostServices {
public:
    virtual ~IGhostServices() = default;
    virtual bool audioExpressionEnabled() { return false; }
    virtual float audioLevel() { return 0.0f; }
    // The audio ring's colour for the level now, 0xAARRGGBB.
    virtual uint32_t audioRingColor() { return 0xffffffffu; }
    virtual float floatDefault(const char* /*key*/, float fallback) { return fallback; }
    // Starts a timer of the main loop, repeating or firing once; returns an
    // id for stopTimer (0: none made).
    virtual int startTimer(double /*seconds*/, bool /*repeat*/, std::function<void()> /*fire*/) {
        return 0;
    }
    virtual void stopTimer(int /*id*/) {}
    // A monotonic clock in seconds.
    virtual double now();
    // The active monitor's size in pixels; 0 when unknown.
    virtual int monitorWidth() { return 0; }
    virtual int monitorHeight() { return 0; }
    // The colour of the screen under a window point of the area, 0x00RRGGBB;
    // headless black.
    virtual uint32_t screenPixel(EditArea& /*area*/, int /*x*/, int /*y*/) { return 0; }
    // Around the standard ghost's dab rendering, the tool's own brush (the
    // eraser's, ...) stands in for the main brush; headless there is none.
    virtual void substituteToolBrush() {}
    virtual void restoreMainBrush() {}
};
using GhostServices = Registered<IGhostServices>;

// Dab-type families the ghost shapes by.
bool is_particle_dab(int dabType);
bool is_flow_dab(int dabType);
bool is_orbit_dab(int dabType);
bool is_spring_dab(int dabType);
bool is_flat_dab(int dabType);
bool is_palette_knife_dab(int dabType);
bool is_deformable_capable_dab(int dabType);
// Squeeze shapes the dab: a squeezable dab type, a squeeze below 1 and a
// stroke type other than the image hose.
bool ghost_squeeze_active(const brush_def_record& b);

// A rake's teeth around the ghost centre in view pixels, from their ring
// angles and the ring's turn (16.16 radians) and the stroke direction; and
// the teeth at the rake's two ends, the leftmost and the rightmost.
void rake_offsets(const float* angles, int n, int32_t currentDirection, int32_t strokeDirection,
                  const brush_def_record& brush, float (*out)[2]);
void rake_ends(const float (*offsets)[2], int n, int& first, int& last);

constexpr float kFlatSizeCorrector = 0.9f;
constexpr int32_t kDeformableBrushFlag = 0x400000;

class CEnhancedBrushGhost : public CBrushGhost {
public:
    struct UpdateRadiusParams {
        float radius = 0.0f;
        float baseAngle = 0.0f; // radians
        float thinness = 1.0f;
        float roundness = 1.0f;
        float minYSqueeze = 1.0f;
        float maxYSqueeze = 1.0f;
        float minXSqueeze = 1.0f;
        float maxXSqueeze = 1.0f;
        // The radius, angle, thinness and squeezes of `brush`.
        static UpdateRadiusParams of(const brush_def_record& brush);
    };

    explicit CEnhancedBrushGhost(EditArea* area, Brush::IActiveBrushOwner* shown = nullptr);
    ~CEnhancedBrushGhost() override;

    void paintingStarted() override { painting = true; }
    void paintingEnded() override { painting = false; }
    void move(DocPoint p) override;
    void draw(IOverlayContext&) override {}
    void invalidate() override;
    bool isGhostVisible() const override { return visible; }
    void SetFlowParticles(unsigned count, const FlowParticle* particles) override;
    void SetOrbitParticles(unsigned count, const OrbitParticle* particles) override;
    void SetSpringParticles(const std::vector<SpringParticle*>* particles,
                            const std::vector<Spring*>* springs) override;
    void SetCapturedDab() override {}
    void setBrushMetrics(const GhostMetrics& m) override;

    virtual void updateRadius(const UpdateRadiusParams& p);
    virtual void setAdjustmentMode(bool on, bool fill) {
        adjustmentMode = on;
        adjustmentFill = fill;
    }
    // Opacity 0..1 and colour packed 0xTTRRGGBB (only red, green, blue used).
    virtual void setOpacity(float opacity, uint32_t color) {
        adjustmentOpacity = opacity;
        adjustmentColor = color;
    }
    virtual void setRotation(float degrees) { rotationDegrees = degrees; }
    virtual bool createWindow(DocPoint p) = 0;
    virtual void dispose() { windowValid = false; }
    virtual void estimateWindowSize(int& width, int& height);
    virtual void initRadius();
    virtual void redrawWindow() = 0;
    virtual void updateRadiusDirect(float a, float b) {
        radiusY = a;
        radiusX = b;
    }
    virtual float getMaxIndicatorLength() = 0;
    virtual float getMarkerDiameter() = 0;

    bool shouldDisplayParticles() const;
    bool shouldDisplayFlowParticles() const;
    bool shouldDisplayOrbitParticles() const;
    bool shouldDisplaySpringParticles() const;
    bool shouldDisplayRake() const;
    // Positions of a rake's teeth around the ghost centre (view pixels) and
    // the two teeth at its ends; only for the rake stroke type.
    void updateBristleOffsets(const brush_def_record& brush);
    int getBristleCount() const { return bristleCount; }
    float getBristleX(int i) const { return bristleOffsets[i][0]; }
    float getBristleY(int i) const { return bristleOffsets[i][1]; }
    int getFirstBristle() const { return firstBristle; }
    int getLastBristle() const { return lastBristle; }
    float getNibRotation() const;
    bool shouldRotateNib(float degrees) const;
    float getParticleOpacity(float x, float y) const;
    // Particle positions (painted layer) to edit-area window coordinates,
    // relative to an origin cached first.
    void initConvertParticlePosToGhost(float originX, float originY);
    void convertParticlePosToGhost(float& x, float& y) const;
    // The point orbit and spring particles gather around, kept near the first
    // particle; an empty list leaves it where it was.
    void updateCenterForOrbitParticles();
    void updateCenterForSpringParticles();
    float getParticleCenterX() const { return particleCenterX; }
    float getParticleCenterY() const { return particleCenterY; }

    bool shouldDrawAudioExpressionRing() const;
    float audioRingThickness() const;
    float audioRingOffset() const;
    float audioRingRadiusIncrement() const { return audioRingThickness() + audioRingOffset(); }
    // Audio expression switched on or off: the ring's redraw timer runs while on.
    void onAudioExpressionEnabled();
    void onAudioExpressionDisabled();
    bool audioTimerRunning() const { return audioTimer != 0; }

    float getRadiusX() const { return radiusX; }
    float getRadiusY() const { return radiusY; }
    float getTiltDegrees() const { return tiltDegrees; }
    float getBearingDegrees() const { return bearingDegrees; }
    float getRotationDegrees() const { return rotationDegrees; }
    float getBaseRotation() const { return baseRotation; }
    bool isAdjustmentMode() const { return adjustmentMode; }
    bool isAdjustmentFill() const { return adjustmentFill; }
    float getAdjustmentOpacity() const { return adjustmentOpacity; }
    uint32_t getAdjustmentColor() const { return adjustmentColor; }
    unsigned getFlowCount() const { return flowCount; }
    unsigned getOrbitCount() const { return orbitCount; }
    float getPeakOpacity() const { return peakOpacity; }
    int getParticleWindowSize() const { return particleWindowSize; }
    bool isPainting() const { return painting; }
    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }

protected:
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    float radiusX = 30.0f;
    float radiusY = 30.0f;
    float tiltDegrees = 0.0f;
    float bearingDegrees = 0.0f;
    float rotationDegrees = 0.0f;
    float baseRotation = 0.0f;
    static constexpr int kMaxBristles = 30;
    float bristleOffsets[kMaxBristles][2] = {};
    int32_t bristleCount = 0;
    int32_t firstBristle = 0;
    int32_t lastBristle = 0;
    bool adjustmentMode = false;
    bool adjustmentFill = true;
    float adjustmentOpacity = 0.0f;
    uint32_t adjustmentColor = 0xff000000u;
    int32_t particleWindowSize = 0;
    float centerDotRadius = 3.0f;
    float particleBrushSize = 20.0f;
    float particleDotRadius = 2.0f;
    float springLineWidth = 2.0f;
    float particleCenterX = 0.0f;
    float particleCenterY = 0.0f;
    float opaqueFraction = 0.8f;
    float flowOpacityAtMax = 1.0f, flowOpacityAtZero = 1.0f;
    float orbitOpacityAtMax = 1.0f, orbitOpacityAtZero = 1.0f;
    float peakOpacity = 1.0f;
    float minParticleWindow = 100.0f;
    float maxFlowWindow = 500.0f, maxOrbitWindow = 500.0f, maxSpringWindow = 500.0f;
    float innerRadiusSquared = 0.0f, outerRadiusSquared = 0.0f, opacitySlope = 0.0f;
    int32_t maxParticles = 100;
    unsigned flowCount = 0;
    unsigned orbitCount = 0;
    const FlowParticle* flowParticles = nullptr;
    const OrbitParticle* orbitParticles = nullptr;
    const std::vector<SpringParticle*>* springParticles = nullptr;
    const std::vector<Spring*>* springs = nullptr;
    bool painting = false;
    int audioTimer = 0;
    // The cached view transform of the particles: scale, rotation, picture
    // centre and the window point it maps to less the origin.
    float viewScale = 1.0f, viewCos = 1.0f, viewSin = 0.0f;
    float viewCentre[2] = {0, 0};
    float viewTranslation[2] = {0, 0};

private:
    void pullCenterTowards(float px, float py);
};

// The ghost each edit area on screen owns; the on-screen edit areas register
// it. By default an area has none.
class IAreaGhosts {
public:
    virtual ~IAreaGhosts() = default;
    virtual CBrushGhost* GhostOf(EditArea*) { return nullptr; }
};
using AreaGhosts = Registered<IAreaGhosts>;

// The host callbacks the particle brushes report through: each reaches the
// current edit area's ghost, when there is one.
// The edit area's own ghost, or null.
CBrushGhost* GetAreaGhost(EditArea* area);
// Draws the edit area's ghost, when it has one, in its overlay.
void draw_brush_ghost(IOverlayContext& context, EditArea& area);
void SetFlowParticlesGhost(unsigned count, const FlowParticle* particles);
void SetOrbitParticlesGhost(unsigned count, const OrbitParticle* particles);
void SetSpringParticlesGhost(const std::vector<SpringParticle*>* particles,
                             const std::vector<Spring*>* springs);

// Registers the document's answer to the particle brushes' position reports
// (brush/particles/particle_ghost.h): it keeps a copy of the positions as the
// records above and hands them to the current edit area's ghost (once).
void install_particle_ghost();

} // namespace Zantiq::Orvella::Document
