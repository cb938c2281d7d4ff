/*
 * Works out the shape, position and opacity of the brush cursor over an edit area, and feeds it
 * the particles the engine reports. Tilt, bearing and rotation arrive through setBrushMetrics,
 * which recomputes the nib, the rake teeth and the particle centre before redrawing. Particle
 * reports are copied by DocumentParticleGhost, handed as pointers to the current edit area's
 * ghost, and mark its window invalid so that a later move builds it again. estimateWindowSize also
 * sets the fade limits getParticleOpacity reads, so it has to run after the particle setters and
 * before an opacity is asked for.
 */
#include "document/enhanced_ghost.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/engine_host.h"
#include "brush/media/rake_brush.h"
#include "brush/particles/particle_ghost.h"
#include "document/edit_area.h"
#include "platform/classic/fix_math.h"

namespace Zantiq::Orvella::Document {

namespace {

double mapped_tilt(double tilt) {
    return Brush::EngineToolHost::get().mapped_tilt(tilt);
}

// The current edit area's view scale, 1 without one.
float current_view_scale() {
    // The zoom is 16.16 fixed point: 65536 is a scale of 1, 131072 a scale of 2.
    EditArea* area = EditArea::GetCurrent();
    return area && area->GetCanvas() ? area->GetCanvas()->zoom / 65536.0f : 1.0f;
}

int at_least_one(double v) { return std::max(1, static_cast<int>(v)); }

} // namespace

double IGhostServices::now() {
    using namespace std::chrono;
    // A steady clock has no fixed starting date, so only the difference between two readings means
    // anything; in return, changes of the system time do not disturb it.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool is_flow_dab(int t) { return t == 37 || t == 41 || t == 45 || t == 49; }
bool is_orbit_dab(int t) { return t == 36 || t == 40 || t == 44 || t == 48; }
bool is_spring_dab(int t) { return t == 38 || t == 42 || t == 46 || t == 50; }
bool is_particle_dab(int t) { return is_flow_dab(t) || is_orbit_dab(t) || is_spring_dab(t); }
bool is_flat_dab(int t) { return t == 9 || t == 21 || t == 27 || t == 33; }
bool is_palette_knife_dab(int t) { return t == 10 || t == 22 || t == 28; }
// The flat and palette-knife types are in this list too. updateRadius tests flat before deformable
// and deformable before palette knife, so its order of branches decides which shape such a type
// gets.
bool is_deformable_capable_dab(int t) {
    switch (t) {
    case 8: case 9: case 10: case 11: case 20: case 21: case 22: case 23:
    case 26: case 27: case 28: case 29: case 32: case 33: case 52:
        return true;
    default:
        return false;
    }
}

// One factor below 1 is enough; with all four at 1 or more the nib keeps its size whatever the
// tilt. Dab types 0, 4 and 6 belong to no other special shape in updateRadius, so this test does
// not compete with the earlier branches there.
bool ghost_squeeze_active(const brush_def_record& b) {
    const bool squeezed = b.max_x_squeeze < 1.0f || b.max_y_squeeze < 1.0f ||
                          b.min_x_squeeze < 1.0f || b.min_y_squeeze < 1.0f;
    const bool squeezable = b.dab_type == 0 || b.dab_type == 4 || b.dab_type == 6;
    return squeezed && squeezable && b.stroke_type != 3;
}

CEnhancedBrushGhost::UpdateRadiusParams CEnhancedBrushGhost::UpdateRadiusParams::of(const brush_def_record& b) {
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

CEnhancedBrushGhost::CEnhancedBrushGhost(EditArea* area, Brush::IActiveBrushOwner* shown) : CBrushGhost(area, shown) {
    if (GhostServices::get().audioExpressionEnabled())
        onAudioExpressionEnabled();
}

CEnhancedBrushGhost::~CEnhancedBrushGhost() {
    windowValid = false;
    // The timer's callback holds a plain pointer to this object, so it must be stopped before the
    // object goes.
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
    // Stored only once the window exists: after a failed createWindow the old position stands, and
    // a further call with the same point tries again instead of returning early.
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
    // While a size is being adjusted the shown radius is left alone, so the brush record does not
    // overwrite it.
    if (!adjustmentMode)
        updateRadius(UpdateRadiusParams::of(ghostBrush()));
}

// Keeps the pointer, not a copy: the array must stay alive and in place until the next call. The
// opacity runs in a straight line from flowOpacityAtZero for no particles to flowOpacityAtMax at
// maxParticles, so half the maximum gives the value midway. The count is capped first, which keeps
// the opacity within those two ends.
void CEnhancedBrushGhost::SetFlowParticles(unsigned count, const FlowParticle* particles) {
    flowCount = std::min(count, static_cast<unsigned>(maxParticles));
    flowParticles = particles;
    particleCenterX = particleCenterY = 0.0f;
    peakOpacity = (flowOpacityAtMax - flowOpacityAtZero) / maxParticles * flowCount + flowOpacityAtZero;
    windowValid = false;
}

// Works as for flow particles, with the orbit opacities. The capped count also sets the weights in
// updateCenterForOrbitParticles.
void CEnhancedBrushGhost::SetOrbitParticles(unsigned count, const OrbitParticle* particles) {
    orbitCount = std::min(count, static_cast<unsigned>(maxParticles));
    orbitParticles = particles;
    particleCenterX = particleCenterY = 0.0f;
    peakOpacity = (orbitOpacityAtMax - orbitOpacityAtZero) / maxParticles * orbitCount + orbitOpacityAtZero;
    windowValid = false;
}

// Both vectors are kept by pointer and must outlive their use here. The count is not capped and
// does not affect the opacity, which is full.
void CEnhancedBrushGhost::SetSpringParticles(const std::vector<SpringParticle*>* particles,
                                             const std::vector<Spring*>* springList) {
    springParticles = particles;
    springs = springList;
    particleCenterX = particleCenterY = 0.0f;
    peakOpacity = 1.0f;
    windowValid = false;
}

// Both conditions matter: the particles handed over may belong to a kind the present brush does
// not use, and a null pointer is how a setter switches the display off. The orbit and spring tests
// follow the same rule.
bool CEnhancedBrushGhost::shouldDisplayFlowParticles() const {
    return is_flow_dab(ghostBrush().dab_type) && flowParticles != nullptr;
}
bool CEnhancedBrushGhost::shouldDisplayOrbitParticles() const {
    return is_orbit_dab(ghostBrush().dab_type) && orbitParticles != nullptr;
}
bool CEnhancedBrushGhost::shouldDisplaySpringParticles() const {
    return is_spring_dab(ghostBrush().dab_type) && springParticles != nullptr;
}
bool CEnhancedBrushGhost::shouldDisplayParticles() const {
    return shouldDisplayFlowParticles() || shouldDisplayOrbitParticles() ||
           shouldDisplaySpringParticles();
}
bool CEnhancedBrushGhost::shouldDisplayRake() const { return ghostBrush().stroke_type == 2; }

void CEnhancedBrushGhost::setBrushMetrics(const GhostMetrics& m) {
    // A rake and a particle brush with its particles redraw on every update.
    bool changed = shouldDisplayRake() || shouldDisplayParticles();
    const float t = m.tilt * 90.0f;
    // Compared with the last accepted value, not the last one received, so a slow drift adds up
    // until it passes the threshold, while small jitter causes no redraw.
    if (std::fabs(tiltDegrees - t) > 2.0f) {
        tiltDegrees = t;
        changed = true;
    }
    // Bearing and rotation are fractions of a turn and are mirrored here: 0.25 becomes 270
    // degrees. A value of 0 becomes 360, which getNibRotation brings back to 0.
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
    // Of the nib shapes only the squeezed one takes its size from the tilt, so the others keep
    // their radii.
    if (ghost_squeeze_active(ghostBrush()))
        updateRadius(UpdateRadiusParams::of(ghostBrush()));
    updateBristleOffsets(ghostBrush());
    if (shouldDisplayFlowParticles()) {
        particleCenterX = static_cast<float>(lastX);
        particleCenterY = static_cast<float>(lastY);
    }
    // The orbit and spring centres come from the particles themselves, the flow centre from the
    // last stored position. Each call returns at once for another kind of brush, and both must
    // precede the redraw, which should see the new centre.
    updateCenterForOrbitParticles();
    updateCenterForSpringParticles();
    redrawWindow();
}

// Turns a brush size into the two radii of the nib on screen: the size is scaled by the view,
// getDabSize gives the full extents, one branch narrows them for the dab's shape, and the halves
// are stored. The first matching branch wins.
void CEnhancedBrushGhost::updateRadius(const UpdateRadiusParams& p) {
    const brush_def_record& b = ghostBrush();
    const int type = b.dab_type;
    float size = p.radius;
    float scale = current_view_scale();
    // A particle brush shows a fixed size that ignores the zoom, except during adjustment, when
    // the real radius has to be seen.
    if (is_particle_dab(type) && !adjustmentMode) {
        size = particleBrushSize;
        scale = 1.0f;
    }
    // Fixed point again: a radius of 10 gives 655360, and at a zoom of 2 the result is 1310720,
    // which is 20.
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
        // The roundness is held to at least 0.15, so a nearly flat dab still shows as a shape
        // rather than a line.
        ex = at_least_one(ex * (p.roundness > 0.15f ? p.roundness : 0.15f));
        baseRotation = 0.0f;
    } else if (is_palette_knife_dab(type)) {
        // The blade is a twentieth as thick as the dab: an extent of 50 gives 2, and one of 10
        // would give 0 but is held to 1.
        ey = at_least_one(ey * 0.05);
        baseRotation = 0.0f;
    } else if (ghost_squeeze_active(ghostBrush())) {
        const double m = mapped_tilt(tiltDegrees / 90.0);
        // Runs from the max factor at a mapped tilt of 0 to the min factor at 1. With max 1, min
        // 0.4 and a mapped tilt of 0.5 the factor is 0.7, so an extent of 40 becomes 28.
        ey = at_least_one(ey * (p.maxYSqueeze + (p.minYSqueeze - p.maxYSqueeze) * m));
        ex = at_least_one(ex * (p.maxXSqueeze + (p.minXSqueeze - p.maxXSqueeze) * m));
        baseRotation = 360.0f - degrees;
    } else {
        ey = at_least_one(ey * p.thinness);
        baseRotation = 360.0f - degrees;
    }
    updateRadiusDirect(ey * 0.5f, ex * 0.5f);
}

// Places each tooth on the line through the centre at right angles to the stroke. Its distance is
// its angle from the current direction times the spread. Angles and directions are radians in
// 16.16, and so is the spread until the final division.
void rake_offsets(const float* angles, int n, int32_t currentDirection, int32_t strokeDirection,
                  const brush_def_record& b, float (*out)[2]) {
    constexpr int32_t kHalfTurn = 205888; // pi in 16.16
    constexpr int32_t kFullTurn = 411776;
    const int64_t spread = static_cast<int64_t>(b.bristle_scale * b.radius * 65536.0 + 0.5);
    // A contact angle of 0 would divide by nothing: take the least step.
    const int64_t q = std::max<int64_t>(1, static_cast<int64_t>(b.contact_angle * 65536.0 + 0.5));
    // A quarter turn (102944) divided by the contact angle, held with 30 fraction bits; it
    // stretches a tooth at the contact angle out to a quarter turn.
    const int64_t k = static_cast<int64_t>(102944.0 / static_cast<double>(q) * 1073741824.0);
    const int64_t sine = FracSin(strokeDirection);
    const int64_t cosine = FracCos(strokeDirection);
    for (int i = 0; i < n; ++i) {
        // Brings the difference into half a turn either way, so a tooth just across the wrap stays
        // near: 3.0 less -3.0 is 393216, which becomes -18560, about -0.28. One correction
        // suffices only for differences below one and a half turns.
        int64_t a = static_cast<int64_t>(angles[i] - static_cast<float>(currentDirection));
        if (a < -kHalfTurn)
            a += kFullTurn;
        if (a > kHalfTurn)
            a -= kFullTurn;
        // With a contact angle of 0.5 the factor is about 3.14, so a tooth 0.25 away (16384) moves
        // to 51472, about 0.79.
        a = static_cast<int64_t>(static_cast<double>(a) * static_cast<double>(k) / 1073741824.0);
        // Without pressure_radius the stretch is divided out again, and the tooth keeps its own
        // angle apart from what truncation lost.
        if (!b.pressure_radius && k != 0)
            a = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(k) * 1073741824.0);
        // Wide products: a tiny contact angle makes the steps very large.
        const __int128 t = static_cast<__int128>(a) * spread / 65536;
        // The sine and cosine carry 30 fraction bits, hence the division by 1073741824. For a
        // stroke direction of 0 the sine is 0 and the whole offset lies along y.
        out[i][0] = -static_cast<float>(static_cast<int64_t>(t * sine / 1073741824)) / 65536.0f;
        out[i][1] = static_cast<float>(static_cast<int64_t>(t * cosine / 1073741824)) / 65536.0f;
    }
}

// Needs at least one tooth; updateBristleOffsets returns earlier when there is none. Only x is
// compared, and strictly, so of two equal teeth the one already held stays. The search starts near
// the middle: for 4 teeth first is 1 and last is 3, for a single tooth both are 0.
void rake_ends(const float (*offsets)[2], int n, int& first, int& last) {
    const int h = n / 2;
    const bool even = (n % 2) == 0;
    first = h - (even ? 1 : 0);
    last = std::min(h + 1, n - 1);
    for (int v = 1; v < n; ++v) {
        if (even && v == h)
            continue;
        if (offsets[first][0] > offsets[v][0])
            first = v;
        if (offsets[v][0] > offsets[last][0])
            last = v;
    }
}

void CEnhancedBrushGhost::updateBristleOffsets(const brush_def_record& b) {
    if (b.stroke_type != 2)
        return;
    // Never more teeth than the engine's rake holds, nor than the ghost keeps.
    const Brush::rake_bristle* teeth = Brush::GetBristles();
    const int n = std::min<int>({b.njitter, Brush::GetBristleCount(), kMaxBristles});
    if (!teeth || n <= 0) {
        // With the count at 0, estimateWindowSize finds no teeth to reach for, and offsets left
        // from an earlier brush are not read there.
        bristleCount = 0;
        firstBristle = lastBristle = 0;
        return;
    }
    bristleCount = n;
    float angles[kMaxBristles];
    for (int i = 0; i < n; ++i)
        angles[i] = teeth[i].angle;
    // The rake turns with the direction of the current brush's stroke.
    const Brush::EngineContext& context = ghostEngine().context;
    const int32_t direction = context.stroke_direc ? *context.stroke_direc : 0;
    rake_offsets(angles, n, Brush::GetCurrentDirection(), direction, b, bristleOffsets);
    rake_ends(bristleOffsets, n, firstBristle, lastBristle);
}

// A flat nib follows the bearing or the rotation only if its angle_animator is 7 or 8, and
// otherwise stays level. Other nibs add the pen's rotation to the base angle: 315 and 90 give 405,
// which wraps to 45.
float CEnhancedBrushGhost::getNibRotation() const {
    const brush_def_record& b = ghostBrush();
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
    const brush_def_record& b = ghostBrush();
    if (is_palette_knife_dab(b.dab_type) || b.stroke_type == 2 || is_particle_dab(b.dab_type))
        return false;
    // 0 and 360 both mean no turn, so the drawing can skip it.
    return degrees > 0.0f && degrees < 360.0f;
}

// The range tests are negated so that a NaN, which fails every comparison, is caught as well. They
// also keep the casts to int below within range.
float CEnhancedBrushGhost::getParticleOpacity(float x, float y) const {
    // Positions come from the engine: nothing shows for one out of reach.
    if (!(std::fabs(x) < 1e9f) || !(std::fabs(y) < 1e9f))
        return 0.0f;
    const float k = particleDotRadius + springLineWidth;
    const float ay = static_cast<float>(std::abs(static_cast<int>(y))) + k;
    const float ax = static_cast<float>(std::abs(static_cast<int>(x))) + k;
    const float d2 = ay * ay + ax * ax;
    if (d2 >= outerRadiusSquared)
        return 0.0f;
    if (d2 < innerRadiusSquared)
        return peakOpacity;
    // Falls in a straight line over the squared distance, meeting peakOpacity at the inner radius
    // and 0 at the outer. With squares of 10000 and 6400 and a peak of 0.9, a squared distance of
    // 8200 gives 0.45.
    return (outerRadiusSquared - d2) * opacitySlope;
}

// Loads the view's transform for convertParticlePosToGhost, so it must run first and again after
// the view changes. The origin is subtracted from each result; 0, 0 leaves the positions in the
// space of window_centre.
void CEnhancedBrushGhost::initConvertParticlePosToGhost(float originX, float originY) {
    const Picture::canvas* c = editArea ? editArea->GetCanvas() : nullptr;
    if (!c) {
        viewScale = 1.0f, viewCos = 1.0f, viewSin = 0.0f;
        viewCentre[0] = viewCentre[1] = 0.0f;
        viewTranslation[0] = -originX;
        viewTranslation[1] = -originY;
        return;
    }
    const double theta = c->rotation / 65536.0;
    viewScale = c->zoom / 65536.0f;
    viewCos = static_cast<float>(std::cos(theta));
    viewSin = static_cast<float>(std::sin(theta));
    // The layers keep the canvas's own origin.
    viewCentre[0] = c->picture_centre[0] / 65536.0f;
    viewCentre[1] = c->picture_centre[1] / 65536.0f;
    viewTranslation[0] = c->window_centre[0] / 65536.0f - originX;
    viewTranslation[1] = c->window_centre[1] / 65536.0f - originY;
}

// Turns the point about the picture centre, scales it and moves it to the window centre. At a zoom
// of 2 without rotation, with centres (100, 100) and (400, 300) and origin 0, the point (110, 100)
// lands on (420, 300).
void CEnhancedBrushGhost::convertParticlePosToGhost(float& x, float& y) const {
    const float dx = x - viewCentre[0], dy = y - viewCentre[1];
    x = viewScale * (viewCos * dx + viewSin * dy) + viewTranslation[0];
    y = viewScale * (viewCos * dy - viewSin * dx) + viewTranslation[1];
}

// Moves the centre, on each axis separately, just far enough that the point lies in the opaque
// part with room for its dot and line. With k 80, a margin of 3 and the centre at 0, a point at
// 100 moves the centre to 23, leaving 77 between them.
void CEnhancedBrushGhost::pullCenterTowards(float px, float py) {
    const float k = 0.5f * particleWindowSize * opaqueFraction;
    const float margin = particleDotRadius + springLineWidth;
    float* centre[2] = {&particleCenterX, &particleCenterY};
    const float first[2] = {px, py};
    for (int axis = 0; axis < 2; ++axis) {
        float& c = *centre[axis];
        const float p = first[axis];
        if (c - k > p)
            c = p + k - margin;
        if (p > c + k)
            c = p - k + margin;
    }
}

void CEnhancedBrushGhost::updateCenterForOrbitParticles() {
    // No particles would mean a division by a total weight of 0 and a read of the first particle
    // below.
    if (!shouldDisplayOrbitParticles() || orbitCount == 0)
        return;
    // The first particle weighs most: n, n - 1, ..., 1.
    double sx = 0.0, sy = 0.0, total = 0.0;
    for (unsigned i = 0; i < orbitCount; ++i) {
        // Three particles weigh 3, 2 and 1: at x 0, 6 and 12 the centre is 24 / 6 = 4, not the
        // plain mean of 6.
        const double w = orbitCount - i;
        sx += w * orbitParticles[i].x;
        sy += w * orbitParticles[i].y;
        total += w;
    }
    float x = static_cast<float>(sx / total), y = static_cast<float>(sy / total);
    initConvertParticlePosToGhost(0.0f, 0.0f);
    convertParticlePosToGhost(x, y);
    particleCenterX = x;
    particleCenterY = y;
    float px = orbitParticles[0].x, py = orbitParticles[0].y;
    convertParticlePosToGhost(px, py);
    pullCenterTowards(px, py);
}

void CEnhancedBrushGhost::updateCenterForSpringParticles() {
    if (!shouldDisplaySpringParticles())
        return;
    const SpringParticle* first = nullptr;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (const SpringParticle* p : *springParticles) {
        if (!p)
            continue;
        if (!first) {
            first = p;
            left = right = p->x;
            top = bottom = p->y;
        }
        left = std::min(left, p->x), right = std::max(right, p->x);
        top = std::min(top, p->y), bottom = std::max(bottom, p->y);
    }
    // A list that is empty or holds only nulls leaves the centre as it was.
    if (!first)
        return;
    // The middle of the box around the points, moved half a unit in canvas coordinates before
    // conversion: 10 to 20 gives 15.5. The first point is then kept in view by pullCenterTowards.
    float x = (left + right) / 2.0f + 0.5f, y = (top + bottom) / 2.0f + 0.5f;
    initConvertParticlePosToGhost(0.0f, 0.0f);
    convertParticlePosToGhost(x, y);
    particleCenterX = x;
    particleCenterY = y;
    float px = first->x, py = first->y;
    convertParticlePosToGhost(px, py);
    pullCenterTowards(px, py);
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
    // A nonzero id means the timer already runs; a second one would lose the first id, and it
    // could no longer be stopped.
    if (audioTimer != 0)
        return;
    audioTimer = GhostServices::get().startTimer(0.1, true, [this] {
        // The timer keeps firing until it is stopped, so the setting is asked again on each tick.
        if (GhostServices::get().audioExpressionEnabled())
            redrawWindow();
    });
}

void CEnhancedBrushGhost::onAudioExpressionDisabled() {
    if (audioTimer != 0)
        GhostServices::get().stopTimer(audioTimer);
    // Cleared so that a later enable starts a new timer and the destructor does not stop this one
    // twice. The redraw then shows the ghost without waiting for a tick that will not come.
    audioTimer = 0;
    redrawWindow();
}

// Gives a square side large enough for the nib, rake, audio ring, markers and indicator. For a
// particle brush it also sets the particle window and its fade limits.
void CEnhancedBrushGhost::estimateWindowSize(int& width, int& height) {
    float size = std::max(radiusX, radiusY);
    const bool ring = shouldDrawAudioExpressionRing();
    if (shouldDisplayRake()) {
        // The rake reaches as far as its outermost teeth.
        updateBristleOffsets(ghostBrush());
        float far_x = 0.0f, far_y = 0.0f;
        for (int i = 0; i < bristleCount; ++i) {
            far_x = std::max(far_x, std::fabs(bristleOffsets[i][0]));
            far_y = std::max(far_y, std::fabs(bristleOffsets[i][1]));
        }
        const float scale = editArea && editArea->GetCanvas() ? editArea->GetCanvas()->zoom / 65536.0f : 1.0f;
        const float reach = scale * std::hypot(radiusX + far_x, radiusY + far_y);
        float r = std::min(radiusX, radiusY);
        if (ring)
            r += audioRingRadiusIncrement();
        size = std::max(size, r + reach);
    } else if (ring) {
        size += audioRingRadiusIncrement();
    }
    if (ghost_squeeze_active(ghostBrush())) {
        const brush_def_record& b = ghostBrush();
        // Measured at full tilt, whatever the present tilt, so the window need not grow as the pen
        // leans. The size can only increase here: a factor of 0.5 leaves 40 as it is, 1.5 makes it
        // 60.
        const double m = mapped_tilt(1.0);
        size = std::max(size, static_cast<float>(size * (b.max_y_squeeze + (b.min_y_squeeze - b.max_y_squeeze) * m)));
        size = std::max(size, static_cast<float>(size * (b.max_x_squeeze + (b.min_x_squeeze - b.max_x_squeeze) * m)));
    }
    width = height = static_cast<int>(2.0f * getMarkerDiameter() +
                                      2.0f * std::max(getMaxIndicatorLength(), size));
    const float radius = ghostBrush().radius;
    float limit = 0.0f, factor = 3.0f;
    if (shouldDisplayFlowParticles())
        limit = maxFlowWindow;
    else if (shouldDisplayOrbitParticles())
        limit = maxOrbitWindow;
    else if (shouldDisplaySpringParticles())
        limit = maxSpringWindow, factor = 4.0f;
    if (limit > 0.0f) {
        // A radius of 50 asks for 150, or 200 with springs, before the limit. The minimum is
        // applied last and so wins over the limit.
        particleWindowSize = static_cast<int>(std::max(minParticleWindow, std::min(factor * radius, limit)));
        const float S = static_cast<float>(particleWindowSize);
        outerRadiusSquared = S * S / 4.0f;
        const float inner = opaqueFraction * S / 2.0f;
        innerRadiusSquared = inner * inner;
        // Uses the peakOpacity left by the latest particle setter. The opaque fraction must stay
        // below 1, or the two squares would be equal and the divisor 0.
        opacitySlope = peakOpacity / (outerRadiusSquared - innerRadiusSquared);
    }
}

CBrushGhost* GetAreaGhost(EditArea* area) { return area ? AreaGhosts::get().GhostOf(area) : nullptr; }

void draw_brush_ghost(IOverlayContext& context, EditArea& area) {
    if (CBrushGhost* ghost = GetAreaGhost(&area))
        ghost->draw(context);
}

namespace {
CBrushGhost* current_ghost() { return GetAreaGhost(EditArea::GetCurrent()); }
} // namespace

// Reports reach only the ghost of the current edit area; with no area or no ghost they are
// dropped. The orbit and spring forms do the same.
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

namespace {

// The particle brushes' reports, copied into the records the ghost reads; the
// ghost keeps pointers into them until the next report of the same kind.
class DocumentParticleGhost final : public Brush::IParticleGhost {
public:
    // The coordinates come as x, y pairs. The records are resized and filled before the ghost gets
    // the pointer, since resizing can move them. An empty report passes null, which turns the
    // particle display off.
    void ShowParticles(Brush::ParticleGhostKind kind, unsigned count, const float* xy) override {
        if (xy == nullptr) count = 0;
        if (kind == Brush::ParticleGhostKind::Flow) {
            flow.resize(count);
            for (unsigned i = 0; i < count; ++i) flow[i] = {xy[2 * i], xy[2 * i + 1]};
            SetFlowParticlesGhost(count, count ? flow.data() : nullptr);
        } else if (kind == Brush::ParticleGhostKind::Orbit) {
            orbit.resize(count);
            for (unsigned i = 0; i < count; ++i) orbit[i] = {xy[2 * i], xy[2 * i + 1]};
            SetOrbitParticlesGhost(count, count ? orbit.data() : nullptr);
        } else {
            ShowSprings(count, xy, 0, nullptr);
        }
    }
    // The order matters because the records point into one another: the points get their final
    // size before links take their addresses, and the links are complete before linkList points at
    // them. Growing either vector later would leave those pointers dangling.
    void ShowSprings(unsigned count, const float* xy, unsigned springCount, const uint32_t* pairs) override {
        if (xy == nullptr) count = 0;
        if (pairs == nullptr) springCount = 0;
        springPoints.resize(count);
        for (unsigned i = 0; i < count; ++i) springPoints[i] = {xy[2 * i], xy[2 * i + 1]};
        springLinks.clear();
        for (unsigned i = 0; i < springCount; ++i) {
            const uint32_t a = pairs[2 * i], b = pairs[2 * i + 1];
            // A pair naming a point beyond the count is dropped, so linkList is sized by the links
            // kept, not by springCount.
            if (a < count && b < count) springLinks.push_back({&springPoints[a], &springPoints[b]});
        }
        pointList.resize(count);
        for (unsigned i = 0; i < count; ++i) pointList[i] = &springPoints[i];
        linkList.resize(springLinks.size());
        for (size_t i = 0; i < springLinks.size(); ++i) linkList[i] = &springLinks[i];
        SetSpringParticlesGhost(&pointList, &linkList);
    }
    // The ghost is given null before the records are emptied, so it is not left pointing at
    // cleared ones.
    void Clear(Brush::ParticleGhostKind kind) override {
        if (kind == Brush::ParticleGhostKind::Flow) {
            SetFlowParticlesGhost(0, nullptr);
            flow.clear();
        } else if (kind == Brush::ParticleGhostKind::Orbit) {
            SetOrbitParticlesGhost(0, nullptr);
            orbit.clear();
        } else {
            SetSpringParticlesGhost(nullptr, nullptr);
            springPoints.clear();
            springLinks.clear();
            pointList.clear();
            linkList.clear();
        }
    }

private:
    std::vector<FlowParticle> flow;
    std::vector<OrbitParticle> orbit;
    std::vector<SpringParticle> springPoints;
    std::vector<Spring> springLinks;
    std::vector<SpringParticle*> pointList;
    std::vector<Spring*> linkList;
};

} // namespace

void install_particle_ghost() {
    // Static because the registration keeps its address; a repeated call registers the same object
    // again.
    static DocumentParticleGhost ghost;
    Brush::ParticleGhost::set(&ghost);
}

} // namespace Zantiq::Orvella::Document
