// The scan converter's edge table, row walk and exact-area coverage: edges
// are kept in 17.15 in per-row buckets, and every row adds the signed area
// between each boundary piece and the row's bottom plus full-height runs
// between paired crossings of the row's top line. Every term is added
// doubled (areas count in 1/32768 of a pixel, coverage in 1/65536), which
// gives the sums doubling them afterwards would, without a pass of its own.
#include "shapekernel/scan_converter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "shapekernel/nearest_even.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

constexpr uint32_t kNoSegment = 0xFFFFFFFFu;
constexpr int32_t kRowUnit = 0x8000; // one row or column in 17.15
// Rows with at most this many crossings sort them by insertion.
constexpr UInt32 kInsertionSorted = 16;

// The array control words: proportional growth capped near 128 KB a step,
// zero-filled, owned.
constexpr UInt32 kSegmentArrayControl = 0xB0000AAA;
constexpr UInt32 kCrossingArrayControl = 0xB0004000;
constexpr UInt32 kBucketArrayControl = 0xB0002000;
constexpr UInt32 kCoverageArrayControl = 0xB0008000;

// Renders remembered by their edges: areas of at most this many pixels with
// at most this many edges (a glyph up to about 192 pixels square: the
// letters of text at 200 pixels to the em), and the bytes one converter keeps
// of them at first.
constexpr int64_t kRememberedArea = 192 * 192;
constexpr UInt32 kRememberedEdges = 2048;
constexpr size_t kDefaultCoverageMemory = size_t(16) << 20;
// What an entry of the table costs beside its own vectors.
constexpr size_t kRememberedOverhead = 96;
// Renders met once are only noted (a render drawn once is never kept): the
// slots of that note.
constexpr size_t kSeenSlots = 32768;
constexpr size_t kSeenWays = 8;
// The bytes of a remembered render asked for ahead of its replay: its key,
// its spans and its first rows; the processor's own fetching follows on.
constexpr size_t kFetchedAhead = 2048;
static_assert(kSeenSlots % kSeenWays == 0);
// The first word of a key made of a caller's name: keeps names apart from the
// keys made of edges.
constexpr int32_t kNameTag = 0x4E414D45;

inline int32_t Frac15(int64_t v) { return int32_t(v & 0x7FFF); }
inline int32_t Column15(int64_t v) { return int32_t(v >> 15); }

// a / b as 16.16 rounded to nearest (ties to even), as ZFixDiv does; false
// when the quotient does not fit.
bool SlopeRatio(int64_t a, int64_t b, int32_t& out) {
    const double q = double(a) / double(b) * 65536.0;
    if (!(q > -2147483648.0 && q < 2147483647.0)) return false;
    out = Utility::RoundToFixed(double(a) / double(b));
    return true;
}

// The source of the converters' memory epochs: each number is handed out once.
std::atomic<uint64_t> gNextEpoch{1};

} // namespace

CScanConverterBase* CScanConverter::Create() { return new (std::nothrow) CScanConverter; }

CScanConverter::CScanConverter()
    : fSegments(kSegmentArrayControl), fCrossings(kCrossingArrayControl), fBuckets(kBucketArrayControl),
      fCoverage(kCoverageArrayControl), fEpoch(gNextEpoch.fetch_add(1)), fMemoryLimit(kDefaultCoverageMemory) {}

void CScanConverter::Forget() {
    fEpoch = gNextEpoch.fetch_add(1);
    fLastKept = nullptr;
}

void CScanConverter::SetCoverageMemory(size_t bytes) {
    fMemoryLimit = bytes;
    if (fMemoryBytes > bytes) {
        Forget();
        fMemory.clear();
        fMemoryBytes = 0;
    }
}

// ---- starting a render ----

void CScanConverter::ResetBuckets(int from, int to) {
    from = std::max(from, 0);
    to = std::min<int>(to, int(fBuckets.GetElemCount()));
    for (int r = from; r < to; ++r) fBuckets[UInt32(r)] = TBucket{kNoSegment, 0};
}

bool CScanConverter::AllocBuckets(int height, int width) {
    const UInt32 oldBuckets = fBuckets.GetElemSpace();
    if (UInt32(height) > oldBuckets) {
        if (!fBuckets.SetElemSpace(UInt32(height))) return false;
        for (UInt32 r = oldBuckets; r < UInt32(height); ++r) fBuckets[r] = TBucket{kNoSegment, 0};
    }
    fBuckets.SetElemCount(UInt32(height));
    fFirstRow = 0x7FFFFFFF;
    fEndRow = INT32_MIN;
    int* coverage = fCoverage.GetData();
    if (coverage != nullptr)
        for (int c = std::max(fDirtyStart, 0); c < std::min<int>(fDirtyEnd, int(fCoverage.GetElemCount())); ++c)
            coverage[c] = 0;
    const UInt32 oldCount = fCoverage.GetElemCount();
    if (UInt32(width) > fCoverage.GetElemSpace() && !fCoverage.SetElemSpace(UInt32(width))) return false;
    fCoverage.SetElemCount(UInt32(width));
    for (UInt32 c = oldCount; c < UInt32(width); ++c) fCoverage[c] = 0;
    fDirtyStart = width;
    fDirtyEnd = 0;
    return true;
}

bool CScanConverter::StartRender(bool nonzero, int width, int height) {
    if (fRendering) {
        fStatus = ScanStatus::kReentered;
        return false;
    }
    // Buckets a render left before its last row (one that was abandoned, or
    // never rendered) are made clean first, so that no stale link survives.
    if (fFirstRow <= fEndRow) ResetBuckets(fStarted ? fCurrentRow : fFirstRow, fEndRow);
    fStatus = ScanStatus::kOk;
    fNamed = false;
    fLastNamed = false;
    fLastKept = nullptr;
    fNonzero = nonzero;
    fSegments.SetElemCount(0);
    fCrossings.SetElemCount(0);
    fStarted = false;
    fActive = kNoSegment;
    if (width < 0 || height < 0 || width > 32767 || height > 32767) {
        fHeight = fWidth = 0;
        fFirstRow = 0x7FFFFFFF;
        fEndRow = INT32_MIN;
        return false;
    }
    if (!AllocBuckets(height, width)) {
        fHeight = fWidth = 0;
        fStatus = ScanStatus::kOutOfMemory;
        return false;
    }
    fHeight = height;
    fWidth = width;
    return true;
}

