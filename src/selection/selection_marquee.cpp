/*
 * Works out which rectangle and which target an effect applies to, and keeps the marquee, its
 * redraws, the readouts and the tool in step with the selection. A rectangle selection is
 * considered first, then the mask, then the whole layer or canvas. The canvas holds the shared
 * state: `selection_rect` is in canvas coordinates, `effect_rect` is relative to the current
 * layer, and `marquee_rect` is derived from `selection_rect` and must be refreshed after it
 * changes. Windows, menus, tools and path selections are reached through registered interfaces.
 */
#include "selection/selection_marquee.h"

#include <algorithm>

#include "layers/layer_rects.h"
#include "layers/layer_tree.h"
#include "layers/layer_view.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_lattice.h"
#include "picture/undo_masks.h"
#include "platform/classic/quickdraw.h"
#include "platform/strings/string_table.h"
#include "script/session.h"
#include "script/builtin_vocabulary.h"
#include "selection/selection_state.h"
#include "selection/selection_scripts.h"

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Selection {

namespace {

constexpr short kMarqueeMenuCategory = 18;
constexpr short kShowHideMarqueeToken = kMarqueeStateScriptLine.token;

// Accepts null, so is_floating and selection_effect need no null test of their own.
bool IsDocument(const Picture::canvas* c) { return c != nullptr && c->kind == Picture::kCruiserImage && c->document_canvas; }

// InsetRect with a negative amount moves each side outward; `r` is a copy, so the caller's
// rectangle stays as it was.
Rect Grown(Rect r, int by) {
    InsetRect(&r, int16_t(-by), int16_t(-by));
    return r;
}

// Redraws a picture rectangle of the document's window grown by `by` window
// pixels (as many picture pixels at actual size or closer, more when zoomed
// out): the windows' invalidation takes picture coordinates.
void InvalidateScreen(Picture::canvas* c, const Rect& r, int by) {
    Zantiq::Orvella::Document::EditArea* area = c->GetEditArea();
    // An empty rectangle is dropped before it grows; otherwise a canvas without a selection would
    // redraw a small patch.
    if (area == nullptr || r.right <= r.left || r.bottom <= r.top) return;
    const int64_t zoom = c->zoom > 0 ? c->zoom : 0x10000;
    // Zoom is 16.16 fixed point, 0x10000 being actual size. Zoomed out, the margin is divided by
    // the zoom and rounded up: 6 at 0x4000 (a quarter) gives 24 picture pixels. The cap of 4096
    // keeps a tiny zoom from producing a margin too large for the 16-bit rectangle.
    const int grow = zoom >= 0x10000 ? by : int(std::min<int64_t>((int64_t(by) * 0x10000 + zoom - 1) / zoom, 4096));
    const Rect picture_rect = Grown(r, grow);
    Registered<Picture::IDocumentWindows>::get().invalidate(area, picture_rect.left, picture_rect.top,
                                                   picture_rect.right - picture_rect.left,
                                                   picture_rect.bottom - picture_rect.top);
}

// Call it after each change of `selection_rect`. Without an edit area there is no window form to
// compute, and `marquee_rect` keeps its value.
void RefreshScreenRect(Picture::canvas* c) {
    if (c->GetEditArea()) c->_screen_bounding_rect(&c->selection_rect, &c->marquee_rect);
}

// Canvas to layer coordinates: a left edge of 50 on a layer with h 30 becomes 20.
Rect Relative(const Rect& r, const Picture::cruiser* item) {
    Rect out = r;
    OffsetRect(&out, int16_t(-item->h), int16_t(-item->v));
    return out;
}

} // namespace

bool are_rendered_friskets(const Picture::picture* p) { return PathSelections::get().are_rendered_friskets(p); }

bool are_selected_friskets(const Picture::picture* p) { return PathSelections::get().are_selected_friskets(p); }

bool is_floating(const Picture::canvas* c) { return IsDocument(c) && c->selected_cruiser != nullptr; }

selection_effect_target selection_effect(Picture::canvas* c, bool keep_floating) {
    selection_effect_target out;
    if (!IsDocument(c)) return out;
    Registered<Picture::ILatticeWatercolor>::get().Finalize(true, false);
    // The kind of the current channel entry: 0 the composite, 2 or 3 a
    // channel, 4 a layer mask; -1 for none.
    const int channel = c->current_mask != nullptr
                            ? Registered<Picture::IChannels>::get().mask_entry_kind(c->current_mask)
                            : -1;
    const bool active = c->frisket_shown;
    const bool masked = c->has_mask_selection || are_rendered_friskets(c);
    // With channel kind 2 the current layer is ignored, so the canvas branches further down choose
    // the rectangle.
    Picture::cruiser* current = channel == 2 ? nullptr : c->selected_cruiser;
    if (channel == 2) out.on_channel = true;
    if (current != nullptr) {
        if (!keep_floating && current->kind == Picture::kCruiserImage) {
            auto* holder = static_cast<Picture::cruiser_group*>(current);
            // The queue is circular, so `prev` of its head is the last child. With children that
            // one is the item to drop; without any, the current layer itself is.
            Picture::cruiser* item = emptyqueue(&holder->children) ? current : Picture::cruiser::FromLink(holder->children.prev);
            if (Registered<Picture::ISelections>::get().drop_floater_on_layer(c, item, false) &&
                item == current)
                current = c->selected_cruiser;
        }
        // The dropped layer left no current one, so the canvas is the target. Passing true skips
        // the drop step, so this recurses only once.
        if (current == nullptr) return selection_effect(c, true);
        out.on_layer = true;
        if (channel == 1 || channel == 4) out.on_channel = true;
        const bool rectangle = active && c->selection_visible;
        const bool mask = !rectangle && active && masked;
        // The order matters: a rectangle wins over the mask, and without an active selection the
        // layer's own bounds are used.
        const Rect r = rectangle ? c->selection_rect : mask ? c->selection_bounds : current->bounds;
        c->selection_rect = r;
        c->effect_rect = Relative(r, current);
        // Pictures of these kinds also carry the rectangle themselves, in their own coordinates.
        if (auto* p = dynamic_cast<Picture::picture*>(current);
            p && (current->kind == Picture::kCruiserImage || current->kind == Picture::kCruiserWaterColor ||
                  current->kind == Picture::kCruiserLiquidInk))
            p->effect_rect = c->effect_rect;
        // Here `selection_rect` was only assigned to itself, so `marquee_rect` needs no refresh.
        if (rectangle) {
            out.rectangular = true;
            return out;
        }
        RefreshScreenRect(c);
        // `rectangular` stays false: the rectangle is just the mask's bounds, and the effect must
        // still go through the mask.
        if (mask) return out;
        out.rectangular = true;
        out.whole = current->kind == Picture::kCruiserImage && Layers::cruiser_panel_kind(current) != 8;
        return out;
    }
    if (active && c->selection_visible) {
        c->effect_rect = c->selection_rect;
        out.rectangular = true;
        return out;
    }
    if (active && masked) {
        c->selection_rect = c->effect_rect = c->selection_bounds;
        RefreshScreenRect(c);
        return out;
    }
    // Nothing restricts the effect, so the whole canvas becomes the working rectangle, also
    // replacing any leftover `selection_rect`.
    out.whole = true;
    c->selection_rect = c->effect_rect = whole_canvas(c);
    RefreshScreenRect(c);
    out.rectangular = true;
    return out;
}

Rect selection_info_rect(const Picture::canvas* c) {
    if (c == nullptr) return Rect{0, 0, 0, 0};
    // The rectangle is tested first and does not depend on `frisket_shown`; the path bounds do.
    if (c->selection_visible) return c->selection_rect;
    if (are_rendered_friskets(c) && c->frisket_shown) return c->selection_bounds;
    return Rect{0, 0, 0, 0};
}

void update_rt_corner_info(bool dragging) {
    SelectionViews::get().update_selection_rect_info(selection_info_rect(Picture::canvas::GetCanvasMainBuffer()), dragging);
}

void update_layer_corner_info(bool dragging) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Rect joined{0, 0, 0, 0};
    bool any = false;
    if (c != nullptr && c->selected_cruiser != nullptr) {
        Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) {
            // The first layer's bounds start the union, so the zero rectangle it was initialised
            // with never takes part.
            joined = any ? Layers::join_rects(joined, item->bounds) : item->bounds;
            any = true;
        });
    }
    SelectionViews::get().update_floater_rect_info(any ? joined : Rect{0, 0, 0, 0}, dragging);
}

