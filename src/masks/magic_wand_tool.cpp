/*
 * Turns mouse events into a wand click, a limit drag or a layer adjustment, the last handled by
 * the adjuster base class. The press picks one from the modifiers and the selection mode, and the
 * wand's own two are remembered in wandClick and limitDrag_. Moves and the release follow these
 * flags and not the modifiers, so letting go of a key in mid-drag does not change the gesture. The
 * search state, with the limit, sits in Masks::wand_state() and outlasts the drag that set it.
 * OnTrackCursor repeats the choice of GetShortcutAction for hovering, so the two must change
 * together.
 */
#include "masks/magic_wand_tool.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "masks/adjuster_pick.h"
#include "masks/magic_wand.h"
#include "masks/wand_settings.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "selection/selection_state.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

namespace {

void set_cursor(int number) { ToolEnvironment::get().SetCursor(number); }

// Whether a picture point of the canvas lies inside its selection (a mask
// value under 128, or inside a rectangular selection's rectangle).
bool in_a_selection(Picture::canvas* c, Point pt) {
    bool rectangle = false;
    if (c == nullptr || !Selection::is_selection(c, &rectangle)) return false;
    if (rectangle) return PtInRect(pt, &c->selection_rect);
    // The mask has no pixels outside the canvas, so the bounds are tested before a row is read; h
    // equal to the width is already outside.
    if (pt.h < 0 || pt.v < 0 || pt.h >= c->width || pt.v >= c->height) return false;
    uint8_t mask = 255;
    return Selection::get_mask_row(c, pt.v, pt.h, 1, &mask) && mask < 128;
}

// The canvas of the event's window, or the main buffer's when there is no window or the window has
// no canvas. The result can still be null, which wand_down and in_a_selection test for.
Picture::canvas* canvas_of(const DocEvent& event) {
    Picture::canvas* c = event.window != nullptr ? event.GetCanvas() : nullptr;
    return c != nullptr ? c : Picture::canvas::GetCanvasMainBuffer();
}

uint32_t modifiers_of(const DocEvent& event) { return event.modifiers & kModifierMask; }

// The wand may sample the canvas itself or a layer in it. Only a layer has an offset of its own to
// convert, so the canvas, seen as a picture, does not count.
bool is_layer_of(Picture::canvas* c, Picture::picture* pic) { return pic != nullptr && pic != static_cast<Picture::picture*>(c); }

// InsetRect shrinks by positive amounts, so the negated value moves each side outwards.
Rect grown(Rect r, int by) {
    InsetRect(&r, int16_t(-by), int16_t(-by));
    return r;
}

} // namespace

// Modifiers win over the selection mode, and they must match exactly: shift with command is none
// of the combinations below and falls through to the mode. Shift + option leaves the style at 0,
// as the limit drag does not use it.
int16_t CMagicWandTool::GetShortcutAction(const DocEvent& event) {
    const uint32_t m = modifiers_of(event);
    selectionStyle = m == kShiftKey ? 1 : m == kOptionKey ? 2 : 0;
    if (m == kCommandKey || m == (kCommandKey | kOptionKey)) return kWandLayerAdjust;
    if (m == kShiftKey) return kWandAdd;
    if (m == kOptionKey) return kWandSubtract;
    if (m == (kShiftKey | kOptionKey)) return kWandLimitDrag;
    // The mode counts the other way round from the actions: mode 2 gives 0 (new), 1 gives 1 (add)
    // and 0 gives 2 (subtract). A mode of 3 would give -1 and is taken as new.
    const int action = 2 - Document::GetWandSelectionMode();
    return action < 0 || action > 4 ? int16_t(kWandNew) : int16_t(action);
}