// ---- adding an edge ----

bool CScanConverter::AddEdge(float x0, float y0, float x1, float y1) {
    const float v[4] = {x0, y0, x1, y1};
    int32_t f[4];
    for (int i = 0; i < 4; ++i) {
        const double d = NearestEvenWhole(double(v[i]) * 65536.0);
        if (!(d >= -2147483648.0 && d <= 2147483647.0)) {
            if (!fRendering) fStatus = ScanStatus::kInvalidEdge;
            return false;
        }
        f[i] = int32_t(d);
    }
    return AddEdge(f[0], f[1], f[2], f[3]);
}

namespace {

// A point in 16.16 as an edge moved (dx, dy) whole pixels is given it: each
// coordinate rounded to the nearest 1/65536, then moved; false when either
// does not fit.
bool ShiftedFixed(const Utility::Vector2D& p, int32_t dx, int32_t dy, int32_t out[2]) {
    const double d[2] = {NearestEvenWhole(double(p.x) * 65536.0) + double(dx) * 65536.0,
                         NearestEvenWhole(double(p.y) * 65536.0) + double(dy) * 65536.0};
    if (!(d[0] >= -2147483648.0 && d[0] <= 2147483647.0 && d[1] >= -2147483648.0 && d[1] <= 2147483647.0))
        return false;
    out[0] = int32_t(d[0]), out[1] = int32_t(d[1]);
    return true;
}

// The edges of a polyline, each point converted once; `fixed` and `floating`
// add an edge in 16.16 and as given in float.
template <class Fixed, class Floating>
bool AddPolylineEdges(const Utility::Vector2D* points, int count, int32_t dx, int32_t dy, const Fixed& fixed,
                      const Floating& floating) {
    if (count < 2) return true;
    bool all = true;
    int32_t from[2], to[2];
    bool from_fits = ShiftedFixed(points[0], dx, dy, from);
    for (int k = 1; k < count; ++k) {
        const bool to_fits = ShiftedFixed(points[k], dx, dy, to);
        const Utility::Vector2D &a = points[k - 1], &b = points[k];
        all &= from_fits && to_fits ? fixed(from[0], from[1], to[0], to[1]) : floating(a.x, a.y, b.x, b.y);
        from[0] = to[0], from[1] = to[1], from_fits = to_fits;
    }
    return all;
}

} // namespace

bool CScanConverterBase::AddPolyline(const Utility::Vector2D* points, int count, int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) {
        // Unmoved, each edge goes to the float form as it stands.
        bool all = true;
        for (int k = 1; k < count; ++k)
            all &= AddEdge(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y);
        return all;
    }
    return AddPolylineEdges(
        points, count, dx, dy, [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return AddEdge(x0, y0, x1, y1); },
        [this](float x0, float y0, float x1, float y1) { return AddEdge(x0, y0, x1, y1); });
}

bool CScanConverter::AddPolyline(const Utility::Vector2D* points, int count, int32_t dx, int32_t dy) {
    return AddPolylineEdges(
        points, count, dx, dy,
        [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return CScanConverter::AddEdge(x0, y0, x1, y1); },
        [this](float x0, float y0, float x1, float y1) { return CScanConverter::AddEdge(x0, y0, x1, y1); });
}

bool CScanConverter::AddEdge(int x0, int y0, int x1, int y1) {
    if (fRendering || fStarted) {
        fStatus = fRendering ? ScanStatus::kReentered : fStatus;
        return false;
    }
    x0 >>= 1;
    y0 >>= 1;
    x1 >>= 1;
    y1 >>= 1;
    _ssegment s{};
    if (y1 < y0) {
        s.tx = x1, s.ty = y1, s.bx = x0, s.by = y0, s.direction = 0;
    } else {
        s.tx = x0, s.ty = y0, s.bx = x1, s.by = y1, s.direction = 1;
    }
    s.topRow = s.ty >> 15;
    s.bottomRow = s.by >> 15;
    if (s.bottomRow < 0 || s.topRow >= fHeight) return false;
    const int32_t r0 = std::max(s.topRow, 0);
    fFirstRow = std::min(fFirstRow, r0);
    fEndRow = std::max(fEndRow, std::min(s.bottomRow + 1, fHeight));

    if (fStatus != ScanStatus::kOk) return false;
    const UInt32 index = fSegments.GetElemCount();
    if ((fStorageLimit != 0 && size_t(index + 1) * (sizeof(_ssegment) + sizeof(uint32_t)) > fStorageLimit) ||
        index >= kNoSegment - 1) {
        fStatus = ScanStatus::kOutOfMemory;
        return false;
    }

    if (!fSegments.AppendElem(s)) {
        fStatus = ScanStatus::kOutOfMemory;
        return false;
    }
    return true;
}

