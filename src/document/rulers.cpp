/*
 * Draws the two rulers of an edit area and snaps guide positions to their ticks. Drawing picks a
 * major interval from unit, resolution and zoom, splits it into minor ticks, and leaves the
 * resulting spacing in three globals. Snapping reads those globals rather than working the spacing
 * out from its own canvas, so it follows the ruler drawn or noted last, and a change of unit or
 * zoom has to be drawn first. The remembered last click is shared between areas in the same way.
 */
#include "document/rulers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>

#include "document/document_host.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "resources/app_utilities.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Document::EditArea;

// Before a first drawing the zero interval switches horizontal snapping off, while the spacing of
// 1.0 already snaps vertically to whole pixels from the origin.
double drawing_increment_no_zoom = 0.0;
double ruler_spacing = 1.0;
int16_t num_sub_ticks = 0;

namespace {

// A 16.16 value from a real, truncated toward zero; false when it does not
// fit (a point is then left where it was).
bool RulerToFixed(double v, int32_t& out) {
    const double f = std::trunc(v * 65536.0 + 0.5);
    // Infinity, NaN and values out of range are refused because casting them to int32_t would be
    // undefined.
    if (!std::isfinite(f) || f < double(std::numeric_limits<int32_t>::min()) ||
        f > double(std::numeric_limits<int32_t>::max()))
        return false;
    out = int32_t(f);
    return true;
}

double RulerUnitsToPixels(double value, int16_t unit, double resolution) {
    return units2pixels(value, unit, resolution, 0.0);
}

} // namespace

ruler_unit_info ruler_unit_table(int16_t unit) {
    switch (unit) {
    case 1: return {50.0, 54};
    case 2: return {1.0, 36};
    case 3: return {2.0, 36};
    case 4: return {36.0, 54};
    case 5: return {6.0, 36};
    default: return {1.0, 54};
    }
}

double ceilToScaleSequence(double x) {
    double v = 1.0;
    // The factors 2, 2.5, 2 repeat, so v runs 1, 2, 5, 10, 20, 50; x = 7 stops at 10. The
    // finiteness test ends the loop when x is infinite.
    for (int n = 1; v < x && std::isfinite(v); ++n) v *= (n % 3 == 2) ? 2.5 : 2.0;
    return v;
}

ruler_interval ruler_major_interval(int16_t unit, double resolution, double zoom) {
    const ruler_unit_info info = ruler_unit_table(unit);
    ruler_interval r;
    r.major = info.major;
    r.major_pixels = RulerUnitsToPixels(info.major, unit, resolution);
    r.on_screen = zoom * r.major_pixels;
    r.fraction_allowed = true;
    // How many times too short the interval is for its labels. With 50 major pixels at zoom 0.25
    // in unit 1, on_screen is 12.5 and wanted 54 / 12.5 = 4.32; v goes 1, 2, 5, giving a major
    // value of 250 over 62.5 window pixels. A zero on_screen makes wanted infinite, which the test
    // below keeps out.
    const double wanted = info.min_label_spacing / r.on_screen;
    if (zoom < 1.0 && r.on_screen > 0.0 && wanted > 1.0) {
        double v = 1.0;
        for (int n = 1; wanted > v; ++n) v *= (n % 3 == 2) ? 2.5 : 2.0;
        r.major *= v;
        r.major_pixels *= v;
        r.on_screen *= v;
        r.fraction_allowed = false;
    }
    return r;
}

