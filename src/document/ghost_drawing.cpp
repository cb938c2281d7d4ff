/*
 * Paints the brush ghost into the edit area's overlay and decides when that overlay needs
 * repainting. createWindow takes the radii from the current brush, sizes the ghost and turns
 * invalidation on; after that, moving, hiding and redraw requests only mark the ghost's rectangle,
 * and painting waits until draw is called with a context. drawGhost chooses between the centre dot
 * of a particle brush and an ellipse or rake outline, and drawParticlesGhost adds the particles on
 * top. The last point, the window size and the surface flag are the state that ties invalidation
 * and drawing together.
 */
#include "document/ghost_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/engine/engine_context.h"
#include "document/edit_area.h"
#include "document/overlay.h"

namespace Zantiq::Orvella::Document {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEllipseSteps = 48;

int round_int(double v) { return static_cast<int>(std::lround(v)); }

// Positive rotations turn clockwise on screen (y grows downwards).
void rotate(double degrees, double& x, double& y) {
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double rx = x * c - y * s;
    const double ry = x * s + y * c;
    x = rx;
    y = ry;
}

} // namespace

// The timer's callback holds a bare pointer to this object, so a waiting timer has to be stopped
// before the ghost goes away.
COverlayBrushGhost::~COverlayBrushGhost() {
    if (pendingTimer != 0)
        GhostServices::get().stopTimer(pendingTimer);
}

bool COverlayBrushGhost::createWindow(DocPoint) {
    updateRadius(UpdateRadiusParams::of(ghostBrush()));
    estimateWindowSize(windowWidth, windowHeight);
    // Never more than one and a half times the active monitor.
    IGhostServices& services = GhostServices::get();
    // A monitor 1920 pixels wide caps the ghost at 2880. A size of 0 means unknown and leaves that
    // dimension uncapped.
    if (services.monitorWidth() > 0)
        windowWidth = std::min(windowWidth, services.monitorWidth() * 3 / 2);
    if (services.monitorHeight() > 0)
        windowHeight = std::min(windowHeight, services.monitorHeight() * 3 / 2);
    // Until this is set, move, hide and markForDisplay invalidate nothing.
    surface = true;
    return true;
}

void COverlayBrushGhost::dispose() {
    CEnhancedBrushGhost::dispose();
    surface = false;
}

void COverlayBrushGhost::move(DocPoint p) {
    if (visible && p.h == lastX && p.v == lastY) return;
    const bool wasShown = visible && surface;
    // ghostRect works from lastX and lastY, so the old rectangle must be taken before the base
    // class's move can change them; otherwise the old picture would stay on the overlay.
    const Rect before = ghostRect();
    CEnhancedBrushGhost::move(p);
    if (editArea == nullptr) return;
    if (wasShown) editArea->invalidateOverlayRect(before);
    if (visible && surface) editArea->invalidateOverlayRect(ghostRect());
}

void COverlayBrushGhost::hide() {
    if (!visible) return;
    // Cleared before the invalidation, so that the repaint it leads to finds draw returning early
    // and the ghost disappears.
    visible = false;
    if (editArea && surface) editArea->invalidateOverlayRect(ghostRect());
}

// The ghost is centred on its last point, with halves rounded down: width 61 at lastX 100 covers
// 70 to 131. Rect takes its values as top, left, bottom, right.
Rect COverlayBrushGhost::ghostRect() const {
    const int left = lastX - windowWidth / 2;
    const int top = lastY - windowHeight / 2;
    return Rect{int16_t(top), int16_t(left), int16_t(top + windowHeight), int16_t(left + windowWidth)};
}

void COverlayBrushGhost::markForDisplay() {
    ++redrawCount;
    lastRedraw = GhostServices::get().now();
    if (editArea && surface)
        editArea->invalidateOverlayRect(ghostRect());
}

// A request cancels the one still waiting, then either marks the ghost at once or waits a full
// interval. After a redraw at 0 ms, a request at 5 ms is due near 22 ms; another at 17 ms cancels
// it and redraws immediately, so a steady stream of requests still gets through. lastRedraw starts
// at -1, which lets the first request pass without waiting.
void COverlayBrushGhost::redrawWindow() {
    IGhostServices& services = GhostServices::get();
    if (pendingTimer != 0) {
        services.stopTimer(pendingTimer);
        pendingTimer = 0;
    }
    if (lastRedraw < 0.0 || services.now() - lastRedraw >= kGhostRedrawInterval) {
        markForDisplay();
        return;
    }
    pendingTimer = services.startTimer(kGhostRedrawInterval, false, [this] {
        // The timer has fired, so its id is forgotten first; a later request or the destructor
        // must not stop an id that is no longer this ghost's.
        pendingTimer = 0;
        markForDisplay();
    });
}

void COverlayBrushGhost::draw(IOverlayContext& context) {
    if (!visible || !windowValid)
        return;
    drawGhost(context, static_cast<float>(lastX), static_cast<float>(lastY));
    if (shouldDisplayParticles())
        drawParticlesGhost(context);
}

