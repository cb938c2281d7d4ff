// The golden-ratio and layout grids: their active records, setters, control
// refreshes, drawing, commands and the two property bars.
#include "palettes/composition_grids.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "commands/command_table.h"
#include "commands/control_procs.h"
#include "commands/item_name_rows.h"
#include "commands/menu_categories.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "databinding/palette_object_proxy.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/composition_grids_neighbour.h"
#include "platform/core/main_thread.h"
#include "utility/rotate_helper.h"

namespace Zantiq::Orvella::Palettes {

namespace {

// Keeps a golden-ratio grid and a layout grid for the current document and draws both as rotated
// line segments through a line procedure the caller supplies. The setters turn 16.16 control
// values into the record's own units, write the record and ask for a redraw; the refresh functions
// run the other way, from the record to the slider values, control categories and bar sources.
// Without a canvas the same code works on static default records. Changes to the bars' sources
// come back through the same setters, so the record is written before its source is.
// AttachCompositionGrids connects all of this on the main thread and starts the bars last.
constexpr double kGridPi = std::numbers::pi;
// Long side over short side of the golden frame. Dividing the short side by it gives what remains
// once a square is cut off: 500 / 1.618 is 309, and so is 809 - 500.
constexpr double kGridPhi = 1.618033989;
// The control value that means an angle of pi, so 102944 is a quarter turn. AngleFromFixed and
// FixedFromAngle must share it, or a slider would not return to where it was set.
constexpr double kAnglePiFixed = 205888.0;

// A picture coordinate as 16.16, held to the range of the type (stored
// locations and sizes may lie far outside any picture).
int32_t GridFixed(double v) {
    // The added half makes the truncating cast round positive values to the nearest 1/65536; 1.5
    // becomes 98304.
    const double fixed = v * 65536.0 + 0.5;
    // The tests are negated so that NaN fails the first one and becomes INT32_MIN. They must come
    // before the cast, which is undefined for a double outside the 32-bit range; 40000.0 scales
    // past it and becomes INT32_MAX.
    if (!(fixed > -2147483648.0)) return INT32_MIN;
    if (!(fixed < 2147483647.0)) return INT32_MAX;
    return int32_t(fixed);
}
// Truncates toward zero into 32 bits, held to the range.
int32_t GridWhole(double v) {
    // NaN takes this exit too, since each comparison with it is false. Without the two limits the
    // cast would be undefined for large values.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return int32_t(v);
}


// The document whose grids the setters change: the current view's, else the
// current document (a program without windows has documents but no views).
Picture::canvas* GridCanvas() {
    // A view that has no canvas falls through to the main buffer as well. The result can still be
    // null, so callers test it.
    Document::EditArea* area = Document::EditArea::GetCurrent();
    if (area != nullptr && area->GetCanvas() != nullptr) return area->GetCanvas();
    return Picture::canvas::GetCanvasMainBuffer();
}

// Does nothing without a canvas, which lets the setters change the default records without a check
// of their own.
void InvalidateGridView() {
    if (Picture::canvas* c = GridCanvas()) c->Invalidate();
}

struct GoldenDefault {
    Picture::GoldenGridSettings settings;
    bool enabled = false;
};
// Used while there is no canvas. Being a function static, the record is built on first use and so
// is ready for whichever code asks first.
GoldenDefault& GoldenDefaultRecord() {
    static GoldenDefault record;
    return record;
}
struct LayoutDefault {
    Picture::LayoutGridSettings settings;
    bool enabled = false;
};
// The GridBar constructor reads this record, so it has to be built on demand rather than depend on
// the order of static initialization.
LayoutDefault& LayoutDefaultRecord() {
    static LayoutDefault record;
    return record;
}

bool SameGolden(const Picture::GoldenGridSettings& a, const Picture::GoldenGridSettings& b) {
    // A field added to the golden record must be added here too, or a change to that field alone
    // would not mark the document as changed.
    return a.orientation == b.orientation && a.size == b.size && a.angle == b.angle && a.grid_on == b.grid_on &&
           a.grid_color == b.grid_color && a.spiral_on == b.spiral_on && a.spiral_color == b.spiral_color &&
           a.axis_on == b.axis_on && a.axis_color == b.axis_color && a.location_h == b.location_h &&
           a.location_v == b.location_v && a.opacity == b.opacity && a.levels == b.levels;
}
bool SameLayout(const Picture::LayoutGridSettings& a, const Picture::LayoutGridSettings& b) {
    // Like SameGolden, this has to list each field whose change should mark the document, both
    // link flags included.
    return a.divisions_linked == b.divisions_linked && a.vertical_divisions == b.vertical_divisions &&
           a.horizontal_divisions == b.horizontal_divisions && a.size_linked == b.size_linked &&
           a.vertical_size == b.vertical_size && a.horizontal_size == b.horizontal_size &&
           a.location_h == b.location_h && a.location_v == b.location_v && a.angle == b.angle &&
           a.vertical_on == b.vertical_on && a.vertical_color == b.vertical_color &&
           a.horizontal_on == b.horizontal_on && a.horizontal_color == b.horizontal_color && a.opacity == b.opacity;
}

// Marks the document changed when the setter it guards really changed the
// record (the enabled flag included). Not an undo step.
class GoldenChangeGuard {
public:
    // Takes copies of the record and the flag, so the guard must be built before the setter writes
    // anything. Built later, it would compare the new state with itself and miss the change.
    GoldenChangeGuard() : mBefore(active_golden_grid()), mEnabled(active_golden_grid_enabled()) {}
    ~GoldenChangeGuard() {
        // The canvas is looked up again here, so the current document must be the same at both
        // ends of the guard; otherwise one document's old record would be compared with another's.
        Picture::canvas* c = GridCanvas();
        if (c == nullptr || Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
        // Sets the flag but does not clear it, so setting a value to what it already was leaves an
        // earlier change marked.
        if (!SameGolden(mBefore, c->golden_grid) || mEnabled != c->golden_grid_enabled) c->changes = true;
    }
    GoldenChangeGuard(const GoldenChangeGuard&) = delete;
    GoldenChangeGuard& operator=(const GoldenChangeGuard&) = delete;

private:
    Picture::GoldenGridSettings mBefore;
    bool mEnabled;
};

class LayoutChangeGuard {
public:
    // Works as GoldenChangeGuard does, for the layout record: copies first, compared when the
    // setter's scope ends.
    LayoutChangeGuard() : mBefore(active_layout_grid()), mEnabled(active_layout_grid_enabled()) {}
    ~LayoutChangeGuard() {
        Picture::canvas* c = GridCanvas();
        if (c == nullptr || Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
        if (!SameLayout(mBefore, c->layout_grid) || mEnabled != c->layout_grid_enabled) c->changes = true;
    }
    LayoutChangeGuard(const LayoutChangeGuard&) = delete;
    LayoutChangeGuard& operator=(const LayoutChangeGuard&) = delete;

private:
    Picture::LayoutGridSettings mBefore;
    bool mEnabled;
};

// The sliders' 16.16 control values, kept by the composition grids' module.
struct GridSliderValues {
    // These keep the exact slider position, while the record may hold a rounded value: a levels
    // position of 3.4 stays 222822 here and becomes 3 in the record.
    int32_t goldenSize = 0, goldenOpacity = 0, goldenLevels = 0, goldenAngle = 0;
    int32_t layoutVertical = 0, layoutHorizontal = 0, layoutOpacity = 0;
    int32_t layoutVerticalSize = 0, layoutHorizontalSize = 0, layoutAngle = 0;
};
// Declared ahead because the setters need it before the module that owns the values is defined.
GridSliderValues& gridSliders();

// The control values' conversions.

double PercentFromFixed(int v) { return double(int32_t(uint32_t(v) * 100u)) / 65536.0; }
// Adds a half and drops the fraction, so halves round upward: 229376 (3.5) gives 4 and the bits of
// -0.5 give 0. Unsigned arithmetic keeps the shift and the carry well defined for negative values.
int16_t RoundedFromFixed(uint32_t v) { return int16_t(uint16_t((v + 0x8000u) >> 16)); }
// Scales to percent before rounding, so 32768 gives 50. Rounding first would leave just 0 or 1 for
// the range from 0 to 65536.
int16_t OpacityFromFixed(int v) { return RoundedFromFixed(uint32_t(v) * 100u); }
int16_t CountFromFixed(int v) { return RoundedFromFixed(uint32_t(v)); }
// 102944 becomes pi / 2 before it is normalized. Because of the normalizing, the stored angle can
// differ from the slider's by whole turns.
double AngleFromFixed(int v) { return Picture::normalize_guide_angle(double(v) * kGridPi / kAnglePiFixed); }
// Truncates rather than rounds, so an angle set from a slider may come back one unit nearer zero.
int32_t FixedFromAngle(double a) { return GridWhole(kAnglePiFixed * a / kGridPi); }
// Integer division drops the remainder: 33 gives 21626, not 21626.88. OpacityFromFixed rounds, so
// that value still turns back into 33. The product fits in 32 bits for any 16-bit opacity.
int32_t FixedFromOpacity(int opacity) { return int32_t(opacity * 65536 / 100); }

// Write a segment through `line` after rotating it about the centre.
struct GridSegments {
    // The order of these members matters, since both drawing functions fill the struct by
    // position. The angle and centre must be set before the first draw.
    Utility::CRotateHelper rotate;
    Picture::guide_draw_context* context;
    Picture::guide_line_proc line;
    int32_t opacity;
    void draw(double x0, double y0, double x1, double y1, uint32_t colour) const {
        // The end points are parameters by value, so turning them in place does not disturb the
        // caller. Rotation is done in doubles and the conversion to 16.16 comes last, which keeps
        // rounding to a single step.
        rotate.Rotate(x0, y0);
        rotate.Rotate(x1, y1);
        const int32_t from[2] = {GridFixed(x0), GridFixed(y0)};
        const int32_t to[2] = {GridFixed(x1), GridFixed(y1)};
        line(*context, from, to, colour, opacity);
    }
};

// Held to 32 bits first, then cut to the low 16, so a value beyond the 16-bit range wraps: 40000
// becomes -25536.
int16_t Trunc16(double v) { return int16_t(GridWhole(v)); }
// Rounds v / phi to the nearest whole number, giving the side left after a square of side v is cut
// from a golden rectangle: 500 gives 309 and 309 gives 191.
int16_t CutFromPhi(int v) { return int16_t(GridWhole(std::floor(double(v) / kGridPhi + 0.5))); }

// The golden-ratio grid's bar colour sources, by colour.
enum class GoldenColour { grid, spiral, axis };
DataBinding::DataSource<unsigned int>& GoldenColourSource(GoldenColour which) {
    DivineProportionBar& bar = DivineProportionBar::Instance();
    switch (which) {
    case GoldenColour::spiral: return bar.spiralColor;
    case GoldenColour::axis: return bar.axisColor;
    default: return bar.gridColor;
    }
}
short GoldenColourCategory(GoldenColour which) {
    // The same categories are enabled and disabled by SetGoldenColourFlag and the control refresh,
    // so the numbers have to agree in all three places.
    return which == GoldenColour::grid ? 447 : which == GoldenColour::spiral ? 449 : 451;
}
uint32_t& GoldenColourField(GoldenColour which) {
    // The reference points into the active record, so use it at once and do not keep it across a
    // change of document.
    Picture::GoldenGridSettings& g = active_golden_grid();
    return which == GoldenColour::grid ? g.grid_color : which == GoldenColour::spiral ? g.spiral_color : g.axis_color;
}

void PushGoldenColour(GoldenColour which) {
    // Copies from the record to the bar, and the source has to hold the new colour before the
    // dispatcher tells the controls to look again.
    GoldenColourSource(which).setValue(GoldenColourField(which), nullptr);
    update_void_dispatcher(GoldenColourCategory(which), false);
}

void SetGoldenColour(GoldenColour which, uint32_t colour) {
    uint32_t& field = GoldenColourField(which);
    // This test ends the loop between record and source: a change handler that calls back with the
    // colour just stored stops here. For that to work the field must be written before the source
    // is set below. No change guard is taken on this path, so the canvas's changes flag stays as
    // it was.
    if (field == colour) return;
    field = colour;
    update_void_dispatcher(GoldenColourCategory(which), false);
    InvalidateGridView();
    GoldenColourSource(which).setValue(colour, nullptr);
    update_void_dispatcher(GoldenColourCategory(which), false);
}

// Shared by the grid, spiral and axis switches; the member pointer picks the flag. The colour
// control follows the switch, so a colour can be edited just while its lines are turned on. The
// guard compares when the function returns, after the flag is written.
void SetGoldenColourFlag(bool Picture::GoldenGridSettings::*flag, bool on, short colourCategory, short flagCategory) {
    GoldenChangeGuard guard;
    Picture::GoldenGridSettings& g = active_golden_grid();
    g.*flag = on;
    enable_disable_objects_in_updt_cat(g.*flag, colourCategory, false);
    update_bool_dispatcher(flagCategory, g.*flag, false);
    InvalidateGridView();
}

// Both control refreshes ask this first: when it is false, the grid controls they handle are
// disabled, the main switches included.
bool DocumentOpen() { return get_update_cat_value(2) != 0; }

} // namespace

// ---------------------------------------------------------------- golden-ratio grid

Picture::GoldenGridSettings& active_golden_grid() {
    // The reference belongs to whichever document is current at the call. Fetch it again after
    // anything that may switch or close documents.
    if (Picture::canvas* c = GridCanvas()) return c->golden_grid;
    return GoldenDefaultRecord().settings;
}
bool& active_golden_grid_enabled() {
    if (Picture::canvas* c = GridCanvas()) return c->golden_grid_enabled;
    return GoldenDefaultRecord().enabled;
}

bool is_golden_grid_active() { return active_golden_grid_enabled(); }
std::pair<double, double> get_golden_grid_location() {
    const Picture::GoldenGridSettings& g = active_golden_grid();
    return {g.location_h, g.location_v};
}

void set_enable_golden_grid(bool on) {
    {
        // The block ends the guard before the refresh, so the document is already marked when the
        // controls update. The refresh also redraws, which is why no redraw is asked for here.
        GoldenChangeGuard guard;
        active_golden_grid_enabled() = on;
    }
    update_golden_grid_controls(false);
}

void toggle_enable_golden_grid() { set_enable_golden_grid(!active_golden_grid_enabled()); }

bool set_golden_grid_orientation(short orientation) {
    // Tested before the cast to 8 bits, since 256 would otherwise turn into 0 and pass as a valid
    // orientation. A refused value changes nothing; setting the present orientation again still
    // returns true.
    if (orientation < 0 || orientation > 7) return false;
    GoldenChangeGuard guard;
    active_golden_grid().orientation = int8_t(orientation);
    InvalidateGridView();
    return true;
}

void set_golden_grid_size(int fixed) {
    GoldenChangeGuard guard;
    // The slider keeps the raw value and the record gets the percentage, so 32768 is stored as
    // 50.0.
    gridSliders().goldenSize = fixed;
    active_golden_grid().size = PercentFromFixed(fixed);
    InvalidateGridView();
}

void set_golden_grid_angle(int fixed) {
    GoldenChangeGuard guard;
    gridSliders().goldenAngle = fixed;
    active_golden_grid().angle = AngleFromFixed(fixed);
    InvalidateGridView();
}

void set_golden_grid_opacity(int fixed) {
    GoldenChangeGuard guard;
    gridSliders().goldenOpacity = fixed;
    active_golden_grid().opacity = OpacityFromFixed(fixed);
    InvalidateGridView();
    // Publishes the raw control value and not the rounded percentage, so controls in this category
    // show the position that was asked for.
    update_fixed_dispatcher(453, fixed, false);
}

void set_golden_grid_levels(int fixed) {
    GoldenChangeGuard guard;
    gridSliders().goldenLevels = fixed;
    // The record takes a whole number of levels, rounded, while the slider value above keeps its
    // fraction until the next refresh recomputes it.
    active_golden_grid().levels = CountFromFixed(fixed);
    InvalidateGridView();
}

void set_enable_golden_grid_color(bool on) { SetGoldenColourFlag(&Picture::GoldenGridSettings::grid_on, on, 447, 448); }
void set_enable_golden_spiral_color(bool on) { SetGoldenColourFlag(&Picture::GoldenGridSettings::spiral_on, on, 449, 450); }
void set_enable_golden_axis_color(bool on) { SetGoldenColourFlag(&Picture::GoldenGridSettings::axis_on, on, 451, 452); }
void set_golden_grid_color(uint32_t colour) { SetGoldenColour(GoldenColour::grid, colour); }
void set_golden_spiral_color(uint32_t colour) { SetGoldenColour(GoldenColour::spiral, colour); }
void set_golden_axis_color(uint32_t colour) { SetGoldenColour(GoldenColour::axis, colour); }

bool set_golden_grid_location(std::pair<double, double> location) {
    Picture::GoldenGridSettings& g = active_golden_grid();
    // An exact comparison is enough, because a location echoed back by the bar is the very value
    // stored. Returning false here stops that echo, provided the fields are set before the bar is.
    if (location.first == g.location_h && location.second == g.location_v) return false;
    g.location_h = location.first;
    g.location_v = location.second;
    update_golden_grid_location();
    InvalidateGridView();
    return true;
}

bool set_golden_grid_location_fixed(int32_t x, int32_t y) {
    // The location is a fraction of the picture measured from its centre: 16384 becomes 0.25, a
    // quarter of the width or height to the right or down.
    return set_golden_grid_location({double(x) / 65536.0, double(y) / 65536.0});
}

void update_golden_grid_location() {
    const Picture::GoldenGridSettings& g = active_golden_grid();
    // Assumes the record is already up to date; if the bar's handler runs in response, it finds
    // the same location and stops.
    DivineProportionBar::Instance().location.setValue({g.location_h, g.location_v}, nullptr);
}

// Brings the controls in line with the record, as after a switch of document. It reads the record
// and never writes it; the argument is ignored. The order is enabling first, then the values, then
// the colours and location, and last a redraw.
void update_golden_grid_controls(bool) {
    const bool open = DocumentOpen();
    const Picture::GoldenGridSettings& g = active_golden_grid();
    const bool shown = open && active_golden_grid_enabled();
    enable_disable_objects_in_updt_cat(open, 443, false);
    // The three colour categories are left out here because each also depends on its own switch;
    // they follow below.
    for (short category : {444, 448, 450, 452, 453, 454, 445, 446})
        enable_disable_objects_in_updt_cat(shown, category, false);
    enable_disable_objects_in_updt_cat(shown && g.grid_on, 447, false);
    enable_disable_objects_in_updt_cat(shown && g.spiral_on, 449, false);
    enable_disable_objects_in_updt_cat(shown && g.axis_on, 451, false);
    update_short_dispatcher(444, g.orientation, false);
    GridSliderValues& v = gridSliders();
    // The slider values are derived again from the record before they are published, so a position
    // left over from another document cannot survive. Truncation turns a size of 61.8 into 40501.
    v.goldenSize = GridWhole(65536.0 * g.size / 100.0);
    v.goldenOpacity = FixedFromOpacity(g.opacity);
    v.goldenLevels = int32_t(g.levels) * 65536;
    v.goldenAngle = FixedFromAngle(g.angle);
    update_fixed_dispatcher(445, v.goldenSize, false);
    update_fixed_dispatcher(453, v.goldenOpacity, true);
    update_fixed_dispatcher(454, v.goldenLevels, true);
    update_fixed_dispatcher(446, v.goldenAngle, false);
    update_bool_dispatcher(443, active_golden_grid_enabled(), false);
    update_bool_dispatcher(448, g.grid_on, false);
    update_bool_dispatcher(450, g.spiral_on, false);
    update_bool_dispatcher(452, g.axis_on, false);
    for (GoldenColour which : {GoldenColour::grid, GoldenColour::spiral, GoldenColour::axis}) PushGoldenColour(which);
    update_golden_grid_location();
    InvalidateGridView();
}

void draw_golden_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line) {
    if (!c.golden_grid_enabled) return;
    draw_golden_grid(c.golden_grid, c.width, c.height, context, line);
}

void draw_golden_grid(const Picture::GoldenGridSettings& g, int width, int height, Picture::guide_draw_context& context,
                      Picture::guide_line_proc line) {
    // An orientation outside 0 to 7 names no layout: nothing is drawn.
    if (g.orientation < 0 || g.orientation > 7 || width <= 0 || height <= 0) return;
    // Fits the largest golden frame into the picture. Even orientations lie flat: in 1000 x 500
    // the height 500 is less than 618, so the sides move in by (1000 - 809) / 2 = 95, giving 95 to
    // 905. Odd ones stand upright: in 1000 x 800 the width becomes about 494, from 253 to 747. The
    // integer halving can leave the frame one pixel larger than the computed side.
    const int W = width, H = height;
    int left = 0, top = 0, right = W, bottom = H;
    if ((g.orientation & 1) == 0) {
        if (H < int(std::trunc(W / kGridPhi))) {
            const int d = (W - int(std::trunc(kGridPhi * H))) / 2;
            left += d, right -= d;
        } else {
            const int d = (H - int(std::trunc(W / kGridPhi))) / 2;
            top += d, bottom -= d;
        }
    } else {
        if (W < int(std::trunc(H / kGridPhi))) {
            const int d = (H - int(std::trunc(kGridPhi * W))) / 2;
            top += d, bottom -= d;
        } else {
            const int d = (W - int(std::trunc(H / kGridPhi))) / 2;
            left += d, right -= d;
        }
    }
    // Each edge is scaled and truncated before the difference is taken. At size 50 the edges 95
    // and 905 become 47 and 452, so the width is 405.
    auto scaled = [&](int v) { return Trunc16(v * g.size / 100.0); };
    const int gw = scaled(right) - scaled(left), gh = scaled(bottom) - scaled(top);
    // Places the frame by its centre: with width 1000, location 0 and gw 405, x0 is 500 - 202 =
    // 298 and x1 is 703. The halves are integer divisions, so rewriting them as doubles could
    // shift the frame by a pixel.
    const int x0 = Trunc16(W / 2 + W * g.location_h - gw / 2), y0 = Trunc16(H / 2 + H * g.location_v - gh / 2);
    const int x1 = int16_t(x0 + gw), y1 = int16_t(y0 + gh);
    GridSegments seg{{}, &context, line, FixedFromOpacity(g.opacity)};
    seg.rotate.SetRotateAngle(g.angle);
    // Set once for the whole grid, so frame, spiral, cuts and axes turn together about the middle
    // of the frame.
    seg.rotate.SetRotateCenter((x0 + x1) / 2, (y0 + y1) / 2);
    if (g.grid_on) {
        seg.draw(x0, y0, x1, y0, g.grid_color);
        seg.draw(x0, y1, x1, y1, g.grid_color);
        seg.draw(x0, y0, x0, y1, g.grid_color);
        seg.draw(x1, y0, x1, y1, g.grid_color);
    }
    // A frame five pixels wide or less is not divided further, though its border and axes can
    // still be drawn.
    if (x1 - x0 > 5) {
        // The capitals hold the rectangle still to be divided and shrink with each level; x0 to y1
        // keep the full frame for the axes. Levels are read as unsigned, so -1 counts as 65535 and
        // the loop then depends on the width test at its end to stop early.
        int X0 = x0, Y0 = y0, X1 = x1, Y1 = y1, o = g.orientation, n = uint16_t(g.levels);
        while (n > 0) {
            --n;
            // The square to cut off has the shorter side s. The switch picks the side it lies on
            // and the corner that serves as the centre of its quarter arc. For orientation 0 the
            // square is on the right, the centre is its top left corner, and the arc runs from its
            // bottom left to its top right corner.
            const int w = X1 - X0, h = Y1 - Y0, s = h < w ? h : w;
            double ax = 0, ay = 0, a0 = 0;
            switch (o) {
            case 0: ax = X1 - s, ay = Y0, a0 = -kGridPi / 2; break;
            case 1: ax = X1, ay = Y1 - s, a0 = kGridPi; break;
            case 2: ax = X0 + s, ay = Y1, a0 = kGridPi / 2; break;
            case 3: ax = X0, ay = Y0 + s, a0 = 0; break;
            case 4: ax = X0 + s, ay = Y0, a0 = kGridPi; break;
            case 5: ax = X0, ay = Y1 - s, a0 = -kGridPi / 2; break;
            case 6: ax = X1 - s, ay = Y1, a0 = 0; break;
            default: ax = X1, ay = Y0 + s, a0 = kGridPi / 2; break;
            }
            if (g.spiral_on) {
                // The sine is subtracted because y grows downward. Each arc starts where the next
                // level's arc ends, give or take rounding, which joins the quarters into one
                // spiral.
                double px = ax + s * std::cos(a0), py = ay - s * std::sin(a0);
                // Approximates the quarter turn with chords 0.01 radians apart, about 157 for each
                // level, whatever the radius.
                for (double t = 0.01; t < kGridPi / 2; t += 0.01) {
                    const double qx = ax + s * std::cos(a0 + t), qy = ay - s * std::sin(a0 + t);
                    seg.draw(px, py, qx, qy, g.spiral_color);
                    px = qx, py = qy;
                }
            }
            double lx0 = 0, ly0 = 0, lx1 = 0, ly1 = 0;
            // Removes the square and notes the cut line. With a rectangle 810 x 500 and
            // orientation 0 the new width is 309; the next level has orientation 1 and cuts the
            // height to 191. The arc above used the old edges, so this must come after it.
            switch (o) {
            case 0:
            case 6: X1 = int16_t(X0 + CutFromPhi(h)), lx0 = lx1 = X1, ly0 = Y0, ly1 = Y1; break;
            case 2:
            case 4: X0 = int16_t(X1 - CutFromPhi(h)), lx0 = lx1 = X0, ly0 = Y0, ly1 = Y1; break;
            case 1:
            case 5: Y1 = int16_t(Y0 + CutFromPhi(w)), ly0 = ly1 = Y1, lx0 = X0, lx1 = X1; break;
            default: Y0 = int16_t(Y1 - CutFromPhi(w)), ly0 = ly1 = Y0, lx0 = X0, lx1 = X1; break;
            }
            if (g.grid_on) seg.draw(lx0, ly0, lx1, ly1, g.grid_color);
            // Moves to the next side in a cycle of four. Orientations 0 to 3 and 4 to 7 stay in
            // separate cycles, one being the mirror image of the other, so the spiral keeps its
            // direction.
            o = o == 3 ? 0 : o == 7 ? 4 : o + 1;
            if (X1 - X0 <= 5) break;
        }
    }
    if (!g.axis_on) return;
    // Back to the full frame, so the axes do not depend on the number of levels.
    const int Wp = x1 - x0, Hp = y1 - y0;
    const uint32_t ac = g.axis_color;
    // Draws one diagonal of the frame and two parallel lines that cross it at nearly a right
    // angle, since the frame is golden. For 810 x 500 the diagonal falls 500 over 810 while the
    // others rise 500 over 311. Orientations two apart within a cycle share the same axes.
    switch (g.orientation) {
    case 0:
    case 2:
        seg.draw(x0, y0, x1, y1, ac), seg.draw(x0, y1, x1 - Hp + 1, y0, ac), seg.draw(x0 + Hp - 1, y1, x1, y0, ac);
        break;
    case 4:
    case 6:
        seg.draw(x0, y1, x1, y0, ac), seg.draw(x0, y0, x1 - Hp + 1, y1, ac), seg.draw(x0 + Hp - 1, y0, x1, y1, ac);
        break;
    case 1:
    case 3:
        seg.draw(x1, y0, x0, y1, ac), seg.draw(x1, y1 - Wp + 1, x0, y0, ac), seg.draw(x1, y1, x0, y0 + Wp - 1, ac);
        break;
    default:
        seg.draw(x0, y0, x1, y1, ac), seg.draw(x0, y1 - Wp + 1, x1, y0, ac), seg.draw(x0, y1, x1, y0 + Wp - 1, ac);
        break;
    }
}

// ---------------------------------------------------------------- layout grid

Picture::LayoutGridSettings& active_layout_grid() {
    // Follows the same rule as the golden record: the canvas's own settings when there is one,
    // else the shared defaults.
    if (Picture::canvas* c = GridCanvas()) return c->layout_grid;
    return LayoutDefaultRecord().settings;
}
bool& active_layout_grid_enabled() {
    if (Picture::canvas* c = GridCanvas()) return c->layout_grid_enabled;
    return LayoutDefaultRecord().enabled;
}

bool is_layout_grid_active() { return active_layout_grid_enabled(); }
std::pair<double, double> get_layout_grid_location() {
    const Picture::LayoutGridSettings& l = active_layout_grid();
    return {l.location_h, l.location_v};
}

void set_enable_layout_grid(bool on) {
    {
        // As with the golden grid, the guard has to finish before the controls are refreshed, and
        // the refresh does the redraw.
        LayoutChangeGuard guard;
        active_layout_grid_enabled() = on;
    }
    update_layout_grid_controls(false);
}

void toggle_enable_layout_grid() { set_enable_layout_grid(!active_layout_grid_enabled()); }

namespace {

// One of a linked pair of layout values (the division counts, the sizes):
// the control value and the record field of this side, then the other
// side's, which follows while `linked` is set and is published to its
// category.
template <class Field, class Convert>
void SetLinkedLayoutValue(int fixed, int32_t& value, Field& field, int32_t& otherValue, Field& otherField,
                          bool linked, short otherCategory, Convert convert) {
    // The callers have already bound references into the record, which is harmless because the
    // guard copies the values before the first write.
    LayoutChangeGuard guard;
    value = fixed;
    field = convert(fixed);
    if (linked) {
        // The other side gets the same control value and the already converted field, so the two
        // cannot differ by rounding. Its category is the one published, because that control did
        // not start the change.
        otherValue = fixed;
        otherField = field;
        update_fixed_dispatcher(otherCategory, otherValue, true);
    }
    InvalidateGridView();
}

// Turning a link on copies the vertical value onto the horizontal one.
template <class Field>
void SetLayoutLink(bool Picture::LayoutGridSettings::*link, bool on, int32_t vertValue, int32_t& horzValue,
                   const Field& vertField, Field& horzField, short horzCategory, short linkCategory) {
    LayoutChangeGuard guard;
    Picture::LayoutGridSettings& l = active_layout_grid();
    // Turning the link off changes no value; both sides keep what they have and can then be set
    // apart.
    l.*link = on;
    if (on) {
        horzValue = vertValue;
        horzField = vertField;
        update_fixed_dispatcher(horzCategory, horzValue, true);
    }
    update_bool_dispatcher(linkCategory, l.*link, false);
    InvalidateGridView();
}

} // namespace

void set_layout_grid_vertdiv(int fixed) {
    Picture::LayoutGridSettings& l = active_layout_grid();
    GridSliderValues& v = gridSliders();
    // The category passed is the partner's: 459 shows the horizontal count, and the horizontal
    // setter passes 458 for the vertical one. Exchanging them would leave the linked slider
    // showing its old position.
    SetLinkedLayoutValue(fixed, v.layoutVertical, l.vertical_divisions, v.layoutHorizontal,
                         l.horizontal_divisions, l.divisions_linked, 459, CountFromFixed);
}

void set_layout_grid_horzdiv(int fixed) {
    Picture::LayoutGridSettings& l = active_layout_grid();
    GridSliderValues& v = gridSliders();
    SetLinkedLayoutValue(fixed, v.layoutHorizontal, l.horizontal_divisions, v.layoutVertical,
                         l.vertical_divisions, l.divisions_linked, 458, CountFromFixed);
}

void set_enable_layout_div_sync(bool on) {
    Picture::LayoutGridSettings& l = active_layout_grid();
    GridSliderValues& v = gridSliders();
    // The vertical count wins: with 4 vertical and 6 horizontal divisions, linking makes both 4.
    SetLayoutLink(&Picture::LayoutGridSettings::divisions_linked, on, v.layoutVertical, v.layoutHorizontal,
                  l.vertical_divisions, l.horizontal_divisions, 459, 463);
}

void set_layout_grid_vert_size(int fixed) {
    Picture::LayoutGridSettings& l = active_layout_grid();
    GridSliderValues& v = gridSliders();
    // The sizes follow the same linking as the divisions but are stored as percentages with their
    // fraction, not as rounded counts.
    SetLinkedLayoutValue(fixed, v.layoutVerticalSize, l.vertical_size, v.layoutHorizontalSize,
                         l.horizontal_size, l.size_linked, 466, PercentFromFixed);
}

void set_layout_grid_horz_size(int fixed) {
    Picture::LayoutGridSettings& l = active_layout_grid();
    GridSliderValues& v = gridSliders();
    SetLinkedLayoutValue(fixed, v.layoutHorizontalSize, l.horizontal_size, v.layoutVerticalSize,
                         l.vertical_size, l.size_linked, 465, PercentFromFixed);
}

void set_enable_layout_size_sync(bool on) {
    Picture::LayoutGridSettings& l = active_layout_grid();
    GridSliderValues& v = gridSliders();
    SetLayoutLink(&Picture::LayoutGridSettings::size_linked, on, v.layoutVerticalSize, v.layoutHorizontalSize,
                  l.vertical_size, l.horizontal_size, 466, 464);
}

void set_layout_grid_opacity(int fixed) {
    LayoutChangeGuard guard;
    gridSliders().layoutOpacity = fixed;
    active_layout_grid().opacity = OpacityFromFixed(fixed);
    InvalidateGridView();
    // Sends the unrounded control value, as the golden opacity setter does, while the record holds
    // whole percent.
    update_fixed_dispatcher(457, fixed, false);
}

void set_layout_grid_angle(int fixed) {
    LayoutChangeGuard guard;
    gridSliders().layoutAngle = fixed;
    active_layout_grid().angle = AngleFromFixed(fixed);
    InvalidateGridView();
}

void set_enable_layout_vert_color(bool on) {
    LayoutChangeGuard guard;
    Picture::LayoutGridSettings& l = active_layout_grid();
    l.vertical_on = on;
    // The colour control can be used just while its lines are drawn; the refresh applies the same
    // rule but also requires the grid to be on.
    enable_disable_objects_in_updt_cat(on, 455, false);
    update_bool_dispatcher(461, on, false);
    InvalidateGridView();
}

void set_enable_layout_horz_color(bool on) {
    LayoutChangeGuard guard;
    Picture::LayoutGridSettings& l = active_layout_grid();
    l.horizontal_on = on;
    enable_disable_objects_in_updt_cat(on, 456, false);
    update_bool_dispatcher(462, on, false);
    InvalidateGridView();
}

void set_vertical_layout_grid_color(uint32_t colour) {
    // Unlike the golden colours there is no test for an unchanged value, so setting the same
    // colour again publishes and redraws once more.
    active_layout_grid().vertical_color = colour;
    GridBar::Instance().verticalColor.setValue(colour, nullptr);
    update_void_dispatcher(455, false);
    InvalidateGridView();
}

void set_horizontal_layout_grid_color(uint32_t colour) {
    active_layout_grid().horizontal_color = colour;
    GridBar::Instance().horizontalColor.setValue(colour, nullptr);
    update_void_dispatcher(456, false);
    InvalidateGridView();
}

bool set_layout_grid_location(std::pair<double, double> location) {
    Picture::LayoutGridSettings& l = active_layout_grid();
    // Stops the echo from the bar's location handler, which calls this setter with the location
    // just stored.
    if (location.first == l.location_h && location.second == l.location_v) return false;
    l.location_h = location.first;
    l.location_v = location.second;
    InvalidateGridView();
    update_layout_grid_location();
    return true;
}

bool set_layout_grid_location_fixed(int32_t x, int32_t y) {
    return set_layout_grid_location({double(x) / 65536.0, double(y) / 65536.0});
}

void update_layout_grid_location() {
    const Picture::LayoutGridSettings& l = active_layout_grid();
    GridBar::Instance().location.setValue({l.location_h, l.location_v}, nullptr);
}

// The layout counterpart of the golden refresh, with the argument likewise ignored. It differs in
// the linked pairs, where the horizontal slider is taken from the vertical one.
void update_layout_grid_controls(bool) {
    const bool open = DocumentOpen();
    const Picture::LayoutGridSettings& l = active_layout_grid();
    const bool shown = open && active_layout_grid_enabled();
    enable_disable_objects_in_updt_cat(open, 460, false);
    for (short category : {461, 462, 463, 464, 457, 458, 459, 465, 466, 467})
        enable_disable_objects_in_updt_cat(shown, category, false);
    enable_disable_objects_in_updt_cat(shown && l.vertical_on, 455, false);
    enable_disable_objects_in_updt_cat(shown && l.horizontal_on, 456, false);
    GridSliderValues& v = gridSliders();
    v.layoutVertical = int32_t(l.vertical_divisions) * 65536;
    // While linked, the horizontal slider shows the vertical count even if the record's two fields
    // differ. The record itself is left alone.
    v.layoutHorizontal = l.divisions_linked ? v.layoutVertical : int32_t(l.horizontal_divisions) * 65536;
    v.layoutOpacity = FixedFromOpacity(l.opacity);
    update_fixed_dispatcher(457, v.layoutOpacity, false);
    update_fixed_dispatcher(458, v.layoutVertical, false);
    update_fixed_dispatcher(459, v.layoutHorizontal, false);
    // The added half rounds, so a percentage made from a control value returns to that same value
    // despite small errors in the division; 50 gives 32768.
    v.layoutVerticalSize = GridWhole(l.vertical_size / 100.0 * 65536.0 + 0.5);
    v.layoutHorizontalSize =
        l.size_linked ? v.layoutVerticalSize : GridWhole(l.horizontal_size / 100.0 * 65536.0 + 0.5);
    v.layoutAngle = FixedFromAngle(l.angle);
    update_fixed_dispatcher(467, v.layoutAngle, false);
    update_fixed_dispatcher(465, v.layoutVerticalSize, false);
    update_fixed_dispatcher(466, v.layoutHorizontalSize, false);
    update_bool_dispatcher(460, active_layout_grid_enabled(), false);
    update_bool_dispatcher(461, l.vertical_on, false);
    update_bool_dispatcher(462, l.horizontal_on, false);
    update_bool_dispatcher(463, l.divisions_linked, false);
    // The size link is published too, so that a document switch shows the
    // new document's state.
    update_bool_dispatcher(464, l.size_linked, false);
    GridBar& bar = GridBar::Instance();
    bar.verticalColor.setValue(l.vertical_color, nullptr);
    update_void_dispatcher(455, false);
    bar.horizontalColor.setValue(l.horizontal_color, nullptr);
    update_void_dispatcher(456, false);
    update_layout_grid_location();
    InvalidateGridView();
}

void draw_layout_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line) {
    if (!c.layout_grid_enabled) return;
    draw_layout_grid(c.layout_grid, c.width, c.height, context, line);
}

// Works in doubles throughout, so unlike the golden grid its size and place do not wrap at 16
// bits. The horizontal size sets the spread of the vertical lines, and the vertical size their
// length.
void draw_layout_grid(const Picture::LayoutGridSettings& l, int width, int height, Picture::guide_draw_context& context,
                      Picture::guide_line_proc line) {
    const double W = width, H = height;
    const double gw = l.horizontal_size * W / 100.0, gh = l.vertical_size * H / 100.0;
    // The half moves the origin to the picture's centre: with width 1000, size 50 and location 0,
    // gw is 500 and x0 is 250.
    const double x0 = (l.location_h + 0.5) * W - 0.5 * gw, y0 = (l.location_v + 0.5) * H - 0.5 * gh;
    // One test on the sum covers all four values, since an infinity or NaN in any of them makes
    // the sum non-finite. Such a grid draws nothing.
    if (!std::isfinite(x0 + y0 + gw + gh)) return;
    GridSegments seg{{}, &context, line, FixedFromOpacity(l.opacity)};
    seg.rotate.SetRotateAngle(l.angle);
    seg.rotate.SetRotateCenter((l.location_h + 0.5) * W, (l.location_v + 0.5) * H);
    // A count of 0 draws the two border lines only.
    auto positions = [](int count, double origin, double extent, auto&& each) {
        // A count of n draws n + 1 lines, both borders included: 4 over 500 from 250 gives 250,
        // 375, 500, 625 and 750. A negative count draws none, and treating 0 as one step avoids
        // dividing by zero. Positions are truncated to whole pixels before rotation.
        if (count < 0) return;
        const int steps = count == 0 ? 1 : count;
        const double step = extent / steps;
        for (int i = 0; i <= steps; ++i) each(std::trunc(i * step + origin));
    };
    if (l.vertical_on)
        positions(l.vertical_divisions, x0, gw,
                  [&](double x) { seg.draw(x, y0, x, y0 + gh, l.vertical_color); });
    if (l.horizontal_on)
        positions(l.horizontal_divisions, y0, gh,
                  [&](double y) { seg.draw(x0, y, x0 + gw, y, l.horizontal_color); });
}

// ---------------------------------------------------------------- bars

DivineProportionBar& DivineProportionBar::Instance() {
    // Built on first use, which may be before Initialize, since the colour setters reach the
    // sources through here.
    static DivineProportionBar bar;
    return bar;
}

void DivineProportionBar::Initialize() {
    // Safe to call repeatedly: later calls return here, so no handler is bound twice.
    if (mInitialized) return;
    mInitialized = true;
    // The colours are pushed before the handlers are bound, so this first fill does not run the
    // setters.
    updateFromApp();
    mGridBinding.bind(&gridColor, this, &DivineProportionBar::onGridColorChanged, true);
    mSpiralBinding.bind(&spiralColor, this, &DivineProportionBar::onSpiralColorChanged, true);
    mAxisBinding.bind(&axisColor, this, &DivineProportionBar::onAxisColorChanged, true);
    mLocationBinding.bind(&location, this, &DivineProportionBar::onLocationChanged, true);
}

void DivineProportionBar::updateFromApp() {
    for (GoldenColour which : {GoldenColour::grid, GoldenColour::axis, GoldenColour::spiral}) PushGoldenColour(which);
}

void DivineProportionBar::onGridColorChanged(const DataBinding::IDataSource*) {
    // Passes a change made in the bar to the record. The setter's test for an unchanged colour
    // ends the round trip.
    set_golden_grid_color(gridColor.getValue());
}
void DivineProportionBar::onSpiralColorChanged(const DataBinding::IDataSource*) {
    set_golden_spiral_color(spiralColor.getValue());
}
void DivineProportionBar::onAxisColorChanged(const DataBinding::IDataSource*) {
    set_golden_axis_color(axisColor.getValue());
}
void DivineProportionBar::onLocationChanged(const DataBinding::IDataSource*) {
    const DataBinding::GoodPoint p = location.getValue();
    // No scaling is needed, as the bar's point holds the same fractions as the record.
    set_golden_grid_location({p.x, p.y});
}

GridBar::GridBar()
    : location("layout-grid-location",
               DataBinding::GoodPoint{LayoutDefaultRecord().settings.location_h,
                                      LayoutDefaultRecord().settings.location_v},
               false) {}

GridBar& GridBar::Instance() {
    static GridBar bar;
    return bar;
}

void GridBar::Initialize() {
    if (mInitialized) return;
    mInitialized = true;
    // Fills the sources from the active record before binding, in the same order as the golden
    // bar, so the fill is not taken for a change by the user.
    const Picture::LayoutGridSettings& l = active_layout_grid();
    horizontalColor.setValue(l.horizontal_color, nullptr);
    update_void_dispatcher(456, false);
    verticalColor.setValue(l.vertical_color, nullptr);
    update_void_dispatcher(455, false);
    update_layout_grid_location();
    mHBinding.bind(&horizontalColor, this, &GridBar::onHColorChanged, true);
    mVBinding.bind(&verticalColor, this, &GridBar::onVColorChanged, true);
    mLocationBinding.bind(&location, this, &GridBar::onLocationChanged, true);
}

void GridBar::onHColorChanged(const DataBinding::IDataSource*) {
    set_horizontal_layout_grid_color(horizontalColor.getValue());
}
void GridBar::onVColorChanged(const DataBinding::IDataSource*) {
    set_vertical_layout_grid_color(verticalColor.getValue());
}
void GridBar::onLocationChanged(const DataBinding::IDataSource*) {
    const DataBinding::GoodPoint p = location.getValue();
    set_layout_grid_location({p.x, p.y});
}

// ---------------------------------------------------------------- registration

namespace {

// The module the picture model reaches, and the sliders' values it keeps.
class CompositionGridsModule final : public Picture::ICompositionGrids {
public:
    // The Palettes:: prefix is needed in these overrides. Without it the name would find the
    // member itself and the call would recurse without end.
    void update_golden_grid_controls(bool b) override { Palettes::update_golden_grid_controls(b); }
    void update_layout_grid_controls(bool b) override { Palettes::update_layout_grid_controls(b); }
    void update_golden_grid_location() override { Palettes::update_golden_grid_location(); }
    void update_layout_grid_location() override { Palettes::update_layout_grid_location(); }
    void draw_golden_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line) override {
        Palettes::draw_golden_grid(c, context, line);
    }
    void draw_layout_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line) override {
        Palettes::draw_layout_grid(c, context, line);
    }
    // The single home of the slider values, which gridSliders hands out by reference.
    GridSliderValues sliders;
};