// The slopes and the x at the first row drawn of a stored edge, worked out
// when the rows start (a render whose coverage is remembered never needs them).
void CScanConverter::PrepareSegment(_ssegment& s) const {
    const int32_t r0 = std::max(s.topRow, 0);
    const int64_t dx = int64_t(s.bx) - s.tx, dy = int64_t(s.by) - s.ty;
    int32_t ratio;
    if (dy == 0) {
        s.dxdy = 0;
        s.rowx = s.tx;
    } else if (SlopeRatio(dx, dy, ratio)) {
        s.dxdy = ratio >> 1;
        const double m = 2.0 * double(s.dxdy);
        // The x on the line of the edge's own first row, stepped on by whole
        // rows to the first row drawn, as the rows are stepped while drawing:
        // a row shows the same coverage whichever rows above it are drawn
        // too, so a block drawn alone equals that block of a larger one.
        // (The conversion truncates toward zero, as std::trunc would.)
        const int64_t top = s.topRow;
        const int64_t along = int64_t(m * double((top << 16) - 2 * int64_t(s.ty)) / 65536.0);
        const int64_t rowx = int64_t(s.tx) + (along >> 1) + (int64_t(r0) - top) * int64_t(s.dxdy);
        if (rowx >= INT32_MIN && rowx <= INT32_MAX) {
            s.rowx = int32_t(rowx);
        } else {
            s.flatX = 1;
        }
    } else {
        // So nearly horizontal that its x advance per row does not fit: its
        // x at a row line is taken from its ends instead of accumulated.
        s.flatX = 1;
    }
    if (s.flatX) {
        s.dxdy = 0;
        s.rowx = XOnLine(s, int64_t(r0) << 15);
    }
    if (dx == 0) {
        s.dydx = 0;
    } else if (SlopeRatio(dy, dx, ratio)) {
        s.dydx = ratio >> 1;
    } else {
        s.dydx = dx > 0 ? INT32_MAX / 2 : INT32_MIN / 2;
        s.steepY = 1;
    }
}

// The x of a segment's line at height y (17.15, absolute), kept between its ends.
int32_t CScanConverter::XOnLine(const _ssegment& s, int64_t y) const {
    const int32_t lo = std::min(s.tx, s.bx), hi = std::max(s.tx, s.bx);
    if (s.by == s.ty) return s.tx;
    const double x = double(s.tx) + double(y - s.ty) * (double(int64_t(s.bx) - s.tx) / double(int64_t(s.by) - s.ty));
    if (!(x > lo)) return lo;
    if (!(x < hi)) return hi;
    return int32_t(x);
}

int32_t CScanConverter::XAtRowBottom(const _ssegment& s) const {
    if (s.flatX) return XOnLine(s, int64_t(fCurrentRow + 1) << 15);
    return int32_t(int64_t(s.rowx) + s.dxdy);
}

// ---- coverage of a row ----

void CScanConverter::Touch(int from, int to) {
    if (from < fDirtyStart) fDirtyStart = from;
    if (to > fDirtyEnd) fDirtyEnd = to;
}

void CScanConverter::AddCoverage(int column, int64_t value) {
    if (column < 0 || column >= fWidth) return;
    fCoverage[UInt32(column)] += 2 * int(value);
    Touch(column, column + 1);
}

// A piece of a segment inside the current row that crosses column lines,
// traversed from (xs, ys) to (xe, ye), y measured down from the row's top:
// walked column by column from its left end.
void CScanConverter::AccountSpan(int32_t xs, int32_t ys, int32_t xe, int32_t ye, const _ssegment& seg) {
    const bool rightward = xe > xs;
    const int64_t sign = rightward ? 1 : -1;
    const int32_t xl = rightward ? xs : xe, yl = rightward ? ys : ye;
    const int32_t xr = rightward ? xe : xs, yr = rightward ? ye : ys;
    const int64_t s = seg.dydx;
    const int32_t ylo = std::min(yl, yr), yhi = std::max(yl, yr);
    const auto keep = [&](int64_t y) -> int64_t {
        // A slope too steep for 17.15 keeps the walked height between the ends.
        if (!seg.steepY) return y;
        return std::clamp<int64_t>(y, ylo, yhi);
    };
    const int cl = Column15(xl), cr = Column15(xr);
    const int64_t w = kRowUnit - Frac15(xl);
    const int64_t yb = keep(yl + ((s * w) >> 15));
    const int64_t first = yl == kRowUnit ? (w * (kRowUnit - yb)) >> 16 : (w * (kRowUnit - ((yl + yb) >> 1))) >> 15;
    AddCoverage(cl, sign * first);
    // Whole columns: 0x8000 - y_entry - s/2, less s for every next column.
    const int64_t half = s >> 1;
    int c = std::max(cl + 1, 0);
    const int cEnd = std::min(cr, fWidth);
    int* coverage = fCoverage.GetData();
    if (c < cEnd) {
        int64_t entry = keep(yb + int64_t(c - (cl + 1)) * s);
        if (seg.steepY) {
            for (; c < cEnd; ++c) {
                coverage[c] += 2 * int(sign * (kRowUnit - entry - half));
                entry = keep(entry + s);
            }
        } else {
            // Doubled, as every term is; the run stays within 32 bits as its
            // single values do.
            int32_t running = int32_t(2 * sign * (kRowUnit - entry - half));
            const int32_t step = int32_t(2 * sign * s);
            for (; c < cEnd; ++c) {
                coverage[c] += running;
                running -= step;
            }
        }
        Touch(std::max(cl + 1, 0), cEnd);
    }
    const int64_t fr = Frac15(xr);
    if (fr > 0) {
        const int64_t entry = keep(yb + int64_t(cr - cl - 1) * s);
        const int64_t last =
            yr == kRowUnit ? (fr * (kRowUnit - entry)) >> 16 : (fr * (kRowUnit - ((entry + yr) >> 1))) >> 15;
        AddCoverage(cr, sign * last);
    }
}

void CScanConverter::AccountSlice(_ssegment& s) {
    const int32_t xt = s.rowx, xb = XAtRowBottom(s);
    if (Column15(xt) == Column15(xb)) {
        if (xt == xb) return;
        const int64_t v = (int64_t(xb) - xt) >> 1;
        AddCoverage(Column15(xt), s.direction == 1 ? v : -v);
    } else if (s.direction == 1) {
        AccountSpan(xt, 0, xb, kRowUnit, s);
    } else {
        AccountSpan(xb, kRowUnit, xt, 0, s);
    }
}

