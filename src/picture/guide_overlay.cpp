// Guide drawing over the document view: the line rasteriser, the two line
// procedures, the rectangular and perspective grids, the symmetry planes and
// the perspective guides.
#include "picture/guide_overlay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "picture/canvas.h"
#include "picture/composition_grids_neighbour.h"
#include "picture/guide_tools_neighbour.h"
#include "picture/ui_neighbour.h"
#include "platform/classic/quickdraw.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

constexpr double kGuidePi = std::numbers::pi;
// Coordinates and widths passed to the line procedures are 16.16, so this is one whole pixel and
// 0x8000 would be half of one.
constexpr int32_t kGuideOnePixel = 0x10000;

// A picture coordinate as 16.16: floor(v * 65536 + 0.5), truncated into 32 bits.
int32_t GuideToFixed(double v) { return trunc_to_int32(std::floor(v * 65536.0 + 0.5)); }

// Takes picture coordinates in pixels and rounds them to the 16.16 points a line procedure
// expects; 2.5 goes out as 163840.
void GuideLine(guide_draw_context& context, guide_line_proc proc, double x1, double y1, double x2,
          double y2, uint32_t colour, int32_t width = kGuideOnePixel) {
    const int32_t p1[2] = {GuideToFixed(x1), GuideToFixed(y1)};
    const int32_t p2[2] = {GuideToFixed(x2), GuideToFixed(y2)};
    proc(context, p1, p2, colour, width);
}

} // namespace

// ---- the grid record

bool grid_tracing = false;

namespace {
// The record is built on the first call and lives until the program ends. Both accessors below
// return this one object, so a change made through global_grid_data is what global_grid_read sees
// next.
grid_record& GuideGridRecord() {
    static grid_record grid;
    return grid;
}
} // namespace

const grid_record& global_grid_read() { return GuideGridRecord(); }
grid_record& global_grid_data() { return GuideGridRecord(); }

// ---- line procedures

namespace {

// Shared end of both line procedures: takes points already mapped to the window, in 16.16, makes
// them relative to the buffer's top left corner, and draws them with the rasteriser of the
// context.
void GuideDrawMapped(guide_draw_context& context, double x1, double y1, double x2, double y2,
                uint32_t colour, int32_t width) {
    // A width of zero or less draws nothing. This is how a guide with opacity 0 disappears, since
    // GuideOpacityWidth turns opacity into width.
    if (width <= 0 || context.line == nullptr) return;
    const double left = double(context.left) * 65536.0, top = double(context.top) * 65536.0;
    x1 -= left;
    x2 -= left;
    y1 -= top;
    y2 -= top;
    // A line without length is stretched to the right by its own width, both being in 16.16 here.
    // The dot grid relies on this: it passes one point twice, and at one pixel wide a dot at 10.0
    // runs from 10.0 to 11.0.
    if (x1 == x2 && y1 == y2) x2 += width;
    // A guide's points are the centres of the line; the line rasteriser
    // centres a line half a pixel past the coordinate it is given across the
    // line, so that coordinate moves back by half a pixel: a guide through
    // the centres of a row of pixels covers that row.
    double fx1 = x1 / 65536.0, fy1 = y1 / 65536.0, fx2 = x2 / 65536.0, fy2 = y2 / 65536.0;
    // The longer extent decides which coordinate lies across the line; an exact diagonal takes the
    // second branch. A level line at y 10.5, the centre of row 10, is handed on as y 10.0.
    if (std::fabs(float(fx1) - float(fx2)) > std::fabs(float(fy1) - float(fy2))) {
        fy1 -= 0.5;
        fy2 -= 0.5;
    } else {
        fx1 -= 0.5;
        fx2 -= 0.5;
    }
    // The coordinates go in as pixels, while the width stays in 16.16 units, so a one pixel line
    // passes 65536.
    context.line->LineTo(float(fx1), float(fy1), float(fx2), float(fy2), float(width), colour);
}

} // namespace

