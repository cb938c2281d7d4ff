// Tracing the selection mask into marquee edges: every pixel corner is
// classified by which of its four pixels are inside (mask below 128) and
// contributes half-pixel pieces joining the corner to the midpoints of the
// pixel sides that meet there; horizontal pieces merge as they are added.
#include "masks/marquee_edges.h"

#include <algorithm>
#include <new>

#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Masks {

namespace {

constexpr int32_t kHalf = 0x8000;

// The pieces of each corner code, as pairs of the points C, T, B, L, R.
enum CornerPoint : uint8_t { kC, kT, kB, kL, kR };
struct CornerPieces {
    uint8_t count;
    CornerPoint from[2], to[2];
};
constexpr CornerPieces kPiecesByCode[16] = {
    {0, {kC, kC}, {kC, kC}}, // 0: all outside
    {2, {kC, kC}, {kR, kB}}, // 1: bottom-right alone
    {2, {kL, kC}, {kC, kB}}, // 2: bottom-left alone
    {1, {kL, kL}, {kR, kR}}, // 3: both bottom
    {2, {kT, kC}, {kC, kR}}, // 4: top-right alone
    {1, {kT, kT}, {kB, kB}}, // 5: both right
    {2, {kT, kL}, {kB, kR}}, // 6: a diagonal pair
    {2, {kT, kL}, {kC, kC}}, // 7: all but top-left
    {2, {kT, kL}, {kC, kC}}, // 8: top-left alone
    {2, {kT, kL}, {kB, kR}}, // 9: the other diagonal pair
    {1, {kT, kT}, {kB, kB}}, // 10: both left
    {2, {kT, kC}, {kC, kR}}, // 11: all but top-right
    {1, {kL, kL}, {kR, kR}}, // 12: both top
    {2, {kL, kC}, {kC, kB}}, // 13: all but bottom-left
    {2, {kC, kC}, {kR, kB}}, // 14: all but bottom-right
    {0, {kC, kC}, {kC, kC}}, // 15: all inside
};

void PointOf(CornerPoint p, int32_t cx, int32_t cy, int32_t& x, int32_t& y) {
    x = cx;
    y = cy;
    switch (p) {
    case kT: y -= kHalf; break;
    case kB: y += kHalf; break;
    case kL: x -= kHalf; break;
    case kR: x += kHalf; break;
    case kC: break;
    }
}

Rect WholeCanvas(const Picture::canvas* c) { return Rect{0, 0, c->height, c->width}; }

} // namespace