void CScanConverter::AccountEdgeIntercept(_ssegment& s) {
    if (s.state == 1) {
        // From the top point to the row's bottom.
        const int32_t xb = XAtRowBottom(s);
        if (Column15(s.tx) == Column15(xb)) {
            if (s.tx == xb) return;
            const int64_t v = ((int64_t(Frac15(xb)) - Frac15(s.tx)) * (kRowUnit - Frac15(s.ty))) >> 16;
            AddCoverage(Column15(xb), s.direction == 1 ? v : -v);
        } else if (s.direction == 1) {
            AccountSpan(s.tx, Frac15(s.ty), xb, kRowUnit, s);
        } else {
            AccountSpan(xb, kRowUnit, s.tx, Frac15(s.ty), s);
        }
    } else {
        // From the row's top to the bottom point.
        const int32_t xt = s.rowx;
        if (Column15(xt) == Column15(s.bx)) {
            if (xt == s.bx) return;
            const int64_t v = ((int64_t(Frac15(xt)) - Frac15(s.bx)) * (kRowUnit - (Frac15(s.by) >> 1))) >> 15;
            AddCoverage(Column15(xt), s.direction == 1 ? -v : v);
        } else if (s.direction == 1) {
            AccountSpan(xt, 0, s.bx, Frac15(s.by), s);
        } else {
            AccountSpan(s.bx, Frac15(s.by), xt, 0, s);
        }
    }
}

void CScanConverter::AccountMiddleEdge(_ssegment& s) {
    const bool down = s.direction == 1;
    const int32_t sx = down ? s.tx : s.bx, sy = down ? s.ty : s.by;
    const int32_t ex = down ? s.bx : s.tx, ey = down ? s.by : s.ty;
    if (Column15(sx) == Column15(ex)) {
        if (sx == ex) return;
        const int64_t v = ((int64_t(Frac15(ex)) - Frac15(sx)) * (kRowUnit - ((Frac15(sy) + Frac15(ey)) >> 1))) >> 15;
        AddCoverage(Column15(sx), v);
    } else {
        AccountSpan(sx, Frac15(sy), ex, Frac15(ey), s);
    }
}

// ---- pairing and filling ----

void CScanConverter::RenderInside(int32_t xa, int32_t xb) {
    if (xa > xb) return;
    const int pa = Column15(xa), pb = Column15(xb);
    if (pa >= fWidth || pb < 0) return;
    int* coverage = fCoverage.GetData();
    if (pa == pb) {
        if (xa == xb) return;
        coverage[pa] += 2 * (Frac15(xb) - Frac15(xa));
        Touch(pa, pa + 1);
        return;
    }
    if (pa >= 0) coverage[pa] += 2 * (kRowUnit - Frac15(xa));
    const int from = std::max(pa + 1, 0), to = std::min(pb, fWidth);
    // No other run and no area term has reached these columns yet: the row
    // was cleared, runs lie apart, and the area terms come after.
    std::fill(coverage + std::min(from, to), coverage + to, 2 * kRowUnit);
    // The column of the right crossing is touched only when the run reaches into it.
    int end = to;
    if (pb < fWidth && Frac15(xb) != 0) {
        coverage[pb] += 2 * Frac15(xb);
        end = pb + 1;
    }
    Touch(std::max(pa, 0), end);
}

void CScanConverter::FindSpans() {
    const UInt32 n = fCrossings.GetElemCount();
    uint32_t* crossings = fCrossings.GetData();
    _ssegment* segs = fSegments.GetData();
    if (n == 2) {
        // The one run of a row crossed twice (the most common row): under
        // the nonzero rule two crossings the same way round leave no run.
        const _ssegment& a = segs[crossings[0]];
        const _ssegment& b = segs[crossings[1]];
        if (!fNonzero || a.direction != b.direction) {
            if (b.rowx < a.rowx)
                RenderInside(b.rowx, a.rowx);
            else
                RenderInside(a.rowx, b.rowx);
        }
        return;
    }
    // The runs of the crossings in order of x: under the nonzero rule from
    // where the winding leaves 0 to where it comes back, else in pairs.
    // x(i) and down(i) give the crossing i of the order.
    const auto pair = [this, n](const auto& x, const auto& down) {
        UInt32 i = 0;
        while (i < n) {
            const int32_t xa = x(i);
            int wp = down(i) ? -1 : 1;
            ++i;
            if (fNonzero) {
                while (i < n) {
                    if (!down(i)) {
                        if (wp == -1) break;
                        ++wp;
                    } else {
                        if (wp == 1) break;
                        --wp;
                    }
                    ++i;
                }
            }
            if (i >= n) break;
            RenderInside(xa, x(i));
            ++i;
        }
    };
    if (n <= kInsertionSorted) {
        // A row's few crossings by insertion, as keys of their x, their
        // place in the row and their direction: the keys differ, so they
        // sort to the order a stable sort by x gives, and no edge is read
        // again while they are sorted and paired.
        uint64_t keys[kInsertionSorted];
        for (UInt32 i = 0; i < n; ++i) {
            const _ssegment& s = segs[crossings[i]];
            keys[i] = (uint64_t(uint32_t(s.rowx) ^ 0x80000000u) << 32) | (uint64_t(i) << 1) | uint64_t(s.direction & 1);
        }
        for (UInt32 i = 1; i < n; ++i) {
            const uint64_t moving = keys[i];
            UInt32 j = i;
            for (; j > 0 && moving < keys[j - 1]; --j) keys[j] = keys[j - 1];
            keys[j] = moving;
        }
        pair([&keys](UInt32 i) { return int32_t(uint32_t(keys[i] >> 32) ^ 0x80000000u); },
             [&keys](UInt32 i) { return (keys[i] & 1) != 0; });
        return;
    }
    std::sort(crossings, crossings + n, [segs](uint32_t a, uint32_t b) { return segs[a].rowx < segs[b].rowx; });
    pair([segs, crossings](UInt32 i) { return segs[crossings[i]].rowx; },
         [segs, crossings](UInt32 i) { return segs[crossings[i]].direction == 1; });
}

// ---- producing rows ----

