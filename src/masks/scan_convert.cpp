// Scan conversion of outlines into the selection mask. Edges enter the active
// list at their first sub-scanline; each sub-scanline's crossings are sorted
// and paired into spans by the fill rule, the spans' quarter columns are
// counted per pixel (whole pixels through a difference array, so a long span
// costs two additions), and each pixel row is blended into the mask once
// its four sub-scanlines are done, run by run between the pixels the spans
// touched.
#include "masks/scan_convert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "rip/picture_database.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Masks {

namespace {

constexpr double kQuarter = 16384.0; // 16.16 units per quarter pixel
constexpr size_t kFewCrossings = 32;  // sorted by insertion up to this many

struct ScanEdge {
    double x;     // at the current sub-scanline, quarter units
    double dxdy;  // per sub-scanline
    double y_end; // active while the sub-scanline is below this
    int start;    // first sub-scanline
    bool up;      // the segment runs upward
};

struct ScanCrossing {
    int x;
    bool up;
};

// A run of pixels of one coverage (samples of 16), in the row's columns.
struct CoverageRun {
    int start, end, coverage;
};

// The mask bytes of a row's runs blended by their coverage: below `least` a
// pixel stays, from `full` on it takes the full value (0, or 255 when
// inverted), between it is scaled towards it, rounded. Pieces come in order
// of their place in the row; `next` is the first run not yet done.
struct Blend {
    const CoverageRun* runs;
    size_t next, count;
    int first; // the row column of the pieces' position 0
    int least, full;

    template <bool Inverted> static void change(void* context, unsigned int* at, int pos, int len) {
        Blend& b = *static_cast<Blend*>(context);
        // The same columns two rows down lie two tile rows on: asked for
        // now, they are there when those rows come.
        for (int i = 0; i < len; i += 16) __builtin_prefetch(at + 2 * RIP::kTileSize + i, 1);
        const int from = b.first + pos, to = from + len;
        while (b.next < b.count) {
            const CoverageRun& run = b.runs[b.next];
            const int lo = std::max(run.start, from), hi = std::min(run.end, to);
            if (lo < hi && run.coverage >= b.least) {
                unsigned int* words = at + (lo - from);
                const int n = hi - lo;
                if (run.coverage >= b.full) {
                    const unsigned full = Inverted ? 0xFF000000u : 0u;
                    for (int i = 0; i < n; ++i) words[i] = (words[i] & 0x00FFFFFFu) | full;
                } else {
                    const unsigned a = 255u - 16u * unsigned(run.coverage);
                    for (int i = 0; i < n; ++i) {
                        const unsigned m = words[i] >> 24;
                        const unsigned v = (Inverted ? 255u - m : m) * a + 127u;
                        const unsigned q = (v * 257u + 257u) >> 16; // v / 255 for v up to 255 * 255 + 127
                        words[i] = (words[i] & 0x00FFFFFFu) | (Inverted ? 255u - q : q) << 24;
                    }
                }
            }
            if (run.end > to) return; // the rest of this run is in the next piece
            ++b.next;
        }
    }
};

// The coverage counts of one pixel row and its blending into the mask. Each
// span adds to the pixels at its ends and marks where its whole pixels begin
// and end; only the pixels a span touched (a bit each) are visited when the
// row is blended, the runs between them being of one coverage throughout.
class RowCoverage {
public:
    RowCoverage(int first_column, int columns)
        : mFirst(first_column), mCount(size_t(columns) + 1, 0), mDiff(size_t(columns) + 1, 0),
          mTouched(size_t(columns) / 64 + 1, 0) {}

    int first_quarter() const { return mFirst * 4; }
    int end_quarter() const { return (mFirst + int(mCount.size()) - 1) * 4; }

    // Counts the quarter columns [x0, x1), already clipped.
    void add_span(int x0, int x1) {
        const int p0 = (x0 >> 2) - mFirst, p1 = ((x1 - 1) >> 2) - mFirst;
        if (p0 == p1) {
            mCount[size_t(p0)] = int16_t(mCount[size_t(p0)] + (x1 - x0));
        } else {
            mCount[size_t(p0)] = int16_t(mCount[size_t(p0)] + (4 - (x0 & 3)));
            mCount[size_t(p1)] = int16_t(mCount[size_t(p1)] + (((x1 - 1) & 3) + 1));
            touch(p1);
            if (p1 > p0 + 1) {
                mDiff[size_t(p0 + 1)] = int16_t(mDiff[size_t(p0 + 1)] + 4);
                mDiff[size_t(p1)] = int16_t(mDiff[size_t(p1)] - 4);
                touch(p0 + 1);
            }
        }
        touch(p0);
        mLo = std::min(mLo, p0);
        mHi = std::max(mHi, p1);
    }
    bool empty() const { return mHi < mLo; }