// Maps the points as 32-bit integers, so a mapped position is a whole number of 16.16 units. The
// transform works in place, hence the copies that leave the caller's points untouched.
void render_line_proc(guide_draw_context& context, const int32_t* p1, const int32_t* p2,
                      uint32_t colour, int32_t width) {
    if (width <= 0 || context.area == nullptr) return;
    int a[2] = {p1[0], p1[1]}, b[2] = {p2[0], p2[1]};
    context.area->transforms.picture_to_window.Transform(a);
    context.area->transforms.picture_to_window.Transform(b);
    GuideDrawMapped(context, a[0], a[1], b[0], b[1], colour, width);
}

void render_line_proc_prgrid(guide_draw_context& context, const int32_t* p1, const int32_t* p2,
                             uint32_t colour, int32_t width) {
    if (width <= 0 || context.area == nullptr) return;
    double a[2] = {double(p1[0]), double(p1[1])}, b[2] = {double(p2[0]), double(p2[1])};
    context.area->transforms.picture_to_window.Transform(a);
    context.area->transforms.picture_to_window.Transform(b);
    GuideDrawMapped(context, a[0], a[1], b[0], b[1], colour, width);
}

// ---- the overlay

void draw_on_guide_span(const canvas& area, uint32_t* pixels, const Rect& rect,
                        const std::function<void(guide_draw_context&)>& draw) {
    // The height is taken without its sign, so a rect whose bottom lies above its top still gives
    // a row count; a width of zero or less ends the call.
    const int w = rect.right - rect.left, h = std::abs(rect.bottom - rect.top);
    if (pixels == nullptr || w <= 0 || h <= 0) return;
    // The span's buffer as a top-down picture, all of it writable.
    Utility::TKvoPixelBucket view{};
    view.pixels = pixels;
    view.width = w;
    view.height = h;
    // Rows follow one another without padding, so the caller's buffer must hold w * h pixels of
    // four bytes each.
    view.rowBytes = view.rowContentBytes = view.rowStep = w * 4;
    view.bitsPerPixel = view.depth = 32;
    view.bytesPerPixel = 4;
    view.topDown = 1;
    view.valid = 1;
    Utility::CPicture picture(&view);
    Utility::CRect clip(0, 0, h, w);
    Utility::CAALine line;
    line.picture = &picture;
    line.clip = &clip;
    // The context points at locals of this call, so the callback has to finish with it before
    // returning and must not keep it.
    guide_draw_context context{&area, pixels, rect.top, rect.left, rect.bottom, rect.right, &line};
    draw(context);
}

void render_grid(const canvas& area, uint32_t* pixels, const Rect& rect) {
    Rect in_view;
    area.transforms.window_rect_to_picture_rect(&rect, &in_view);
    const Rect whole = {0, 0, area.height, area.width};
    Rect picture_rect;
    // Cuts the visible part down to the picture, so that rectangular grid lines end at its border
    // when the view also shows space around it.
    SectRect(&in_view, &whole, &picture_rect);
    draw_on_guide_span(area, pixels, rect, [&](guide_draw_context& context) {
        enumerate_grid_lines(area, context, picture_rect, render_line_proc);
    });
}

namespace {

// Most lines one series of the grid draws: a spacing that would give more
// (far below a pixel, where the grid would only grey the view) draws none,
// rather than walk every float up to the edge.
constexpr double kGuideMostLines = 65536.0;

// One series of grid positions from `first` while below `end`. A spacing
// that is not a positive number, too small to move the position on, or
// giving more lines than the bound gives no positions.
template <class Visit>
void GuideSeries(float first, float spacing, float end, Visit visit) {
    // The test is written as a negation so that a NaN spacing is refused too, since a comparison
    // with NaN is false.
    if (!(spacing > 0.0f) || !std::isfinite(spacing) || !std::isfinite(first)) return;
    // The count is estimated before anything is drawn: a spacing of 0.01 over 2000 pixels would
    // give 200000 lines and so draws none.
    if ((double(end) - double(first)) / double(spacing) > kGuideMostLines) return;
    for (float v = first; v < end;) {
        visit(v);
        const float next = v + spacing;
        // Far from zero a float cannot take up a small step: 16777216 + 1 gives 16777216 again,
        // and without this test the loop would not end.
        if (!(next > v)) return;
        v = next;
    }
}

// Finds the grid position at or just before the edge, so that the series starts in step with the
// origin whatever part is visible. Edge 100, origin 5 and spacing 30 give index 3 and position 95.
// For an unusable spacing the returned 0 does not matter, because GuideSeries refuses the same
// spacing.
float GuideFirstLine(int edge, float origin, float spacing) {
    if (!(spacing > 0.0f) || !std::isfinite(spacing)) return 0.0f;
    const int16_t index = int16_t(trunc_to_int32(std::floor((float(edge) - origin) / spacing)));
    return float(index) * spacing + origin;
}

} // namespace

