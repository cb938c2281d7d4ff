// Feathering by running box sums. The affected part of the mask is read into
// memory once, blurred there line by line exactly as the passes over the store
// would, and written back only when every pass finished, so a cancel or a
// failed read leaves the mask as it was.
#include "masks/feather.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/picture.h"
#include "picture/undo_masks.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Masks {

bool PixelMaskPlane::read_row(int row, int column, int count, uint8_t* out) {
    std::vector<unsigned int> words(static_cast<size_t>(count));
    if (mDb == nullptr || mDb->pb_get(short(row), short(column), short(count), words.data()) != RIP::PixelStatus::done)
        return false;
    for (int i = 0; i < count; ++i) out[i] = uint8_t(words[size_t(i)] >> 24);
    return true;
}

bool PixelMaskPlane::write_row(int row, int column, int count, const uint8_t* values) {
    if (mDb == nullptr) return false;
    std::vector<unsigned int> words(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) words[size_t(i)] = unsigned(values[i]) << 24;
    return mDb->pb_put_alpha(short(row), short(column), short(count), words.data()) == RIP::PixelStatus::done;
}

bool PackedMaskPlane::read_row(int row, int column, int count, uint8_t* out) {
    return mDb != nullptr && mDb->pb_get_mask_packed(short(row), short(column), short(count), out, false) ==
                                 RIP::PixelStatus::done;
}

bool PackedMaskPlane::write_row(int row, int column, int count, const uint8_t* values) {
    return mDb != nullptr &&
           mDb->pb_put_mask_packed(short(row), short(column), short(count), values) == RIP::PixelStatus::done;
}

FeatherRadii feather_radii(int32_t radius) {
    const float r = float(radius) * (1.0f / 65536.0f);
    int w = int(r);
    if (float(w) > r) --w;
    FeatherRadii out;
    out.w = std::max(0, w);
    if (out.w >= 3) {
        out.r1 = out.r2 = 71 * out.w / 100;
    } else {
        out.r1 = out.w;
        out.r2 = 0;
    }
    return out;
}

namespace {

// A rectangle in whole ints (the grown rectangles may leave the 16-bit range).
struct FeatherBox {
    int top, left, bottom, right;
    FeatherBox grown(int by) const { return {top - by, left - by, bottom + by, right + by}; }
};

// The part of the mask the passes may read or change, held in memory, with
// the division table of the current pass width.
class FeatherWork {
public:
    FeatherWork(MaskPlane& plane, const FeatherBox& area) : mPlane(plane), mArea(area) {}

    // Reads the area; false when the store failed.
    bool load() {
        const int w = mArea.right - mArea.left;
        for (int y = mArea.top; y < mArea.bottom; ++y)
            if (!mPlane.read_row(y, mArea.left, w, row(y))) return false;
        return true;
    }
    // Writes the area back; a failed write puts back the rows written so far.
    bool store(const std::vector<uint8_t>& before) {
        const int w = mArea.right - mArea.left;
        for (int y = mArea.top; y < mArea.bottom; ++y) {
            if (mPlane.write_row(y, mArea.left, w, row(y))) continue;
            for (int back = mArea.top; back < y; ++back)
                (void)mPlane.write_row(back, mArea.left, w, before.data() + size_t(back - mArea.top) * size_t(w));
            return false;
        }
        return true;
    }
    void allocate() {
        values.assign(size_t(mArea.bottom - mArea.top) * size_t(mArea.right - mArea.left), 0);
    }
    uint8_t* row(int y) { return values.data() + size_t(y - mArea.top) * size_t(mArea.right - mArea.left); }

    // The table of floor(s / (2r + 1)) for every window sum.
    void set_table(int r) {
        const int d = 2 * r + 1;
        if (d == mTableWidth) return;
        mTable.resize(size_t(d) * 256);
        for (size_t s = 0; s < mTable.size(); ++s) mTable[s] = uint8_t(std::min<size_t>(255, s / size_t(d)));
        mTableWidth = d;
    }

