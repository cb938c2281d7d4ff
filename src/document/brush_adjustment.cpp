/*
 * Runs a brush adjustment as one blocking loop: from mouse down until the stroke ends, the drag is
 * turned into a size, opacity, squeeze or angle. mouseDown polls keys and drag, stores the
 * positions and refreshes ghost and readout; the getters derive the provisional values from those
 * positions, the mode and the brush definition. While dragging, only the radius is written to the
 * brush; recordAdjustments commits changed values on a mode change and at the end. The other
 * getters start from the stored definition, so redraws do not add up.
 */
#include "document/brush_adjustment.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "document/adjustment_readout.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/ghost_drawing.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Document {

namespace {

constexpr uint64_t kDragThrottleMs = 50;
constexpr int kAdjustCursor = 155;
constexpr double kTwoPi = 6.28318530717959;
constexpr float kFallbackMaxRadius = 1000.0f;

// Writes the radius straight into the definition, without the fixed-point rounding of
// setBrushParameter.
void setAdjustedRadius(Brush::IChosenBrush& brush, float radius) {
    brush.choose([radius](BrushDef::BrushDefinition& b) { b.radius = radius; }, false);
}

// 16.16 fixed point, rounded to nearest for values that are not negative: 0.3 gives 19660.8,
// stored as 19661. Values must stay below 32768 to fit.
int32_t to_fixed(float v) { return static_cast<int32_t>(v * 65536.0 + 0.5); }

// The localised text of a "category|key" reference; the key itself without a
// string table.
std::wstring localized(const char* reference) {
    auto* services = _AppServices();
    if (auto* table = services ? services->stringTable() : nullptr)
        return table->getString(std::string(reference));
    return std::wstring(reference, reference + std::char_traits<char>::length(reference));
}

} // namespace

