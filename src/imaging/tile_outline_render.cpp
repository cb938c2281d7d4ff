// The scan conversion of mosaic tile outlines into a coverage plane, with
// 4 x 4 samples per pixel and even-odd filling.
#include "imaging/tile_outline_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "resources/alerts.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Imaging {

namespace {

// The crossings of one subrow taken into account.
constexpr int kRenderMaxCrossings = 50;
// The segment table made with the buffers; it grows for outlines with more edges.
constexpr size_t kRenderInitialSegments = 100;

int64_t render_trunc(double v) {
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18));
}

} // namespace

bool TileOutlineRenderer::setup(int width, int rows) {
    terminate();
    if (width < 1 || rows < 1 || width > 32767 || rows > 32767) return false;
    try {
        fBuckets.assign(size_t(rows) * 4, -1);
        fSegments.assign(kRenderInitialSegments, Segment{});
        fUsed.assign(size_t(width), 0);
    } catch (const std::bad_alloc&) {
        terminate();
        return false;
    }
    fWidth = width;
    fRows = rows;
    return true;
}

bool TileOutlineRenderer::is_setup(int width, int rows) const {
    return fWidth > 0 && fWidth == width && fRows == rows;
}

void TileOutlineRenderer::terminate() {
    fBuckets = {};
    fSegments = {};
    fUsed = {};
    fWidth = fRows = 0;
}

