// The marching ants: the canvas's marquee edges rasterised into a one-bit
// image of the view (rebuilt only when the edges or the view change) and
// drawn in bands through an 8 x 8 stripe pattern whose phase advances one
// pixel every animation step.
#include "masks/marquee_display.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "document/edit_area.h"
#include "document/overlay.h"
#include "masks/marquee_edges.h"
#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"
#include "platform/classic/events.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr int kBandRows = 40;
// Has to stay a multiple of 8: each piece then starts on a whole byte of the bit image, which the
// scan for set bits in put_marquee relies on.
constexpr int kPieceWidth = 64;
constexpr int kRulerBand = 15;
constexpr int kHotSpotMargin = 3 + 1;
// Both have a full top byte, unlike the zero that fills the pixels of a piece where no edge runs.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

uint32_t Now() { return MarqueeClock::get().ticks(); }

using Zantiq::Orvella::Document::EditArea;
using Zantiq::Orvella::Document::IOverlayContext;

// The area's bounds in window coordinates, less the 15 pixels the rulers take at the top and left.
// Bits, drawing and invalidation all place the marquee by this rectangle.
Rect ViewRect(EditArea& area) {
    const auto b = area.getBounds();
    Rect v{int16_t(b.y), int16_t(b.x), int16_t(b.y + b.height), int16_t(b.x + b.width)};
    if (area.rulersVisible()) {
        v.top = int16_t(v.top + kRulerBand);
        v.left = int16_t(v.left + kRulerBand);
    }
    return v;
}

// What the bits depend on besides the edges: the view rectangle and where
// two picture points land in the window (offset, zoom and rotation).
void ViewKey(EditArea& area, const Rect& v, int32_t key[8]) {
    // Coordinates are 16.16 fixed point, so 1 << 24 is picture pixel 256. At that distance a small
    // change of zoom or rotation moves the second point enough to change the key.
    int origin[2] = {0, 0}, far[2] = {1 << 24, 1 << 24};
    int a[2] = {0, 0}, b[2] = {0, 0};
    area.picture_fixed_to_window_fixed(origin, a);
    area.picture_fixed_to_window_fixed(far, b);
    const int32_t k[8] = {v.top, v.left, v.bottom, v.right, a[0], a[1], b[0], b[1]};
    std::copy(k, k + 8, key);
}

class BitImage {
public:
    // Bits past the view's own width (the row is rounded up to whole bytes)
    // stay clear, so nothing is drawn outside the view.
    BitImage(marquee_state& m, int view_width) : mState(m), mViewWidth(view_width) {}
    // The left-most pixel is the high bit of its byte: x = 10 sets 0x20 in byte 1. set_box grows
    // with each bit as a half-open rectangle, so right and bottom lie one past the last set pixel.
    void set(int x, int y) {
        if (x < 0 || y < 0 || x >= mViewWidth || y >= mState.bits_height) return;
        mState.bits[size_t(y) * size_t(mState.bits_row_bytes) + size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
        Rect& box = mState.set_box;
        // The first bit starts the box. Taking minimums against the initial zeros would tie it to
        // the top left corner.
        if (box.right <= box.left) {
            box = Rect{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + 1)};
            return;
        }
        box.top = std::min<int16_t>(box.top, int16_t(y));
        box.left = std::min<int16_t>(box.left, int16_t(x));
        box.bottom = std::max<int16_t>(box.bottom, int16_t(y + 1));
        box.right = std::max<int16_t>(box.right, int16_t(x + 1));
    }

    // The pixels of the segment between two window points.
    void segment(int ax, int ay, int bx, int by) {
        const int dx = bx - ax, dy = by - ay;
        if (dx == 0 && dy == 0) {
            set(ax, ay);
        } else if (dx == 0 || dy == 0) {
            // One of the two loops runs once, and both ends are included, so straight runs join at
            // their corners without a gap.
            for (int y = std::min(ay, by); y <= std::max(ay, by); ++y)
                for (int x = std::min(ax, bx); x <= std::max(ax, bx); ++x) set(x, y);
        } else if (std::abs(dx) == 1 && std::abs(dy) == 1) {
            set(ax, ay);
            set(bx, by);
        } else if (std::abs(dx) > std::abs(dy)) {
            if (ax > bx) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            // Steps one column at a time with the row in 16.16, starting half a pixel up so that
            // the shift rounds to the nearest row. From (0, 0) to (4, 2) the slope is 0x8000 and
            // the rows are 0, 1, 1, 2; column 4 itself is not set. The 64-bit type leaves room for
            // the shift by 16.
            const int64_t slope = (int64_t(by - ay) << 16) / (bx - ax);
            int64_t y = (int64_t(ay) << 16) + 0x8000;
            for (int x = ax; x < bx; ++x, y += slope) set(x, int(y >> 16));
        } else {
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            // Steep segments step by rows, so no row is skipped. Exact diagonals longer than one
            // pixel come here too; by - ay cannot be zero, as dy is at least as large as dx and
            // neither is zero.
            const int64_t slope = (int64_t(bx - ax) << 16) / (by - ay);
            int64_t x = (int64_t(ax) << 16) + 0x8000;
            for (int y = ay; y < by; ++y, x += slope) set(int(x >> 16), y);
        }
    }

private:
    marquee_state& mState;
    int mViewWidth;
};