    // Blends the row into the mask and clears the counts; false when the
    // store refused the row.
    bool flush(RIP::IPictureDatabase* db, int row, bool antialias, bool inverted, Rect& written, bool& any) {
        if (empty()) return true;
        // The runs of the row: each touched pixel with its own count, the
        // pixels up to the next touched one with the steps so far; the
        // counters cleared for the next row.
        const int least = antialias ? 1 : 9;
        mRuns.clear();
        int prefix = 0, previous = -1;
        for (int w = mLo / 64; w <= mHi / 64; ++w) {
            uint64_t bits = mTouched[size_t(w)];
            mTouched[size_t(w)] = 0;
            for (; bits != 0; bits &= bits - 1) {
                const int p = w * 64 + __builtin_ctzll(bits);
                if (previous >= 0 && p > previous + 1) mRuns.push_back(CoverageRun{previous + 1, p, prefix});
                prefix += mDiff[size_t(p)];
                mRuns.push_back(CoverageRun{p, p + 1, mCount[size_t(p)] + prefix});
                mCount[size_t(p)] = 0;
                mDiff[size_t(p)] = 0;
                previous = p;
            }
        }
        mLo = INT_MAX;
        mHi = -1;
        size_t first = 0, last = mRuns.size();
        while (first < last && mRuns[first].coverage < least) ++first;
        while (last > first && mRuns[last - 1].coverage < least) --last;
        if (first == last) return true;
        const int lo = mRuns[first].start, hi = mRuns[last - 1].end - 1;
        // The mask bytes changed in place: a pixel fully covered (or, without
        // antialiasing, covered by 9 samples or more) takes the full value,
        // one partly covered is scaled towards it by its samples.
        Blend blend{mRuns.data() + first, 0, last - first, lo, least, antialias ? 16 : least};
        if (db->pb_change(short(row), short(mFirst + lo), short(hi - lo + 1),
                          inverted ? &Blend::change<true> : &Blend::change<false>, &blend) != RIP::PixelStatus::done)
            return false;
        const Rect r{short(row), short(mFirst + lo), short(row + 1), short(mFirst + hi + 1)};
        if (!any) {
            written = r;
            any = true;
        } else {
            written.top = std::min(written.top, r.top);
            written.left = std::min(written.left, r.left);
            written.bottom = std::max(written.bottom, r.bottom);
            written.right = std::max(written.right, r.right);
        }
        return true;
    }

private:
    void touch(int p) { mTouched[size_t(p) / 64] |= uint64_t(1) << (p % 64); }

    int mFirst;
    // Per pixel of the row: the quarter columns of the spans' partial ends,
    // and the steps of four where the whole pixels between begin and end.
    // The spans of one sub-scanline do not overlap, so neither passes 16
    // either way.
    std::vector<int16_t> mCount, mDiff;
    // A bit for each pixel a span touched since the row began.
    std::vector<uint64_t> mTouched;
    int mLo = INT_MAX, mHi = -1; // the first and last pixel touched
    std::vector<CoverageRun> mRuns;
};

// Appends the edges of one outline that can reach rows 0 to rows - 1, with
// a closing segment when its last point is not its first.
void add_outline_edges(const OutlinePoints& o, int rows, std::vector<ScanEdge>& edges, int64_t& xmin,
                       int64_t& xmax) {
    if (o.xy == nullptr || o.count < 2) return;
    auto segment = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        if (y0 == y1) return;
        const bool up = y1 < y0;
        if (up) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double tx = x0 / kQuarter, ty = y0 / kQuarter, bx = x1 / kQuarter, by = y1 / kQuarter;
        int start = int(std::ceil(ty));
        if (start < 0) {
            if (std::floor(by) < 0) return;
            start = 0;
        }
        if (start >= rows || double(start) >= by) return;
        const double dxdy = (bx - tx) / (by - ty);
        edges.push_back(ScanEdge{tx + (start - ty) * dxdy, dxdy, by, start, up});
        xmin = std::min<int64_t>(xmin, std::min(x0, x1));
        xmax = std::max<int64_t>(xmax, std::max(x0, x1));
    };
    for (int i = 0; i + 1 < o.count; ++i)
        segment(o.xy[2 * i], o.xy[2 * i + 1], o.xy[2 * i + 2], o.xy[2 * i + 3]);
    const int last = o.count - 1;
    if (o.xy[2 * last] != o.xy[0] || o.xy[2 * last + 1] != o.xy[1])
        segment(o.xy[2 * last], o.xy[2 * last + 1], o.xy[0], o.xy[1]);
}

} // namespace

