// The selection tools' operations: the drags are the selection area's, the
// outlines (lasso, polygon, oval) become path selections made the selection
// the way a played "incremental_frisket_selection" line makes them, so that
// the recorded line replays to the same mask.
#include "masks/selection_tool_services.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "masks/freehand_entry.h"
#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "masks/incremental_selection_script.h"
#include "masks/oval_outline.h"
#include "picture/canvas.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "selection/rect_selection.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/selection_tool_drag.h"
#include "selection/selections.h"
#include "tools/selection_tools.h"

namespace Zantiq::Orvella::Masks {

namespace {

// The property bar's control functions and update categories.
using Zantiq::Orvella::Commands::ItemNames::command_number;
// The numbers are looked up by name at compile time. install_selection_tools attaches one handler
// under each of them.
constexpr short kSelToolToggleAntialias = command_number("Toggle Mask Antialias"),
                kSelToolSetMode = command_number("Set Selection Mode"),
                kSelToolReset = command_number("Reset Selection Tool");
constexpr short kSelToolToolUpdate = 296, kSelToolModeUpdate = 391, kSelToolAntialiasUpdate = 295;
// The new-selection mode (2 - mode gives combination style 0).
constexpr short kSelToolNewMode = 2;

// The undo codes of the two outline selections.
constexpr short kSelToolOvalUndo = 239;

// The lasso outline under way: its style and the edit area it is drawn in.
// Main thread only, like the tool that drives it.
struct seltool_lasso_state {
    // 0 new, 1 add, 2 subtract, kept in that range by set_selstyle. It outlives an outline, since
    // quick_curve_down_cancel resets only the area.
    short style = 0;
    // Null means no outline is under way, and collecting or finalizing then adds and selects
    // nothing.
    EditArea* area = nullptr;
};

seltool_lasso_state& seltool_lasso() {
    static seltool_lasso_state s;
    return s;
}

// Whole window pixels become 16.16 fixed point, horizontal first: 5 gives 327680. The shift is
// done unsigned so that a point left of or above the window keeps its sign: -1 gives 0xFFFF0000,
// which is -65536.
void seltool_window_fixed(const DocEvent& event, int32_t out[2]) {
    out[0] = int32_t(uint32_t(event.windowPoint.h) << 16);
    out[1] = int32_t(uint32_t(event.windowPoint.v) << 16);
}

// A closed path selection through the points, or null when memory is short.
frisket* seltool_closed_outline(const frisket_point* points, int n) {
    // Fewer than three points enclose nothing. The upper limit keeps the count, and the index of
    // the closing point after it, within int16_t: 32766 is the largest n taken.
    if (points == nullptr || n < 3 || n >= INT16_MAX) return nullptr;
    Handle h = NewHandle(Size(n + 1) * Size(sizeof(frisket_point)));
    if (h == nullptr) return nullptr;
    frisket* f = new (std::nothrow) frisket;
    if (f == nullptr) {
        DisposeHandle(h);
        return nullptr;
    }
    auto* out = reinterpret_cast<frisket_point*>(*h);
    std::copy(points, points + n, out);
    // The first point is repeated at the end but not counted: a triangle stores four records with
    // a point_count of 3. Code that walks the outline therefore reads indexes 0 to point_count
    // inclusive, as selection_path_of does.
    out[n] = points[0];
    f->points = h;
    f->point_count = int16_t(n);
    frisket_bounds(f);
    f->name = next_frisket_name();
    return f;
}

// Read afresh for each outline, so a toggle on the property bar applies from the next one made.
bool seltool_antialiased() { return Selection::Selections::instance().antialias(); }

class SelectionToolServices : public Zantiq::Orvella::Tools::ISelectionToolOperations {
public:
    int16_t SelectionDown(bool oval, const DocEvent& event, short style, int phase, Rect* preview) override {
        return oval ? Selection::sel_oval_down(event, style, phase, preview)
                    : Selection::sel_down(event, style, phase, preview);
    }
    bool IsSelection(Picture::canvas* c) override { return c != nullptr && Selection::is_selection(c); }
    // Tells whether the event's point lies in the selection, from the mask byte of that one pixel.
    // Mask bytes run from 0, wholly selected, to 255, outside, so 127 counts as inside and 128
    // does not.
    bool InASelection(const DocEvent& event) override {
        Picture::canvas* c = event.IsValid() ? event.GetCanvas() : nullptr;
        if (c == nullptr || !Selection::is_selection(c)) return false;
        const DocPoint p = event.picturePoint;
        // The mask is read only for a pixel on the canvas; a point equal to the width or height is
        // already past the last one.
        if (p.h < 0 || p.v < 0 || p.h >= c->width || p.v >= c->height) return false;
        uint8_t value = 255;
        return Selection::get_mask_row(c, int(p.v), int(p.h), 1, &value) && value < 128;
    }
    void SetHotspotDisplay(Picture::canvas* c, bool shown) override {
        if (c) Selection::PathSelections::get().set_frisket_hotspot_display(c, shown);
    }
    int OvalOutline(EditArea* area, const Rect& r, int count, float* xy) override {
        return generate_oval_points(area, r, count, kOvalWindowFloats, xy);
    }
    void SetSelStyle(short style) override { set_selstyle(style); }
    void QuickCurveStart(const DocEvent& event) override { quick_curve_down_start(event); }
    DocPoint QuickCurveCollect(const DocEvent& event, int phase, bool straight) override {
        return quick_curve_entry_collect(event, phase, straight);
    }
    void QuickCurveFinalize(const DocEvent& event, bool straight) override {
        quick_curve_down_finalize(event, straight);
    }
    void QuickCurveCancel() override { quick_curve_down_cancel(); }
    int EntryPointCount() override {
        const frisket* f = entry_friskets().entry;
        return f != nullptr && f->point_array() != nullptr ? f->point_count : 0;
    }
    // The pointer leads into the entry path's own points, not a copy, so it should be read before
    // the outline is added to or discarded. EntryPointCount counts points, not int32_t values.
    const int32_t* EntryPoints() override {
        const frisket* f = entry_friskets().entry;
        return f != nullptr ? reinterpret_cast<const int32_t*>(f->point_array()) : nullptr;
    }
};

class OvalPathSelections : public Selection::IOvalSelections {
public:
    bool make_oval(Picture::canvas* c, const Rect& r, int16_t mode, bool antialias) override {
        return make_oval_path_selection(c, r, mode, antialias);
    }
};

} // namespace

void set_selstyle(short style) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // An out-of-range style is pulled to the nearest valid one: -1 becomes 0 and 5 becomes 2.
    seltool_lasso().style = short(std::clamp<int>(style, 0, 2));
}

