// The freehand outline collected into the entry path selection: points in
// picture coordinates, their pressures and line flags in the two parallel
// buffers, the bounds, and the window invalidated as the outline grows.
#include "masks/freehand_entry.h"

#include <algorithm>

#include "document/edit_area.h"
#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Where the next point goes; `started` once an outline has a first point.
struct entry_cursor {
    bool started = false;
    // The last point in window coordinates, kept so that the next point can invalidate the segment
    // between them without converting back from picture coordinates.
    int32_t previous_window[2] = {0, 0};
};

// One cursor serves the whole program, shared by the three entry functions below; only
// frisket_first_point_pressure sets `started`.
entry_cursor& cursor() {
    static entry_cursor c;
    return c;
}

// Rounds 16.16 to the nearest whole pixel, halves upwards: 0x18000 (1.5) gives 2 and -0x8000
// (-0.5) gives 0. The sum is 64-bit because adding a half near INT32_MAX would overflow; that case
// gives 32768 and is clamped to 32767.
int16_t whole(int32_t v) {
    return int16_t(std::clamp<int32_t>(int32_t((int64_t(v) + 0x8000) >> 16), INT16_MIN, INT16_MAX));
}

// The one-pixel rectangle holding the rounded point, in Rect's order of top, left, bottom, right.
// At 32767 the far edge can't move on, so the rectangle is empty there instead of wrapping
// negative.
Rect pixel_at(const int32_t window_point[2]) {
    const int16_t x = whole(window_point[0]), y = whole(window_point[1]);
    return Rect{y, x, int16_t(std::min<int>(y + 1, INT16_MAX)), int16_t(std::min<int>(x + 1, INT16_MAX))};
}

int16_t clamp16(int v) {
    return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX)));
}

bool buffers_ready(const entry_frisket_store& s) {
    return s.entry != nullptr && s.entry->point_array() != nullptr && s.pressure != nullptr && *s.pressure != nullptr &&
           s.lines != nullptr && *s.lines != nullptr;
}

} // namespace

// Restarts the outline by overwriting slot 0 of the three parallel buffers. During entry
// `point_count` is the number of points written, and so also the index of the next free slot.
void frisket_first_point_pressure(EditArea* area, const int32_t window_point[2], int32_t pressure, short) {
    entry_frisket_store& s = entry_friskets();
    if (area == nullptr || window_point == nullptr || !buffers_ready(s)) return;
    int in[2] = {window_point[0], window_point[1]};
    int p[2] = {0, 0};
    area->window_fixed_to_picture_fixed(in, p);
    frisket* f = s.entry;
    lock_frisket(f);
    // Both corners start on the first point, so low <= high holds from the outset and the next
    // point can grow each axis with an else-if.
    f->bounds[0] = f->bounds[2] = p[0];
    f->bounds[1] = f->bounds[3] = p[1];
    f->point_array()[0] = frisket_point{p[0], p[1]};
    reinterpret_cast<int32_t*>(*s.pressure)[0] = pressure;
    reinterpret_cast<uint8_t*>(*s.lines)[0] = 0;
    f->point_count = 1;
    entry_cursor& c = cursor();
    c.started = true;
    c.previous_window[0] = window_point[0];
    c.previous_window[1] = window_point[1];
    area->invalidateOverlayRect(pixel_at(window_point));
}