bool CScanConverter::StartRows() {
    fStarted = true;
    fActive = kNoSegment;
    fCurrentRow = fFirstRow;
    // Every row's crossings fit in room for all the edges, reserved here so
    // that no crossing can be lost to a failed allocation halfway down.
    const UInt32 n = fSegments.GetElemCount();
    if (n > fCrossings.GetElemSpace() && !fCrossings.SetElemSpace(n)) {
        fStatus = ScanStatus::kOutOfMemory;
        return false;
    }
    // Each edge into the bucket of its first row drawn, in the order given.
    _ssegment* segs = fSegments.GetData();
    for (UInt32 index = 0; index < n; ++index) {
        _ssegment& s = segs[index];
        if (s.topRow == s.bottomRow) {
            // Within one row (most edges of a small glyph): its area terms
            // are added when the row is reached, apart from the active list;
            // within one column too, it needs no slope.
            if (Column15(s.tx) != Column15(s.bx)) PrepareSegment(s);
            TBucket& bucket = fBuckets[UInt32(s.topRow)];
            s.next = bucket.within;
            bucket.within = index;
            continue;
        }
        PrepareSegment(s);
        TBucket& bucket = fBuckets[UInt32(std::max(s.topRow, 0))];
        s.next = bucket.head;
        bucket.head = index;
        bucket.flag = 1;
        if (s.bottomRow < fHeight) fBuckets[UInt32(s.bottomRow)].flag = 1;
    }
    return true;
}

bool CScanConverter::GetScan(int16_t& x0, int16_t& x1, int*& coverage) {
    if (fStatus != ScanStatus::kOk) return false;
    if (!fStarted && !StartRows()) {
        ResetBuckets(fFirstRow, fEndRow);
        fFirstRow = 0x7FFFFFFF;
        fEndRow = INT32_MIN;
        return false;
    }
    if (fCurrentRow >= fEndRow) return false;
    int* cov = fCoverage.GetData();
    if (fDirtyStart < fDirtyEnd) std::fill(cov + fDirtyStart, cov + fDirtyEnd, 0);
    fDirtyStart = fWidth;
    fDirtyEnd = 0;
    // Room for a crossing of every edge was reserved when the rows started.
    uint32_t* crossings = fCrossings.GetData();
    UInt32 crossed = 0;
    _ssegment* segs = fSegments.GetData();
    TBucket& bucket = fBuckets[UInt32(fCurrentRow)];
    const bool flagged = bucket.flag != 0;
    const uint32_t within = bucket.within;
    bucket.within = kNoSegment;
    if (flagged) {
        if (bucket.head != kNoSegment) {
            uint32_t tail = bucket.head;
            while (segs[tail].next != kNoSegment) tail = segs[tail].next;
            segs[tail].next = fActive;
            fActive = bucket.head;
        }
        bucket = TBucket{kNoSegment, 0};
        for (uint32_t k = fActive; k != kNoSegment; k = segs[k].next) {
            _ssegment& s = segs[k];
            s.state = int16_t((fCurrentRow == s.topRow ? 1 : 0) + (fCurrentRow == s.bottomRow ? 2 : 0));
            // The edges that cross the row's top line pair into runs.
            if ((s.state & 1) == 0) crossings[crossed++] = k;
        }
    } else {
        for (uint32_t k = fActive; k != kNoSegment; k = segs[k].next) {
            segs[k].state = 0;
            crossings[crossed++] = k;
        }
    }
    fCrossings.SetElemCount(crossed & ~UInt32(1));
    // The runs first, from the crossings' x at the row's top; then, in one
    // walk, each edge's area terms added over them (the sums do not depend
    // on the order) and the edge stepped on to the top of the next row, or
    // out of the list where it ends here.
    if (fActive != kNoSegment && crossed > 1) FindSpans();
    const auto step = [this](_ssegment& s) {
        s.rowx = s.flatX ? XOnLine(s, int64_t(fCurrentRow + 1) << 15) : int32_t(int64_t(s.rowx) + s.dxdy);
    };
    if (flagged) {
        uint32_t* link = &fActive;
        while (*link != kNoSegment) {
            _ssegment& s = segs[*link];
            switch (s.state) {
            case 0:
                AccountSlice(s);
                break;
            case 1:
            case 2:
                AccountEdgeIntercept(s);
                break;
            default:
                AccountMiddleEdge(s);
                break;
            }
            if (s.bottomRow <= fCurrentRow) {
                *link = s.next;
            } else {
                step(s);
                link = &s.next;
            }
        }
    } else {
        for (uint32_t k = fActive; k != kNoSegment; k = segs[k].next) {
            AccountSlice(segs[k]);
            step(segs[k]);
        }
    }
    // The edges within this row alone, after the runs as every area term.
    for (uint32_t k = within; k != kNoSegment; k = segs[k].next) {
        _ssegment& s = segs[k];
        if (Column15(s.tx) != Column15(s.bx)) {
            AccountMiddleEdge(s);
        } else if (s.tx != s.bx) {
            // Within one pixel: AccountMiddleEdge's single term, at hand.
            const bool down = s.direction == 1;
            const int32_t sx = down ? s.tx : s.bx, sy = down ? s.ty : s.by;
            const int32_t ex = down ? s.bx : s.tx, ey = down ? s.by : s.ty;
            AddCoverage(Column15(sx),
                        ((int64_t(Frac15(ex)) - Frac15(sx)) * (kRowUnit - ((Frac15(sy) + Frac15(ey)) >> 1))) >> 15);
        }
    }
    ++fCurrentRow;
    x0 = int16_t(fDirtyStart);
    x1 = int16_t(fDirtyEnd);
    coverage = cov;
    return true;
}

// ---- remembered renders ----

bool CScanConverter::Remembers() const {
    return fMemoryLimit != 0 && fStorageLimit == 0 && int64_t(fWidth) * fHeight <= kRememberedArea &&
           fSegments.GetElemCount() <= kRememberedEdges;
}