    // Rows y0..y1-1, each a line over columns l..rr-1, blurred with radius r.
    void rows_pass(int y0, int y1, int l, int rr, int r) {
        const int n = rr - l;
        if (n < 2 * r + 1) return;
        const int width = mPlane.width(), height = mPlane.height();
        line.resize(size_t(n));
        // The line's entries inside the plane are [in0, in1); past its ends
        // the end values repeat. Results are written for k in [k0, k1), and
        // the window moves on after every k below n - r - 1.
        const int in0 = std::clamp(-l, 0, n), in1 = std::clamp(width - l, in0, n);
        const int k0 = std::max(r, -l), k1 = std::min(n - r, width - l), moves = n - r - 1;
        const int off = l - mArea.left;
        const uint8_t* table = mTable.data();
        uint8_t* ln = line.data();
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            uint8_t* dst = row(y);
            if (in0 > 0) std::fill(ln, ln + in0, dst[-mArea.left]);
            std::copy(dst + (in0 + off), dst + (in1 + off), ln + in0);
            if (in1 < n) std::fill(ln + in1, ln + n, dst[width - 1 - mArea.left]);
            unsigned s = 0;
            for (int j = 0; j <= 2 * r; ++j) s += ln[j];
            int k = r;
            for (; k < std::min(k0, k1); ++k)
                if (k < moves) s += unsigned(ln[k + r + 1]) - ln[k - r];
            const int steady = std::min(k1, moves);
            for (; k < steady; ++k) {
                dst[k + off] = table[s];
                s += unsigned(ln[k + r + 1]) - ln[k - r];
            }
            for (; k < k1; ++k) dst[k + off] = table[s];
        }
    }

    // Columns x0..x1-1, each a line over rows t..b-1, blurred with radius r;
    // all columns advance together row by row, keeping the last 2r + 2 line
    // values read in a ring so that rows already written are never read.
    void columns_pass(int x0, int x1, int t, int b, int r) {
        const int n = b - t;
        if (n < 2 * r + 1) return;
        const int height = mPlane.height();
        x0 = std::max(x0, 0);
        x1 = std::min(x1, mPlane.width());
        if (x1 <= x0) return;
        const int cols = x1 - x0, off = x0 - mArea.left;
        const int ringRows = 2 * r + 2;
        ring.resize(size_t(ringRows) * size_t(cols));
        sums.assign(size_t(cols), 0);
        // The values beyond the top and bottom are those of the edge rows as
        // they stood before the pass.
        if (t < 0) first.assign(row(0) + off, row(0) + off + cols);
        if (b > height) last.assign(row(height - 1) + off, row(height - 1) + off + cols);
        auto source = [&](int j) -> const uint8_t* {
            const int y = t + j;
            if (y < 0) return first.data();
            if (y >= height) return last.data();
            return row(y) + off;
        };
        for (int j = 0; j <= 2 * r; ++j) {
            const uint8_t* src = source(j);
            uint8_t* slot = ring.data() + size_t(j % ringRows) * size_t(cols);
            std::copy(src, src + cols, slot);
            for (int i = 0; i < cols; ++i) sums[size_t(i)] += src[i];
        }
        // Plain pointers, the copy and the sums in loops of their own: the
        // byte stores may not be taken to touch the sums, so the loops run on
        // the vector unit.
        const uint8_t* table = mTable.data();
        unsigned* sum = sums.data();
        for (int k = r; k < n - r; ++k) {
            const int y = t + k;
            if (y >= 0 && y < height) {
                uint8_t* dst = row(y) + off;
                for (int i = 0; i < cols; ++i) dst[i] = table[sum[i]];
            }
            if (k + r + 1 >= n) continue;
            const int j = k + r + 1;
            const uint8_t* src = source(j);
            uint8_t* in = ring.data() + size_t(j % ringRows) * size_t(cols);
            const uint8_t* out = ring.data() + size_t((k - r) % ringRows) * size_t(cols);
            for (int i = 0; i < cols; ++i) sum[i] += unsigned(src[i]) - out[i];
            std::copy(src, src + cols, in);
        }
    }

    std::vector<uint8_t> values;

private:
    MaskPlane& mPlane;
    FeatherBox mArea;
    std::vector<uint8_t> mTable;
    int mTableWidth = 0;
    std::vector<uint8_t> line, ring, first, last;
    std::vector<unsigned> sums;
};

Rect clipped_rect(const FeatherBox& b, int width, int height) {
    Rect r;
    r.top = short(std::clamp(b.top, 0, height));
    r.left = short(std::clamp(b.left, 0, width));
    r.bottom = short(std::clamp(b.bottom, 0, height));
    r.right = short(std::clamp(b.right, 0, width));
    return r;
}

// Progress over the lines of all passes, reported in batches of lines.
class FeatherProgress {
public:
    explicit FeatherProgress(long total) : mTotal(std::max(1L, total)) {
        TKvoStringUTF8 title;
        if (!GetIndexString(title, 1, 101) || title.GetUTF8() == nullptr) title = TKvoStringUTF8("Feathering");
        wk_start(std::wstring(title));
    }
    ~FeatherProgress() { wk_done(); }
    FeatherProgress(const FeatherProgress&) = delete;
    FeatherProgress& operator=(const FeatherProgress&) = delete;
    // True when the user cancelled.
    bool advance(long lines) {
        mDone += lines;
        return wk_fraction(int(std::min<long long>(65536, (long long)mDone * 65536 / mTotal)), true);
    }

private:
    long mTotal;
    long mDone = 0;
};

