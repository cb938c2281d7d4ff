// Scan conversion of outlines into the selection mask. Edges enter the active
// list at their first sub-scanline; each sub-scanline's crossings are sorted
// and paired into spans by the fill rule, the spans' quarter columns are
// counted per pixel (whole pixels through a difference array, so a long span
// costs two additions), and each pixel row is blended into the mask once
// its four sub-scanlines are done.
#include "masks/scan_convert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rip/picture_database.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"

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

// The mask bytes of a run of pixels blended by their coverage (samples of
// 16): below `least` a pixel stays, from `full` on it takes the full value
// (0, or 255 when inverted), between it is scaled towards it, rounded. The
// loop has no branch, so that it runs four or eight pixels a step.
struct Blend {
    const uint8_t* coverage;
    int least, full;

    template <bool Inverted> static void change(void* context, unsigned int* at, int pos, int len) {
        const Blend& b = *static_cast<const Blend*>(context);
        const uint8_t* c = b.coverage + pos;
        const unsigned least = unsigned(b.least), full = unsigned(b.full);
        // The same columns two rows down lie two tile rows on: asked for
        // now, they are there when those rows come.
        for (int i = 0; i < len; i += 16) __builtin_prefetch(at + 2 * kTileSize + i, 1);
        const auto blend = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const unsigned k = c[i], word = at[i], m = word >> 24, a = 255u - 16u * k;
                // (v + 127) / 255 for v up to 255 * 255, without a division.
                const unsigned v = (Inverted ? 255u - m : m) * a + 127u;
                const unsigned q = (v + 1u + (v >> 8)) >> 8;
                const unsigned partial = Inverted ? 255u - q : q;
                const unsigned top = k < least ? m : k >= full ? (Inverted ? 255u : 0u) : partial;
                at[i] = (word & 0x00FFFFFFu) | top << 24;
            }
        };
        // Eight pixels a step; where all eight are fully covered (the inside
        // of a shape) only the full mask byte goes in.
        const unsigned fullTop = Inverted ? 0xFF000000u : 0u;
        int i = 0;
        for (; i + 8 <= len; i += 8) {
            uint64_t eight;
            std::memcpy(&eight, c + i, 8);
            if (b.full == 16 && eight == 0x1010101010101010ull) {
                for (int j = i; j < i + 8; ++j) at[j] = (at[j] & 0x00FFFFFFu) | fullTop;
                continue;
            }
            blend(i, i + 8);
        }
        blend(i, len);
    }
};

// The coverage counts of one pixel row and its blending into the mask.
class RowCoverage {
public:
    RowCoverage(int first_column, int columns)
        : mFirst(first_column), mCount(size_t(columns) + 1, 0), mDiff(size_t(columns) + 1, 0) {}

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
            if (p1 > p0 + 1) {
                mDiff[size_t(p0 + 1)] = int16_t(mDiff[size_t(p0 + 1)] + 4);
                mDiff[size_t(p1)] = int16_t(mDiff[size_t(p1)] - 4);
            }
        }
        mLo = std::min(mLo, p0);
        mHi = std::max(mHi, p1);
    }
    bool empty() const { return mHi < mLo; }

    // Blends the row into the mask and clears the counts; false when the
    // store refused the row.
    bool flush(IPictureDatabase* db, int row, bool antialias, bool inverted, Rect& written, bool& any) {
        if (empty()) return true;
        const int n = mHi - mLo + 1;
        mCoverage.resize(size_t(n));
        const int column = mFirst + mLo;
        // The counts of the row, the counters cleared for the next, and the
        // first and last pixel the row changes.
        const int least = antialias ? 1 : 9;
        int16_t* count = mCount.data() + mLo;
        int16_t* diff = mDiff.data() + mLo;
        uint8_t* coverage = mCoverage.data();
        int i = 0, prefix = 0;
#if defined(__SSE2__)
        // Eight running sums a step: the steps summed within the vector in
        // three shifts, the sum so far added to all.
        __m128i carry = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(diff + i));
            x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
            x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
            x = _mm_add_epi16(x, _mm_slli_si128(x, 8));
            x = _mm_add_epi16(x, carry);
            carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(x, 0xFF), 0xFF);
            const __m128i c = _mm_add_epi16(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(count + i)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(coverage + i), _mm_packus_epi16(c, c));
        }
        prefix = int16_t(_mm_extract_epi16(carry, 7));
#endif
        for (; i < n; ++i) {
            prefix += diff[i];
            coverage[i] = uint8_t(count[i] + prefix);
        }
        std::fill_n(count, n, int16_t(0));
        std::fill_n(diff, n, int16_t(0));
        int lo = 0, hi = n - 1;
        while (lo < n && coverage[lo] < least) ++lo;
        while (hi >= lo && coverage[hi] < least) --hi;
        mLo = INT_MAX;
        mHi = -1;
        if (lo == n) return true;
        // The mask bytes changed in place: a pixel fully covered (or, without
        // antialiasing, covered by 9 samples or more) takes the full value,
        // one partly covered is scaled towards it by its samples.
        Blend blend{coverage + lo, least, antialias ? 16 : least};
        if (db->pb_change(short(row), short(column + lo), short(hi - lo + 1),
                          inverted ? &Blend::change<true> : &Blend::change<false>, &blend) != PixelStatus::done)
            return false;
        const Rect r{short(row), short(column + lo), short(row + 1), short(column + hi + 1)};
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
    int mFirst;
    // Per pixel of the row: the quarter columns of the spans' partial ends,
    // and the steps of four for the whole pixels between. The spans of one
    // sub-scanline do not overlap, so neither passes 16 either way.
    std::vector<int16_t> mCount, mDiff;
    std::vector<uint8_t> mCoverage;
    int mLo = INT_MAX, mHi = -1;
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

ScanResult scan_convert(IPictureDatabase* db, int width, int height, const ScanShape& shape, bool antialias,
                        Rect& written) {
    written = Rect{0, 0, 0, 0};
    if (db == nullptr || width <= 0 || height <= 0) return ScanResult::nothing;
    const int rows = 4 * height;
    try {
        size_t segments = 0;
        for (const OutlinePoints& o : shape.outlines) segments += size_t(std::max(0, o.count));
        if (!ITileManager::instance()->memory_prep(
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
            while (next < edges.size() && edges[next].start == y) active.push_back(&edges[next++]);
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [y](const ScanEdge* e) { return double(y) >= e->y_end; }),
                         active.end());
            crossings.clear();
            for (const ScanEdge* e : active) crossings.push_back(ScanCrossing{int(std::ceil(e->x)), e->up});
            if (crossings.size() % 2 != 0) crossings.pop_back();
            if (!crossings.empty()) {
                // Equal crossings keep their order. A few are sorted in place
                // (the merge sort would take a buffer for each sub-scanline).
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
