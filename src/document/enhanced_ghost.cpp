#include "document/enhanced_ghost.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "brush/engine/engine_context.h"
#include "document/edit_area.h"

namespace Zantiq::Orvella::Document {

namespace {

const brush_def_record& brush() { return glbOrvella.bdef; }

double mapped_tilt(double tilt) {
    return glbFunc.GetMappedTiltHelper ? glbFunc.GetMappedTiltHelper(tilt) : 0.0;
}

// The current edit area's view scale, 1 without one.
float current_view_scale() {
    EditArea* area = EditArea::GetCurrent();
    return area && area->GetCanvas() ? area->GetCanvas()->zoom / 65536.0f : 1.0f;
}

int at_least_one(double v) { return std::max(1, static_cast<int>(v)); }

GhostLookup sLookup = nullptr;

} // namespace

double IGhostServices::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool is_flow_dab(int t) { return t == 37 || t == 41 || t == 45 || t == 49; }
bool is_orbit_dab(int t) { return t == 36 || t == 40 || t == 44 || t == 48; }
bool is_spring_dab(int t) { return t == 38 || t == 42 || t == 46 || t == 50; }
bool is_particle_dab(int t) { return is_flow_dab(t) || is_orbit_dab(t) || is_spring_dab(t); }
bool is_flat_dab(int t) { return t == 9 || t == 21 || t == 27 || t == 33; }
bool is_palette_knife_dab(int t) { return t == 10 || t == 22 || t == 28; }
bool is_deformable_capable_dab(int t) {
    switch (t) {
    case 8: case 9: case 10: case 11: case 20: case 21: case 22: case 23:
    case 26: case 27: case 28: case 29: case 32: case 33: case 52:
        return true;
    default:
        return false;
    }
}

bool ghost_squeeze_active() {
    const brush_def_record& b = brush();
    const bool squeezed = b.max_x_squeeze < 1.0f || b.max_y_squeeze < 1.0f ||
                          b.min_x_squeeze < 1.0f || b.min_y_squeeze < 1.0f;
    const bool squeezable = b.dab_type == 0 || b.dab_type == 4 || b.dab_type == 6;
    return squeezed && squeezable && b.stroke_type != 3;
}

CEnhancedBrushGhost::UpdateRadiusParams CEnhancedBrushGhost::UpdateRadiusParams::fromCurrentBrush() {
    const brush_def_record& b = brush();
    UpdateRadiusParams p;
    p.radius = b.radius;
    p.baseAngle = b.base_angle;
    p.thinness = b.thinness;
    p.roundness = 1.0f; // the brush record keeps no roundness: a deformable dab shows round
    p.minYSqueeze = b.min_y_squeeze;
    p.maxYSqueeze = b.max_y_squeeze;
    p.minXSqueeze = b.min_x_squeeze;
    p.maxXSqueeze = b.max_x_squeeze;
    return p;
}

CEnhancedBrushGhost::CEnhancedBrushGhost(EditArea* area) : CBrushGhost(area) {
    if (GhostServices::get().audioExpressionEnabled())
        onAudioExpressionEnabled();
}

CEnhancedBrushGhost::~CEnhancedBrushGhost() {
    windowValid = false;
    if (audioTimer != 0)
        GhostServices::get().stopTimer(audioTimer);
}

void CEnhancedBrushGhost::move(DocPoint p) {
    visible = false;
    if (p.h == lastX && p.v == lastY)
        return;
    if (!windowValid) {
        // Only the current document builds its surface.
        if (EditArea::GetCurrent() == editArea)
            windowValid = createWindow(p);
        if (!windowValid)
            return;
    }
    lastX = p.h;
    lastY = p.v;
    visible = true;
}

void CEnhancedBrushGhost::invalidate() {
    if (windowValid) {
        windowValid = false;
        dispose();
    }
}

void CEnhancedBrushGhost::initRadius() {
    if (!adjustmentMode)
        updateRadius(UpdateRadiusParams::fromCurrentBrush());
}

void CEnhancedBrushGhost::SetFlowParticles(unsigned count, const FlowParticle* particles) {
    flowCount = std::min(count, static_cast<unsigned>(maxParticles));
    flowParticles = particles;
    particleCenterX = particleCenterY = 0.0f;
    peakOpacity = (flowOpacityAtMax - flowOpacityAtZero) / maxParticles * flowCount + flowOpacityAtZero;
    windowValid = false;
}

void CEnhancedBrushGhost::SetOrbitParticles(unsigned count, const OrbitParticle* particles) {
    orbitCount = std::min(count, static_cast<unsigned>(maxParticles));
    orbitParticles = particles;
    particleCenterX = particleCenterY = 0.0f;
    peakOpacity = (orbitOpacityAtMax - orbitOpacityAtZero) / maxParticles * orbitCount + orbitOpacityAtZero;
    windowValid = false;
}

void CEnhancedBrushGhost::SetSpringParticles(const std::vector<SpringParticle*>* particles,
                                             const std::vector<Spring*>* springList) {
    springParticles = particles;
    springs = springList;
    particleCenterX = particleCenterY = 0.0f;
    peakOpacity = 1.0f;
    windowValid = false;
}

bool CEnhancedBrushGhost::shouldDisplayFlowParticles() const {
    return is_flow_dab(brush().dab_type) && flowParticles != nullptr;
}
bool CEnhancedBrushGhost::shouldDisplayOrbitParticles() const {
    return is_orbit_dab(brush().dab_type) && orbitParticles != nullptr;
}
bool CEnhancedBrushGhost::shouldDisplaySpringParticles() const {
    return is_spring_dab(brush().dab_type) && springParticles != nullptr;
}
bool CEnhancedBrushGhost::shouldDisplayParticles() const {
    return shouldDisplayFlowParticles() || shouldDisplayOrbitParticles() ||
           shouldDisplaySpringParticles();
}
bool CEnhancedBrushGhost::shouldDisplayRake() const { return brush().stroke_type == 2; }

void CEnhancedBrushGhost::setBrushMetrics(const GhostMetrics& m) {
    // A rake and a particle brush with its particles redraw on every update.
    bool changed = shouldDisplayRake() || shouldDisplayParticles();
    const float t = m.tilt * 90.0f;
    if (std::fabs(tiltDegrees - t) > 2.0f) {
        tiltDegrees = t;
        changed = true;
    }
    const float b = 360.0f - m.bearing * 360.0f;
    if (std::fabs(bearingDegrees - b) > 4.0f) {
        bearingDegrees = b;
        changed = true;
    }
    const float r = 360.0f - m.rotation * 360.0f;
    if (std::fabs(rotationDegrees - r) > 4.0f) {
        rotationDegrees = r;
        changed = true;
    }
    if (!changed)
        return;
    if (ghost_squeeze_active())
        updateRadius(UpdateRadiusParams::fromCurrentBrush());
    if (shouldDisplayFlowParticles()) {
        particleCenterX = static_cast<float>(lastX);
        particleCenterY = static_cast<float>(lastY);
    }
    redrawWindow();
}

void CEnhancedBrushGhost::updateRadius(const UpdateRadiusParams& p) {
    const brush_def_record& b = brush();
    const int type = b.dab_type;
    float size = p.radius;
    float scale = current_view_scale();
    if (is_particle_dab(type) && !adjustmentMode) {
        size = particleBrushSize;
        scale = 1.0f;
    }
    int s = static_cast<int>(static_cast<int>(size * 65536.0f + 0.5f) * scale);
    if (is_flat_dab(type))
        s = static_cast<int>(s * kFlatSizeCorrector);
    short extentY = 0, extentX = 0;
    getDabSize(s, extentY, extentX);
    int ey = extentY, ex = extentX;
    const float degrees = p.baseAngle * 180.0f / static_cast<float>(M_PI);
    if (is_flat_dab(type)) {
        ex = at_least_one(ex * 0.3);
        baseRotation = 0.0f;
    } else if ((b.behavior_flags & kDeformableBrushFlag) && is_deformable_capable_dab(type)) {
        ex = at_least_one(ex * (p.roundness > 0.15f ? p.roundness : 0.15f));
        baseRotation = 0.0f;
    } else if (is_palette_knife_dab(type)) {
        ey = at_least_one(ey * 0.05);
        baseRotation = 0.0f;
    } else if (ghost_squeeze_active()) {
        const double m = mapped_tilt(tiltDegrees / 90.0);
        ey = at_least_one(ey * (p.maxYSqueeze + (p.minYSqueeze - p.maxYSqueeze) * m));
        ex = at_least_one(ex * (p.maxXSqueeze + (p.minXSqueeze - p.maxXSqueeze) * m));
        baseRotation = 360.0f - degrees;
    } else {
        ey = at_least_one(ey * p.thinness);
        baseRotation = 360.0f - degrees;
    }
    updateRadiusDirect(ey * 0.5f, ex * 0.5f);
}

float CEnhancedBrushGhost::getNibRotation() const {
    const brush_def_record& b = brush();
    if (is_flat_dab(b.dab_type)) {
        if (b.angle_animator == 7)
            return std::fmod(bearingDegrees, 360.0f);
        if (b.angle_animator == 8)
            return std::fmod(rotationDegrees, 360.0f);
        return 0.0f;
    }
    return std::fmod(baseRotation + rotationDegrees, 360.0f);
}

bool CEnhancedBrushGhost::shouldRotateNib(float degrees) const {
    const brush_def_record& b = brush();
    if (is_palette_knife_dab(b.dab_type) || b.stroke_type == 2 || is_particle_dab(b.dab_type))
        return false;
    return degrees > 0.0f && degrees < 360.0f;
}

float CEnhancedBrushGhost::getParticleOpacity(float x, float y) const {
    const float k = particleDotRadius + springLineWidth;
    const float ay = static_cast<float>(std::abs(static_cast<int>(y))) + k;
    const float ax = static_cast<float>(std::abs(static_cast<int>(x))) + k;
    const float d2 = ay * ay + ax * ax;
    if (d2 >= outerRadiusSquared)
        return 0.0f;
    if (d2 < innerRadiusSquared)
        return peakOpacity;
    return (outerRadiusSquared - d2) * opacitySlope;
}

float CEnhancedBrushGhost::audioRingThickness() const {
    return GhostServices::get().floatDefault("audio-expression-ring-thickness", 5.0f);
}

float CEnhancedBrushGhost::audioRingOffset() const {
    return GhostServices::get().floatDefault("audio-expression-ring-offset", 5.0f);
}

bool CEnhancedBrushGhost::shouldDrawAudioExpressionRing() const {
    if (painting || !GhostServices::get().audioExpressionEnabled())
        return false;
    return audioRingThickness() >= 0.1f;
}

void CEnhancedBrushGhost::onAudioExpressionEnabled() {
    if (audioTimer != 0)
        return;
    audioTimer = GhostServices::get().startTimer(0.1, true, [this] {
        if (GhostServices::get().audioExpressionEnabled())
            redrawWindow();
    });
}

void CEnhancedBrushGhost::onAudioExpressionDisabled() {
    if (audioTimer != 0)
        GhostServices::get().stopTimer(audioTimer);
    audioTimer = 0;
    redrawWindow();
}

void CEnhancedBrushGhost::estimateWindowSize(int& width, int& height) {
    float size = std::max(radiusX, radiusY);
    const bool ring = shouldDrawAudioExpressionRing();
    if (ring)
        size += audioRingRadiusIncrement();
    if (ghost_squeeze_active()) {
        const brush_def_record& b = brush();
        const double m = mapped_tilt(1.0);
        size = std::max(size, static_cast<float>(size * (b.max_y_squeeze + (b.min_y_squeeze - b.max_y_squeeze) * m)));
        size = std::max(size, static_cast<float>(size * (b.max_x_squeeze + (b.min_x_squeeze - b.max_x_squeeze) * m)));
    }
    width = height = static_cast<int>(2.0f * getMarkerDiameter() +
                                      2.0f * std::max(getMaxIndicatorLength(), size));
    const float radius = brush().radius;
    float limit = 0.0f, factor = 3.0f;
    if (shouldDisplayFlowParticles())
        limit = maxFlowWindow;
    else if (shouldDisplayOrbitParticles())
        limit = maxOrbitWindow;
    else if (shouldDisplaySpringParticles())
        limit = maxSpringWindow, factor = 4.0f;
    if (limit > 0.0f) {
        particleWindowSize = static_cast<int>(std::max(minParticleWindow, std::min(factor * radius, limit)));
        const float S = static_cast<float>(particleWindowSize);
        outerRadiusSquared = S * S / 4.0f;
        const float inner = opaqueFraction * S / 2.0f;
        innerRadiusSquared = inner * inner;
        opacitySlope = peakOpacity / (outerRadiusSquared - innerRadiusSquared);
    }
}

void SetGhostLookup(GhostLookup lookup) { sLookup = lookup; }

CBrushGhost* GetAreaGhost(EditArea* area) { return area && sLookup ? sLookup(area) : nullptr; }

namespace {
CBrushGhost* current_ghost() { return GetAreaGhost(EditArea::GetCurrent()); }
} // namespace

void SetFlowParticlesGhost(unsigned count, const FlowParticle* particles) {
    if (CBrushGhost* g = current_ghost())
        g->SetFlowParticles(count, particles);
}
void SetOrbitParticlesGhost(unsigned count, const OrbitParticle* particles) {
    if (CBrushGhost* g = current_ghost())
        g->SetOrbitParticles(count, particles);
}
void SetSpringParticlesGhost(const std::vector<SpringParticle*>* particles,
                             const std::vector<Spring*>* springList) {
    if (CBrushGhost* g = current_ghost())
        g->SetSpringParticles(particles, springList);
}

} // namespace Zantiq::Orvella::Document
