// The crop rectangle of each document, its drag, marquee and property-bar
// numbers, and the crop itself through the canvas size operation.
#include "canvasedit/crop_tool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "canvasedit/canvas_size.h"
#include "commands/control_groups.h"
#include "commands/update_dispatch.h"
#include "document/edit_area.h"
#include "document/grid.h"
#include "document/guides.h"
#include "document/pointer_entry.h"
#include "picture/canvas.h"
#include "picture/guide_overlay.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "platform/classic/events.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "selection/rect_selection.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

constexpr uint32_t kShift = 0x0200;
// Ticks of TickCount, which runs at about 60 a second, so the ants step at most about 15 times a
// second.
constexpr int kMarqueeTicks = 4;

// The drag of one press, from the press to its release.
struct CropDrag {
    Point loc{0, 0}, old_loc{0, 0};
    Point crop_anchor{0, 0};
    // The side an edge handle must keep, in picture pixels; 0 leaves that side free to follow the
    // pointer.
    int32_t fixed_width = 0, fixed_height = 0;
    // True while the whole rectangle is moved by a press inside it, rather than resized from an
    // anchor.
    bool freehand_mode = false;
    int picture_width = 1;
    // Tick of the last press inside the rectangle. Unlike the other fields it has to outlive the
    // release, because the next press is measured against it.
    uint32_t previous_down_time = 0;
};
CropDrag& drag() {
    static CropDrag state;
    return state;
}

// Shared by all documents, unlike the crop record, which hangs on its canvas.
struct Marquee {
    uint32_t last_crop_marquee_ticks = 0;
    int16_t tick_org = 0; // the marching ants' phase, 0 to 7
    Rect old_crop_marquee{0, 0, 0, 0};
};
Marquee& marquee() {
    static Marquee state;
    return state;
}

// All zeros is the mark for "no crop rectangle". It is narrower than IsEmpty: left 5, right 5 is
// empty but not zero.
bool IsZero(const Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }
bool IsEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

Rect Grown(Rect r, int by) {
    return Rect{int16_t(r.top - by), int16_t(r.left - by), int16_t(r.bottom + by), int16_t(r.right + by)};
}

// To 16.16 fixed point; the 0.5 rounds a non-negative value to the nearest step. 1.5 gives 98304.
int32_t ToFixed(double value) { return int32_t(value * 65536.0 + 0.5); }

Picture::canvas* CurrentDocument() { return Picture::canvas::GetCanvasMainBuffer(); }

void RefreshWindowRect(EditArea* area, Picture::crop_info* info) {
    if (area == nullptr || info == nullptr) return;
    // The "no rectangle" mark stays zero in window coordinates too, since converting it could give
    // the window position of the picture's origin.
    if (IsZero(info->crop_rect)) {
        info->w_crop_rect = Rect{0, 0, 0, 0};
        return;
    }
    Rect r = info->crop_rect;
    area->picture_rect_to_window_rect(&r, &info->w_crop_rect);
}

// The picture point under a window point: on the grid while the grid shows
// and snaps, else on the guides while they show and snap, else plainly
// converted.
Point PicturePoint(EditArea* area, Point window) {
    // The fixed pair is horizontal first, then vertical, while Point takes vertical first, hence
    // the swapped indexes below.
    int fixed[2] = {0, 0};
    if (Picture::grid_tracing && grid_snapping) {
        area->window_point_to_picture_fixed(&window, fixed);
        snap_point_to_grid(fixed);
        // Adding 0x8000 rounds to the nearest whole pixel: 10.75 gives 11. The path without the
        // grid drops the fraction instead, giving 10, the pixel the point lies in.
        return Point{int16_t((fixed[1] + 0x8000) >> 16), int16_t((fixed[0] + 0x8000) >> 16)};
    }
    // `window` was passed by value, so snapping moves only this copy and the drag keeps the true
    // pointer position.
    snap_to_shown_guides(area->GetCanvas(), &window);
    area->window_point_to_picture_fixed(&window, fixed);
    return Point{int16_t(fixed[1] >> 16), int16_t(fixed[0] >> 16)};
}