void frisket_next_point_pressure(EditArea* area, const int32_t window_point[2], int32_t pressure,
                                 uint8_t line_flag) {
    entry_frisket_store& s = entry_friskets();
    entry_cursor& c = cursor();
    if (area == nullptr || window_point == nullptr || !c.started || !buffers_ready(s)) return;
    frisket* f = s.entry;
    const int n = f->point_count;
    // Slots 0 to 4999 are usable, so a point arriving when 5000 are stored is dropped, with
    // bounds, buffers and cursor unchanged.
    if (n < 1 || n >= kMostEntryPoints) return;
    int in[2] = {window_point[0], window_point[1]};
    int p[2] = {0, 0};
    area->window_fixed_to_picture_fixed(in, p);
    if (p[0] < f->bounds[0])
        f->bounds[0] = p[0];
    else if (p[0] > f->bounds[2])
        f->bounds[2] = p[0];
    if (p[1] < f->bounds[1])
        f->bounds[1] = p[1];
    else if (p[1] > f->bounds[3])
        f->bounds[3] = p[1];
    f->point_array()[n] = frisket_point{p[0], p[1]};
    reinterpret_cast<int32_t*>(*s.pressure)[n] = pressure;
    reinterpret_cast<uint8_t*>(*s.lines)[n] = line_flag;
    f->point_count = int16_t(n + 1);
    // The segment from the previous point, with a margin of 1.5 pixels.
    const Rect a = pixel_at(window_point), b = pixel_at(c.previous_window);
    // For points rounded to (10,10) and then (14,12) this is top 8, left 8, bottom 15, right 17.
    // Rounding can shift a point by half a pixel, so the 2 added here still leaves 1.5.
    const Rect grown{clamp16(std::min(a.top, b.top) - 2), clamp16(std::min(a.left, b.left) - 2),
                     clamp16(std::max(a.bottom, b.bottom) + 2), clamp16(std::max(a.right, b.right) + 2)};
    area->invalidateOverlayRect(grown);
    // Moved on only now, because the rectangle above needed the old position.
    c.previous_window[0] = window_point[0];
    c.previous_window[1] = window_point[1];
}

void frisket_last_point_mark_line() {
    entry_frisket_store& s = entry_friskets();
    if (!cursor().started || !buffers_ready(s)) return;
    const int n = s.entry->point_count;
    if (n < 1) return;
    // The last two points written and the slot of the next one, as far as
    // the buffer reaches.
    const int k = std::min(n + 1, 3);
    uint8_t* lines = reinterpret_cast<uint8_t*>(*s.lines);
    // With n = 10 this marks slots 8, 9 and 10; with n = 1, slots 0 and 1. When the outline is
    // full (n = 5000) slot 5000 lies past the buffer and is skipped, leaving 4998 and 4999.
    for (int slot = n - k + 1; slot <= n; ++slot)
        if (slot >= 0 && slot < kMostEntryPoints) lines[slot] = 1;
}

// Invalidates twice: first the window pixels the rectangle maps to, then the same area of the
// canvas in whole picture pixels.
void inval_bounds(EditArea* area, const int32_t bounds[4]) {
    if (area == nullptr || bounds == nullptr) return;
    int low[2] = {bounds[0], bounds[1]}, high[2] = {bounds[2], bounds[3]};
    Point a{0, 0}, b{0, 0};
    area->picture_fixed_to_window_point(low, &a);
    area->picture_fixed_to_window_point(high, &b);
    // Taking min and max of the mapped corners keeps the rectangle ordered even if the mapping
    // swaps them.
    const Rect window{clamp16(std::min(a.v, b.v) - 1), clamp16(std::min(a.h, b.h) - 1),
                      clamp16(std::max(a.v, b.v) + 1), clamp16(std::max(a.h, b.h) + 1)};
    Registered<Picture::IDocumentWindows>::get().invalidate(
        area, window.left, window.top, window.right - window.left, window.bottom - window.top);
    // The picture pixels the rectangle touches.
    const auto floor16 = [](int32_t v) { return clamp16(int(int64_t(v) >> 16)); };
    // Floor and ceiling round outwards so that partly covered pixels are included: 1.25 gives 1 as
    // a low edge and 2 as a high edge, while an exact 2.0 stays 2.
    const auto ceil16 = [](int32_t v) { return clamp16(int((int64_t(v) + 0xFFFF) >> 16)); };
    // The bounds run x before y but Rect starts with top, hence the indices 1, 0, 3, 2.
    Rect r{floor16(bounds[1]), floor16(bounds[0]), ceil16(bounds[3]), ceil16(bounds[2])};
    Registered<Picture::IDocumentWindows>::get().inval_back(area->GetCanvas(), nullptr, &r);
}

} // namespace Zantiq::Orvella::Masks