// Draws the grid first and the other guides after it, so those lie on top. The given procedure is
// used for the rectangular grid only; the perspective grid and the later guides go through
// render_line_proc_prgrid. Turning grid_tracing off drops just the grid, not the guides that
// follow.
void enumerate_grid_lines(const canvas& area, guide_draw_context& context,
                          const Rect& P, guide_line_proc proc) {
    const grid_record& g = global_grid_read();
    if (grid_tracing) {
        if (g.perspective_on) {
            enumerate_perspective_grid_lines(area, context, P, render_line_proc_prgrid);
        } else {
            const float y0 = GuideFirstLine(P.top, g.v_origin, g.v_spacing);
            const float x0 = GuideFirstLine(P.left, g.h_origin, g.h_spacing);
            const int32_t top = int32_t(P.top) * 65536, left = int32_t(P.left) * 65536;
            const int32_t bottom = int32_t(P.bottom) * 65536, right = int32_t(P.right) * 65536;
            auto horizontal = [&] {
                GuideSeries(y0, g.v_spacing, float(P.bottom), [&](float y) {
                    const int32_t a[2] = {left, GuideToFixed(y)}, b[2] = {right, GuideToFixed(y)};
                    proc(context, a, b, g.grid_color, kGuideOnePixel);
                });
            };
            auto vertical = [&] {
                GuideSeries(x0, g.h_spacing, float(P.right), [&](float x) {
                    const int32_t a[2] = {GuideToFixed(x), top}, b[2] = {GuideToFixed(x), bottom};
                    proc(context, a, b, g.grid_color, kGuideOnePixel);
                });
            };
            // Type 1 draws both directions, 2 the verticals, 3 the horizontals and 4 a dot at each
            // crossing; other values draw nothing.
            switch (g.grid_type) {
            case 1:
                horizontal();
                vertical();
                break;
            case 2:
                vertical();
                break;
            case 3:
                horizontal();
                break;
            case 4:
                GuideSeries(y0, g.v_spacing, float(P.bottom), [&](float y) {
                    GuideSeries(x0, g.h_spacing, float(P.right), [&](float x) {
                        const int32_t a[2] = {GuideToFixed(x), GuideToFixed(y)};
                        // The same point serves as both ends; GuideDrawMapped gives it the length
                        // that makes it a visible dot.
                        proc(context, a, a, g.grid_color, kGuideOnePixel);
                    });
                });
                break;
            default:
                break;
            }
        }
    }
    IGuideTools& tools = Registered<IGuideTools>::get();
    // With this feature enabled the function ends here, so the layout, golden, symmetry and
    // perspective guides are not drawn, while the grid above already has been.
    if (Registered<IUserInterface>::get().feature_enabled("Zezezuzi-UI")) return;
    ICompositionGrids& grids = Registered<ICompositionGrids>::get();
    if (area.layout_grid_enabled) grids.draw_layout_grid(area, context, render_line_proc_prgrid);
    if (area.golden_grid_enabled) grids.draw_golden_grid(area, context, render_line_proc_prgrid);
    if (area.symmetry.planesVisibility) draw_symmetry_planes(area, context, render_line_proc_prgrid);
    if (tools.perspective_guides_visible(area))
        draw_perspective_guides(area, context, render_line_proc_prgrid);
}