ruler_minor_ticks ruler_minor_ticks_for(int16_t unit, double L, bool fraction_allowed) {
    ruler_minor_ticks out;
    auto at = [&](int n, int j, int length) { out.ticks.push_back({int(j * L / n), length}); };
    switch (unit) {
    case 1: {
        // Pixel ticks stand 10 window pixels apart; L = 50 gives 5 divisions and ticks at 10, 20,
        // 30 and 40.
        const int n = int(L / 10);
        out.divisions = int16_t(n);
        if (n >= 2)
            for (int j = 1; j < n; ++j) out.ticks.push_back({10 * j, 4});
        break;
    }
    case 2: {
        // A subdivision is used only if its ticks stand at least 3 window pixels apart: L = 72
        // gives 4.5 and sixteenths, L = 36 gives 2.25 and falls back to eighths. Coarser ticks are
        // added at the same distances as finer ones and, being longer, cover them.
        const bool sixteenths = L / 16 >= 3;
        if (sixteenths) {
            out.divisions = 16;
            for (int j = 1; j < 16; ++j) at(16, j, 2);
        }
        if (L / 8 >= 3) {
            for (int j = 1; j < 8; ++j) at(8, j, 4);
            if (!sixteenths) out.divisions = 8;
        } else if (!sixteenths) {
            out.divisions = 4;
        }
        for (int j = 1; j < 4; ++j) at(4, j, 5);
        at(2, 1, 7);
        out.half_inch_fraction = L / 2 > 50 && fraction_allowed;
        break;
    }
    case 3: {
        const int n = L / 10 >= 3 ? 10 : 5;
        out.divisions = int16_t(n);
        for (int j = 1; j < n; ++j) at(n, j, j % 5 == 0 ? 6 : 4);
        break;
    }
    case 4:
    case 5: {
        const int n = L / 12 >= 3 ? 12 : L / 6 >= 3 ? 6 : 3;
        out.divisions = int16_t(n);
        // With n = 12 the ticks 3, 6 and 9 are longer, with n = 6 the middle one, with n = 3 none.
        for (int j = 1; j < n; ++j) at(n, j, j % 3 == 0 ? 6 : 4);
        break;
    }
    default: break;
    }
    return out;
}

void note_ruler_drawn(int16_t unit, double resolution, double zoom) {
    const ruler_interval r = ruler_major_interval(unit, resolution, zoom);
    drawing_increment_no_zoom = r.major_pixels;
    const ruler_minor_ticks minor = ruler_minor_ticks_for(unit, r.on_screen, r.fraction_allowed);
    // A unit without minor ticks keeps the divisions of the interval drawn
    // before it; with none at all the step is the whole interval.
    if (minor.divisions > 0) num_sub_ticks = minor.divisions;
    ruler_spacing = RulerUnitsToPixels(r.major / std::max<int16_t>(num_sub_ticks, 1), unit, resolution);
}

// Works in picture pixels and multiplies by the zoom just for the 3-pixel tests. Outside unit 1
// the thresholds repeat those of ruler_minor_ticks_for; change them together, or guides snap where
// no tick is drawn. In inches a major of 72 gives 4.5 at zoom 1 but 9 at zoom 0.5, where a
// sixteenth would be 2.25 window pixels.
double compute_sub_increment(double zoom, double major, int16_t unit) {
    switch (unit) {
    case 1: return major / 10;
    case 2:
        if (major / 16 * zoom >= 3) return major / 16;
        if (major / 8 * zoom >= 3) return major / 8;
        return major / 4;
    case 3: return major / 10 * zoom >= 3 ? major / 10 : major / 5;
    case 4:
    case 5:
        if (major / 12 * zoom >= 3) return major / 12;
        if (major / 6 * zoom >= 3) return major / 6;
        return major / 3;
    default: return 0.1;
    }
}

void snap_to_ruler_ticks(const EditArea& area, int* p) {
    const Picture::canvas* c = area.GetCanvas();
    if (c == nullptr || c->ruler == nullptr || !c->ruler->shown || !c->ruler->flag || p == nullptr) return;
    const Picture::ruler_record& r = *c->ruler;

    const double major = drawing_increment_no_zoom;
    const double sub = compute_sub_increment(area.areaGetScaleFactor(), major, r.unit);
    if (major > 0.0 && sub > 0.0) {
        // The origin is rounded to a whole pixel, in 64 bits so that a large one can't overflow.
        // Both truncations go toward the origin: with origin 0, major 50 and step 5, x = 73 has
        // base 50, the rest 23 gives 4 steps, and the result is 70.
        const int32_t R = int32_t((int64_t(r.origin[0]) + 0x8000) >> 16);
        const double x = p[0] / 65536.0 - R;
        const double base = std::trunc(x / major) * major;
        int32_t snapped;
        if (RulerToFixed(std::trunc((x - base) / sub) * sub + base + R, snapped)) p[0] = snapped;
    }

    if (ruler_spacing > 0.0) {
        // The vertical origin keeps its fraction. With spacing 5, an offset of 13 gives q = 2.6
        // and n = 2, and 2.1 > 2 raises n to 3, so 15; an exact half stays on the origin's side.
        const double q = (double(p[1]) - r.origin[1]) / 65536.0 / ruler_spacing;
        double n = std::trunc(q);
        if (q - 0.5 > n)
            n += 1;
        else if (n > q + 0.5)
            n -= 1;
        int32_t snapped;
        if (RulerToFixed(ruler_spacing * n + r.origin[1] / 65536.0, snapped)) p[1] = snapped;
    }
}