bool TileOutlineRenderer::grow_segments(size_t count) {
    if (count <= fSegments.size()) return true;
    try {
        fSegments.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool TileOutlineRenderer::render_span(int x, int row, int length, const uint16_t* samples) {
    if (x + length <= 0 || x >= fWidth || row < 0 || row >= fRows) return true;
    if (x < 0) {
        samples -= x;
        length += x;
        x = 0;
    }
    if (x + length > fWidth) length = fWidth - x;
    if (length > fWidth) {
        error("TileRen: Buffer Length Overrun in Tile Render");
        return true;
    }
    if (length <= 0) return true;
    // Changed in place, tile by tile: k of 16 samples scale the mask by
    // 255 - 16k, rounded; 16 clear it.
    const auto change = [](void* context, unsigned int* line, int pos, int count) {
        const uint16_t* k = static_cast<const uint16_t*>(context) + pos;
        for (int i = 0; i < count; ++i) {
            if (k[i] == 0) continue;
            if (k[i] >= 16) {
                line[i] &= 0x00FFFFFFu;
            } else {
                const uint32_t f = 255u - 16u * k[i];
                const uint32_t m = line[i] >> 24;
                line[i] = (line[i] & 0x00FFFFFFu) | (((m * f + 127u) / 255u) << 24);
            }
        }
    };
    void* context = const_cast<void*>(static_cast<const void*>(samples));
    const int column = x / RIP::kTileSize, tileRow = row / RIP::kTileSize;
    if (column == (x + length - 1) / RIP::kTileSize) {
        // Within one tile, as most rows of an outline are: the tile is had
        // once for all the rows that lie in it.
        if (!fTile || fTileColumn != column || fTileRow != tileRow) {
            fTile = fPlane->RunTile(column, tileRow, true);
            fTileColumn = column;
            fTileRow = tileRow;
        }
        if (!fTile) {
            error("TileRen: The coverage plane could not be written");
            return false;
        }
        change(context, fTile->Data() + size_t(row % RIP::kTileSize) * RIP::kTileSize + size_t(x % RIP::kTileSize), 0, length);
    } else if (fPlane->pb_change(short(row), short(x), short(length), change, context) != RIP::PixelStatus::done) {
        error("TileRen: The coverage plane could not be written");
        return false;
    }
    if (fFirst) {
        fWritten = {int16_t(row), int16_t(x), int16_t(row + 1), int16_t(x + length)};
        fFirst = false;
    } else {
        fWritten.top = std::min<int16_t>(fWritten.top, int16_t(row));
        fWritten.left = std::min<int16_t>(fWritten.left, int16_t(x));
        fWritten.bottom = std::max<int16_t>(fWritten.bottom, int16_t(row + 1));
        fWritten.right = std::max<int16_t>(fWritten.right, int16_t(x + length));
    }
    return true;
}

void TileOutlineRenderer::write_row(int row) {
    // One read and one write from the first covered column to the last:
    // the columns between that cover nothing are written back unchanged.
    int first = 0, last = fCounters - 1;
    while (first < fCounters && fUsed[size_t(first)] == 0) ++first;
    while (last > first && fUsed[size_t(last)] == 0) --last;
    if (first < fCounters && !fFailed)
        fFailed = !render_span(fCounterMinX + first, row, last - first + 1, fUsed.data() + first);
    std::fill(fUsed.begin(), fUsed.begin() + fCounters, uint16_t(0));
}

int TileOutlineRenderer::render(RIP::IPictureDatabase& coverage, const TileOutline& outline, Rect& written) {
    written = {0, 0, 0, 0};
    if (fWidth <= 0) {
        error("TileRen: The tile renderer was not set up");
        return 0;
    }
    if (!tile_outline_usable(outline)) {
        error("TileRen: The tile outline cannot be rendered");
        return 0;
    }
    fPlane = &coverage;
    fFirst = true;
    fFailed = false;
    fWritten = {0, 0, 0, 0};

    // The bounds of the points (not the stored ones, which may be stale),
    // in quarter pixels with a margin of one pixel.
    int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    for (const TilePoint& p : outline.points) {
        left = std::min<int64_t>(left, p.x);
        right = std::max<int64_t>(right, p.x);
        top = std::min<int64_t>(top, p.y);
        bottom = std::max<int64_t>(bottom, p.y);
    }
    const auto quarter = [](int64_t v) { return (v + 0x2000) >> 14; };
    const int64_t w4 = int64_t(fWidth) * 4, h4 = int64_t(fRows) * 4;
    const int64_t left4 = quarter(left) - 4, right4 = quarter(right) + 4;
    const int64_t top4 = quarter(top) - 4, bottom4 = quarter(bottom) + 4;
    if (left4 >= w4 || right4 <= 0 || top4 >= h4 || bottom4 <= 0) return 0;

    fSumMinX = int(std::max<int64_t>(left4 & ~int64_t(3), 0));
    fCounterMinX = fSumMinX / 4;
    fCounters = int(std::clamp<int64_t>((right4 + 3) / 4 - fCounterMinX + 1, 0, fWidth - fCounterMinX));
    std::fill(fUsed.begin(), fUsed.begin() + fCounters, uint16_t(0));

    // Segments: every non-horizontal edge that reaches the plane's subrows.
    if (!grow_segments(size_t(outline.count))) {
        error("TileRen: The tile outline has too many edges to render");
        return 0;
    }
    int64_t first_subrow = h4, last_subrow = -1;
    int nsegments = 0;
    for (int i = 0; i < outline.count; ++i) {
        const TilePoint e0 = outline.points[size_t(i)], e1 = outline.points[size_t(i + 1)];
        const int64_t x0 = int64_t(e0.x) * 4, y0 = int64_t(e0.y) * 4, x1 = int64_t(e1.x) * 4, y1 = int64_t(e1.y) * 4;
        const bool down = y0 <= y1;
        const int64_t tx = down ? x0 : x1, ty = down ? y0 : y1, bx = down ? x1 : x0, by = down ? y1 : y0;
        if (ty == by) continue;
        int64_t s0 = (ty + 0xFFFF) >> 16;
        if (s0 < 0) {
            if (by < 0) continue;
            s0 = 0;
        }
        if (s0 >= h4) continue;
        Segment& s = fSegments[size_t(nsegments)];
        s.slope = render_trunc(double(bx - tx) / double(by - ty) * 65536.0);
        s.x = tx + render_trunc(double(s0 * 65536 - ty) / 65536.0 * double(s.slope));
        s.end_y = by;
        s.next = fBuckets[size_t(s0)];
        fBuckets[size_t(s0)] = nsegments++;
        first_subrow = std::min(first_subrow, s0);
        last_subrow = std::max(last_subrow, s0);
    }

    // Subrows above the first segment cover nothing: the scan starts there.
    int32_t active = -1;
    int64_t s = first_subrow & ~int64_t(3);
    int64_t crossings[kRenderMaxCrossings];
    bool row_pending = false;
    int pending_row = 0;
    for (; !fFailed && (s <= last_subrow || active >= 0); ++s) {
        if (s < h4) {
            for (int32_t k = fBuckets[size_t(s)]; k >= 0;) {
                const int32_t next = fSegments[size_t(k)].next;
                fSegments[size_t(k)].next = active;
                active = k;
                k = next;
            }
            fBuckets[size_t(s)] = -1;
        }
        // Segments end above the subrow where their lower end lies.
        int32_t* link = &active;
        while (*link >= 0) {
            Segment& seg = fSegments[size_t(*link)];
            if (seg.end_y <= s * 65536)
                *link = seg.next;
            else
                link = &seg.next;
        }
        int ncross = 0;
        for (int32_t k = active; k >= 0 && ncross < kRenderMaxCrossings; k = fSegments[size_t(k)].next)
            crossings[ncross++] = (fSegments[size_t(k)].x + 0xFFFF) >> 16;
        ncross &= ~1;
        std::sort(crossings, crossings + ncross);
        for (int c = 0; c + 1 < ncross; c += 2) {
            int64_t a = crossings[c], b = crossings[c + 1];
            if (b < 0 || a >= w4) continue;
            a = std::max<int64_t>(a, 0);
            b = std::min(b, w4);
            // The quarter columns [a, b) counted per pixel: the partial
            // pixels at the ends, four for each whole pixel between. The
            // counters reach quarter fSumMinX + 4 fCounters; a span beyond
            // them is counted up to there.
            const int64_t limit = int64_t(fSumMinX) + 4 * int64_t(fCounters);
            if (b > a && (a < fSumMinX || b > limit)) {
                error("TileRen: Caught a Tile Rendering Error");
                if (a < fSumMinX) continue;
                b = limit;
            }
            if (b <= a) continue;
            uint16_t* used = fUsed.data();
            const int64_t p0 = (a - fSumMinX) >> 2, p1 = (b - 1 - fSumMinX) >> 2;
            if (p0 == p1) {
                used[p0] = uint16_t(used[p0] + (b - a));
            } else {
                used[p0] = uint16_t(used[p0] + (4 - ((a - fSumMinX) & 3)));
                used[p1] = uint16_t(used[p1] + (((b - 1 - fSumMinX) & 3) + 1));
                for (int64_t p = p0 + 1; p < p1; ++p) used[p] = uint16_t(used[p] + 4);
            }
        }
        row_pending = true;
        pending_row = int(s / 4);
        if ((s & 3) == 3) {
            write_row(int(s / 4));
            row_pending = false;
        }
        for (int32_t k = active; k >= 0; k = fSegments[size_t(k)].next) fSegments[size_t(k)].x += fSegments[size_t(k)].slope;
    }
    if (row_pending && !fFailed) write_row(pending_row);
    fTile.reset();
    fTileColumn = fTileRow = -1;
    // Buckets the scan did not reach are left empty for the next outline.
    for (int64_t r = std::max<int64_t>(s, 0); r <= last_subrow && r < h4; ++r) fBuckets[size_t(r)] = -1;
    if (fFailed) return 0;
    written = fWritten;
    return 1;
}

} // namespace Zantiq::Orvella::Imaging