void CMagicWandTool::OnMouseDown(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    CTool::OnMouseDown(event);
    selectionStyle = 0;
    const int16_t action = GetShortcutAction(event);
    switch (action) {
    case kWandLayerAdjust:
        // With busy off, the wand branches of OnMouseMove and OnMouseUp stay out of the layer
        // move.
        busy = false;
        layerAdjust = true;
        AdjustLayerDown(event);
        return;
    case kWandLimitDrag:
        // wand_down fails without a canvas or a picture to sample; both flags are then false and
        // the rest of the gesture does nothing.
        limitDrag_ = wand_down(event);
        busy = limitDrag_;
        limitRect = Rect{0, 0, 0, 0};
        Registered<Picture::IUndoServices>::get().update_cut_copy_paste_state();
        return;
    default:
        // For a plain press GetShortcutAction left the style at 0; the action replaces it, so that
        // add or subtract chosen by the mode works like its modifier. The values 0 to 2 mean the
        // same in both.
        selectionStyle = action;
        busy = true;
        wandClick = true;
        Masks::magic_wand_mouse_process(event, selectionStyle, true, 1);
        Registered<Picture::IUndoServices>::get().update_cut_copy_paste_state();
        return;
    }
}

// Leaves out untouched when there is no picture. For a layer its offset is taken off: a press at h
// 50 on a layer at h 30 gives 20.
bool CMagicWandTool::limitPoint(const DocEvent& event, Point& out) const {
    Picture::canvas* c = canvas_of(event);
    Picture::picture* pic = Masks::get_picture(c);
    if (pic == nullptr) return false;
    out = event.picturePoint.toPoint();
    if (is_layer_of(c, pic)) {
        out.h = int16_t(out.h - pic->h);
        out.v = int16_t(out.v - pic->v);
    }
    return true;
}

// Starts the limit as an empty rectangle at the pressed point and keeps that point in wandloc, the
// fixed corner from which wand_move spans the rectangle.
bool CMagicWandTool::wand_down(const DocEvent& event) {
    if (canvas_of(event) == nullptr) return false;
    Point at{0, 0};
    if (!limitPoint(event, at)) return false;
    Masks::magic_wand_state& w = Masks::wand_state();
    w.wand_rt_limit = Rect{at.v, at.h, at.v, at.h};
    w.wandloc = at;
    // A click without movement is judged by its own (empty) rectangle, not
    // by the one the previous drag left: it removes the limit.
    w.wand_rt_limit_rect = Rect{0, 0, 0, 0};
    set_cursor(kWandLimitCursor);
    busy = true;
    w.wand_rt_limit_onscreen = 0;
    return true;
}

void CMagicWandTool::wand_move(const DocEvent& event) {
    if (!busy) return;
    Picture::canvas* c = canvas_of(event);
    Point at{0, 0};
    if (!limitPoint(event, at)) return;
    Masks::magic_wand_state& w = Masks::wand_state();
    // The minimum and maximum of both corners keep the rectangle in order whichever way the drag
    // goes: from h 40 to h 10 gives left 10, right 40.
    Rect r{std::min(w.wandloc.v, at.v), std::min(w.wandloc.h, at.h), std::max(w.wandloc.v, at.v),
           std::max(w.wandloc.h, at.h)};
    // A drag along one axis spans no area, so the last rectangle that had one stays in place.
    if (r.top >= r.bottom || r.left >= r.right) return;
    // The window rectangle, corner by corner from the canvas's picture points.
    Rect onCanvas = r;
    // The limit is in the layer's coordinates, while the area converts points of the canvas, so
    // the layer's offset is added back first.
    if (Picture::picture* pic = Masks::get_picture(c); is_layer_of(c, pic)) OffsetRect(&onCanvas, pic->h, pic->v);
    Rect window = onCanvas;
    if (Document::EditArea* area = event.window != nullptr ? event.GetArea() : nullptr) {
        Point topLeft{onCanvas.top, onCanvas.left}, bottomRight{onCanvas.bottom, onCanvas.right};
        Point a{0, 0}, b{0, 0};
        area->picture_point_to_window_point(&topLeft, &a);
        area->picture_point_to_window_point(&bottomRight, &b);
        window = Rect{a.v, a.h, b.v, b.h};
    }
    w.wand_rt_limit_rect = window;
    w.wand_rt_limit = r;
    w.wand_rt_limit_onscreen = 1;
}