ruler_rects get_ruler_rects(const EditArea& area) {
    const auto b = area.getBounds();
    auto rect = [](int top, int left, int bottom, int right) {
        return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    };
    return {rect(b.y, b.x + kRulerWidth, b.y + kRulerWidth, b.x + b.width),
            rect(b.y + kRulerWidth, b.x, b.y + b.height, b.x + kRulerWidth),
            rect(0, 0, kRulerWidth, kRulerWidth)};
}

void toggle_snap_to_rulers(Picture::canvas* c) {
    if (c == nullptr || c->ruler == nullptr) return;
    c->ruler->flag = c->ruler->flag ? 0 : 1;
    c->changes = true;
}

namespace {

using Zantiq::Orvella::Document::IOverlayContext;

constexpr uint32_t kRulerBlack = 0xFF000000;
constexpr uint32_t kRulerWhite = 0xFFFFFFFF;
constexpr uint32_t kRulerChecker = 0xFF808080;
// Line height of the stacked digits of the vertical ruler's labels.
constexpr int kRulerDigitHeight = 9;

void DrawLabel(IOverlayContext& ctx, long value, int at, const Rect& r, bool horizontal) {
    const std::wstring text = std::to_wstring(value);
    if (horizontal) {
        ctx.DrawText(text, at + 2, r.top);
        return;
    }
    int y = at + 2;
    for (wchar_t digit : text) {
        ctx.DrawText(std::wstring(1, digit), r.left, y);
        y += kRulerDigitHeight;
    }
}

void DrawUnit(IOverlayContext& ctx, const Rect& r, bool horizontal, int16_t unit, double s, double e,
              bool fraction) {
    const int a = horizontal ? r.bottom - 1 : r.right - 1; // inner edge
    const int b = horizontal ? r.top : r.left;             // outer edge
    auto tick = [&](double at, int from, int to) {
        const int p = int(at);
        if (horizontal)
            ctx.DrawLine(p, from, p, to);
        else
            ctx.DrawLine(from, p, to, p);
    };
    // Draws just the major tick at s; the one at e belongs to the next unit. Before the origin e
    // is less than s, so the minor ticks are laid out along `dir`.
    tick(s, b, a);
    const double L = std::fabs(e - s);
    const double dir = e >= s ? 1.0 : -1.0;
    const ruler_minor_ticks minor = ruler_minor_ticks_for(unit, L, fraction);
    if (minor.divisions > 0) num_sub_ticks = minor.divisions;
    for (const ruler_tick& t : minor.ticks) tick(s + dir * t.distance, a, a - t.length);
    if (minor.half_inch_fraction) {
        const int half = int(s + dir * L / 2);
        if (horizontal) {
            ctx.DrawText(L"1/2", half, r.top + 2);
        } else {
            ctx.DrawText(L"1", r.left + 2, half - kRulerDigitHeight - 2);
            ctx.DrawLine(r.left + 2, half - 2, r.left + 6, half - 2);
            ctx.DrawText(L"2", r.left + 2, half + 1);
        }
    }
}

void DrawRuler(const EditArea& area, const Rect& r, bool horizontal, IOverlayContext& ctx) {
    ctx.SetBrush(kRulerWhite);
    ctx.FillRect(r);
    ctx.SetPen(kRulerBlack, 1);
    if (horizontal)
        ctx.DrawLine(r.left, r.bottom - 1, r.right, r.bottom - 1);
    else
        ctx.DrawLine(r.right - 1, r.top, r.right - 1, r.bottom);

    Picture::canvas* c = area.GetCanvas();
    const Picture::ruler_record& rec = *c->ruler;
    const double zoom = area.areaGetScaleFactor();
    const ruler_interval iv = ruler_major_interval(rec.unit, c->resolution, zoom);
    drawing_increment_no_zoom = iv.major_pixels;
    const double o = iv.on_screen;
    int origin[2] = {rec.origin[0], rec.origin[1]};
    Point P;
    area.picture_fixed_to_window_point(origin, &P);
    const double p = horizontal ? P.h : P.v;
    const double nearEdge = horizontal ? r.left : r.top;
    const double farEdge = horizontal ? r.right : r.bottom;
    // A unit whose interval is under a window pixel draws no ticks.
    if (!(o >= 1.0) || !std::isfinite(o)) return;

    // With p = -200 and farEdge = 500, k * o stays under 700, so the last start lies before 500.
    // An origin inside the ruler makes the loop run somewhat past the far edge.
    for (long k = 0; k * o < farEdge - std::min(p, nearEdge); ++k) {
        const double s = p + k * o;
        DrawUnit(ctx, r, horizontal, rec.unit, s, s + o, iv.fraction_allowed);
        DrawLabel(ctx, long(iv.major * k), int(s), r, horizontal);
    }
    // Comes after the loop because DrawUnit sets num_sub_ticks in it.
    ruler_spacing = RulerUnitsToPixels(iv.major / std::max<int16_t>(num_sub_ticks, 1), rec.unit, c->resolution);

    if (p > nearEdge) {
        for (long k = 1; p - (k - 1) * o > nearEdge; ++k) {
            // Intervals before the origin are drawn backwards, with labels that count up again.
            // With p = 100, o = 50 and nearEdge = 15, k = 1 runs from 100 to 50 and is labelled, k
            // = 2 runs from 50 to 0 without a label, and k = 3 ends the loop.
            const double start = p - (k - 1) * o, tickAt = p - k * o;
            DrawUnit(ctx, r, horizontal, rec.unit, start, tickAt, iv.fraction_allowed);
            if (k == 1 ? tickAt > nearEdge : tickAt >= nearEdge)
                DrawLabel(ctx, long(iv.major * k), int(tickAt), r, horizontal);
        }
    }

    if (c->guides != nullptr && c->guides->flag1)
        for (one_guide_rec* g : guides_of(c, horizontal)) draw_guide_dot(area, g, horizontal, r, ctx);
}

} // namespace