bool marquee_edge_list::add_edge(int32_t px, int32_t py, int32_t qx, int32_t qy) {
    if (py == qy && !mEdges.empty()) {
        marquee_edge& last = mEdges.back();
        if (last.y0 == py && last.y1 == py && last.x1 == px) {
            last.x1 = qx;
            return true;
        }
    }
    try {
        mEdges.push_back(marquee_edge{px, py, qx, qy});
    } catch (const std::bad_alloc&) {
        mEdges.clear();
        mEdges.shrink_to_fit();
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    return true;
}

bool marquee_edge_list::do_sel_edges(int code, int32_t x, int32_t y) {
    const CornerPieces& pieces = kPiecesByCode[code & 15];
    const int32_t cx = x + kHalf, cy = y + kHalf;
    for (int i = 0; i < pieces.count; ++i) {
        int32_t px, py, qx, qy;
        PointOf(pieces.from[i], cx, cy, px, py);
        PointOf(pieces.to[i], cx, cy, qx, qy);
        if (!add_edge(px, py, qx, qy)) return false;
    }
    return true;
}

Rect trace_marquee(RIP::IPictureDatabase* db, const Rect& area, marquee_edge_list& edges, bool* ok) {
    if (ok) *ok = true;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (db == nullptr || width <= 0 || height <= 0) return Rect{0, 0, 0, 0};
    // Inside flags of the rows above and below the corner row, with one
    // outside pixel before the first column.
    std::vector<uint8_t> upper, lower;
    std::vector<unsigned int> words;
    try {
        upper.assign(size_t(width) + 1, 0);
        lower.assign(size_t(width) + 1, 0);
        words.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        if (ok) *ok = false;
        return Rect{0, 0, 0, 0};
    }
    int top = -1, bottom = -1, left = width, right = -1;
    const auto fail = [&] {
        if (ok) *ok = false;
        edges.clear();
        return Rect{0, 0, 0, 0};
    };
    // Whether the row above is one value throughout, and which.
    bool upper_even = true;
    uint8_t upper_value = 0;
    for (int y = area.top; y <= area.bottom; ++y) {
        bool lower_even = true;
        uint8_t lower_value = 0;
        if (y < area.bottom) {
            if (!tile_store::get_row(db, y, area.left, width, words.data())) return fail();
            // Simple passes (which the compiler vectorises): the flags, the
            // first and last value that is not 255, whether the row is even.
            const unsigned int* w = words.data();
            uint8_t* flags = lower.data() + 1;
            for (int i = 0; i < width; ++i) flags[i] = (w[i] >> 24) < 128 ? 1 : 0;
            int first = 0;
            while (first < width && (w[first] >> 24) == 255) ++first;
            if (first < width) {
                int last = width - 1;
                while ((w[last] >> 24) == 255) --last;
                left = std::min(left, first);
                right = std::max(right, last);
                if (top < 0) top = y;
                bottom = y;
            }
            lower_value = flags[0];
            lower_even = std::find(flags, flags + width, uint8_t(lower_value ^ 1)) == flags + width;
        } else {
            std::fill(lower.begin(), lower.end(), uint8_t(0));
        }
        const int32_t fy = int32_t(y) * 65536 - kHalf;
        if (lower_even && upper_even && lower_value == upper_value) {
            // Two rows of one value: all corners are 0 or 15 but the two at
            // the area's sides, where a selected run is closed.
            if (lower_value != 0) {
                if (!edges.do_sel_edges(5, int32_t(area.left) * 65536 - kHalf, fy) ||
                    !edges.do_sel_edges(10, int32_t(area.right) * 65536 - kHalf, fy))
                    return fail();
            }
        } else {
            int previous = 0; // the left pixels' bits of the first corner: outside
            for (int i = 1; i <= width + 1; ++i) {
                const int below = i <= width ? lower[size_t(i)] : 0;
                const int above = i <= width ? upper[size_t(i)] : 0;
                const int here = below | above << 2;
                const int code = here | previous << 1;
                previous = here;
                if (code == 0 || code == 15) continue;
                const int32_t fx = int32_t(area.left + i - 1) * 65536 - kHalf;
                if (!edges.do_sel_edges(code, fx, fy)) return fail();
            }
        }
        std::swap(upper, lower);
        upper_even = lower_even;
        upper_value = lower_value;
    }
    if (top < 0) return Rect{0, 0, 0, 0};
    return Rect{int16_t(top), int16_t(area.left + left), int16_t(bottom + 1), int16_t(area.left + right + 1)};
}

marquee_state* marquee_of(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    if (c->marquee_state_ptr == nullptr) c->marquee_state_ptr = new marquee_state;
    return static_cast<marquee_state*>(c->marquee_state_ptr);
}

void init_edges(Picture::canvas* c) {
    if (c == nullptr) return;
    if (c->marquee_state_ptr != nullptr) cleanup_edges(c);
    (void)marquee_of(c);
}

void cleanup_edges(Picture::canvas* c) {
    if (c == nullptr || c->marquee_state_ptr == nullptr) return;
    delete static_cast<marquee_state*>(c->marquee_state_ptr);
    c->marquee_state_ptr = nullptr;
}

void invalidate_marquee(Picture::canvas* c) {
    if (marquee_state* m = marquee_of(c)) {
        m->edges.clear();
        m->stale = true;
        m->bits_current = false;
    }
}

Rect retrace_marquee(Picture::canvas* c, const Rect* area, bool* ok) {
    marquee_state* m = marquee_of(c);
    if (m == nullptr) return Rect{0, 0, 0, 0};
    const Rect whole = WholeCanvas(c);
    Rect traced = whole;
    if (area != nullptr && !SectRect(area, &whole, &traced)) traced = Rect{0, 0, 0, 0};
    m->edges.clear();
    bool done = true;
    const Rect bounds = trace_marquee(c->pixel_db.get(), traced, m->edges, &done);
    if (ok) *ok = done;
    m->stale = false;
    m->bits_current = false;
    m->traced_bounds = c->selection_bounds;
    m->traced_mask_selection = c->has_mask_selection;
    return bounds;
}

void ensure_marquee_traced(Picture::canvas* c) {
    marquee_state* m = marquee_of(c);
    if (m == nullptr) return;
    const bool same = !m->stale && EqualRect(&m->traced_bounds, &c->selection_bounds) &&
                      m->traced_mask_selection == c->has_mask_selection;
    if (!same) (void)retrace_marquee(c, nullptr);
}

void offset_mask_outline(Picture::canvas* c, int16_t dh, int16_t dv) {
    marquee_state* m = marquee_of(c);
    if (m == nullptr || m->edges.empty()) return;
    for (marquee_edge& e : m->edges.edges()) {
        e.x0 += int32_t(dh) * 65536;
        e.x1 += int32_t(dh) * 65536;
        e.y0 += int32_t(dv) * 65536;
        e.y1 += int32_t(dv) * 65536;
    }
    m->bits_current = false;
}

void inval_marquee_bits(Picture::canvas* c) {
    if (c == nullptr || c->marquee_state_ptr == nullptr) return;
    static_cast<marquee_state*>(c->marquee_state_ptr)->bits_current = false;
}

} // namespace Zantiq::Orvella::Masks