ScanResult scan_convert(RIP::IPictureDatabase* db, int width, int height, const ScanShape& shape, bool antialias,
                        Rect& written) {
    written = Rect{0, 0, 0, 0};
    if (db == nullptr || width <= 0 || height <= 0) return ScanResult::nothing;
    const int rows = 4 * height;
    try {
        size_t segments = 0;
        for (const OutlinePoints& o : shape.outlines) segments += size_t(std::max(0, o.count));
        if (!RIP::ITileManager::instance()->memory_prep(
                (unsigned long long)(segments + 10) * sizeof(ScanEdge) + 128000ull))
            return ScanResult::no_memory;
        std::vector<ScanEdge> edges;
        edges.reserve(segments + 10);
        int64_t xmin = INT64_MAX, xmax = INT64_MIN;
        for (const OutlinePoints& o : shape.outlines) add_outline_edges(o, rows, edges, xmin, xmax);
        if (edges.empty()) return ScanResult::nothing;
        // One pixel of margin either side of the outline, within the picture.
        const int first = int(std::clamp<int64_t>((xmin >> 16) - 1, 0, width));
        const int end = int(std::clamp<int64_t>((xmax >> 16) + 2, 0, width));
        if (end <= first) return ScanResult::nothing;
        std::stable_sort(edges.begin(), edges.end(),
                         [](const ScanEdge& a, const ScanEdge& b) { return a.start < b.start; });

        RowCoverage coverage(first, end - first);
        const int qmin = coverage.first_quarter(), qmax = coverage.end_quarter();
        std::vector<ScanEdge*> active;
        std::vector<ScanCrossing> crossings;
        bool any = false;
        size_t next = 0;
        int y = edges[0].start;
        auto span = [&](int x0, int x1) {
            x0 = std::max(x0, qmin);
            x1 = std::min(x1, qmax);
            if (x1 > x0) coverage.add_span(x0, x1);
        };
        while (y < rows) {
            if (active.empty()) {
                if (next == edges.size()) break;
                // Nothing active until the next edge starts: finish the pixel
                // row when the next edge lies below it.
                const int target = std::max(y, edges[next].start);
                if (target / 4 != y / 4 && !coverage.empty() &&
                    !coverage.flush(db, y / 4, antialias, shape.inverted, written, any))
                    return ScanResult::store_failed;
                y = target;
            }
            size_t entered = 0;
            for (; next < edges.size() && edges[next].start == y; ++entered) active.push_back(&edges[next++]);
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [y](const ScanEdge* e) { return double(y) >= e->y_end; }),
                         active.end());
            // The active edges kept in order of x: from one sub-scanline to
            // the next it changes only where edges cross or enter, so the
            // crossings come out (nearly) sorted. The order of crossings at
            // the same place does not change the spans' coverage.
            const auto left_of = [](const ScanEdge* a, const ScanEdge* b) { return a->x < b->x; };
            if (entered > kFewCrossings) {
                std::sort(active.begin(), active.end(), left_of);
            } else {
                for (size_t i = 1; i < active.size(); ++i) {
                    ScanEdge* e = active[i];
                    size_t j = i;
                    for (; j > 0 && left_of(e, active[j - 1]); --j) active[j] = active[j - 1];
                    active[j] = e;
                }
            }
            // An odd count leaves out the crossing of the edge that entered
            // last (the edges are in the table in the order they enter).
            const ScanEdge* left_out =
                active.size() % 2 != 0 ? *std::max_element(active.begin(), active.end()) : nullptr;
            crossings.clear();
            for (const ScanEdge* e : active)
                if (e != left_out) crossings.push_back(ScanCrossing{int(std::ceil(e->x)), e->up});
            if (!crossings.empty()) {
                // A few are sorted in place (the merge sort would take a
                // buffer for each sub-scanline).
                const auto before = [](const ScanCrossing& a, const ScanCrossing& b) { return a.x < b.x; };
                if (crossings.size() <= kFewCrossings) {
                    for (size_t i = 1; i < crossings.size(); ++i) {
                        const ScanCrossing c = crossings[i];
                        size_t j = i;
                        for (; j > 0 && before(c, crossings[j - 1]); --j) crossings[j] = crossings[j - 1];
                        crossings[j] = c;
                    }
                } else {
                    std::stable_sort(crossings.begin(), crossings.end(), before);
                }
                if (!shape.winding) {
                    for (size_t i = 0; i + 1 < crossings.size(); i += 2) span(crossings[i].x, crossings[i + 1].x);
                } else {
                    int w = 0, from = 0;
                    for (const ScanCrossing& c : crossings) {
                        const int before = w;
                        w += c.up ? -1 : 1;
                        if (before == 0 && w != 0) from = c.x;
                        else if (before != 0 && w == 0) span(from, c.x);
                    }
                }
            }
            if (y % 4 == 3 && !coverage.flush(db, y / 4, antialias, shape.inverted, written, any))
                return ScanResult::store_failed;
            for (ScanEdge* e : active) e->x += e->dxdy;
            ++y;
        }
        if (y < rows && !coverage.flush(db, y / 4, antialias, shape.inverted, written, any))
            return ScanResult::store_failed;
        return any ? ScanResult::rendered : ScanResult::nothing;
    } catch (const std::bad_alloc&) {
        return ScanResult::no_memory;
    }
}

} // namespace Zantiq::Orvella::Masks