// The union of the rectangle drawn last and the one to draw, grown by one
// pixel, is drawn again.
void RefreshMarquee(EditArea* area, Picture::crop_info* info) {
    info->shown = 1;
    // The old rectangle has to be included, or the ants drawn there would stay behind. It is
    // replaced only after this call has used it.
    area->invalidateOverlayRect(Grown(UnitedNonEmptyRects(info->w_crop_rect, marquee().old_crop_marquee), 1));
    marquee().old_crop_marquee = info->w_crop_rect;
}

void PushRect(const Rect& r, bool dragging) {
    const bool wide = r.left < r.right, tall = r.top < r.bottom;
    update_short_dispatcher(kCropRectWidthCategory, short(r.right - r.left), dragging);
    update_short_dispatcher(kCropRectHeightCategory, short(r.bottom - r.top), dragging);
    update_short_dispatcher(kCropRectLeftCategory, r.left, dragging);
    update_short_dispatcher(kCropRectTopCategory, r.top, dragging);
    // Once the drag is over, a rectangle without width shows 0 as its right side; during the drag
    // the real edge is sent even then. The bottom follows the same rule with the height.
    update_short_dispatcher(kCropRectRightCategory, dragging || wide ? r.right : short(0), dragging);
    update_short_dispatcher(kCropRectBottomCategory, dragging || tall ? r.bottom : short(0), dragging);
    update_selection_rect_info(r, dragging);
}

void PushSettings() {
    const CropSettings& s = crop_settings();
    update_fixed_dispatcher(kCropRatioWidthCategory, ToFixed(s.crop_ratio_width), false);
    update_fixed_dispatcher(kCropRatioHeightCategory, ToFixed(s.crop_ratio_height), false);
    update_bool_dispatcher(kCropAspectRatioCategory, s.use_crop_aspect_ratio, false);
}

void RecomputeRatio() {
    CropSettings& s = crop_settings();
    // A height of 0 would divide by zero, so the proportion falls back to 1.0, a square.
    s.crop_aspect_ratio = s.crop_ratio_height == 0.0 ? 1.0 : s.crop_ratio_width / s.crop_ratio_height;
}

// Hides the marquee: its window rectangle grown by 2 is drawn again.
void HideMarquee(EditArea* area, Picture::crop_info* info) {
    // This has to run before the rectangle is cleared: with a zero rectangle it returns early,
    // leaving `shown` as it was and nothing redrawn.
    if (info->shown == 0 || IsZero(info->crop_rect)) return;
    info->shown = 0;
    RefreshWindowRect(area, info);
    area->invalidateOverlayRect(Grown(info->w_crop_rect, 2));
}

// The first steps of crop and cancel: false (after alert 586) for a frame
// stack or without a record.
Picture::crop_info* PrepareCropOrCancel(EditArea* area) {
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c == nullptr) return nullptr;
    if (c->is_frame_stack) {
        (void)stop_alert(kFrameStackCropAlert);
        return nullptr;
    }
    // The selection and the floating layer are let go first, so the record is fetched only after
    // those calls have had their effect on the document.
    Registered<Picture::ISelections>::get().do_selection_none(c);
    Registered<Picture::ILayersModel>::get().deselect_floater(c, false);
    Picture::crop_info* info = assure_crop_info(c);
    if (info == nullptr) return nullptr;
    Document::CCursor::set_cursor(2);
    RefreshWindowRect(area, info);
    HideMarquee(area, info);
    return info;
}

// The canvas size operation with the amounts that cut the canvas to the rectangle.
bool CropTo(Picture::canvas* c, const Rect& r) {
    if (IsEmpty(r)) return false;
    // Margins are in the order top, left, bottom, right, and a negative one cuts. On a canvas 800
    // wide and 600 high, a rectangle from left 100, top 50 to right 700, bottom 450 gives -50,
    // -100, -150, -100, leaving 600 x 400. They are computed before the call, so `r` may refer
    // into a record that the operation replaces.
    return canvas_size_of(c, true,
                          Margins{short(-r.top), short(-r.left), short(r.bottom - c->height), short(r.right - c->width)},
                          true);
}

// Leaves `shown` alone and redraws nothing; callers hide the marquee beforehand.
void ClearRect(Picture::crop_info* info) {
    info->crop_rect = Rect{0, 0, 0, 0};
    info->w_crop_rect = Rect{0, 0, 0, 0};
    update_selection_rect_info(Rect{0, 0, 0, 0}, false);
}