// Draws a floor of cells and an upright wall, both shrinking toward the vanishing point. Although
// it is a drawing call, it writes to the shared grid record when defaults are due. The rect P only
// sets how far the level lines across the view reach; the cells are laid out from the canvas
// bounds.
void enumerate_perspective_grid_lines(const canvas& area, guide_draw_context& context,
                                      const Rect& P, guide_line_proc proc) {
    grid_record& g = global_grid_data();
    const int32_t Hc = area.bounds.bottom - area.bounds.top;
    const int32_t Wc = area.bounds.right - area.bounds.left;
    // Places the points once and clears the flag, so later positions are kept. Bounds 1600 wide
    // and 1200 high give a vanishing point at (400, 300) and edges at (1200, 900).
    if (g.perspective_reset) {
        g.vanish = {int16_t(Hc / 4), int16_t(Wc / 4)};
        g.edges = {int16_t(3 * (Hc / 4)), int16_t(3 * (Wc / 4))};
        g.perspective_reset = false;
    }
    const int32_t A = g.vanish.v, Vh = g.vanish.h, Ev = g.edges.v, Eh = g.edges.h;
    // The spacing divides the height and width just below, so a zero is replaced, and the
    // replacement stays in the record.
    if (g.perspective_spacing == 0) g.perspective_spacing = 10;
    const int32_t s = g.perspective_spacing;
    const int32_t r = Hc / s;
    // Rows of depth to draw. A height of 1200 with spacing 50 gives r = 24 and 60 rows; spacing
    // 200 gives r = 6 and 21 rows, the larger factor making up for the small count.
    const double row_limit = r <= 10 ? 3.5 * r : 2.5 * r;
    const int32_t n_c = 3 * (Wc / s);
    const int32_t half = Wc / 2;
    const int32_t a = Hc - A, b = Hc - Ev;
    auto line = [&](double x1, double y1, double x2, double y2, uint32_t colour) {
        GuideLine(context, proc, x1, y1, x2, y2, colour);
    };
    // Integer division truncating toward zero on 64-bit products.
    auto divide = [](int64_t n, int64_t d) { return int32_t(n / d); };

    if (g.horizon_visible) {
        line(P.left, A, P.right, A, g.horizontal_color);
        // The mark at the vanishing point is 10 pixels long and points away from the floor: b > a
        // means the edge lies above the horizon, so the mark goes down, otherwise up.
        line(Vh, A, Vh, b > a ? A + 10 : A - 10, g.vertical_color);
    }
    if (g.horizontal_visible) {
        // Columns run to both sides of the picture's middle. With width 1600 and spacing 50, n_c
        // is 96, and column 0 spans 775 to 825 at the near edge.
        for (int32_t i = -n_c; i < n_c; ++i) {
            const int32_t F = i * s;
            const int32_t cl = (Wc - s) / 2 + F, cr = (Wc + s) / 2 + F;
            bool any = false;
            double first_l[2] = {}, first_r[2] = {}, last_l[2] = {}, last_r[2] = {};
            for (int32_t j = 0; j < row_limit; ++j) {
                const int32_t D = half + j * s;
                // D is the divisor of this row. It is zero when half is zero and j is 0, as with a
                // width of 1, so that row is left out.
                if (D == 0) continue;
                // Depth works through the growing D: row 0 sits at Ev, and later rows approach the
                // horizon A. With half 800, s 50, A 300 and Ev 900, row 16 has D = 1600 and y =
                // 900 - 300 = 600, half way up. The x positions close in on Vh in the same
                // proportion.
                const int32_t y = Ev - divide(int64_t(j) * (Ev - A) * s, D);
                const int32_t xl = Vh + divide(int64_t(half) * (cl - Vh), D);
                const int32_t xr = Vh + divide(int64_t(half) * (cr - Vh), D);
                line(xl, y, xr, y, g.horizontal_color);
                if (!any) {
                    first_l[0] = xl, first_l[1] = y, first_r[0] = xr, first_r[1] = y;
                    any = true;
                }
                last_l[0] = xl, last_l[1] = y, last_r[0] = xr, last_r[1] = y;
            }
            // Without a row there is no edge to draw.
            if (!any) continue;
            // Neighbouring columns share an edge, so each column draws its right one, from the
            // farthest row to the nearest, and only the first column adds its left one.
            if (i == -n_c) line(last_l[0], last_l[1], first_l[0], first_l[1], g.horizontal_color);
            line(last_r[0], last_r[1], first_r[0], first_r[1], g.horizontal_color);
        }
    } else if (g.horizon_visible) {
        // With the floor hidden but the horizon shown, a single level line still marks where the
        // floor's near edge lies.
        line(P.left, Ev, P.right, Ev, g.horizontal_color);
    }
    if (g.vertical_visible) {
        // The wall starts at Ev and is stacked toward the horizon: upward when the edge is at or
        // below it, downward when it is above.
        const int32_t d = b > a ? -1 : 1;
        for (int32_t k = 0; k < n_c; ++k) {
            const int32_t J = k * d * s;
            bool any = false;
            double first1[2] = {}, first2[2] = {}, last1[2] = {}, last2[2] = {};
            for (int32_t i = 0; i < row_limit; ++i) {
                const int32_t D = half + i * s;
                if (D == 0) continue;
                // The wall recedes as the floor does: the nearest upright stands at Eh and later
                // ones close in on Vh. With Vh 400, Eh 1200, half 800 and D 1600, x is 800.
                const int32_t x = Vh - divide(int64_t(half) * (Vh - Eh), D);
                const double y1 = A - double(J + A - Ev) * half / D;
                const double y2 = A - double(J + A - Ev + d * s) * half / D;
                line(x, y1, x, y2, g.vertical_color);
                if (!any) {
                    first1[0] = x, first1[1] = y1, first2[0] = x, first2[1] = y2;
                    any = true;
                }
                last1[0] = x, last1[1] = y1, last2[0] = x, last2[1] = y2;
            }
            if (!any) continue;
            // Stacked cells share an edge too, so only the first level draws its starting edge and
            // each level adds the one at its far side.
            if (k == 0) line(last1[0], last1[1], first1[0], first1[1], g.vertical_color);
            line(last2[0], last2[1], first2[0], first2[1], g.vertical_color);
        }
    }
}