CompositionGridsModule& compositionGridsModule() {
    // Static, so the address given out at registration and the slider addresses stay valid for the
    // rest of the run.
    static CompositionGridsModule module;
    return module;
}

GridSliderValues& gridSliders() { return compositionGridsModule().sliders; }

void GridMenuGolden(const CMDParams&) { toggle_enable_golden_grid(); }
void GridMenuLayout(const CMDParams&) { toggle_enable_layout_grid(); }

// The slider procedures: a change publishes the control value and redraws;
// the record changes only through the setters.
template <int32_t GridSliderValues::*Value, short Category> void GridSliderChange() {
    // The template arguments pair a slider value with the category that shows it. The pair must
    // match the one used in the control refresh, or moving one slider would update another
    // control.
    update_fixed_dispatcher(Category, gridSliders().*Value, true);
    InvalidateGridView();
}
template <int32_t GridSliderValues::*Value> int32_t* GridSliderStuff(slider_object*) {
    // Gives out the address of the kept value itself and not of a copy, so whatever is written
    // through it is what GridSliderChange publishes.
    return &(gridSliders().*Value);
}

template <int32_t GridSliderValues::*Value, short Category>
void AddGridSlider(const char* change, const char* stuffing) {
    // Both procedures of a slider are registered together from one template argument, so they
    // cannot refer to different values.
    Commands::ControlProcedures& procs = Commands::ControlProcedures::instance();
    procs.add<Commands::ChangeProc>(change, &GridSliderChange<Value, Category>);
    procs.add<Commands::StuffingProc>(stuffing, &GridSliderStuff<Value>);
}