void set_marquee_state(Picture::canvas* c, bool show) {
    if (c == nullptr) return;
    const bool was_shown = c->marquee_state != 0;
    // The old state is read before this line and the new one stored before the calls below, so
    // whatever they run sees the new state.
    c->marquee_state = show ? 1 : 0;
    SelectionViews::get().update_menu_category(kMarqueeMenuCategory, show);
    // The menu is updated on every call, but tracing and redrawing happen only when the state
    // really changes.
    if (show == was_shown) return;
    if (show) {
        // No traced edges yet (the canvas starts with an empty list): trace
        // the whole mask.
        if (c->edges.next == nullptr || emptyqueue(&c->edges)) {
            // A null `next` means the queue was never set up. If the registered masks object
            // leaves it so, initqueue makes it a valid empty queue before dirty_selection runs.
            if (c->edges.next == nullptr) Registered<Picture::IMasks>::get().init_edges(c);
            if (c->edges.next == nullptr) initqueue(&c->edges);
            dirty_selection(c, nullptr);
        }
        if (SelectionViews::get().current_tool() == kToolPathAdjuster && c->frisket_shown)
            PathSelections::get().set_frisket_hotspot_display(c, true);
        return;
    }
    PathSelections::get().set_frisket_hotspot_display(c, false);
    InvalidateScreen(c, c->selection_bounds, 6);
}

void do_set_marquee_state(Picture::canvas* c, bool show) {
    if (c == nullptr) return;
    set_marquee_state(c, show);
    // The recorded flag is the reverse of `show`: 0 for show, 1 for hide. It is recorded even when
    // the state did not change.
    rec_token_and_flags(kShowHideMarqueeToken, show ? 0 : 1);
}

void erase_marquee(Picture::canvas* c) {
    if (c == nullptr) return;
    // The mask's bounds and the rectangle can lie in different places, so both are redrawn; an
    // empty one costs nothing.
    InvalidateScreen(c, c->selection_bounds, 6);
    InvalidateScreen(c, c->selection_rect, 6);
}

void remove_marquee() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    InvalidateScreen(c, c->selection_rect, 2);
}

std::wstring reset_show_hide_sel_marquee() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Without a main canvas the text is the one for a shown marquee.
    const bool shown = c == nullptr || c->marquee_state != 0;
    return Zantiq::Orvella::Platform::String::Table::instance()->getString(L"General",
                                                                         shown ? L"Hide Marquee" : L"Show Marquee");
}

void force_floating_tool() {
    ISelectionViews& views = SelectionViews::get();
    switch (views.current_tool()) {
    case kToolLayerAdjuster:
    case kToolRectSelection:
    case kToolOvalSelection:
    case kToolLasso:
    case kToolPolygonSelection:
    case kToolMagicWand: return;
    // The path adjuster and -1 (no tool) also end up here and switch to the rectangle tool.
    default: views.set_tool(kToolRectSelection);
    }
}

} // namespace Zantiq::Orvella::Selection