// Turns the dragged rectangle into the limit and repeats the last selection inside it. Clearing
// busy first makes a second call return at once.
void CMagicWandTool::wand_up(const DocEvent& event) {
    if (!busy) return;
    busy = false;
    Masks::magic_wand_state& w = Masks::wand_state();
    w.wand_rt_limit_onscreen = 0;
    Picture::picture* pic = Masks::get_picture(canvas_of(event));
    if (pic == nullptr) return;
    const Rect& window = w.wand_rt_limit_rect;
    // The size is judged in window pixels, so the zoom counts: 2 picture pixels at 800% are 16
    // wide and set a limit. Both sides must be small to remove it; 16 x 3 still limits.
    if (window.right - window.left <= 15 && window.bottom - window.top <= 15) {
        // Without a limit the rectangle still covers the whole picture, so it holds usable bounds
        // in either case.
        w.wand_rt_limit = Rect{0, 0, int16_t(pic->height), int16_t(pic->width)};
        w.wand_rt_limited = false;
    } else {
        w.wand_rt_limited = true;
    }
    // A drag may leave the picture. In one 100 pixels wide, a span from -20 to 140 becomes 0 to
    // 100.
    w.wand_rt_limit.left = std::max<int16_t>(w.wand_rt_limit.left, 0);
    w.wand_rt_limit.top = std::max<int16_t>(w.wand_rt_limit.top, 0);
    w.wand_rt_limit.right = int16_t(std::min<int>(w.wand_rt_limit.right, pic->width));
    w.wand_rt_limit.bottom = int16_t(std::min<int>(w.wand_rt_limit.bottom, pic->height));
    // Before any click there are no colours to search for: the limit is
    // kept for the next click and the selection is left alone.
    if (!w.seed_fill_done) return;
    // Runs a press and a release with no moves between them. The third argument is false here and
    // true for a real click, which marks this as a repeat from the colours already held.
    Masks::magic_wand_mouse_process(event, 0, false, 1);
    Masks::magic_wand_mouse_process(event, 0, false, 3);
}

// An empty rectangle has nothing to redraw. The extra pixel on each side takes in an outline drawn
// on the edge.
void CMagicWandTool::invalidateLimit(const DocEvent& event, const Rect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (Document::EditArea* area = event.window != nullptr ? event.GetArea() : nullptr)
        area->invalidateOverlayRect(grown(r, 1));
}

void CMagicWandTool::OnMouseMove(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (adjustMode != kIdle) AdjustLayerMove(event);
    // A running layer adjustment has the move to itself, even if busy is set.
    if (!busy || adjustMode != kIdle) return;
    if (wandClick) {
        Masks::magic_wand_mouse_process(event, selectionStyle, true, 2);
    } else if (limitDrag_) {
        // The old rectangle is kept before wand_move replaces it, because its outline has to be
        // erased from the overlay.
        const Rect old = limitRect;
        wand_move(event);
        limitRect = Masks::wand_state().wand_rt_limit_rect;
        invalidateLimit(event, old);
    }
}

void CMagicWandTool::OnMouseUp(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (adjustMode != kIdle) AdjustLayerUp(event);
    if (busy) {
        if (wandClick) {
            Masks::magic_wand_mouse_process(event, selectionStyle, true, 3);
        } else if (limitDrag_) {
            // wand_up needs the flags of the drag, so they are reset only after it. The outline is
            // then invalidated and limitRect emptied for the next drag.
            wand_up(event);
            invalidateLimit(event, limitRect);
            limitRect = Rect{0, 0, 0, 0};
        }
    }
    // Cleared on every release, whatever the gesture was, so that moves without a press start no
    // wand work in OnMouseMove.
    limitDrag_ = false;
    wandClick = false;
    CTool::OnMouseUp(event);
}