void COverlayBrushGhost::drawParticlesGhost(IOverlayContext& context) {
    const float cx = particleCenterX, cy = particleCenterY;
    // Must come before the conversions below, which give positions relative to this cached origin;
    // cx and cy are added back when drawing.
    initConvertParticlePosToGhost(cx, cy);
    // Opacity is clamped, then moved to the top byte: 0.5 becomes 127, or 0x7f000000.
    auto alpha = [](float opacity) {
        return static_cast<uint32_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f) << 24;
    };
    auto dot = [&](float x, float y) {
        const float a = getParticleOpacity(x, y);
        if (a <= 0.0f)
            return;
        drawEllipse(context, cx + x, cy + y, particleDotRadius, particleDotRadius, 0.0f, 0, 0,
                    alpha(a) | (kParticleColor & 0x00ffffffu));
    };
    if (shouldDisplayFlowParticles()) {
        for (unsigned i = 0; i < flowCount; ++i) {
            float x = flowParticles[i].x, y = flowParticles[i].y;
            convertParticlePosToGhost(x, y);
            dot(x, y);
        }
    } else if (shouldDisplayOrbitParticles()) {
        for (unsigned i = 0; i < orbitCount; ++i) {
            float x = orbitParticles[i].x, y = orbitParticles[i].y;
            convertParticlePosToGhost(x, y);
            dot(x, y);
        }
    } else if (shouldDisplaySpringParticles()) {
        // Springs are drawn before the particles so that the dots lie over the line ends.
        if (springs) {
            for (const Spring* spring : *springs) {
                if (!spring || !spring->a || !spring->b)
                    continue;
                float x1 = spring->a->x, y1 = spring->a->y, x2 = spring->b->x, y2 = spring->b->y;
                convertParticlePosToGhost(x1, y1);
                convertParticlePosToGhost(x2, y2);
                // std::lround has no defined result for NaN, so a line with such an end is
                // skipped; the particle loop below makes the same test.
                if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
                    continue;
                // A line gets a quarter of the opacity found at its midpoint, which keeps it
                // fainter than a dot at the same place.
                const float a = 0.25f * getParticleOpacity((x1 + x2) / 2, (y1 + y2) / 2);
                context.SetPen(alpha(a) | 0x00e6e6e6u, round_int(springLineWidth));
                context.DrawLine(round_int(cx + x1), round_int(cy + y1), round_int(cx + x2), round_int(cy + y2));
            }
        }
        for (const SpringParticle* p : *springParticles) {
            if (!p)
                continue;
            float x = p->x, y = p->y;
            convertParticlePosToGhost(x, y);
            if (!std::isnan(x) && !std::isnan(y))
                dot(x, y);
        }
    }
}

// Approximates the ellipse with 48 points, one every 7.5 degrees of the parameter. Each point is
// turned about the centre before it is rounded to a whole pixel, so rounding errors don't get
// rotated.
void COverlayBrushGhost::drawEllipse(IOverlayContext& context, float cx, float cy, float rx, float ry,
                                     float degrees, uint32_t pen, int penWidth, uint32_t fill) {
    std::vector<int> xy;
    xy.reserve(2 * kEllipseSteps);
    for (int i = 0; i < kEllipseSteps; ++i) {
        const double t = 2.0 * kPi * i / kEllipseSteps;
        double x = rx * std::cos(t), y = ry * std::sin(t);
        rotate(degrees, x, y);
        xy.push_back(round_int(cx + x));
        xy.push_back(round_int(cy + y));
    }
    context.SetPen(pen, penWidth);
    context.SetBrush(fill);
    context.DrawPoly(xy.data(), kEllipseSteps, true);
}

// The rake: a capsule from the tooth at one end to the tooth at the other,
// as wide as the dab, turned to lie along the line between them.
void COverlayBrushGhost::drawRake(IOverlayContext& context, float cx, float cy, uint32_t pen, int penWidth,
                                  uint32_t fill) {
    // With one or two teeth the outline is a plain ellipse at the first tooth; with none it sits
    // at the ghost's centre.
    if (bristleCount <= 2) {
        const float bx = bristleCount > 0 ? bristleOffsets[0][0] : 0.0f;
        const float by = bristleCount > 0 ? bristleOffsets[0][1] : 0.0f;
        drawEllipse(context, cx + bx, cy + by, radiusX, radiusY, 0.0f, pen, penWidth, fill);
        return;
    }
    const float px = bristleOffsets[firstBristle][0], py = bristleOffsets[firstBristle][1];
    const float qx = bristleOffsets[lastBristle][0], qy = bristleOffsets[lastBristle][1];
    const double phi = py != qy ? std::atan((px - qx) / (py - qy)) : 0.0;
    const double s = editArea && editArea->GetCanvas() ? editArea->GetCanvas()->zoom / 65536.0 : 1.0;
    const double dp = std::hypot(px, py) * s;
    const double dq = std::hypot(qx, qy) * s;
    const double r = std::min(radiusX, radiusY);
    std::vector<int> xy;
    // The capsule is built upright, and each point is turned by -phi to follow the teeth. When the
    // end teeth lie 20 apart both across and down, phi is 45 degrees and the point (0, 10) lands
    // near (7, 7).
    auto add = [&](double x, double y) {
        rotate(-phi * 180.0 / kPi, x, y);
        xy.push_back(round_int(cx + x));
        xy.push_back(round_int(cy + y));
    };
    // Each end is a half circle of 25 points including both its limits, so the straight sides come
    // from joining the last point of one arc to the first of the other.
    const int half = kEllipseSteps / 2;
    for (int i = 0; i <= half; ++i) { // the top end, left to right
        const double t = kPi + kPi * i / half;
        add(r * std::cos(t), -dq + r * std::sin(t));
    }
    for (int i = 0; i <= half; ++i) { // the bottom end, right to left
        const double t = kPi * i / half;
        add(r * std::cos(t), dp + r * std::sin(t));
    }
    context.SetPen(pen, penWidth);
    context.SetBrush(fill);
    context.DrawPoly(xy.data(), static_cast<int>(xy.size() / 2), true);
}