// An event without a time of its own (0) takes the current tick.
uint32_t Now(const DocEvent& event) { return event.when != 0 ? event.when : TickCount(); }

} // namespace

int16_t crop_marquee_phase() { return marquee().tick_org; }

CropSettings& crop_settings() {
    static CropSettings settings;
    return settings;
}

DataBinding::DataSource<bool>& crop_tool_enabled() {
    static DataBinding::DataSource<bool> source("crop-tool-rectangle-active", false, false);
    return source;
}

void create_crop_info(Picture::canvas* c) {
    if (c == nullptr) return;
    destroy_crop_info(c);
    // The canvas owns the record. When memory runs out the pointer is null, so callers of
    // assure_crop_info have to test its result even for a valid canvas.
    c->crop = new (std::nothrow) Picture::crop_info();
}

void destroy_crop_info(Picture::canvas* c) {
    if (c == nullptr) return;
    delete c->crop;
    c->crop = nullptr;
}

Picture::crop_info* assure_crop_info(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    if (c->crop == nullptr) create_crop_info(c);
    return c->crop;
}

void update_crop_info() {
    // The settings belong to no document, so they are sent even when there is no record to show.
    PushSettings();
    Picture::crop_info* info = assure_crop_info(CurrentDocument());
    if (info == nullptr) {
        crop_tool_enabled().setValue(false, nullptr);
        return;
    }
    PushRect(info->crop_rect, false);
    crop_tool_enabled().setValue(!IsEmpty(info->crop_rect), nullptr);
}

// Does not reshape an existing rectangle; the setting is read at the next drag move.
void toggle_crop_aspect_ratio(bool on) {
    crop_settings().use_crop_aspect_ratio = on;
    update_bool_dispatcher(kCropAspectRatioCategory, on, false);
}

void set_crop_ratio_width(int32_t fixed) {
    // The value arrives as 16.16 fixed point: 98304 is 1.5, which with a height of 1.0 makes the
    // proportion 1.5.
    crop_settings().crop_ratio_width = fixed / 65536.0;
    RecomputeRatio();
    update_fixed_dispatcher(kCropRatioWidthCategory, ToFixed(crop_settings().crop_ratio_width), false);
}

void set_crop_ratio_height(int32_t fixed) {
    crop_settings().crop_ratio_height = fixed / 65536.0;
    RecomputeRatio();
    update_fixed_dispatcher(kCropRatioHeightCategory, ToFixed(crop_settings().crop_ratio_height), false);
}

// Sends nothing to the property bar; update_crop_info does that.
void reset_crop_settings() { crop_settings() = CropSettings{}; }

// Only hides the marquee. The rectangle stays in the record, so the next animate_crop step shows
// it again.
void remove_crop_rect(EditArea* area) {
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    Picture::crop_info* info = assure_crop_info(c);
    if (info == nullptr) return;
    HideMarquee(area, info);
}

void animate_crop(EditArea* area) {
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    Picture::crop_info* info = assure_crop_info(c);
    if (info == nullptr) return;
    const uint32_t now = TickCount();
    Marquee& m = marquee();
    // The unsigned difference stays right when the tick counter wraps. A stored 0 means no step
    // was made yet, so the first one is not held back.
    if (m.last_crop_marquee_ticks != 0 && now - m.last_crop_marquee_ticks < uint32_t(kMarqueeTicks)) return;
    if (IsZero(info->crop_rect)) return;
    m.last_crop_marquee_ticks = now;
    // The mask takes phase 7 back to 0.
    m.tick_org = int16_t((m.tick_org + 1) & 7);
    // Recomputed at each step, so the marquee follows the view when the same picture rectangle
    // falls elsewhere in the window.
    RefreshWindowRect(area, info);
    RefreshMarquee(area, info);
}

bool crop(EditArea* area) {
    Picture::crop_info* info = PrepareCropOrCancel(area);
    if (info == nullptr) return false;
    Picture::canvas* c = area->GetCanvas();
    // False for an empty rectangle, but the record is still cleared and the property bar updated
    // below.
    const bool cropped = CropTo(c, info->crop_rect);
    // The document may have a new record only if the old one went; read it again.
    if (Picture::crop_info* now = assure_crop_info(c)) ClearRect(now);
    update_crop_info();
    return cropped;
}