void quick_curve_down_start(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    // The entry path is set up on first use; without it or an edit area no outline is started.
    if (area == nullptr || (entry_friskets().entry == nullptr && !frisket_init())) return;
    // Empties the entry path, so that points left from an earlier outline do not join this one.
    entry_frisket_init();
    seltool_lasso().area = area;
    int32_t w[2];
    seltool_window_fixed(event, w);
    frisket_first_point_pressure(area, w, 0x10000, 0);
}

DocPoint quick_curve_entry_collect(const DocEvent& event, int phase, bool straight) {
    ORVELLA_ASSERT_MAIN_THREAD();
    EditArea* area = seltool_lasso().area;
    frisket* f = entry_friskets().entry;
    // Events from another edit area add nothing, as their window points belong to a different
    // view. The caller still gets the event's picture point.
    if (area == nullptr || f == nullptr || !event.IsValid() || event.GetArea() != area) return event.picturePoint;
    int32_t w[2];
    seltool_window_fixed(event, w);
    int in[2] = {w[0], w[1]}, p[2] = {0, 0};
    // The outline's points are compared in picture fixed point, so the window point is converted
    // before the test for a repeat.
    area->window_fixed_to_picture_fixed(in, p);
    const int n = f->point_count;
    const frisket_point* points = f->point_array();
    // A release usually lands where the last drag ended; adding it again would leave an edge of no
    // length. Testing n first keeps the index from going below zero.
    const bool repeated = n > 0 && points != nullptr && points[n - 1].x == p[0] && points[n - 1].y == p[1];
    // An outline still empty takes this as its first point. Later points carry the flag 1 only
    // when a straight piece begins, at phase 0; drag and release points pass 0.
    if (n == 0)
        frisket_first_point_pressure(area, w, 0x10000, 0);
    else if (!repeated)
        frisket_next_point_pressure(area, w, 0x10000, uint8_t(straight && phase == 0 ? 1 : 0));
    return event.picturePoint;
}