// Shows what a press would do now. It works out the action itself instead of calling
// GetShortcutAction, which would change selectionStyle while the pointer only hovers.
void CMagicWandTool::OnTrackCursor(const DocEvent& event) {
    if (Document::EditArea* area = event.window != nullptr ? event.GetArea() : nullptr)
        Masks::set_frisket_hotspot_display(area, false);
    const uint32_t m = modifiers_of(event);
    int action = 0;
    if (m == kCommandKey || m == (kCommandKey | kOptionKey)) {
        action = kWandLayerAdjust;
    } else if (m == kShiftKey) {
        action = kWandAdd;
    } else if (m == kOptionKey) {
        action = kWandSubtract;
    } else if (m == (kShiftKey | kOptionKey)) {
        action = kWandLimitDrag;
    } else {
        action = 2 - Document::GetWandSelectionMode();
        if (action < 0 || action > 4) action = kWandNew;
    }
    switch (action) {
    case kWandLayerAdjust:
        layerAdjust = true;
        TrackFloaterAdjuster(event);
        return;
    case kWandSubtract:
        set_cursor(kWandSubtractCursor);
        return;
    case kWandAdd:
        set_cursor(kWandAddCursor);
        return;
    default: {
        // Inside the selection the path-selection pointer tells what a press
        // would do there.
        if (action == kWandNew && in_a_selection(canvas_of(event), event.picturePoint.toPoint())) {
            // Starts below zero so that a cursor left unset can be told from cursor 0; the wand's
            // own cursor is used then.
            int cursor = -1;
            if (ReplacementServices::get().FrisketPressOperation(event, false, &cursor) != 0 && cursor >= 0) {
                set_cursor(cursor);
                return;
            }
        }
        set_cursor(kWandCursor);
        return;
    }
    }
}

// Returns 0 when the wand keeps the press. Another tool can take over only without these
// modifiers, in new-selection mode (2) and inside the selection, the same case in which
// OnTrackCursor shows the other pointer.
ReplacementTool CMagicWandTool::CheckToolReplacement(const DocEvent& event) {
    selectionStyle = 0;
    const uint32_t m = modifiers_of(event);
    if (m == kShiftKey) {
        selectionStyle = 1;
        return 0;
    }
    if (m == kOptionKey) {
        selectionStyle = 2;
        return 0;
    }
    if (m == kCommandKey || m == (kCommandKey | kOptionKey) || m == (kShiftKey | kOptionKey)) return 0;
    if (Document::GetWandSelectionMode() != 2) return 0;
    if (!in_a_selection(canvas_of(event), event.picturePoint.toPoint())) return 0;
    int cursor = -1;
    const ReplacementTool code = ReplacementServices::get().FrisketPressOperation(event, false, &cursor);
    if (code != 0 && cursor >= 0) set_cursor(cursor);
    return code;
}

void CMagicWandTool::DrawOverlay(Document::IOverlayContext& context, EditArea& area) {
    if (replacement != 0) CBaseAdjusterTool::DrawOverlay(context, area);
}

// When the base class refuses the change, the selection and the wand's state are left as they are.
// Otherwise the selection is dropped and the wand's state reset before its info is updated, so
// that the info reflects the reset.
bool CMagicWandTool::ChangePaletteState() {
    if (!CBaseAdjusterTool::ChangePaletteState()) return false;
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        Registered<Picture::ISelections>::get().do_selection_none(c);
        c->selection_visible = false;
    }
    Masks::reset_wand_internals();
    Masks::update_wand_info();
    return true;
}

void install_magic_wand_tool() {
    CToolSelector::RegisterToolFactory(kMagicWandToolNumber,
                                       []() -> std::unique_ptr<CTool> { return std::make_unique<CMagicWandTool>(); });
}

} // namespace Zantiq::Orvella::Tools