// The line's length grows in proportion to the tilt and reaches the maximum at 65 degrees: with
// both radii 30 the maximum is 66, so a tilt of 32.5 gives 33. A pen with a bearing but no tilt
// still gets 2.5 pixels. Bearing 0 points right and 90 points down.
void COverlayBrushGhost::drawOrientationIndicator(IOverlayContext& context, float cx, float cy) {
    const float length = std::max(getMaxIndicatorLength() * tiltDegrees / 65.0f, 2.5f);
    double x = length, y = 0.0;
    rotate(bearingDegrees, x, y);
    context.SetPen(kIndicatorColor, 2);
    context.DrawLine(round_int(cx), round_int(cy), round_int(cx + x), round_int(cy + y));
}

// For radiusY 30 the dot starts 29.125 above the centre, which is half of kRingThickness inside
// the radius, and is then turned by the angle given.
void COverlayBrushGhost::drawRotationMarker(IOverlayContext& context, float cx, float cy, float degrees) {
    // A small lit dot on the ring's upper edge.
    double x = 0.0, y = 0.875 - radiusY;
    rotate(degrees, x, y);
    drawEllipse(context, static_cast<float>(cx + x), static_cast<float>(cy + y), 3.0f, 3.0f, 0.0f,
                kRingColor, 1, 0xffffffffu);
}

void COverlayBrushGhost::drawGhost(IOverlayContext& context, float cx, float cy) {
    const bool indicator = tiltDegrees != 0.0f || bearingDegrees != 0.0f;
    const bool ring = shouldDrawAudioExpressionRing();
    const float m = audioRingRadiusIncrement();
    const uint32_t audioColor = ring ? GhostServices::get().audioRingColor() : 0xffffffffu;
    // During an adjustment a particle brush falls through to the outline below, so that its size
    // and fill can be shown.
    if (is_particle_dab(ghostBrush().dab_type) && !adjustmentMode) {
        drawEllipse(context, cx, cy, centerDotRadius, centerDotRadius, 0.0f, 0, 0, kParticleColor);
        if (indicator)
            drawOrientationIndicator(context, cx, cy);
        if (ring)
            drawEllipse(context, cx, cy, 3.5f + m, 3.5f + m, 0.0f, audioColor,
                        std::max(1, round_int(audioRingThickness())), 0);
        return;
    }
    const float nib = getNibRotation();
    // The angle chosen here is shared by the ellipse, the audio ring and the rotation marker, so
    // they turn together.
    const float angle = shouldRotateNib(nib) ? nib : 0.0f;
    const bool fill = adjustmentMode && adjustmentFill;
    uint32_t fillColor = 0;
    if (fill) {
        // Expects an opacity within 0..1: 0.5 gives alpha 127. The colour's own top byte is
        // dropped in favour of this alpha.
        const uint32_t alpha = static_cast<uint32_t>(adjustmentOpacity * 255.0f) & 0xffu;
        fillColor = (alpha << 24) | (adjustmentColor & 0x00ffffffu);
    }
    // A small filled dab shows only its fill.
    const bool shaded = !(fill && 2.0f * radiusX <= 20.0f && 2.0f * radiusY <= 20.0f);
    if (shouldDisplayRake())
        drawRake(context, cx, cy, shaded ? kRingColor : 0, shaded ? round_int(kRingThickness) : 0, fillColor);
    else
        drawEllipse(context, cx, cy, radiusX, radiusY, angle, shaded ? kRingColor : 0,
                    shaded ? round_int(kRingThickness) : 0, fillColor);
    // Adding m to both radii puts the ring outside the dab by the same amount on each axis; the
    // pen is at least one pixel wide even when the thickness rounds to 0.
    if (ring)
        drawEllipse(context, cx, cy, radiusX + m, radiusY + m, angle, audioColor,
                    std::max(1, round_int(audioRingThickness())), 0);
    // The marker is left out on dabs whose larger radius is no more than the marker's own diameter
    // of 6.
    if (std::max(radiusX, radiusY) > getMarkerDiameter() && shouldRotateNib(rotationDegrees))
        drawRotationMarker(context, cx, cy, angle);
    if (indicator)
        drawOrientationIndicator(context, cx, cy);
}

} // namespace Zantiq::Orvella::Document