// The range that DetachCompositionGrids walks, both ends included. Commands are attached by name,
// so one whose number falls outside this range would stay attached unless the range is widened.
constexpr short kGridActionFirst = 776;
constexpr short kGridActionLast = 800;

} // namespace

void AttachCompositionGrids() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Registered first, so the picture model can reach the grids before any command or bar uses
    // them.
    Registered<Picture::ICompositionGrids>::set(&compositionGridsModule());
    using Commands::PaletteCall;
    Commands::PaletteActions& a = Commands::PaletteActions::instance();
    using Zantiq::Orvella::Commands::ItemNames::command_number;
    a.attach(command_number("Enable Golden Section"), [](const PaletteCall& call) {
        // A control with an on/off state says which state it wants, and using it keeps the grid
        // and the control together. A call without such a control carries no state, so it toggles.
        if (call.object != nullptr && call.object->HasBool()) set_enable_golden_grid(call.on);
        else toggle_enable_golden_grid();
    });
    // The result is dropped on purpose of the call: an orientation outside 0 to 7 is refused by
    // the setter and the grid stays as it is.
    a.attach(command_number("Golden Orientation"), [](const PaletteCall& call) { set_golden_grid_orientation(call.value); });
    a.attach(command_number("Set Golden Size"), [](const PaletteCall& call) { set_golden_grid_size(call.fixed); });
    a.attach(command_number("Set Golden Angle"), [](const PaletteCall& call) { set_golden_grid_angle(call.fixed); });
    a.attach(command_number("Golden Grid"), [](const PaletteCall& call) { set_golden_grid_color(uint32_t(int32_t(call.value))); });
    a.attach(command_number("Enable Golden Grid"), [](const PaletteCall& call) { set_enable_golden_grid_color(call.on); });
    a.attach(command_number("Golden Spiral"), [](const PaletteCall& call) { set_golden_spiral_color(uint32_t(int32_t(call.value))); });
    a.attach(command_number("Enable Golden Spiral"), [](const PaletteCall& call) { set_enable_golden_spiral_color(call.on); });
    a.attach(command_number("Golden Axis"), [](const PaletteCall& call) { set_golden_axis_color(uint32_t(int32_t(call.value))); });
    a.attach(command_number("Enable Golden Axis"), [](const PaletteCall& call) { set_enable_golden_axis_color(call.on); });
    a.attach(command_number("Set Golden Opacity"), [](const PaletteCall& call) { set_golden_grid_opacity(call.fixed); });
    a.attach(command_number("Set Golden Levels"), [](const PaletteCall& call) { set_golden_grid_levels(call.fixed); });
    a.attach(command_number("Enable Layout Grid"), [](const PaletteCall& call) {
        if (call.object != nullptr && call.object->HasBool()) set_enable_layout_grid(call.on);
        else toggle_enable_layout_grid();
    });
    a.attach(command_number("Set Layout Grid Vertical"), [](const PaletteCall& call) { set_layout_grid_vertdiv(call.fixed); });
    a.attach(command_number("Set Layout Grid Horizontal"), [](const PaletteCall& call) { set_layout_grid_horzdiv(call.fixed); });
    a.attach(command_number("Enable Layout Grid Vertical"), [](const PaletteCall& call) { set_enable_layout_vert_color(call.on); });
    a.attach(command_number("Enable Layout Grid Horizontal"), [](const PaletteCall& call) { set_enable_layout_horz_color(call.on); });
    a.attach(command_number("Set Layout Grid Opacity"), [](const PaletteCall& call) { set_layout_grid_opacity(call.fixed); });
    a.attach(command_number("Layout Grid Sync"), [](const PaletteCall& call) { set_enable_layout_div_sync(call.on); });
    a.attach(command_number("Set Layout Grid Angle"), [](const PaletteCall& call) { set_layout_grid_angle(call.fixed); });
    a.attach(command_number("Set Layout Grid Size Vertical"), [](const PaletteCall& call) { set_layout_grid_vert_size(call.fixed); });
    a.attach(command_number("Set Layout Grid Size Horizontal"), [](const PaletteCall& call) { set_layout_grid_horz_size(call.fixed); });
    a.attach(command_number("Layout Grid Size Sync"), [](const PaletteCall& call) { set_enable_layout_size_sync(call.on); });
    (void)attach_command("MenuCompositionLayouts|SHDivProp", &GridMenuGolden, nullptr);
    (void)attach_command("MenuCompositionLayouts|SHLayout_Grid", &GridMenuLayout, nullptr);
    using Sliders = GridSliderValues;
    // The names are the keys the procedures are stored under, so they have to match what a slider
    // asks for. The category is the one the refresh uses for the same value, here 445 for the
    // golden size.
    AddGridSlider<&Sliders::goldenSize, 445>("golden_grid_size_changeproc", "golden_grid_size_stuffingproc");
    AddGridSlider<&Sliders::goldenAngle, 446>("golden_grid_angle_changeproc", "golden_grid_angle_stuffingproc");
    AddGridSlider<&Sliders::goldenOpacity, 453>("golden_grid_opacity_changeproc", "golden_grid_opacity_stuffingproc");
    AddGridSlider<&Sliders::goldenLevels, 454>("golden_grid_levels_changeproc", "golden_grid_levels_stuffingproc");
    AddGridSlider<&Sliders::layoutVertical, 458>("layout_grid_vertdiv_changeproc", "layout_grid_vertdiv_stuffingproc");
    AddGridSlider<&Sliders::layoutHorizontal, 459>("layout_grid_horzdiv_changeproc", "layout_grid_horzdiv_stuffingproc");
    AddGridSlider<&Sliders::layoutOpacity, 457>("layout_grid_opacity_changeproc", "layout_grid_opacity_stuffingproc");
    AddGridSlider<&Sliders::layoutAngle, 467>("layout_grid_angle_changeproc", "layout_grid_angle_stuffingproc");
    AddGridSlider<&Sliders::layoutVerticalSize, 465>("layout_grid_vert_size_changeproc",
                                                  "layout_grid_vert_size_stuffingproc");
    AddGridSlider<&Sliders::layoutHorizontalSize, 466>("layout_grid_horz_size_changeproc",
                                                  "layout_grid_horz_size_stuffingproc");
    // Comes after the registrations because Initialize publishes colours and then binds handlers
    // that lead into the setters.
    GridBar::Instance().Initialize();
    DivineProportionBar::Instance().Initialize();
}

void DetachCompositionGrids() {
    Commands::PaletteActions& a = Commands::PaletteActions::instance();
    // Detaches by number instead of by name, over the whole range. The menu commands, slider
    // procedures and module registration are not touched here; the module they use is static and
    // outlives this call.
    for (short number = kGridActionFirst; number <= kGridActionLast; ++number) a.detach(number);
}

} // namespace Zantiq::Orvella::Palettes