void crop_tool_cancel(EditArea* area) {
    Picture::crop_info* info = PrepareCropOrCancel(area);
    if (info == nullptr) return;
    ClearRect(info);
    // Needed because hiding skips a zero rectangle, which a drag may have marked as shown. The
    // area drawn last is then refreshed from the marquee state.
    info->shown = 0;
    area->invalidateOverlayRect(marquee().old_crop_marquee);
    update_crop_info();
}

// The canvas a crop press or drag works on, or null (with the alert for a
// frame stack, which cannot be cropped). The drag state is the process's:
// main thread only.
namespace {
Picture::canvas* CropCanvas(EditArea* area) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c != nullptr && c->is_frame_stack) {
        (void)stop_alert(kFrameStackCropAlert);
        return nullptr;
    }
    return c;
}
} // namespace

// Returns 0 when a drag is set up, and 1 when there is nothing to drag: no canvas, a frame stack,
// no record, or a press that cropped.
short crop_tool_mouse_down(const DocEvent& event, float tolerance) {
    EditArea* area = event.GetArea();
    Picture::canvas* c = CropCanvas(area);
    if (c == nullptr) return 1;
    CropDrag& d = drag();
    d.freehand_mode = false;
    d.fixed_width = d.fixed_height = 0;
    Registered<Picture::ISelections>::get().do_selection_none(c);
    Registered<Picture::ILayersModel>::get().deselect_floater(c, false);
    Picture::crop_info* info = assure_crop_info(c);
    if (info == nullptr) return 1;
    d.loc = event.windowPoint.toPoint();
    // A made-up old point 100 pixels aside keeps the first move of a handle drag from looking like
    // no movement. A press inside or away from the rectangle overwrites it with the real point.
    d.old_loc = Point{d.loc.v, int16_t(d.loc.h + 100)};
    const Point p = PicturePoint(area, d.loc);
    RefreshWindowRect(area, info);
    const Rect& r = info->crop_rect;
    // Handles run clockwise from the top left corner, 1 to 8: odd ones are corners, even ones
    // edges. Each anchors the opposite corner, and an edge also fixes the side it must not change.
    // Anchors are pixels inside the rectangle, hence the -1 on the exclusive right and bottom. 9
    // is the inside.
    switch (Document::point_near_rect(*area, d.loc, r, short(tolerance))) {
    case 1: d.crop_anchor = Point{int16_t(r.bottom - 1), int16_t(r.right - 1)}; break;
    case 2:
        d.crop_anchor = Point{int16_t(r.bottom - 1), r.left};
        d.fixed_width = r.right - r.left;
        break;
    case 3: d.crop_anchor = Point{int16_t(r.bottom - 1), r.left}; break;
    case 4:
        d.crop_anchor = Point{r.top, r.left};
        d.fixed_height = r.bottom - r.top;
        break;
    case 5: d.crop_anchor = Point{r.top, r.left}; break;
    case 6:
        d.crop_anchor = Point{r.top, r.left};
        d.fixed_width = r.right - r.left;
        break;
    case 7: d.crop_anchor = Point{r.top, int16_t(r.right - 1)}; break;
    case 8:
        d.crop_anchor = Point{r.top, int16_t(r.right - 1)};
        d.fixed_height = r.bottom - r.top;
        break;
    case 9: {
        const uint32_t now = Now(event);
        if (now - d.previous_down_time >= Tools::ToolEnvironment::get().DoubleClickTicks()) {
            d.previous_down_time = now;
            // The move adds the distance from the old point, so starting at the press keeps the
            // rectangle from jumping.
            d.old_loc = d.loc;
            d.crop_anchor = Point{0, 0};
            d.freehand_mode = true;
            return 0;
        }
        // A second press inside within the double-click time crops.
        d.previous_down_time = 0;
        HideMarquee(area, info);
        CropTo(c, info->crop_rect);
        if (Picture::crop_info* after = assure_crop_info(c)) ClearRect(after);
        update_crop_info();
        return 1;
    }
    default:
        // A press elsewhere drops the old rectangle and anchors a new one. As the old point equals
        // the press, no new rectangle appears until the pointer reaches another picture point.
        d.crop_anchor = p;
        info->crop_rect = Rect{0, 0, 0, 0};
        update_selection_rect_info(Rect{0, 0, 0, 0}, false);
        RefreshWindowRect(area, info);
        d.old_loc = d.loc;
        break;
    }
    return 0;
}