constexpr int kLinesPerReport = 64;

} // namespace

FeatherResult feather_mask_plane(MaskPlane& plane, Rect& rect, int32_t radius) {
    const FeatherRadii radii = feather_radii(radius);
    const int width = plane.width(), height = plane.height();
    const FeatherBox given{rect.top, rect.left, rect.bottom, rect.right};
    const FeatherBox a = given.grown(radii.w), b = a.grown(radii.r1), c = b.grown(radii.r2);
    const Rect touched = clipped_rect(c, width, height);
    if (touched.bottom <= touched.top || touched.right <= touched.left || width <= 0 || height <= 0) {
        rect = touched;
        return FeatherResult::done;
    }

    FeatherWork work(plane, FeatherBox{touched.top, touched.left, touched.bottom, touched.right});
    std::vector<uint8_t> before;
    try {
        work.allocate();
        work.set_table(radii.r1);
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return FeatherResult::no_memory;
    }
    if (!work.load()) {
        // The store could not give the tiles: the same report as no room.
        stop_alert(kOutOfMemoryAlert);
        return FeatherResult::store_failed;
    }
    try {
        // Kept to put the mask back should a write fail part way.
        before = work.values;
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return FeatherResult::no_memory;
    }

    const long total = long(a.bottom - a.top) + long(b.right - b.left) +
                       (radii.r2 > 0 ? long(c.right - c.left) + long(b.bottom - b.top) : 0L);
    bool cancelled = false;
    {
        FeatherProgress progress(total);
        // One pass, in batches of lines between progress reports.
        auto rows = [&](int y0, int y1, int l, int r, int rad) {
            for (int y = y0; y < y1 && !cancelled; y += kLinesPerReport) {
                const int end = std::min(y1, y + kLinesPerReport);
                work.rows_pass(y, end, l, r, rad);
                cancelled = progress.advance(end - y);
            }
        };
        auto columns = [&](int x0, int x1, int t, int bm, int rad) {
            for (int x = x0; x < x1 && !cancelled; x += kLinesPerReport * 4) {
                const int end = std::min(x1, x + kLinesPerReport * 4);
                work.columns_pass(x, end, t, bm, rad);
                cancelled = progress.advance(end - x);
            }
        };
        try {
            rows(a.top, a.bottom, b.left, b.right, radii.r1);
            columns(b.left, b.right, b.top, b.bottom, radii.r1);
            if (radii.r2 > 0) {
                work.set_table(radii.r2);
                rows(b.top, b.bottom, c.left, c.right, radii.r2);
                columns(c.left, c.right, c.top, c.bottom, radii.r2);
            }
        } catch (const std::bad_alloc&) {
            stop_alert(kOutOfMemoryAlert);
            return FeatherResult::no_memory;
        }
    }
    rect = touched;
    if (cancelled) return FeatherResult::cancelled;
    if (work.store(before)) return FeatherResult::done;
    stop_alert(kOutOfMemoryAlert);
    return FeatherResult::store_failed;
}

FeatherResult feather_frisket_rendering(Rect& rect, int32_t radius, Picture::picture* pic, RIP::IPictureDatabase* store,
                                        bool recompute_bounds) {
    if (pic == nullptr) return FeatherResult::done;
    PixelMaskPlane plane(store ? store : pic->pixel_db.get(), pic->width, pic->height);
    const FeatherResult result = feather_mask_plane(plane, rect, radius);
    if (recompute_bounds && result == FeatherResult::done)
        if (auto* l = dynamic_cast<Picture::layer*>(pic)) recompute_mask_bounds(l, false);
    return result;
}

FeatherResult feather_user_mask(Picture::canvas* c, Rect& rect, int32_t radius) {
    if (c == nullptr || c->current_mask == nullptr) return FeatherResult::done;
    Picture::IChannels& channels = Registered<Picture::IChannels>::get();
    const int kind = channels.mask_entry_kind(c->current_mask);
    if (kind != 2 && kind != 3 && kind != 4) return FeatherResult::done;
    Picture::picture_database* db = channels.mask_database(channels.mask_entry_mask(c->current_mask));
    if (db == nullptr || !db->valid()) return FeatherResult::done;
    PackedMaskPlane plane(db->get(), c->width, c->height);
    return feather_mask_plane(plane, rect, radius);
}

} // namespace Zantiq::Orvella::Masks