namespace {

// The view's zoom as a factor; a view not set up yet counts as 100 %.
double GuideZoomFactor(const canvas& area) { return area.zoom > 0 ? area.zoom / 65536.0 : 1.0; }

// 16 chords of a circle, from angle `start` in steps of pi/8; points are
// (cx + r sin t, cy + r cos t).
void GuideCircle(guide_draw_context& context, guide_line_proc proc, double cx, double cy, double r,
            double start, uint32_t colour, int32_t width) {
    // A chord ends at the angle where the next one starts, computed by the same expression, so
    // consecutive chords meet without a gap.
    for (int k = 0; k < 16; ++k) {
        const double t = start + k * kGuidePi / 8.0, u = start + (k + 1) * kGuidePi / 8.0;
        GuideLine(context, proc, cx + r * std::sin(t), cy + r * std::cos(t), cx + r * std::sin(u),
             cy + r * std::cos(u), colour, width);
    }
}

} // namespace

void draw_symmetry_planes(const canvas& area, guide_draw_context& context, guide_line_proc proc) {
    const CSymmetryData& sym = area.symmetry;
    // Stops a negative count before it is converted to size_t below, where it would become huge
    // and select every stored angle.
    if (sym.planeCount < 1) return;
    // Four window pixels expressed in picture pixels, so the circle keeps its size on screen: at
    // 200 % zoom r is 2.
    const double r = 4.0 / GuideZoomFactor(area);
    const double Hc = area.bounds.bottom - area.bounds.top;
    const double Wc = area.bounds.right - area.bounds.left;
    // The diagonal of the bounds is at least as long as the distance from any centre inside them
    // to a corner, so the planes reach the border at every angle.
    const double L = std::sqrt(Hc * Hc + Wc * Wc);
    const double cx = sym.centre_h, cy = sym.centre_v;
    // The planes the symmetry tool derived; a count beyond them draws no more.
    const size_t planes = std::min(size_t(sym.planeCount), sym.planeAngles.size());
    for (size_t k = 0; k < planes; ++k) {
        const double theta = sym.planeAngles[k] + sym.angleOffset;
        const double s = std::sin(theta), c = std::cos(theta);
        // Each plane is drawn as two halves that stop at radius r, leaving the inside of the
        // centre circle open. Sine goes to x and cosine to y, so angle 0 is a vertical plane.
        GuideLine(context, proc, cx - L * s, cy - L * c, cx - r * s, cy - r * c, sym.color);
        GuideLine(context, proc, cx + L * s, cy + L * c, cx + r * s, cy + r * c, sym.color);
    }
    // Starting the circle at the angle offset turns its sixteen corners along with the planes.
    GuideCircle(context, proc, cx, cy, r, sym.angleOffset, sym.color, kGuideOnePixel);
}