void draw_rulers(const EditArea& area, IOverlayContext& ctx) {
    Picture::canvas* c = area.GetCanvas();
    if (c == nullptr || c->ruler == nullptr) return;
    const ruler_rects rects = get_ruler_rects(area);
    DrawRuler(area, rects.horizontal, true, ctx);
    DrawRuler(area, rects.vertical, false, ctx);
    // The corner is painted after the rulers to cover ticks that run over into it when the origin
    // lies before their near edges.
    ctx.SetBrush(kRulerWhite);
    ctx.FillRect(rects.corner);
    ctx.SetPen(kRulerChecker, 1);
    ctx.DrawLine(0, 10, 14, 10);
    ctx.DrawLine(11, 0, 11, 14);
    ctx.SetPen(kRulerBlack, 1);
    ctx.DrawLine(0, 14, 14, 14);
    ctx.DrawLine(14, 0, 14, 14);
}

ruler_click_memory last_ruler_click;

void toggle_rulers(EditArea* area) {
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c == nullptr || c->ruler == nullptr) return;
    c->ruler->shown = c->ruler->shown ? 0 : 1;
    area->invalidateOverlay(true);
    area->set_view_transform();
    Zantiq::Orvella::Document::DocumentHost::get().onNavigatorFramePositionChanged();
    Zantiq::Orvella::Document::DocumentHost::get().menusChanged();
    c->changes = true;
}

// Only stores the origin; redrawing and marking the document changed are left to the caller.
void set_new_ruler_origin(const EditArea& area, Point windowPoint) {
    Picture::canvas* c = area.GetCanvas();
    if (c == nullptr || c->ruler == nullptr) return;
    int p[2];
    area.window_point_to_picture_fixed(&windowPoint, p);
    c->ruler->origin[0] = p[0];
    c->ruler->origin[1] = p[1];
}

bool ruler_click_is_double(uint32_t time, Point where, uint32_t doubleClickTime) {
    // The time limit is summed in 64 bits so that it can't wrap. With the previous click at 1000
    // and a limit of 500, a click at 1499 counts and one at 1500 doesn't.
    const ruler_click_memory& last = last_ruler_click;
    // The first click ever (time all ones) has nothing before it.
    const bool soon = last.time != 0xFFFFFFFF && uint64_t(time) < uint64_t(last.time) + doubleClickTime;
    const bool near = std::abs(where.h - last.where.h) < 3 && std::abs(where.v - last.where.v) < 3;
    // Written after both tests, which read the old values through `last`. The second click is
    // stored too, so a quick third one counts as double again.
    last_ruler_click = {time, where};
    return soon && near;
}