// The key of the render the stored edges give (into fKey), and its hash.
uint64_t CScanConverter::RenderKey() {
    const UInt32 n = fSegments.GetElemCount();
    const _ssegment* segs = fSegments.GetData();
    fKeyHashed = false;
    fKey.resize(4 + size_t(n) * 5);
    int32_t* key = fKey.data();
    key[0] = fNonzero ? 1 : 0, key[1] = fWidth, key[2] = fHeight, key[3] = int32_t(n);
    for (UInt32 i = 0; i < n; ++i) {
        const _ssegment& e = segs[i];
        int32_t* k = key + 4 + size_t(i) * 5;
        k[0] = e.tx, k[1] = e.ty, k[2] = e.bx, k[3] = e.by, k[4] = e.direction;
    }
    return HashOf(fKey);
}

uint64_t CScanConverter::HashOf(const std::vector<int32_t>& key) { return HashOf(nullptr, key.data(), key.size()); }

// The hash of the words `first` (when given) and then words[0, count).
uint64_t CScanConverter::HashOf(const int32_t* first, const int32_t* words, size_t count) {
    // The sequence of `first` and the words hashes as one: a name looked for
    // with its tag apart hashes as the key that holds the tag in front. Two
    // words a step in four lanes, the k-th pair of the sequence in lane
    // k % 4, so that the lanes go on in parallel; each step's product is
    // turned so that its high bits reach the low ones the next step
    // multiplies. The lanes are mixed at the end.
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    const auto step = [](uint64_t l, uint64_t w) { return std::rotl((l ^ w) * 0x9E3779B97F4A7C15ull, 29); };
    const auto word = [](int32_t w) { return uint64_t(uint32_t(w)); };
    const size_t total = count + (first != nullptr ? 1 : 0);
    uint64_t odd = 0; // the last word of an odd sequence
    bool turned = false;
    if (first != nullptr) {
        if (count == 0) {
            odd = word(*first);
        } else {
            // The first pair in lane 0; the pairs after it go on from lane 1.
            lane[0] = step(lane[0], word(*first) | (word(words[0]) << 32));
            ++words, --count;
            std::rotate(lane, lane + 1, lane + 4);
            turned = true;
        }
    }
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        lane[0] = step(lane[0], word(words[i]) | (word(words[i + 1]) << 32));
        lane[1] = step(lane[1], word(words[i + 2]) | (word(words[i + 3]) << 32));
        lane[2] = step(lane[2], word(words[i + 4]) | (word(words[i + 5]) << 32));
        lane[3] = step(lane[3], word(words[i + 6]) | (word(words[i + 7]) << 32));
    }
    for (size_t k = 0; i + 2 <= count; i += 2, ++k) lane[k] = step(lane[k], word(words[i]) | (word(words[i + 1]) << 32));
    if (i < count) odd = word(words[i]);
    if (turned) std::rotate(lane, lane + 3, lane + 4);
    // The odd word marked, and the length, so that sequences of other lengths differ.
    lane[0] = step(lane[0], total % 2 != 0 ? odd | (uint64_t(1) << 32) : 0);
    lane[1] = step(lane[1], uint64_t(total));
    uint64_t hash = lane[0] ^ (lane[1] >> 7) ^ (lane[2] << 11) ^ (lane[3] >> 17);
    hash ^= hash >> 31;
    return hash * 0xBF58476D1CE4E5B9ull;
}

// The converter as a walk of the rows from first_row to end_row leaves it.
void CScanConverter::StandAsWalked(int32_t first_row, int32_t end_row) {
    fStarted = true;
    fActive = kNoSegment;
    fFirstRow = first_row;
    fEndRow = end_row;
    fCurrentRow = end_row;
}