uint64_t IAdjustmentHost::milliseconds() {
    // The steady clock never runs backwards, so the unsigned difference taken in mouseDown cannot
    // wrap.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

float IAdjustmentHost::maxBrushRadius() {
    // A null pointer means that the host sets no limit of its own, and the fallback applies.
    if (const float* v = Brush::EngineAppHost::get().max_brush_radius()) return *v;
    return kFallbackMaxRadius;
}

void IAdjustmentHost::setBrushParameter(Brush::IChosenBrush& brush, int parameter, int32_t value) {
    // The switch only picks the member to write, so one choose call serves all four parameters; an
    // unknown parameter leaves the brush untouched.
    float BrushDef::BrushDefinition::*field = nullptr;
    switch (parameter) {
    case kParamMaxRadius: field = &BrushDef::BrushDefinition::radius; break;
    case kParamThinness: field = &BrushDef::BrushDefinition::thinness; break;
    case kParamBaseAngle: field = &BrushDef::BrushDefinition::base_angle; break;
    case kParamOpacity: field = &BrushDef::BrushDefinition::opacity; break;
    default: return;
    }
    const float v = value / 65536.0f;
    brush.choose([field, v](BrushDef::BrushDefinition& b) { b.*field = v; }, false);
}

BrushAdjustment::BrushAdjustment(Brush::IChosenBrush& adjusted, bool simplifiedClaw)
    : brush(adjusted), simplified(simplifiedClaw) {}

// The readout refers back to this object and invalidates the edit area when destroyed, so it goes
// first, while both are still usable.
BrushAdjustment::~BrushAdjustment() { releaseHUDWindow(); }

float BrushAdjustment::getLinearValue() const {
    const float dx = static_cast<float>(currentPosition.x - initialPosition.x);
    const float dy = static_cast<float>(currentPosition.y - initialPosition.y);
    return std::sqrt(dx * dx + dy * dy);
}

float BrushAdjustment::getLinearValue(float v) const {
    const float dx = static_cast<float>(currentPosition.x - initialPosition.x);
    const float dy = static_cast<float>(currentPosition.y - initialPosition.y);
    // Right of or above the diagonal through the start point raises the value.
    const double side = static_cast<double>(std::atan2(dx, dy));
    // A drag of 200 pixels covers the full range: 50 pixels to the right take 0.5 to 0.75, 50 to
    // the left take it to 0.25. Without movement the step is 0 and v comes back, clamped to 0..1.
    const float step = getLinearValue() / 200.0f;
    // The limits are π/4 and −3π/4. With y growing downwards, right gives π/2 and up gives π,
    // which raise; down gives 0 and left gives −π/2, which lower.
    const bool rising = side > 0.7853981633974483 || side < -2.356194490192345;
    const float out = rising ? v + step : v - step;
    return std::clamp(out, 0.0f, 1.0f);
}

double BrushAdjustment::getRadialValue() const {
    const double dx = currentPosition.x - initialPosition.x;
    const double dy = currentPosition.y - initialPosition.y;
    // With dx passed first, the angle is 0 for a drag down, π/2 right, π up and 3π/2 left. Adding
    // a full turn before fmod brings negative angles into the range from 0 to 2π.
    return std::fmod(std::atan2(dx, dy) + kTwoPi, kTwoPi);
}

float BrushAdjustment::getRadius() const {
    // Outside size mode the radius is the one last recorded, not one derived from the drag.
    if (mode != kSize)
        return startRadius;
    const float limit = AdjustmentHost::get().maxBrushRadius();
    // The drag distance itself becomes the radius; it is not added to the old one. With pixelScale
    // 2, a drag of 30 gives 60, and no movement gives the minimum of 1.
    return std::max(std::min(getLinearValue() * pixelScale, limit), 1.0f);
}

float BrushAdjustment::getOpacity() const {
    const float opacity = brush.definition().opacity;
    return mode == kOpacity ? getLinearValue(opacity) : opacity;
}

float BrushAdjustment::getSqueeze() const {
    const float thinness = brush.definition().thinness;
    // The floor of 0.01 keeps a dragged thinness from reaching zero.
    return mode == kSqueeze ? std::max(getLinearValue(thinness), 0.01f) : thinness;
}

float BrushAdjustment::getAngle() const {
    // A drag of zero length has no direction, so the stored angle stays until the pointer moves.
    if (mode == kAngle && !(currentPosition == initialPosition))
        return static_cast<float>(getRadialValue());
    return brush.definition().base_angle;
}

BrushAdjustment::AdjustmentModeValues BrushAdjustment::getAdjustments() const {
    AdjustmentModeValues v;
    switch (mode) {
    case kOpacity:
        v.label = localized("BrushAdjustmentHUD|Opacity");
        v.units = localized("General|Percent");
        v.value = getOpacity();
        break;
    case kSqueeze:
        v.label = localized("BrushAdjustmentHUD|Squeeze");
        v.units = localized("General|Percent");
        v.value = getSqueeze();
        break;
    case kAngle:
        v.label = localized("BrushAdjustmentHUD|Angle");
        v.units = localized("General|Degrees");
        v.value = getAngle();
        // Kind 2 marks radians, which the readout converts to degrees; opacity and squeeze leave
        // kind and range at their defaults.
        v.kind = 2;
        break;
    default:
        v.label = localized("BrushAdjustmentHUD|Size");
        v.value = getRadius();
        v.minimum = 1.0f;
        v.maximum = AdjustmentHost::get().maxBrushRadius();
        v.kind = 1;
        break;
    }
    return v;
}

// Called on each pass of the drag loop; returns true only on the pass that switches the mode. The
// switch happens when Command is released, not when it is pressed.
bool BrushAdjustment::setAdjustmentMode() {
    const uint32_t keys = AdjustmentHost::get().modifiers();
    const bool command = keys & kModCommand;
    const bool option = keys & kModOption;
    const bool shift = keys & kModShift;
    if (!cycleArmed) {
        // The keys that started the adjustment must be let go first.
        if (!command && !option)
            cycleArmed = true;
        return false;
    }
    // While Command is held, Shift is read again on each pass, so its last state before the
    // release decides the direction.
    if (command && !option) {
        cycleBackward = shift;
        cycleForward = !shift;
        return false;
    }
    if ((cycleForward || cycleBackward) && !command) {
        // The getters depend on mode, so the old mode's value must be recorded before mode
        // changes; afterwards it would be lost.
        recordAdjustments();
        // Adding 3 modulo 4 steps back by one without going negative: 0 becomes 3, and 3 becomes
        // 2.
        mode = static_cast<signed char>(cycleForward ? (mode + 1) % 4 : (mode + 3) % 4);
        cycleForward = cycleBackward = false;
        cycleArmed = false;
        return true;
    }
    return false;
}

void BrushAdjustment::recordAdjustments() {
    IAdjustmentHost& host = AdjustmentHost::get();
    // All four values are taken before the first write, since writes change the definition that
    // the getters start from.
    const float size = getRadius();
    const float squeeze = getSqueeze();
    const float angle = getAngle();
    const float opacity = getOpacity();
    // Compared with startRadius and not with the definition, because updateGhost has already put
    // the provisional radius there.
    if (std::fabs(size - startRadius) > 1e-6f) {
        host.setBrushParameter(brush, kParamMaxRadius, to_fixed(size));
        // Read back after the fixed-point write, so the following modes hold the radius as stored
        // and a second record finds no difference.
        startRadius = brush.definition().radius;
    }
    if (std::fabs(squeeze - brush.definition().thinness) > 1e-6f)
        host.setBrushParameter(brush, kParamThinness, to_fixed(squeeze));
    if (std::fabs(angle - brush.definition().base_angle) > 1e-6f)
        host.setBrushParameter(brush, kParamBaseAngle, to_fixed(angle));
    if (std::fabs(opacity - brush.definition().opacity) > 1e-6f)
        host.setBrushParameter(brush, kParamOpacity, to_fixed(opacity));
    host.rebuildDab();
}

void BrushAdjustment::createGhost(EditArea* area) {
    if (ghost)
        return;
    // It shows the brush the area's own ghost shows.
    CBrushGhost* own = GetAreaGhost(area);
    ghost = std::make_unique<COverlayBrushGhost>(area, own != nullptr ? own->shownOwner() : nullptr);
    ghost->setAdjustmentMode(true, !simplified || mode != kSize);
}

void BrushAdjustment::updateGhost(EditArea* area) {
    // Must come first: the rest of the method uses ghost without a null check.
    createGhost(area);
    // Starts from the stored definition, so that everything except the three provisional values
    // stays as the brush has it.
    auto params = CEnhancedBrushGhost::UpdateRadiusParams::of(brush.definition());
    params.baseAngle = getAngle();
    params.radius = getRadius();
    params.thinness = getSqueeze();
    ghost->updateRadius(params);
    ghost->setRotation(0.0f);
    ghost->setOpacity(getOpacity(), AdjustmentHost::get().hudColor());
    // The other brush displays show the provisional size too.
    setAdjustedRadius(brush, getRadius());
}

void BrushAdjustment::updateHUDWindow(EditArea& area) {
    if (!hud)
        hud = std::make_unique<AdjustmentHUD>(*this);
    hud->update(area);
}

void BrushAdjustment::releaseHUDWindow() { hud.reset(); }

bool BrushAdjustment::trackCursor(EditArea& area) {
    if (CBrushGhost* own = GetAreaGhost(&area))
        own->hide();
    AdjustmentHost::get().setCursor(2);
    return true;
}

bool BrushAdjustment::mouseDown(EditArea& area, const DocEvent& event) {
    IAdjustmentHost& host = AdjustmentHost::get();
    host.setCursor(kAdjustCursor);
    // The mode is copied for this drag; key switches change only the copy, and mAdjustmentMode
    // returns to size at the end.
    mode = mAdjustmentMode;
    mInAdjustmentMode = true;
    // Turns the area's 16.16 pixel size into the factor that getRadius applies to screen
    // distances.
    pixelScale = area.one_pixel() / 65536.0f;
    windowPosition = {event.windowPoint.h, event.windowPoint.v};
    Point press = event.windowPoint.toPoint();
    if (DocWindow* window = area.GetDocWindow())
        press = window->ptLocalToGlobal(press);
    host.startStroke(press, event.when);
    startRadius = brush.definition().radius;
    bool first = true;
    while (host.strokeInProgress()) {
        if (host.testAbort())
            break;
        const bool changed = setAdjustmentMode();
        int32_t x = 0, y = 0;
        if (!changed) {
            // Without a new drag sample the loop starts over, so abort and modifier keys are still
            // polled while the pointer rests.
            if (!host.nextDrag(x, y))
                continue;
        } else if (first) {
            // A mode change before any drag measures from the press point.
            x = windowPosition.x * 65536;
            y = windowPosition.y * 65536;
        } else {
            x = currentPosition.x * 65536;
            y = currentPosition.y * 65536;
        }
        // Fixed point to whole pixels; the division truncates toward zero, so 1.5 becomes 1 and
        // −1.5 becomes −1.
        const AdjustPoint p{x / 65536, y / 65536};
        if (first || changed) {
            // Every mode measures from the point where it was entered.
            if (CBrushGhost* own = GetAreaGhost(&area))
                own->invalidate();
            initialPosition = p;
            first = false;
        }
        const uint64_t now = host.milliseconds();
        // A mode change is shown at once, whatever the time since the last update.
        if (now - lastUpdate > kDragThrottleMs || changed) {
            // After a mode change the same point stands for a different value, so it is redrawn
            // even if the pointer has not moved.
            if (changed || !(p == currentPosition)) {
                host.setCursor(kAdjustCursor);
                currentPosition = p;
                updateGhost(&area);
                updateHUDWindow(area);
            }
            lastUpdate = now;
        } else {
            // This sample is dropped and currentPosition stays at the last point shown, so the
            // values recorded at the end match the readout.
            host.yield();
        }
    }
    // Removes the provisional radius before recording: recordAdjustments skips a size equal to
    // startRadius, and the brush must then hold that radius.
    setAdjustedRadius(brush, startRadius);
    recordAdjustments();
    mInAdjustmentMode = false;
    mAdjustmentMode = kSize;
    return true;
}

} // namespace Zantiq::Orvella::Document