bool Shown(const Picture::canvas* c) { return c != nullptr && c->frisket_shown && c->marquee_state != 0; }

// Rebuilds the image only if it was marked out of date or the view key changed. The edges must be
// traced before, since tracing clears bits_current.
bool BuildBits(EditArea& area, marquee_state& m, const Rect& v) {
    int32_t key[8];
    ViewKey(area, v, key);
    if (m.bits_current && std::equal(key, key + 8, m.view_key)) return true;
    const int height = v.bottom - v.top;
    // Rounds the width up to whole bytes and the row up to 4 bytes: a view 101 wide gives 104 bits
    // and 16 bytes a row.
    const int width = ((v.right - v.left) + 7) & ~7;
    const int row_bytes = ((width + 31) / 8) & ~3;
    try {
        m.bits.assign(size_t(row_bytes) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        // Clearing bits_current along with the bits keeps marquee_bit from indexing an empty
        // buffer.
        m.bits.clear();
        m.bits_current = false;
        return false;
    }
    // BitImage::set reads the height and the row size from the state, so they must be stored
    // before the first segment is drawn.
    m.bits_width = width;
    m.bits_height = height;
    m.bits_row_bytes = row_bytes;
    m.set_box = Rect{0, 0, 0, 0};
    BitImage image(m, v.right - v.left);
    for (const marquee_edge& e : m.edges.edges()) {
        int p[2] = {e.x0, e.y0}, q[2] = {e.x1, e.y1};
        Point a{}, b{};
        area.picture_fixed_to_window_point(p, &a);
        area.picture_fixed_to_window_point(q, &b);
        // Window points become positions in the image, whose origin is the view's top left corner.
        // Parts outside the view are dropped in set.
        image.segment(a.h - v.left, a.v - v.top, b.h - v.left, b.v - v.top);
    }
    std::copy(key, key + 8, m.view_key);
    m.bits_current = true;
    return true;
}

// Row r of the stripes: 0xF0 rotated left by (r + phase) mod 8, bit 7 the
// left-most column; a set bit is black.
uint32_t StripePixel(int column, int row, int phase) {
    // The second modulo brings negative sums into 0 to 7, which the shifts below need: -3 becomes
    // 5.
    const int turn = ((row + phase) % 8 + 8) % 8;
    // A turn of 2 gives 0x3C0 | 0x03, cut to 0xC3, so columns 0, 1, 6 and 7 are black. For a turn
    // of 0 the right shift by 8 adds nothing.
    const unsigned bits = ((0xF0u << turn) | (0xF0u >> (8 - turn))) & 0xFFu;
    return (bits >> (7 - (column & 7))) & 1u ? kBlack : kWhite;
}

} // namespace

uint32_t IMarqueeClock::ticks() { return uint32_t(TickCount()); }

Rect marquee_view_rect(EditArea& area) { return ViewRect(area); }

// marquee_of creates the state if the canvas has none, so m is null only without a canvas. Tracing
// comes before BuildBits because it replaces the edges the bits are made from.
bool render_marquee_bits(EditArea& area) {
    Picture::canvas* c = area.GetCanvas();
    marquee_state* m = marquee_of(c);
    const Rect v = ViewRect(area);
    if (m == nullptr || !Shown(c) || v.right <= v.left || v.bottom <= v.top) return false;
    ensure_marquee_traced(c);
    return BuildBits(area, *m, v);
}