namespace {

constexpr uint32_t kGuideHighlight = 0xFF0000;
constexpr double kGuideFarEdge = 16000.0;
// The radius of a vanishing point's circle in window pixels; dividing by the zoom makes it 10
// picture pixels at 50 %.
constexpr double kGuideNodeSize = 5.0;

// Holds either a picture position or a direction, both in 16.16.
struct GuideFixedPoint {
    int32_t x, y;
};

// The unit vector of a 16.16 vector, in 16.16; the zero vector stays zero.
GuideFixedPoint GuideNormalise(double x, double y) {
    const double length = std::hypot(x, y);
    if (!(length > 0.0)) return {0, 0};
    // The scale of the input cancels out, so raw 16.16 differences can be passed: (3, 4) gives
    // (39321, 52428), that is 0.6 and 0.8 truncated.
    return {trunc_to_int32(x / length * 65536.0), trunc_to_int32(y / length * 65536.0)};
}

// The point where the ray from p along u leaves the square of +-16000
// picture pixels.
GuideFixedPoint GuideFarPoint(GuideFixedPoint p, GuideFixedPoint u) {
    // Distance along the ray until one coordinate meets its edge. A zero component never meets
    // one, so the plain distance to the far edge is returned instead of dividing by zero.
    auto along = [](double position, double direction) {
        if (direction > 0.0) return (kGuideFarEdge - position) / direction;
        if (direction < 0.0) return (-kGuideFarEdge - position) / direction;
        return kGuideFarEdge - position;
    };
    // The nearer crossing wins. From (100, 200) along (0.6, 0.8), x would take 26500 and y takes
    // 19750, so the ray ends at (11950, 16000). A zero direction leaves the point where it was.
    const double t = std::min(std::fabs(along(p.x / 65536.0, u.x / 65536.0)),
                              std::fabs(along(p.y / 65536.0, u.y / 65536.0)));
    const int64_t T = int64_t(std::floor(t * 65536.0 + 0.5));
    // Both factors are 16.16, so the product needs 64 bits, and the shift by 16 brings it back to
    // 16.16.
    return {trunc_to_int32(double(p.x) + double((int64_t(u.x) * T) >> 16)),
            trunc_to_int32(double(p.y) + double((int64_t(u.y) * T) >> 16))};
}

void GuideFixedLine(guide_draw_context& context, guide_line_proc proc, GuideFixedPoint a, GuideFixedPoint b,
               uint32_t colour, int32_t width) {
    const int32_t p1[2] = {a.x, a.y}, p2[2] = {b.x, b.y};
    proc(context, p1, p2, colour, width);
}

// Opacity is drawn as line width: 0.5 becomes 32768, half a pixel, and 0 becomes a width the line
// procedures skip.
int32_t GuideOpacityWidth(float opacity) { return trunc_to_int32(std::floor(opacity * 65536.0 + 0.5)); }

// The angle of a vector in 0 to 2 pi.
double GuideFullAngle(double x, double y) {
    double a = std::atan2(y, x);
    // atan2 gives negative angles for a negative y, so a full turn is added: straight along -y
    // goes from -pi/2 to 3 pi/2.
    if (a < 0.0) a += 2.0 * kGuidePi;
    return a;
}

} // namespace

