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
#include <new>

#include "rip/picture_database.h"
#include "rip/tile_manager.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr double kQuarter = 16384.0; // 16.16 units per quarter pixel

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
            mCount[size_t(p0)] += x1 - x0;
        } else {
            mCount[size_t(p0)] += 4 - (x0 & 3);
            mCount[size_t(p1)] += ((x1 - 1) & 3) + 1;
            if (p1 > p0 + 1) {
                mDiff[size_t(p0 + 1)] += 4;
                mDiff[size_t(p1)] -= 4;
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
        mWords.resize(size_t(n));
        mCoverage.resize(size_t(n));
        const int column = mFirst + mLo;
        bool ok = db->pb_get(short(row), short(column), short(n), mWords.data()) == PixelStatus::done;
        // The counts of the row, then the counters cleared for the next.
        int prefix = 0;
        int* count = mCount.data() + mLo;
        const int* diff = mDiff.data() + mLo;
        for (int i = 0; i < n; ++i) {
            prefix += diff[i];
            mCoverage[size_t(i)] = count[i] + prefix;
        }
        std::fill_n(count, n, 0);
        std::fill_n(mDiff.data() + mLo, n, 0);
        const int least = antialias ? 1 : 9;
        const unsigned full = inverted ? 0xFF000000u : 0u;
        int lo = INT_MAX, hi = -1;
        for (int i = 0; i < n; ++i) {
            const int c = mCoverage[size_t(i)];
            if (c < least) continue;
            if (c >= 16 || !antialias) {
                mWords[size_t(i)] = full;
            } else {
                const unsigned m = mWords[size_t(i)] >> 24, a = 255u - 16u * unsigned(c);
                const unsigned out = inverted ? 255u - ((255u - m) * a + 127u) / 255u : (m * a + 127u) / 255u;
                mWords[size_t(i)] = out << 24;
            }
            if (lo == INT_MAX) lo = i;
            hi = i;
        }
        mLo = INT_MAX;
        mHi = -1;
        if (!ok) return false;
        if (hi < 0) return true;
        if (db->pb_put_alpha(short(row), short(column + lo), short(hi - lo + 1), mWords.data() + lo) !=
            PixelStatus::done)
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
    std::vector<int> mCount, mDiff;
    std::vector<unsigned int> mWords;
    std::vector<int> mCoverage;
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
                std::stable_sort(crossings.begin(), crossings.end(),
                                 [](const ScanCrossing& a, const ScanCrossing& b) { return a.x < b.x; });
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