void put_marquee(EditArea& area, bool animate, IOverlayContext& context) {
    Picture::canvas* c = area.GetCanvas();
    marquee_state* m = marquee_of(c);
    if (m == nullptr) return;
    const uint32_t now = Now();
    // The unsigned difference stays right when the tick count wraps. More than 4 ticks must pass,
    // so a step comes after 5 at the earliest.
    if (m->last_ticks == 0 || now - m->last_ticks > kMarqueeStepTicks) {
        if (animate) m->tick_org = int16_t((m->tick_org + 1) % 8);
        // Zero means that no time was recorded yet, so a clock reading of 0 is stored as 1. The
        // time is recorded without animate too, which puts off the next step.
        m->last_ticks = now == 0 ? 1 : now;
    }
    if (!render_marquee_bits(area)) return;
    const Rect v = ViewRect(area);
    const Rect& box = m->set_box;
    // No bit is set when the whole marquee lies outside the view.
    if (box.right <= box.left) return;
    // The stripe depends on the sum of column, row and phase. Adding the view's corner ties the
    // pattern to window coordinates, so it does not jump when the rulers shift the view.
    const int phase = m->tick_org + v.top + v.left;
    // Bands of 40 rows, each drawn in pieces 64 pixels wide; pieces without
    // a bit (the inside of a large selection) are not drawn at all.
    std::vector<uint32_t> piece(size_t(kPieceWidth) * kBandRows);
    // The box's right side is exclusive, hence the - 1: with right at 128 the last piece is 1, not
    // 2.
    const int first_piece = box.left / kPieceWidth, last_piece = (box.right - 1) / kPieceWidth;
    for (int top = box.top; top < box.bottom; top += kBandRows) {
        const int rows = std::min(kBandRows, box.bottom - top);
        for (int p = first_piece; p <= last_piece; ++p) {
            const int left = p * kPieceWidth;
            // The last piece may be narrower: with 104 bits, piece 1 is 40 wide. Columns added by
            // the rounding never hold a set bit.
            const int width = std::min(kPieceWidth, m->bits_width - left);
            const int bytes = (width + 7) / 8;
            bool any = false;
            for (int i = 0; i < rows && !any; ++i) {
                const uint8_t* bits = &m->bits[size_t(top + i) * size_t(m->bits_row_bytes) + size_t(left / 8)];
                any = std::any_of(bits, bits + bytes, [](uint8_t b) { return b != 0; });
            }
            if (!any) continue;
            // The buffer serves all pieces, so the stripes of the one before must be wiped.
            std::fill(piece.begin(), piece.end(), 0u);
            for (int i = 0; i < rows; ++i) {
                const uint8_t* bits = &m->bits[size_t(top + i) * size_t(m->bits_row_bytes)];
                // Rows are packed at the piece's own width and not at 64, matching the width
                // handed to DrawPixels.
                uint32_t* out = &piece[size_t(i) * size_t(width)];
                for (int j = left; j < left + width; ++j)
                    if (bits[j >> 3] & (0x80u >> (j & 7))) out[j - left] = StripePixel(j, top + i, phase);
            }
            context.DrawPixels(piece.data(), width, rows, v.left + left, v.top + top);
        }
    }
}

Rect frisket_fetchWindowBounds(EditArea& area) {
    Picture::canvas* c = area.GetCanvas();
    marquee_state* m = marquee_of(c);
    Rect r{0, 0, 0, 0};
    if (m == nullptr || m->edges.empty()) return r;
    const Rect v = ViewRect(area);
    // Current bits give a tight box of the visible part. Without them, or with none set, the end
    // points of the edges are converted one by one, and the result may reach beyond the view.
    if (m->bits_current && m->set_box.right > m->set_box.left) {
        r = m->set_box;
        OffsetRect(&r, v.left, v.top);
    } else {
        bool any = false;
        for (const marquee_edge& e : m->edges.edges()) {
            int p[2] = {e.x0, e.y0}, q[2] = {e.x1, e.y1};
            for (int* point : {p, q}) {
                Point w{};
                area.picture_fixed_to_window_point(point, &w);
                // The first point starts the rectangle, one pixel in size, so that it is not
                // stretched to the window's origin.
                if (!any) {
                    r = Rect{w.v, w.h, int16_t(w.v + 1), int16_t(w.h + 1)};
                    any = true;
                    continue;
                }
                r.top = std::min(r.top, w.v);
                r.left = std::min(r.left, w.h);
                r.bottom = std::max<int16_t>(r.bottom, int16_t(w.v + 1));
                r.right = std::max<int16_t>(r.right, int16_t(w.h + 1));
            }
        }
    }
    // The negative inset adds 4 pixels on each side. The early return above skips it, so a missing
    // marquee stays an empty rectangle.
    InsetRect(&r, -kHotSpotMargin, -kHotSpotMargin);
    return r;
}

// Asks for a redraw and leaves the phase alone: put_marquee takes the step and records the time.
// Until it does, further idle calls invalidate again.
void marquee_checkAnim(EditArea* area) {
    if (area == nullptr) return;
    Picture::canvas* c = area->GetCanvas();
    marquee_state* m = marquee_of(c);
    if (m == nullptr) return;
    if (m->last_ticks != 0 && Now() - m->last_ticks <= kMarqueeStepTicks) return;
    // The bounds below come from the edges, so a changed selection is traced first or the old
    // outline would be measured.
    if (Shown(c)) ensure_marquee_traced(c);
    const Rect r = frisket_fetchWindowBounds(*area);
    if (r.right > r.left && r.bottom > r.top) area->invalidateOverlayRect(r);
}

// Here x and y count from the view's top left corner, as in BitImage::set. The state pointer is
// read directly, because marquee_of would create a state just for a query.
bool marquee_bit(Picture::canvas* c, int x, int y) {
    if (c == nullptr || c->marquee_state_ptr == nullptr) return false;
    const marquee_state& m = *static_cast<marquee_state*>(c->marquee_state_ptr);
    if (!m.bits_current || x < 0 || y < 0 || x >= m.bits_width || y >= m.bits_height) return false;
    return (m.bits[size_t(y) * size_t(m.bits_row_bytes) + size_t(x >> 3)] & (0x80u >> (x & 7))) != 0;
}

// Gives the animation step alone, without the view offset put_marquee adds to it, and 0 for a
// canvas with no state.
int marquee_phase(Picture::canvas* c) {
    if (c == nullptr || c->marquee_state_ptr == nullptr) return 0;
    return static_cast<marquee_state*>(c->marquee_state_ptr)->tick_org;
}

} // namespace Zantiq::Orvella::Masks