bool CScanConverter::Recall(const int32_t* name, size_t words, void* context, ScanProc scanproc,
                            PackedScanProc packedproc) {
    fNamed = false;
    if (fRendering || fStarted || fStatus != ScanStatus::kOk || fSegments.GetElemCount() != 0 || !Remembers())
        return false;
    // The name is looked for as it stands, without a copy.
    const uint64_t hash = HashOf(&kNameTag, name, words);
    const auto found = fMemory.find(hash);
    if (found != fMemory.end() && found->second.NameIs(name, words))
        return ReplayRemembered(found->second, context, scanproc, packedproc);
    // Not remembered: the name is kept with its hash for the render that
    // NameNextRender names next, which need not hash it again. That render
    // looks its hash up among the notes once its edges are added: the slots
    // are asked for now, to be at hand by then.
    if (!fSeen.empty()) __builtin_prefetch(SeenSet(hash));
    fKeyHashed = false;
    try {
        fKey.assign(1, kNameTag);
        fKey.insert(fKey.end(), name, name + words);
        fKeyHash = hash;
        fKeyHashed = true;
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool CScanConverter::ReplayRemembered(const TRememberedRender& render, void* context, ScanProc scanproc,
                                      PackedScanProc packedproc, PackedRowsProc rowsproc) {
    try {
        if (fReplayRow.size() < size_t(render.widest)) fReplayRow.resize(size_t(render.widest));
    } catch (const std::bad_alloc&) {
        return false;
    }
    fRendering = true;
    Replay(render, context, scanproc, packedproc, rowsproc);
    fRendering = false;
    StandAsWalked(render.firstRow, render.endRow);
    fLastKept = &render;
    ++fRemembered;
    return true;
}

bool CScanConverter::KeptByName(const int32_t* name, size_t words, Kept& out) {
    return KeptByNameKey(name, words, HashOf(&kNameTag, name, words), out);
}

bool CScanConverter::LastNameKey(uint64_t& out) const {
    if (!fLastNamed) return false;
    out = fLastNameHash;
    return true;
}

bool CScanConverter::KeptByNameKey(const int32_t* name, size_t words, uint64_t key, Kept& out) {
    if (fMemoryLimit == 0 || fStorageLimit != 0) return false;
    // The name itself is compared: a key of another name finds nothing.
    const auto found = fMemory.find(key);
    if (found == fMemory.end() || !found->second.NameIs(name, words)) return false;
    const TRememberedRender& render = found->second;
    out = Kept{&render, fEpoch, render.data.get(), uint32_t(std::min(render.Bytes(), kFetchedAhead))};
    return true;
}

bool CScanConverter::KeptLastRender(Kept& out) const {
    if (fLastKept == nullptr || fStatus != ScanStatus::kOk) return false;
    out = Kept{fLastKept, fEpoch, fLastKept->data.get(), uint32_t(std::min(fLastKept->Bytes(), kFetchedAhead))};
    return true;
}

bool CScanConverter::ReplayKept(const Kept& kept, void* context, ScanProc scanproc, PackedScanProc packedproc,
                                PackedRowsProc rowsproc) {
    fNamed = false;
    if (kept.render == nullptr || kept.epoch != fEpoch || fRendering || fStarted || fStatus != ScanStatus::kOk ||
        fSegments.GetElemCount() != 0 || !Remembers())
        return false;
    return ReplayRemembered(*static_cast<const TRememberedRender*>(kept.render), context, scanproc, packedproc,
                            rowsproc);
}

void CScanConverter::FetchKeptAhead(const Kept& kept) const {
    // Only a good hold points at a render still held.
    if (kept.render == nullptr || kept.epoch != fEpoch) return;
    // The render itself, read first by its replay, and the start of its memory.
    __builtin_prefetch(kept.render);
    const auto* block = static_cast<const unsigned char*>(kept.block);
    for (size_t b = 0; b < kept.aheadBytes; b += 64) __builtin_prefetch(block + b);
}

void CScanConverter::NameNextRender(const int32_t* name, size_t words) {
    fNamed = false;
    if (fRendering || fStarted || fSegments.GetElemCount() != 0 || !Remembers()) return;
    // The name a Recall just looked for is kept already, with its hash.
    if (fKeyHashed && fKey.size() == words + 1 &&
        (words == 0 || std::memcmp(fKey.data() + 1, name, words * sizeof(int32_t)) == 0)) {
        fNamed = true;
        return;
    }
    fKeyHashed = false;
    try {
        fKey.assign(1, kNameTag);
        fKey.insert(fKey.end(), name, name + words);
        fNamed = true;
    } catch (const std::bad_alloc&) {
    }
}

uint64_t* CScanConverter::SeenSet(uint64_t hash) {
    return fSeen.data() + ((size_t(hash >> 3) * kSeenWays) & (kSeenSlots - 1));
}

// True when a render of this hash was met before (and the slot still says
// so); otherwise notes it. Only renders met again are kept, so that a render
// drawn once costs no more than the note.
bool CScanConverter::SeenBefore(uint64_t hash) {
    hash |= 1; // an empty slot never matches
    try {
        if (fSeen.empty()) fSeen.assign(kSeenSlots, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each hash has a set of kSeenWays slots, newest first, so that renders
    // sharing a set do not keep pushing each other's notes out.
    uint64_t* set = SeenSet(hash);
    for (size_t w = 0; w < kSeenWays; ++w)
        if (set[w] == hash) return true;
    std::memmove(set + 1, set, (kSeenWays - 1) * sizeof(uint64_t));
    set[0] = hash;
    return false;
}

// Whether the coverage fits in 16 bits each exactly.
bool CScanConverter::Packs(const std::vector<int>& coverage) {
    bool fits = true;
    for (int v : coverage) fits &= (v & 1) == 0 && v >= -0x8000 && v < 0x18000;
    return fits;
}

bool CScanConverter::TRememberedRender::KeyIs(const std::vector<int32_t>& key) const {
    return key.size() == keyWords && std::memcmp(data.get(), key.data(), key.size() * sizeof(int32_t)) == 0;
}

bool CScanConverter::TRememberedRender::NameIs(const int32_t* name, size_t words) const {
    int32_t tag;
    if (keyWords != words + 1) return false;
    std::memcpy(&tag, data.get(), sizeof tag);
    return tag == kNameTag && std::memcmp(data.get() + 2, name, words * sizeof(int32_t)) == 0;
}

// A copy of the render goes into the memory in one block of its exact size,
// its coverage in 16 bits where it fits.
void CScanConverter::Remember(uint64_t hash, const TCapture& capture) {
    TRememberedRender render;
    render.firstRow = capture.firstRow, render.endRow = capture.endRow, render.widest = capture.widest;
    render.keyWords = uint32_t(capture.key.size());
    render.rowCount = uint32_t(capture.rows.size());
    render.packed = Packs(capture.coverage);
    const size_t key_bytes = capture.key.size() * sizeof(int32_t);
    const size_t row_bytes = capture.rows.size() * sizeof(TRowSpan);
    const size_t coverage_words = capture.coverage.size() * (render.packed ? 1 : 2);
    render.dataWords = (key_bytes + row_bytes) / sizeof(uint16_t) + coverage_words;
    render.data.reset(new (std::nothrow) uint16_t[render.dataWords]);
    if (render.data == nullptr) return;
    uint16_t* out = render.data.get();
    // A capture with no rows (or no key) holds no array to copy from.
    if (key_bytes != 0) std::memcpy(out, capture.key.data(), key_bytes);
    if (row_bytes != 0) std::memcpy(reinterpret_cast<unsigned char*>(out) + key_bytes, capture.rows.data(), row_bytes);
    out += (key_bytes + row_bytes) / sizeof(uint16_t);
    if (render.packed)
        for (int v : capture.coverage) *out++ = uint16_t(v / 2 + 16384);
    else if (!capture.coverage.empty())
        std::memcpy(out, capture.coverage.data(), capture.coverage.size() * sizeof(int));
    const size_t bytes = render.Bytes() + kRememberedOverhead;
    if (bytes > fMemoryLimit) return;
    const auto old = fMemory.find(hash);
    if (old != fMemory.end()) {
        Forget();
        fMemoryBytes -= old->second.Bytes() + kRememberedOverhead;
        fMemory.erase(old);
    }
    // A full memory starts again rather than keeping a record of use.
    if (fMemoryBytes + bytes > fMemoryLimit) {
        Forget();
        fMemory.clear();
        fMemoryBytes = 0;
    }
    try {
        const auto placed = fMemory.emplace(hash, std::move(render));
        fMemoryBytes += bytes;
        fLastKept = &placed.first->second;
    } catch (const std::bad_alloc&) {
    }
}

// The rows of a remembered render handed out again, each from a copy (a scan
// procedure may change the coverage it is given) or, kept in 16 bits and
// with a procedure for them, as they are kept; stops as a walked render would
// when a procedure makes the render fail.
void CScanConverter::Replay(const TRememberedRender& render, void* context, ScanProc scanproc,
                            PackedScanProc packedproc, PackedRowsProc rowsproc) {
    const size_t key_bytes = size_t(render.keyWords) * sizeof(int32_t);
    const unsigned char* rows = reinterpret_cast<const unsigned char*>(render.data.get()) + key_bytes;
    const uint16_t* words = render.data.get() + (key_bytes + size_t(render.rowCount) * sizeof(TRowSpan)) / sizeof(uint16_t);
    if (render.packed && rowsproc != nullptr) {
        // Such a procedure cannot make the render fail.
        rowsproc(context, rows, render.rowCount, words);
        return;
    }
    int* row = fReplayRow.data();
    const bool direct = render.packed && packedproc != nullptr;
    for (uint32_t k = 0; k < render.rowCount; ++k) {
        TRowSpan r;
        std::memcpy(&r, rows + size_t(k) * sizeof(TRowSpan), sizeof(TRowSpan));
        if (direct) {
            packedproc(context, r.row, r.x, r.count, words);
            words += r.count;
        } else {
            if (render.packed) {
                for (int i = 0; i < r.count; ++i) row[i] = (int(words[i]) - 16384) * 2;
                words += r.count;
            } else {
                std::memcpy(row, words, size_t(r.count) * sizeof(int));
                words += size_t(r.count) * 2;
            }
            scanproc(context, r.row, r.x, r.count, row);
        }
        if (fStatus != ScanStatus::kOk) break;
    }
}

// Walks the rows, handing each to the procedure and, when capture is given,
// keeping it there first; true when every row was kept.
bool CScanConverter::RenderRows(void* context, ScanProc scanproc, TCapture* capture) {
    bool kept = capture != nullptr;
    size_t bytes = kept ? capture->Bytes() + kRememberedOverhead : 0;
    int16_t x0, x1;
    int* coverage;
    while (GetScan(x0, x1, coverage)) {
        if (x0 >= x1) continue;
        if (kept) {
            bytes += sizeof(TRowSpan) + size_t(x1 - x0) * sizeof(int);
            kept = bytes <= fMemoryLimit;
            try {
                if (kept) {
                    capture->rows.push_back({fCurrentRow - 1, x0, x1 - x0});
                    capture->widest = std::max(capture->widest, int32_t(x1 - x0));
                    capture->coverage.insert(capture->coverage.end(), coverage + x0, coverage + x1);
                }
            } catch (const std::bad_alloc&) {
                kept = false;
            }
        }
        scanproc(context, fCurrentRow - 1, x0, x1 - x0, coverage + x0);
    }
    return kept && fStatus == ScanStatus::kOk;
}

bool CScanConverter::Render(void* context, ScanProc scanproc) {
    if (fRendering) {
        fStatus = ScanStatus::kReentered;
        return false;
    }
    if (fStatus != ScanStatus::kOk || fSegments.GetElemCount() < 2) {
        // Nothing is drawn: a single edge covers nothing, and a render that
        // lost an edge would draw a wrong picture.
        ResetBuckets(fFirstRow, fEndRow);
        fFirstRow = 0x7FFFFFFF;
        fEndRow = INT32_MIN;
        fNamed = false;
        return false;
    }
    uint64_t hash = 0;
    bool remember = Remembers();
    const bool named = fNamed;
    fNamed = false;
    const TRememberedRender* known = nullptr;
    if (remember) {
        try {
            // A named render was looked for by its name already.
            hash = named ? (fKeyHashed ? fKeyHash : HashOf(fKey)) : RenderKey();
            fLastNamed = named;
            fLastNameHash = hash;
            const auto found = named ? fMemory.end() : fMemory.find(hash);
            if (found != fMemory.end() && found->second.KeyIs(fKey)) {
                if (fReplayRow.size() < size_t(found->second.widest)) fReplayRow.resize(size_t(found->second.widest));
                known = &found->second;
            }
        } catch (const std::bad_alloc&) {
            remember = false;
        }
    }
    if (known != nullptr) {
        fRendering = true;
        Replay(*known, context, scanproc, nullptr);
        fRendering = false;
        // The converter stands as after its rows were walked.
        StandAsWalked(fFirstRow, fEndRow);
        ++fRemembered;
        return fStatus == ScanStatus::kOk;
    }
    if (remember) remember = SeenBefore(hash);
    if (remember) {
        try {
            fCapture.key.assign(fKey.begin(), fKey.end());
            fCapture.rows.clear();
            fCapture.coverage.clear();
            fCapture.firstRow = fFirstRow;
            fCapture.endRow = fEndRow;
            fCapture.widest = 0;
        } catch (const std::bad_alloc&) {
            remember = false;
        }
    }
    fRendering = true;
    const bool whole = RenderRows(context, scanproc, remember ? &fCapture : nullptr);
    fRendering = false;
    if (whole) Remember(hash, fCapture);

    return fStatus == ScanStatus::kOk;
}

CScanConverterBase* the_scan_converter() {
    thread_local std::unique_ptr<CScanConverterBase> converter;
    if (!converter) converter.reset(CScanConverter::Create());
    return converter.get();
}

} // namespace Zantiq::Orvella::ShapeKernel