short crop_tool_mouse_move(const DocEvent& event) {
    EditArea* area = event.GetArea();
    Picture::canvas* c = CropCanvas(area);
    if (c == nullptr) return 1;
    Picture::crop_info* info = assure_crop_info(c);
    if (info == nullptr) return 1;
    CropDrag& d = drag();
    d.loc = event.windowPoint.toPoint();
    Point current = PicturePoint(area, d.loc), previous = PicturePoint(area, d.old_loc);
    d.picture_width = Selection::screen_pixel_picture_width(c->zoom);
    Selection::scissor(c, &current, short(d.picture_width));
    Selection::scissor(c, &previous, short(d.picture_width));
    // The old point is deliberately not advanced here. When zoomed in, several small moves inside
    // one picture pixel thus add up until they reach the next one.
    if (current.h == previous.h && current.v == previous.v) {
        RefreshMarquee(area, info);
        return 0;
    }
    Point anchor = d.crop_anchor;
    Selection::scissor(c, &anchor, short(d.picture_width));
    const Rect canvasBounds{0, 0, c->height, c->width};
    const CropSettings& s = crop_settings();
    Rect r{0, 0, 0, 0};
    // Shift is tested before the set proportion, so it gives a square even when one is in use.
    // Fixed sides count only in the last branch; in these two an edge handle resizes from its
    // anchor like a corner.
    if ((event.modifiers & kShift) != 0) {
        Selection::constrain_rect(anchor, current, &r, canvasBounds, 0, 1.0, false);
    } else if (d.freehand_mode) {
        const int dh = current.h - previous.h, dv = current.v - previous.v;
        r = info->crop_rect;
        r = Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
    } else if (s.use_crop_aspect_ratio) {
        Selection::constrain_rect(anchor, current, &r, canvasBounds, 0, s.crop_aspect_ratio, false);
    } else {
        Point far = current;
        // Puts the far pixel so that the width is kept. With left 100 and right 300 the width is
        // 200 and the far pixel 299; widening by a `picture_width` of 1 below gives 300 again.
        if (d.fixed_width != 0) far.h = int16_t(anchor.h + d.fixed_width - 1);
        if (d.fixed_height != 0) far.v = int16_t(anchor.v + d.fixed_height - 1);
        r = Rect{std::min(anchor.v, far.v), std::min(anchor.h, far.h), std::max(anchor.v, far.v),
                 std::max(anchor.h, far.h)};
    }
    if (!d.freehand_mode) {
        // The corners so far are pixels inside the rectangle, while right and bottom are
        // exclusive, so they go out by the picture width of one screen pixel. A moved rectangle
        // already has exclusive edges.
        r.right = int16_t(r.right + d.picture_width);
        r.bottom = int16_t(r.bottom + d.picture_width);
    }
    // Cut to the canvas last, because the widening above can step past its right or bottom edge.
    r.right = std::min(r.right, c->width);
    r.bottom = std::min(r.bottom, c->height);
    r.left = std::max<int16_t>(r.left, 0);
    r.top = std::max<int16_t>(r.top, 0);
    info->crop_rect = r;
    RefreshWindowRect(area, info);
    RefreshMarquee(area, info);
    d.old_loc = d.loc;
    PushRect(r, true);
    return 0;
}

short crop_tool_mouse_up(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD(); // the drag state is the process's
    Picture::canvas* c = event.GetCanvas();
    if (c == nullptr) return 1;
    if (c->is_frame_stack) {
        (void)stop_alert(kFrameStackCropAlert);
        return 1;
    }
    drag().freehand_mode = false;
    // Sends the final numbers as no longer dragging and switches the enabled source by whether a
    // rectangle is left; the moves do neither.
    update_crop_info();
    return 0;
}

} // namespace Zantiq::Orvella::CanvasEdit