void draw_perspective_guides(const canvas& area, guide_draw_context& context,
                             guide_line_proc proc) {
    const PerspectiveGuidesData& data = area.perspective_guides;
    IGuideTools& tools = Registered<IGuideTools>::get();
    perspective_pick pick;
    const bool tool = tools.perspective_tool_current(pick);
    // Without the tool, whatever the call wrote into the pick is dropped before it can affect the
    // highlighting below.
    if (!tool) pick = {};
    const int32_t primary = GuideOpacityWidth(data.primary_line_opacity);
    const int32_t secondary = GuideOpacityWidth(data.secondary_line_opacity);
    const double zoom = GuideZoomFactor(area);
    const int32_t one = area.zoom > 0 ? area._one_pixel() : kGuideOnePixel;
    const int points = std::clamp(data.num_points, 0, 3);

    for (int i = 0; i < points; ++i) {
        const VanishingPoint& vp = data.points[i];
        if (!vp.enable) continue;
        const GuideFixedPoint position = {vp.position.x, vp.position.y};
        const bool picked = pick.point == i;
        const int controls = std::clamp(vp.num_control_points, 0, 2);
        if (data.primary_visible) {
            // The pick state chooses what is highlighted: 1 the picked point's circle, 2 one
            // control line with its square, 3 the point with all its lines and handles, 4 every
            // primary element of every enabled point, 5 the circle and one control's rotation
            // handles, 6 the horizon. Highlighted parts are a full pixel wide whatever the
            // opacity.
            const bool lit = (picked && (pick.state == 1 || pick.state == 3 || pick.state == 5)) ||
                             pick.state == 4;
            GuideCircle(context, proc, position.x / 65536.0, position.y / 65536.0,
                   kGuideNodeSize / zoom, 0.0, lit ? kGuideHighlight : data.primary_line_color,
                   lit ? kGuideOnePixel : primary);
            for (int j = 0; j < controls; ++j) {
                const GuideFixedPoint control = {vp.control_points[j].x, vp.control_points[j].y};
                const bool line_lit = (pick.state == 2 && picked && pick.control == j) ||
                                      (pick.state == 3 && picked) || pick.state == 4;
                const uint32_t colour = line_lit ? kGuideHighlight : data.primary_line_color;
                const int32_t width = line_lit ? kGuideOnePixel : primary;
                const GuideFixedPoint u = GuideNormalise(double(control.x) - position.x,
                                               double(control.y) - position.y);
                // The ray starts at the vanishing point and runs through the control point in that
                // direction only.
                GuideFixedLine(context, proc, position, GuideFarPoint(position, u), colour, width);
                if (!tool) continue;
                // The control point's square handle, 3 window pixels each way.
                const int corners[4][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
                for (int k = 0; k < 4; ++k) {
                    const int* c1 = corners[k];
                    const int* c2 = corners[(k + 1) % 4];
                    GuideFixedLine(context, proc, {control.x + c1[0] * one, control.y + c1[1] * one},
                              {control.x + c2[0] * one, control.y + c2[1] * one}, colour, width);
                }
                const bool handle_lit = (pick.state == 5 && picked && pick.control == j) ||
                                        (pick.state == 3 && picked) || pick.state == 4;
                const uint32_t handle_colour = handle_lit ? kGuideHighlight : data.primary_line_color;
                const int32_t handle_width = handle_lit ? kGuideOnePixel : primary;
                // Half a side of a rotation handle: two window pixels in 16.16 picture units.
                const double e = std::floor(2.0 * one);
                for (int handle = 0; handle < 2; ++handle) {
                    double X[2], u2[2];
                    if (!tools.GetRotationPoint(area, i, j, handle, X, u2)) continue;
                    // A quarter turn of u2, so that the handle's square is aligned with that
                    // direction instead of the picture's axes.
                    const double v2[2] = {u2[1], -u2[0]};
                    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
                    for (int k = 0; k < 4; ++k) {
                        const int n = (k + 1) % 4;
                        GuideFixedLine(context, proc,
                                  {trunc_to_int32(X[0] + u2[0] * e * sx[k] + v2[0] * e * sy[k]),
                                   trunc_to_int32(X[1] + u2[1] * e * sx[k] + v2[1] * e * sy[k])},
                                  {trunc_to_int32(X[0] + u2[0] * e * sx[n] + v2[0] * e * sy[n]),
                                   trunc_to_int32(X[1] + u2[1] * e * sx[n] + v2[1] * e * sy[n])},
                                  handle_colour, handle_width);
                    }
                    // State 5 does not light the control's long line, so the stretch between
                    // control and vanishing point is added highlighted, once, while the first
                    // handle is handled.
                    if (handle == 0 && pick.state == 5 && picked && pick.control == j)
                        GuideFixedLine(context, proc, control, position, kGuideHighlight, kGuideOnePixel);
                }
            }
        }
        if (data.secondary_visible) {
            const double wx = double(vp.control_points[0].x) - position.x;
            const double wy = double(vp.control_points[0].y) - position.y;
            // Maps a density of 0 to 1 onto 0.35 to 1. It enters the count to the fourth power, so
            // low densities thin the lines out strongly and 1 means about one line per degree.
            const float base = 0.65f * data.secondary_line_density + 0.35f;
            const float q = base * base;
            double S = 0.0;
            int k0 = 1;
            if (data.num_points == 1) {
                S = 2.0 * kGuidePi;
                // With a single point the rays fill the full circle. Ray 0 would lie on the first
                // control's primary line, so it is drawn only when the primary lines are hidden or
                // fully transparent.
                k0 = (!data.primary_visible || data.primary_line_opacity == 0.0f) ? 0 : 1;
            } else if (data.num_points > 1 && vp.num_control_points == 2) {
                double diff = GuideFullAngle(double(vp.control_points[1].x) - position.x,
                                        double(vp.control_points[1].y) - position.y) -
                              GuideFullAngle(wx, wy);
                // Brings the angle between the two controls into -pi to pi, so the rays fill the
                // smaller sector: from 350 to 10 degrees gives 20, and from 10 to 350 gives -20.
                if (diff < 0.0) diff += 2.0 * kGuidePi;
                if (diff > kGuidePi) diff -= 2.0 * kGuidePi;
                S = diff;
            }
            // At density 0 a full circle gives 0.015 x 360, about 5.4, so count is 5 and n is 6.
            const double count = std::floor(std::fabs(double(q) * q * 180.0 * S / kGuidePi));
            // A density far beyond the slider's range would ask for no end of lines.
            const int n = int(std::min(count, 65536.0)) + 1;
            // Dividing by n + 1 makes the last ray stop one step short of S, so it repeats neither
            // ray 0 of a full circle nor the second control's line.
            const double step = S / (n + 1);
            for (int k = k0; k <= n; ++k) {
                // Turns the direction to the first control point by k steps; the sign of step
                // carries the way round the sector.
                const double c = std::cos(k * step), s = std::sin(k * step);
                const double rx = std::trunc(c * wx - s * wy), ry = std::trunc(s * wx + c * wy);
                GuideFixedLine(context, proc, position, GuideFarPoint(position, GuideNormalise(rx, ry)),
                          data.secondary_line_color, secondary);
            }
        }
    }
    // The horizon depends on the point count alone, so it is drawn even when the points themselves
    // are disabled.
    if (data.horizon_visible && points > 0) {
        // One point leaves the slope open, so the horizon is level; with two or more it runs
        // through points 0 and 1.
        GuideFixedPoint u = {kGuideOnePixel, 0};
        const GuideFixedPoint p0 = {data.points[0].position.x, data.points[0].position.y};
        if (points > 1)
            u = GuideNormalise(double(p0.x) - data.points[1].position.x,
                          double(p0.y) - data.points[1].position.y);
        const bool lit = pick.state == 6;
        // Going from the first point both ways, along u and its opposite, makes one line across
        // the whole view.
        GuideFixedLine(context, proc, GuideFarPoint(p0, u), GuideFarPoint(p0, {-u.x, -u.y}),
                  lit ? kGuideHighlight : data.horizon_line_color,
                  lit ? kGuideOnePixel : GuideOpacityWidth(data.horizon_line_opacity));
    }
}

} // namespace Zantiq::Orvella::Picture