void quick_curve_down_finalize(const DocEvent& event, bool) {
    ORVELLA_ASSERT_MAIN_THREAD();
    EditArea* area = seltool_lasso().area;
    frisket* entry = entry_friskets().entry;
    Picture::canvas* c = event.IsValid() ? event.GetCanvas() : nullptr;
    // The outline becomes a selection only if the event is valid and in the area where the outline
    // began; otherwise it is just discarded below.
    if (area != nullptr && entry != nullptr && c != nullptr && event.GetArea() == area) {
        // The style asked for is resolved against the canvas's present selection; a negative
        // answer means nothing is to be made.
        const short style = Selection::combination_with_selection(c, seltool_lasso().style);
        if (style >= 0)
            if (frisket* f = seltool_closed_outline(entry->point_array(), entry->point_count))
                (void)select_outline(c, f, style, seltool_antialiased(), kIncUndoCode);
    }
    // Runs whether or not a selection was made. The selection was built from a copy of the points,
    // so emptying the entry path does not touch it.
    quick_curve_down_cancel();
}

void quick_curve_down_cancel() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (entry_friskets().entry != nullptr) entry_frisket_init();
    // The overlay is invalidated before the area is forgotten, since the pointer is needed to
    // reach it.
    if (seltool_lasso().area != nullptr) seltool_lasso().area->invalidateOverlay(true);
    seltool_lasso().area = nullptr;
}

bool make_oval_path_selection(Picture::canvas* c, const Rect& r, short mode, bool antialias) {
    if (c == nullptr || r.right <= r.left || r.bottom <= r.top) return false;
    mode = Selection::combination_with_selection(c, mode);
    if (mode < 0) return false;
    // Enough corners that no edge strays a tenth of a pixel from the ellipse.
    const double radius = std::max(r.right - r.left, r.bottom - r.top) / 2.0;
    // An edge between n even corners strays radius * (1 - cos(pi / n)) from a circle; setting that
    // to 0.1 and solving for n gives this count. A radius of 100 gives 70.2, so 71 corners; a
    // radius of 0.5 gives 5, raised to 16. Using the longer half-axis covers the flatter ellipse
    // too.
    const int count = std::clamp(int(std::ceil(M_PI / std::acos(std::max(0.0, 1.0 - 0.1 / radius)))), 16, 2048);
    const std::vector<frisket_point> points = oval_points(r, count, c->_one_pixel());
    frisket* f = seltool_closed_outline(points.data(), int(points.size()));
    if (f == nullptr) return false;
    const bool ok = select_outline(c, f, mode, antialias, kSelToolOvalUndo);
    // Only a new selection is exactly this oval, so only then does its rectangle describe the
    // selection. The mode tested is the resolved one, not the one passed in.
    if (ok && mode == 0) c->selection_rect = r;
    return ok;
}

void init_selection_palette(short tool) {
    using Zantiq::Orvella::Tools::kPolygonSelectionToolNumber;
    using Zantiq::Orvella::Tools::kRectSelectionToolNumber;
    // The bar's tool pop-up lists polygon, lasso, oval, rectangle.
    static constexpr short kIndexOfTool[4] = {3, 2, 1, 0};
    // The range test guards the table index below, which relies on the four tool numbers being
    // consecutive, from rectangle to polygon.
    const bool selecting = tool >= kRectSelectionToolNumber && tool <= kPolygonSelectionToolNumber;
    // The rectangle tool has offset 0 and shows entry 3; the polygon has offset 3 and shows entry
    // 0. Any other tool shows entry 0.
    update_short_dispatcher(kSelToolToolUpdate, selecting ? kIndexOfTool[tool - kRectSelectionToolNumber] : 0, false);
    update_short_dispatcher(kSelToolModeUpdate, Zantiq::Orvella::Document::GetSelectionMode(), false);
    update_bool_dispatcher(kSelToolAntialiasUpdate, seltool_antialiased(), false);
}

void install_selection_tools() {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    actions.attach(kSelToolToggleAntialias,
                   [](const PaletteCall& call) { Selection::Selections::instance().set_antialias(call.on); });
    actions.attach(kSelToolSetMode, [](const PaletteCall& call) {
        // The value from the bar is limited to the three modes before it is stored.
        Zantiq::Orvella::Document::SetSelectionMode(short(std::clamp<int>(call.value, 0, 2)));
    });
    actions.attach(kSelToolReset, [](const PaletteCall&) {
        Zantiq::Orvella::Document::SetSelectionMode(kSelToolNewMode);
        // The bar's mode pop-up shows the mode the reset chose.
        update_short_dispatcher(kSelToolModeUpdate, kSelToolNewMode, false);
    });
    update_bool_dispatcher(kSelToolAntialiasUpdate, seltool_antialiased(), false);
    // Static, because the registries are given only their addresses and the objects must outlive
    // this call.
    static SelectionToolServices services;
    static OvalPathSelections ovals;
    Zantiq::Orvella::Tools::SelectionToolOperations::set(&services);
    Selection::OvalSelections::set(&ovals);
}

} // namespace Zantiq::Orvella::Masks
