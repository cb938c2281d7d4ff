// The selection marquee's edges: the edge of a canvas's selection mask traced
// into straight pieces along pixel boundaries (16.16 picture coordinates),
// kept per canvas with the marquee's drawn bits, and moved or dropped when
// the mask changes.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Masks {

// One straight piece of the selection's edge, from (x0, y0) to (x1, y1).
struct marquee_edge {
    int32_t x0, y0, x1, y1;
    bool operator==(const marquee_edge&) const = default;
};

// A list of edges; horizontal pieces on one row that follow each other merge.
class marquee_edge_list {
public:
    // Appends the piece p-q, or extends the last edge when it is horizontal
    // on the same row and ends where the piece starts. False (the list
    // emptied) when memory runs out.
    bool add_edge(int32_t px, int32_t py, int32_t qx, int32_t qy);
    // The pieces of one pixel corner whose neighbourhood code is `code`
    // (bottom-right 1, bottom-left 2, top-right 4, top-left 8 inside); x, y
    // are the corner less half a pixel, in 16.16.
    bool do_sel_edges(int code, int32_t x, int32_t y);
    void clear() { mEdges.clear(); }
    const std::vector<marquee_edge>& edges() const { return mEdges; }
    std::vector<marquee_edge>& edges() { return mEdges; }
    bool empty() const { return mEdges.empty(); }

private:
    std::vector<marquee_edge> mEdges;
};

// Traces the mask byte (top byte of each word) of `db` inside `area` and
// appends the edge of the pixels below 128 to `edges`; pixels outside the
// area count as outside. Answers the bounds of the pixels whose mask is not
// 255 (empty when there is none, or when a row could not be read or memory
// ran out: `ok` then false).
Rect trace_marquee(RIP::IPictureDatabase* db, const Rect& area, marquee_edge_list& edges, bool* ok = nullptr);

// What a canvas keeps of its marquee: the traced edges, whether they still
// stand for the mask, the drawn bits and the animation phase.
struct marquee_state {
    marquee_edge_list edges;
    // The edges must be traced again before they are next drawn (a mask
    // change that was not traced at once).
    bool stale = true;
    // The selection state the edges were traced for: a change of any of
    // these that bypassed the retrace makes them stale.
    Rect traced_bounds = {0, 0, 0, 0};
    bool traced_mask_selection = false;
    // The drawn bits (one bit a window pixel of the view, rows of whole
    // 32-bit words), the view they were drawn for, and the box of set bits.
    std::vector<uint8_t> bits;
    int bits_width = 0, bits_height = 0, bits_row_bytes = 0;
    bool bits_current = false;
    int32_t view_key[8] = {};
    Rect set_box = {0, 0, 0, 0};
    // Animation: the phase 0..7 and the tick of its last step.
    uint32_t last_ticks = 0;
    int16_t tick_org = 0;
};

// The canvas's marquee state, made on first use (null for a null canvas).
marquee_state* marquee_of(Picture::canvas* c);
void init_edges(Picture::canvas* c);
void cleanup_edges(Picture::canvas* c);
// Drops the canvas's edges (they must be traced again).
void invalidate_marquee(Picture::canvas* c);
// Traces the canvas's mask inside `area` (the whole canvas for null) into
// fresh edges, notes the selection state they were traced for, and answers
// the bounds of the values that are not 255.
Rect retrace_marquee(Picture::canvas* c, const Rect* area, bool* ok = nullptr);
// Retraces when the edges no longer stand for the canvas's selection.
void ensure_marquee_traced(Picture::canvas* c);
// Moves every edge by whole pixels; the drawn bits must be made again.
void offset_mask_outline(Picture::canvas* c, int16_t dh, int16_t dv);
// The drawn bits no longer match the view or the edges.
void inval_marquee_bits(Picture::canvas* c);

} // namespace Zantiq::Orvella::Masks
