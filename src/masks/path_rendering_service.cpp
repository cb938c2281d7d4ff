// The path-selection rendering and the selection tracer as the areas below
// reach them.
#include "masks/path_rendering_service.h"

#include <algorithm>
#include <new>

#include "document/edit_area.h"
#include "masks/drawing_mode.h"

#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/path_list.h"
#include "picture/canvas.h"
#include "platform/classic/memory.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "selection/selection_marquee.h"

namespace Zantiq::Orvella::Masks {

// Never fails: with nothing registered before this object, a plain IMasks kept in a static takes
// the calls, so the forwarding methods need no null test of their own.
Picture::IMasks& PathRenderingMasks::rest() {
    static Picture::IMasks headless;
    return mRest ? *mRest : headless;
}

void PathRenderingMasks::render_frisket_queue(Picture::picture* p, Utility::queue* q, Rect* out) {
    Rect r;
    Masks::render_frisket_queue(p, q, r);
    if (out) *out = r;
}

// A null `r` means the whole picture, and a null picture gives an empty rectangle; Rect runs top,
// left, bottom, right, hence height before width. The area is written back even after the alert.
void PathRenderingMasks::clear_friskets(Picture::picture* p, Rect* r, bool with_progress) {
    Rect area = r ? *r : Rect{0, 0, p ? p->height : short(0), p ? p->width : short(0)};
    if (!Masks::clear_friskets(p, area, with_progress)) stop_alert(11);
    if (r) *r = area;
}

// The cast gives null for a picture that is not a canvas, and that null is passed on.
void PathRenderingMasks::change_friskets(Picture::picture* p) { Masks::change_friskets(dynamic_cast<Picture::canvas*>(p)); }

void PathRenderingMasks::translate_frisket_queue(Utility::queue* q, int* offset) {
    Masks::translate_frisket_queue(q, offset);
}

// The path list refreshed: a canvas left without path selections and pixel
// selection leaves the drawing mode.
void PathRenderingMasks::external_set_pencil(int mode) {
    // The mode is clamped before it is narrowed to short, so 65536 becomes 3 and not 0. The
    // registered rest below gets the unclamped value.
    Masks::external_set_pencil(short(std::clamp(mode, -1, 3)));
    rest().external_set_pencil(mode);
}

void PathRenderingMasks::assure_frisket_display() {
    Masks::assure_frisket_display(Zantiq::Orvella::Document::EditArea::GetCurrent());
    rest().assure_frisket_display();
}

void PathRenderingMasks::fri_reset(bool refresh) {
    // The global qualifier is needed because the member redo_fri_list() hides the free function of
    // that name.
    if (Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer(); refresh && main != nullptr) ::redo_fri_list(*main);
    rest().fri_reset(refresh);
}

void PathRenderingMasks::scale_frisket_queue(Utility::queue* q, int32_t factor) {
    const int32_t origin[2] = {0, 0};
    Masks::scale_frisket_queue(q, origin, factor, factor, origin);
}

void PathRenderingMasks::map_frisket_queue(Utility::queue* q,
                                           const std::function<void(int32_t&, int32_t&)>& map) {
    // The coordinates change under the record, so its bounds are worked out again right after each
    // mapping; only the effect of that call is wanted, not its result.
    for_each_frisket(q, [&](frisket* f) {
        process_frisket(f, map);
        (void)frisket_bounds(f);
    });
}

bool PathRenderingMasks::add_outline_frisket(Utility::queue* q, const int32_t (&points)[10]) {
    if (q == nullptr) return false;
    // A null `next` marks a queue head that was never set up; it is made an empty queue before
    // anything is appended.
    if (q->next == nullptr) initqueue(q);
    auto* f = new (std::nothrow) frisket;
    if (f == nullptr) return false;
    f->points = NewHandle(5 * Size(sizeof(frisket_point)));
    if (f->points == nullptr) {
        freefrisket(f);
        return false;
    }
    frisket_point* p = f->point_array();
    for (int i = 0; i < 5; ++i)
        p[i] = {points[2 * i], points[2 * i + 1]};
    // Five points are stored but four are counted: loops over outlines run to `i <= point_count`,
    // so the closing point lies one past the count.
    f->point_count = 4;
    f->flags = FRI_SELECTED | FRI_RENDERED;
    (void)frisket_bounds(f);
    f->name = next_frisket_name();
    append_frisket(q, f);
    return true;
}

bool MaskSelectionTracer::trace_selection(Picture::canvas* c) {
    if (c == nullptr) return false;
    // Traced first: nothing is opened for undo when nothing comes of it.
    frisket* g = mTracer.generate_frisket_from_mask(c, c->selection_bounds);
    if (g == nullptr) return false;
    // The paths are added even when no undo step could be opened; `undo_open` only makes sure that
    // done_with_undo closes a step that exists.
    const bool undo_open = save_frisket_only_undo(c, 285);
    g->flags |= FRI_SELECTED | FRI_RENDERED;
    append_frisket(&c->frisket_queue, g);
    Masks::select_all_friskets(c);
    Masks::change_friskets(c);
    if (undo_open) Picture::done_with_undo();
    Selection::SelectionViews::get().set_tool(Selection::kToolPathAdjuster);
    Selection::PathSelections::get().set_frisket_hotspot_display(c, true);
    return true;
}

MaskSelectionTracer& selection_tracer() {
    static MaskSelectionTracer tracer;
    return tracer;
}

void install_path_rendering() {
    static PathRenderingMasks masks(nullptr);
    // Without this test a second call would make the object its own rest, and each forwarded call
    // would then recurse without end.
    if (&Registered<Picture::IMasks>::get() != &masks) masks.set_rest(Registered<Picture::IMasks>::set(&masks));
    Selection::SelectionTracer::set(&selection_tracer());
}

} // namespace Zantiq::Orvella::Masks
