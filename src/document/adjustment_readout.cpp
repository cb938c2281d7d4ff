/*
 * Draws the live feedback of a brush adjustment into the edit area's overlay. The first update
 * takes the area and its size, and each update invalidates that whole size; drawWindow then reads
 * positions and values from the BrushAdjustment, so no adjustment state is kept here. The
 * provisional dab is painted first, the label box over it and the drag marks last. Dab and marks
 * are placed from the press point, the label from the stored width.
 */
#include "document/adjustment_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/edit_area.h"
#include "document/ghost_drawing.h"
#include "document/overlay.h"

namespace Zantiq::Orvella::Document {

namespace {

constexpr int kMinBoxWidth = 128;
constexpr int kMinBoxHeight = 30;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// The readout colours are kept as 0xTTRRGGBB (TT = 255 − alpha); the overlay
// takes 0xAARRGGBB.
uint32_t argb(uint32_t packed) { return ((255u - (packed >> 24)) << 24) | (packed & 0x00ffffffu); }

::Rect mac_rect(int x, int y, int w, int h) {
    // Rect is filled as top, left, bottom, right, hence y before x; values are narrowed to 16 bits
    // and must fit that range.
    return ::Rect{int16_t(y), int16_t(x), int16_t(y + h), int16_t(x + w)};
}

} // namespace

AdjustmentHUD::~AdjustmentHUD() {
    // Take the readout off the screen.
    if (window)
        window->invalidateOverlay(true);
}

void AdjustmentHUD::update(EditArea& area) {
    // The area is kept as a plain pointer that the destructor still uses, so it must outlive this
    // object.
    if (!window) {
        const Platform::Rect bounds = area.getBounds();
        width = bounds.width;
        height = bounds.height;
        window = &area;
    }
    // The drag line can reach any part of the area, so all of it is redrawn rather than the label
    // box alone.
    window->invalidateOverlayRect(mac_rect(0, 0, width, height));
}

std::wstring AdjustmentHUD::readoutText(const BrushAdjustment::AdjustmentModeValues& v) {
    double number;
    // Kind 1 prints the value as it is and kind 2 turns radians into degrees; other kinds print
    // the position between minimum and maximum as a percentage, so those two must differ. With a
    // range of 0 to 1, 0.25 prints as 25.
    if (v.kind == 1)
        number = v.value;
    else if (v.kind == 2)
        number = v.value * kRadToDeg;
    else
        number = (v.value - v.minimum) / (v.maximum - v.minimum) * 100.0;
    wchar_t digits[64];
    std::swprintf(digits, 64, L"%.0f", number);
    return v.label + L" " + digits + v.units;
}

void AdjustmentHUD::measureText(const std::wstring& text, int& w, int& h) {
    // An average advance of the bold 12-point system face.
    w = static_cast<int>(text.size()) * 7;
    h = 15;
}

Platform::Rect AdjustmentHUD::readoutBox(const std::wstring& text) {
    int tw = kMinBoxWidth, th = kMinBoxHeight;
    measureText(text, tw, th);
    // Worked example: 20 characters measure 140 x 15, giving a box of 148 x 30; in an area 800
    // wide it lies at x = 326, y = 30.
    const int bw = std::max(tw + 8, kMinBoxWidth);
    const int bh = std::max(th + 2, kMinBoxHeight);
    return Platform::Rect{(width - bw) / 2, bh, bw, bh};
}

void AdjustmentHUD::drawWindow(IOverlayContext& context) {
    // There is no ghost until the first updateGhost, so a redraw before that shows only the label
    // and marks.
    if (COverlayBrushGhost* ghost = adjustment.getGhost()) {
        CBrushGhost::GhostMetrics neutral;
        neutral.wheel = 1.0f;
        ghost->setBrushMetrics(neutral);
        const AdjustPoint at = adjustment.getWindowPosition();
        ghost->drawGhost(context, static_cast<float>(at.x), static_cast<float>(at.y));
    }
    drawReadout(context, adjustment.getAdjustments());
    if (adjustment.isSimplified() && adjustment.getMode() == BrushAdjustment::kSize)
        drawTwoPointsIndicator(context);
    else
        drawIndicator(context);
}

void AdjustmentHUD::drawReadout(IOverlayContext& context, const BrushAdjustment::AdjustmentModeValues& values) {
    const std::wstring text = readoutText(values);
    const Platform::Rect box = readoutBox(text);
    context.SetPen(argb(BrushAdjustment::kHUDLight), 1);
    context.SetBrush(argb(BrushAdjustment::kHUDDark));
    const int xy[8] = {box.x, box.y, box.x + box.width, box.y, box.x + box.width, box.y + box.height,
                       box.x, box.y + box.height};
    context.DrawPoly(xy, 4, true);
    int tw = 0, th = 0;
    measureText(text, tw, th);
    // The text starts 6 pixels in from the left edge and is centred only vertically.
    context.DrawText(text, box.x + 6, box.y + (box.height - th) / 2);
}

// The drag runs from the press point P to E = P + (current − initial).
void AdjustmentHUD::drawIndicator(IOverlayContext& context) {
    const AdjustPoint p = adjustment.getWindowPosition();
    const AdjustPoint a = adjustment.getInitialPosition();
    const AdjustPoint c = adjustment.getCurrentPosition();
    // Initial and current position enter only as a difference, so an offset common to both cancels
    // out. With P = (100, 100), initial (140, 100) and current (150, 120), E is (110, 120). A mode
    // change resets the initial position, and the line then grows from P again.
    const int ex = p.x + (c.x - a.x), ey = p.y + (c.y - a.y);
    context.SetPen(argb(BrushAdjustment::kHUDLight), 2);
    context.DrawLine(p.x, p.y, ex, ey);
}

void AdjustmentHUD::drawTwoPointsIndicator(IOverlayContext& context) {
    const AdjustPoint p = adjustment.getWindowPosition();
    const AdjustPoint a = adjustment.getInitialPosition();
    const AdjustPoint c = adjustment.getCurrentPosition();
    const int ex = p.x + (c.x - a.x), ey = p.y + (c.y - a.y);
    // A cross at the pointer, white either side of a black centre line.
    context.SetPen(0xffffffffu, 1);
    for (int off : {-1, 1}) {
        context.DrawLine(ex - 6, ey + off, ex + 6, ey + off);
        context.DrawLine(ex + off, ey - 6, ex + off, ey + 6);
    }
    context.SetPen(0xff000000u, 1);
    context.DrawLine(ex - 6, ey, ex + 6, ey);
    context.DrawLine(ex, ey - 6, ex, ey + 6);
    // The press point is marked once the pointer has left it.
    const float dx = static_cast<float>(ex - p.x), dy = static_cast<float>(ey - p.y);
    // An offset of (7, 0) is not enough, while (5, 5), about 7.07 pixels, is.
    if (std::sqrt(dx * dx + dy * dy) > 7.0f) {
        context.SetPen(0, 0);
        context.SetBrush(0xffffffffu);
        context.FillRect(mac_rect(p.x - 3, p.y - 3, 7, 7));
        context.SetPen(0xff000000u, 1);
        context.DrawLine(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
        context.DrawLine(p.x + 2, p.y - 2, p.x - 2, p.y + 2);
    }
}

} // namespace Zantiq::Orvella::Document
