/*
 * Carries out zooming, panning, pattern shifting and view rotation by dragging. A replacement code
 * picks the case in the press, move and release handlers of CTool, which share the drag state in
 * s_navigation; the hand and the magnifier merely return such a code from the modifier keys. A
 * click zoom that moves too far turns itself into a marquee zoom in mid-drag. Rotation keeps its
 * own state in CRotateTool, whose static press, move and release serve both the tool itself and
 * code 30.
 */
#include "tools/navigation_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "document/doc_window.h"
#include "document/document_host.h"
#include "document/edit_area.h"
#include "document/zoom.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Tools {

namespace {

constexpr int kMaxZoom = 0x100000;   // 16.0
constexpr int kMinZoom = 655;        // 0.01
constexpr int kStillPixels = 3;      // a click moves at most this far
constexpr int kMarqueeMinimum = 15;  // a smaller zoom marquee zooms nothing
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSnapLow = 0.09424777960769379;  // 0.03 pi
constexpr double kSnapHigh = 6.188937527571892;   // 2 pi - 0.03 pi

bool still(const NavigationDrag& s) {
    return std::abs(s.x1 - s.x0) <= kStillPixels && std::abs(s.y1 - s.y0) <= kStillPixels;
}

// The picture point (16.16) under a window pixel of the area.
void pictureOf(Document::EditArea& area, int h, int v, int out[2]) {
    int in[2] = {h * 65536, v * 65536};
    area.window_fixed_to_picture_fixed(in, out);
}

Rect marqueeRect(const NavigationDrag& s) {
    return Rect{int16_t(std::min(s.y0, s.y1)), int16_t(std::min(s.x0, s.x1)), int16_t(std::max(s.y0, s.y1)),
                int16_t(std::max(s.x0, s.x1))};
}

void zoomToMarquee(Document::EditArea& area, const NavigationDrag& s) {
    Picture::canvas& c = *area.GetCanvas();
    const Rect r = marqueeRect(s);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Both sides must be short for the marquee to be ignored: 10 by 10 does nothing, 40 by 5 still
    // zooms.
    if (std::abs(w) < kMarqueeMinimum && std::abs(h) < kMarqueeMinimum) return;
    // The centre of the marquee's four picture corners, in whole pixels.
    int64_t sum[2] = {0, 0};
    const int corners[4][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (const auto& k : corners) {
        int p[2];
        pictureOf(area, k[0], k[1], p);
        sum[0] += p[0];
        sum[1] += p[1];
    }
    // The 64-bit sums can't overflow with four 16.16 values, and adding 0x8000 rounds to the
    // nearest pixel: a mean of 10.5 gives 11.
    const Document::DocPoint centre{int((sum[0] / 4 + 0x8000) >> 16), int((sum[1] / 4 + 0x8000) >> 16)};
    const double areaW = c.edit_rect.right - c.edit_rect.left, areaH = c.edit_rect.bottom - c.edit_rect.top;
    // The smaller ratio lets the whole marquee fit. An 800 by 600 area with a 200 by 100 marquee
    // gives min(4, 6) = 4, so a zoom of 0.5 becomes 2.0. A side of zero gets a huge ratio, leaving
    // the choice to the other.
    const double ratio = std::min(w ? std::abs(areaW / w) : 1e9, h ? std::abs(areaH / h) : 1e9);
    const double product = ratio * (c.zoom / 65536.0);
    const int factor = product > 16.0 ? kMaxZoom : int(product * 65536.0 + 0.5);
    Document::zoom_window(factor, &area, true, &centre, false);
}

} // namespace

// ---- the navigation replacements of every tool

void CTool::NavReplacement_OnReplacementMouseDown(const DocEvent& event) {
    NavigationDrag& s = s_navigation;
    s.pressTicks = event.when;
    busy = true;
    const int h = event.windowPoint.h, v = event.windowPoint.v;
    switch (replacement) {
    case 25:
    case 26:
        SetBulkTransformIdentity();
        EnsureStorageForNPoints(0);
        s.click = 0;
        s.x0 = s.x1 = h;
        s.y0 = s.y1 = v;
        break;
    // Keeps the points set by the press under 25 or 26, so the marquee starts where the button
    // went down.
    case 27: break;
    case 28: {
        SetBulkTransformIdentity();
        EnsureStorageForNPoints(0);
        const uint32_t dbl = ToolEnvironment::get().DoubleClickTicks();
        // handDownTicks still holds the previous press here, so the test must run before the next
        // line overwrites it. A click of 1 left by a quick, still release becomes 2 when this
        // press follows soon enough.
        s.click = (s.click == 1 && event.when - s.handDownTicks < dbl) ? 2 : 0;
        s.handDownTicks = event.when;
        s.x0 = s.x1 = h;
        s.y0 = s.y1 = v;
        break;
    }
    case 29:
        // The start point accumulates the offset; the last point is in picture pixels.
        SetBulkTransformIdentity();
        EnsureStorageForNPoints(0);
        s.x0 = s.y0 = 0;
        s.x1 = event.picturePoint.h;
        s.y1 = event.picturePoint.v;
        ReplacementServices::get().PatternShiftBegin(event.GetCanvas());
        break;
    case 30: CRotateTool::MouseDown(event); break;
    default: busy = false; break;
    }
    NavReplacement_SetCursor(event);
}

void CTool::NavReplacement_OnReplacementMouseMove(const DocEvent& event) {
    NavigationDrag& s = s_navigation;
    Document::EditArea* area = event.GetArea();
    const int h = event.windowPoint.h, v = event.windowPoint.v;
    switch (replacement) {
    case 25:
    case 26:
        // Up to 3 pixels on both axes the press is still a click; the fourth pixel on either axis
        // makes it a marquee.
        if (s.click == 0 && std::abs(h - s.x0) <= kStillPixels && std::abs(v - s.y0) <= kStillPixels) break;
        s.click = 1;
        // The code changes before the press is run again, so that press and the moves after it
        // find the marquee case. The far corner stays at the start until the next move.
        replacement = 27;
        OnReplacementMouseDown(event);
        break;
    case 27: {
        if (!area) break;
        const Rect before = marqueeRect(s);
        s.x1 = h;
        s.y1 = v;
        const Rect after = marqueeRect(s);
        // The margins cover the one-pixel outline, which runs along the right and bottom edges
        // too; the old outline is included so that it gets wiped.
        Rect both{int16_t(std::min(before.top, after.top) - 1), int16_t(std::min(before.left, after.left) - 1),
                  int16_t(std::max(before.bottom, after.bottom) + 2),
                  int16_t(std::max(before.right, after.right) + 2)};
        area->invalidateOverlayRect(both);
        break;
    }
    case 28: {
        const int dx = h - s.x1, dy = v - s.y1;
        s.x1 = h;
        s.y1 = v;
        if (area && (dx || dy)) area->MoveViewport(dx, dy);
        break;
    }
    case 29: {
        const auto dx = int16_t(event.picturePoint.h - s.x1), dy = int16_t(event.picturePoint.v - s.y1);
        s.x0 += dx;
        s.y0 += dy;
        s.x1 = event.picturePoint.h;
        s.y1 = event.picturePoint.v;
        if (dx || dy) {
            ReplacementServices::get().PatternShiftBy(event.GetCanvas(), dx, dy);
            if (area) area->invalidate();
        }
        break;
    }
    case 30: CRotateTool::MouseMove(event); break;
    default: break;
    }
    NavReplacement_SetCursor(event);
}

void CTool::NavReplacement_OnReplacementMouseUp(const DocEvent& event) {
    NavigationDrag& s = s_navigation;
    Document::EditArea* area = event.GetArea();
    const uint32_t dbl = ToolEnvironment::get().DoubleClickTicks();
    switch (replacement) {
    case 25:
    case 26:
        // Option is read at the release, so it can still change the direction after the press,
        // whichever of the two codes began it.
        if (s.click == 0) NavReplacement_Zoom(event, (event.modifiers & kOptionKey) == 0);
        break;
    case 27:
        if (area) {
            zoomToMarquee(*area, s);
            area->invalidateOverlay(true);
        }
        break;
    case 28: {
        // With a double-click time of 30 ticks, a press at 100 released at 105 leaves click at 1,
        // a press at 115 makes it 2, and its release at 120 centres the window. A slow or moved
        // release in between clears the count.
        const bool quick = event.when - s.pressTicks < dbl;
        if (s.click == 2 && quick && still(s)) {
            Document::center_window(area);
            if (area && area->GetDocWindow()) area->GetDocWindow()->UpdateScrollBarPositions();
            if (area) area->invalidate();
            s.click = 0;
        } else if (s.click != 0) {
            s.click = 0;
        } else {
            s.click = quick && still(s) ? 1 : 0;
        }
        break;
    }
    case 29: ReplacementServices::get().PatternShiftEnd(event.GetCanvas(), s.x0, s.y0); break;
    case 30: CRotateTool::MouseUp(event); break;
    default: break;
    }
    busy = false;
    NavReplacement_SetCursor(event);
}

void CTool::NavReplacement_SetCursor(const DocEvent& event) {
    IToolEnvironment& env = ToolEnvironment::get();
    switch (replacement) {
    case 25:
    case 26: env.SetCursor((event.modifiers & kOptionKey) ? 209 : 208); break;
    case 27: env.SetCursor(2); break;
    case 28:
    case 29: env.SetCursor(205); break;
    case 30: env.SetCursor(CRotateTool::kCursor); break;
    default: break;
    }
}

void CTool::NavReplacement_Zoom(const DocEvent& event, bool zoomIn) {
    Document::EditArea* area = event.GetArea();
    if (!area) return;
    Picture::canvas& c = *area->GetCanvas();
    const NavigationDrag& s = s_navigation;
    int z = c.zoom;
    if (zoomIn) {
        if (z > 0xFFFFF) return;
        z = std::min(area->GetNewScaleFactor(true), kMaxZoom);
    } else {
        if (z <= kMinZoom) return;
        z = std::max(area->GetNewScaleFactor(false), kMinZoom);
    }
    int before[2], after[2];
    pictureOf(*area, s.x0, s.y0, before);
    Document::zoom_window(z, area, false, nullptr, false);
    // The clicked picture point stays under the pointer.
    pictureOf(*area, s.x0, s.y0, after);
    // If picture column 100 lay under the click and column 80 does after the zoom, the centre
    // moves by 20 and brings 100 back. Both readings use the press point, since the pointer may
    // have drifted a few pixels.
    c.picture_centre[0] += before[0] - after[0];
    c.picture_centre[1] += before[1] - after[1];
    area->set_view_transform();
    if (Document::DocWindow* w = area->GetDocWindow()) w->UpdateScrollBarPositions();
    area->invalidate();
    Document::DocumentHost::get().updateNavigatorZoom();
}

void CTool::DrawOverlay(Document::IOverlayContext& context, EditArea&) {
    if (!busy || replacement != 27) return;
    const Rect r = marqueeRect(s_navigation);
    const int xy[8] = {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
    context.SetBrush(0);
    context.SetPen(0xFF000000u, 1);
    context.DrawPoly(xy, 4, true);
}

// ---- hand and magnifier

ReplacementTool CHandTool::CheckToolReplacement(const DocEvent& event) {
    const uint32_t m = event.modifiers;
    if ((m & kCommandKey) && !(m & kOptionKey)) return 25;
    if ((m & kCommandKey) && (m & kOptionKey)) return 26;
    if (m & kOptionKey) return 30;
    if ((m & kShiftKey) && event.GetCanvas() && event.GetCanvas()->is_pattern) return 29;
    return 28;
}

ReplacementTool CMagnifierTool::CheckToolReplacement(const DocEvent& event) {
    const uint32_t m = event.modifiers;
    if ((m & 0x1300) == kCommandKey || (m & kModifierMask) == (kCommandKey | kShiftKey)) return 14;
    if (m & kOptionKey) return 26;
    return 25;
}

// ---- rotate

double CRotateTool::SnapAngle(double angle, bool shift) {
    // One turn is added or taken off, enough for angles from -2 pi up to but not including 4 pi;
    // the drag stays within that while the view's rotation is in [0, 2 pi).
    if (angle < 0)
        angle += kTwoPi;
    else if (angle >= kTwoPi)
        angle -= kTwoPi;
    // 0.03 pi is 5.4 degrees, so 5 and 355 degrees snap to 0 while 10 stays.
    if (angle < kSnapLow || angle > kSnapHigh) angle = 0;
    if (shift) {
        constexpr double pi = std::numbers::pi;
        // The bounds lie halfway between quarter turns: 50 degrees becomes 90, 200 becomes 180 and
        // 320 becomes 0.
        if (angle < pi / 4 || angle > 7 * pi / 4)
            angle = 0;
        else if (angle < 3 * pi / 4)
            angle = pi / 2;
        else if (angle < 5 * pi / 4)
            angle = pi;
        else
            angle = 3 * pi / 2;
    }
    return angle;
}

namespace {

// The angle of a picture point (16.16) about the area's rotation centre.
bool angleAboutCentre(const Picture::canvas& c, const int p[2], double* angle) {
    // At the centre itself no direction exists; the caller's angle is left as it was.
    if (p[0] == c.picture_centre[0] && p[1] == c.picture_centre[1]) return false;
    *angle = std::atan2((p[1] - c.picture_centre[1]) / 65536.0, (p[0] - c.picture_centre[0]) / 65536.0);
    return true;
}

} // namespace

void CRotateTool::MouseDown(const DocEvent& event) {
    Drag& d = s_drag;
    // Cleared first, so a press without an area leaves a drag whose moves do nothing.
    d.mouseDownOK = false;
    d.downH = d.lastH = event.windowPoint.h;
    d.downV = d.lastV = event.windowPoint.v;
    Document::EditArea* area = event.GetArea();
    if (!area) return;
    const int p[2] = {event.picturePoint.h * 65536, event.picturePoint.v * 65536};
    d.mouseDownOK = angleAboutCentre(*area->GetCanvas(), p, &d.startAngle);
}

void CRotateTool::MouseMove(const DocEvent& event) {
    Drag& d = s_drag;
    if (!d.mouseDownOK) return;
    d.lastH = event.windowPoint.h;
    d.lastV = event.windowPoint.v;
    Document::EditArea* area = event.GetArea();
    if (!area) return;
    Picture::canvas& c = *area->GetCanvas();
    int p[2];
    pictureOf(*area, d.lastH, d.lastV, p);
    double e = 0;
    if (!angleAboutCentre(c, p, &e) || e == d.startAngle) return;
    // The pointer's picture angle already has the present rotation undone, so the difference is
    // just the turn still missing, and the rotation is added back. With the view at 10 degrees, a
    // press at 30 and the pointer now over 25, the new angle is 30 - 25 + 10 = 15.
    const double angle = SnapAngle(d.startAngle - e + c.rotation / 65536.0, (event.modifiers & kShiftKey) != 0);
    Document::rotate_page(*area, angle);
}

void CRotateTool::MouseUp(const DocEvent& event) {
    Drag& d = s_drag;
    const int h = event.windowPoint.h, v = event.windowPoint.v;
    // Release, press and last move must coincide for a click. mouseDownOK is not asked, so a click
    // on the very centre resets the view too.
    if (h == d.downH && v == d.downV && h == d.lastH && v == d.lastV)
        if (Document::EditArea* area = event.GetArea()) Document::rotate_page(*area, 0);
    d.mouseDownOK = false;
}

void CRotateTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    MouseDown(event);
    busy = true;
}

void CRotateTool::OnMouseMove(const DocEvent& event) {
    CTool::OnMouseMove(event);
    MouseMove(event);
}

void CRotateTool::OnMouseUp(const DocEvent& event) {
    MouseUp(event);
    CTool::OnMouseUp(event);
    busy = false;
}

void CRotateTool::OnTrackCursor(const DocEvent& event) {
    CTool::OnTrackCursor(event);
    ToolEnvironment::get().SetCursor(kCursor);
}

void CRotateTool::ResetTool() { Document::rotate_canvas(0); }

} // namespace Zantiq::Orvella::Tools
