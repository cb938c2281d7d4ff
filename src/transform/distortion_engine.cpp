// The distortion engine: perspective-spaced grid lines through the frame,
// forward mapping of every source cell, antialiasing from a weight table,
// and the bands of rows spread over OpenMP threads.
#include "transform/distortion_engine.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "picture/canvas.h"
#include "picture/impasto_shading.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "rip/picture_database.h"
#include "transform/transform_handles.h"
#include "transform/transform_preview.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Transform {
namespace {

constexpr double kTol = kDoubleTolerance;

CDoublePoint pointAlong(const CDoublePoint& origin, const CDoublePoint& edge, double t) {
    return {origin.x + t * edge.x, origin.y + t * edge.y};
}

double edgeLength(const CDoublePoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

CDoubleLine lineThroughPoints(const CDoublePoint& a, const CDoublePoint& b) {
    CDoubleLine line;
    line.GetThruFloatPoints(a, b);
    return line;
}

// Which side of a line a value lies on, as the cell test reads it.
bool betweenLines(double v1, double v2) {
    return ((v1 > kTol) != (v2 > kTol)) || std::fabs(v1) < kTol || std::fabs(v2) < kTol;
}

int subCellIndex(double v) {
    if (!(v >= 1)) return 0;
    return v > 15 ? 15 : int(v);
}

// Where the target pixels of one call go.
struct DistortTarget {
    IPictureDatabase* pixels = nullptr;
    IPictureDatabase* depth = nullptr;
    int dx = 0, dy = 0;          // target point + (dx, dy) = store position
    int limitX = 0, limitY = 0;  // the target point (commit: store position) must lie below these
    bool commit = false;
    // The canvas selection moved along in a commit.
    IPictureDatabase* canvasPixels = nullptr;
    int canvasH = 0, canvasV = 0, canvasWidth = 0, canvasHeight = 0;
};

struct DistortJob {
    const CPreview& preview;
    const CDistortSettings& s;
    const DistortTarget& target;
    int32_t step;
    bool selection;
    bool depth;
};

void readBandRow(IPictureDatabase* db, int row, int width, uint32_t* out) {
    if (!tile_store::get_row(db, row, 0, width, out)) std::fill(out, out + width, 0xFF000000u);
    out[width] = out[width - 1];
}

uint32_t weightedByte(const int32_t* w, const uint32_t n[4], int shift) {
    uint64_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += uint64_t(w[k]) * ((n[k] >> shift) & 0xFFu);
    return uint32_t(sum / 1024);
}

uint32_t antialiasColour(const int32_t* w, const uint32_t n[4]) {
    uint64_t r = 0, g = 0, b = 0, total = 0;
    for (int k = 0; k < 4; ++k) {
        if ((n[k] >> 24) >= 255) continue;
        r += uint64_t(w[k]) * ((n[k] >> 16) & 0xFFu);
        g += uint64_t(w[k]) * ((n[k] >> 8) & 0xFFu);
        b += uint64_t(w[k]) * (n[k] & 0xFFu);
        total += uint64_t(w[k]);
    }
    const uint32_t colour = total ? uint32_t(r / total) << 16 | uint32_t(g / total) << 8 | uint32_t(b / total) : 0;
    return weightedByte(w, n, 24) << 24 | colour;
}

uint32_t antialiasDepth(const int32_t* w, const uint32_t n[4]) {
    uint64_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += uint64_t(w[k]) * n[k];
    return uint32_t(sum / 1024);
}

// One band's writes into a store, gathered into runs along each row and
// written when a run breaks or the band ends: the store ends with the same
// words as when they are written one at a time, in far fewer store calls.
// A run grows to the right and to the left, so a mirrored frame, whose
// cells go from right to left, gathers its rows too. With `topByteOnly`
// only the top byte of each word is replaced.
class RowRuns {
public:
    void Begin(IPictureDatabase* db, bool topByteOnly, int firstRow, int rowCount) {
        Flush();
        mDb = db;
        mTopByteOnly = topByteOnly;
        mFirstRow = firstRow;
        if (int(mRuns.size()) < rowCount) mRuns.resize(size_t(rowCount));
        mRowCount = rowCount;
    }
    void Put(int row, int column, uint32_t word) {
        if (mDb == nullptr) return;
        const int index = row - mFirstRow;
        if (index < 0 || index >= mRowCount) {
            Write(row, column, &word, 1);
            return;
        }
        Run& run = mRuns[size_t(index)];
        const int length = run.Length();
        if (length > 0 && column >= run.start && column < run.start + length) {
            run.words[size_t(run.first + column - run.start)] = word;
            return;
        }
        if (length > 0 && length < kLongestRun) {
            if (column == run.start + length) {
                run.words.push_back(word);
                return;
            }
            if (column == run.start - 1) {
                run.Prepend(word);
                return;
            }
        }
        if (length > 0) Write(row, run.start, run.words.data() + run.first, length);
        run.start = column;
        run.first = 0;
        run.words.assign(1, word);
        mUsed.push_back(index);
    }
    void Flush() {
        for (int index : mUsed) {
            Run& run = mRuns[size_t(index)];
            if (run.Length() > 0) Write(mFirstRow + index, run.start, run.words.data() + run.first, run.Length());
            run.words.clear();
            run.first = 0;
        }
        mUsed.clear();
    }

private:
    static constexpr int kLongestRun = 4096;
    // The run's words are words[first, size): room kept in front of them
    // lets it grow to the left without moving them each time.
    struct Run {
        int start = 0; // the column of words[first]
        int first = 0;
        std::vector<uint32_t> words;
        int Length() const { return int(words.size()) - first; }
        void Prepend(uint32_t word) {
            if (first == 0) {
                const int room = std::max(16, Length());
                words.insert(words.begin(), size_t(room), 0u);
                first = room;
            }
            words[size_t(--first)] = word;
            --start;
        }
    };
    void Write(int row, int column, const uint32_t* words, int count) {
        if (!mTopByteOnly) {
            (void)mDb->pb_put(short(row), short(column), short(count), words);
            return;
        }
        mScratch.resize(size_t(count));
        if (mDb->pb_get(short(row), short(column), short(count), mScratch.data()) != PixelStatus::done) return;
        for (int i = 0; i < count; ++i) mScratch[size_t(i)] = (mScratch[size_t(i)] & 0x00FFFFFFu) | (words[i] & 0xFF000000u);
        (void)mDb->pb_put(short(row), short(column), short(count), mScratch.data());
    }

    IPictureDatabase* mDb = nullptr;
    bool mTopByteOnly = false;
    int mFirstRow = 0, mRowCount = 0;
    std::vector<Run> mRuns;
    std::vector<int> mUsed; // rows holding a run (a row may appear more than once)
    std::vector<uint32_t> mScratch;
};

// The writes of one thread: pixels, depth and the moved selection.
struct BandWriter {
    RowRuns pixels, depth, selection;
    void Flush() {
        pixels.Flush();
        depth.Flush();
        selection.Flush();
    }
};

// Renders band e; with `yieldLowerLine` the pixels on its lower row line are
// left to the next band, which draws them as its upper line.
void renderBand(const DistortJob& job, int e, const RowBuffers& rows, bool yieldLowerLine, BandWriter& out) {
    const CDistortSettings& s = job.s;
    const int32_t step = job.step;
    const int y = s.firstRow + e * step;
    if (job.depth) Umbral::depth_combine_setup(1);
    if (y > s.bottom && s.bottom >= s.top) return;

    const double t1 = std::min(double(y - s.top) / s.height, 1.0);
    const double t2 = std::min(double(y + step - s.top) / s.height, 1.0);
    const double p1 = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, t1);
    const double p2 = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, t2);
    CDoubleLine upper = lineThroughPoints(pointAlong(s.corner0, s.leftEdge, p1), pointAlong(s.corner1, s.rightEdge, p1));
    const CDoublePoint lowerLeft = pointAlong(s.corner0, s.leftEdge, p2);
    CDoubleLine lower = lineThroughPoints(lowerLeft, pointAlong(s.corner1, s.rightEdge, p2));
    if (upper.invalid != lower.invalid) {
        if (upper.invalid) upper.FixInvalid(lower, s.firstLinePoint);
        else lower.FixInvalid(upper, lowerLeft);
    }
    if (upper.invalid && lower.invalid) return;

    // The rows the band's cells can reach: those of its four corners, with a
    // margin for the truncated boxes.
    const DistortTarget& t = job.target;
    {
        const CDoublePoint q[4] = {pointAlong(s.corner0, s.leftEdge, p1), pointAlong(s.corner1, s.rightEdge, p1),
                                   pointAlong(s.corner1, s.rightEdge, p2), pointAlong(s.corner0, s.leftEdge, p2)};
        int maxY = 0, minY = 0, minX = 0, maxX = 0;
        GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, q);
        const int first = std::max(minY, -1 << 20) - 2, rowsReached = std::min(maxY - minY, 1 << 16) + 5;
        out.pixels.Begin(t.pixels, false, first + t.dy, rowsReached);
        out.depth.Begin(job.depth ? t.depth : nullptr, false, first + t.dy, rowsReached);
        out.selection.Begin(t.commit && job.selection ? t.canvasPixels : nullptr, true, first - t.canvasV, rowsReached);
    }

    const CPreview& pv = job.preview;
    const int row = y - s.top;
    const int width = s.width;
    readBandRow(pv.sourcePixels, row, width, rows.source);
    if (job.depth) readBandRow(pv.sourceDepth, row, width, rows.depth);
    if (job.target.commit) {
        const int next = std::min(row + 1, s.height - 1);
        readBandRow(pv.savedCanvas, row, width, rows.selection);
        readBandRow(pv.sourcePixels, next, width, rows.nextSource);
        readBandRow(pv.savedCanvas, next, width, rows.nextSelection);
        if (job.depth) readBandRow(pv.sourceDepth, next, width, rows.nextDepth);
    }

    const bool lowerIsEdge = t2 == 1.0;
    CDoubleLine leftLine = lineThroughPoints(s.corner0, s.corner3);
    for (int x = s.left, remaining = width; remaining > 0; x += step, remaining -= step) {
        const double tr = std::min(double(x + step - s.left) / width, 1.0);
        const double pr = PerspectifyNormalizedCoordinate(s.leftLength, s.rightLength, tr);
        const CDoublePoint rightTop = pointAlong(s.corner0, s.topEdge, pr);
        CDoubleLine rightLine = lineThroughPoints(rightTop, pointAlong(s.corner3, s.bottomEdge, pr));
        CDoubleLine leftNow = leftLine;
        if (leftNow.invalid != rightLine.invalid) {
            if (leftNow.invalid) {
                const double pl = PerspectifyNormalizedCoordinate(s.leftLength, s.rightLength,
                                                                  double(x - s.left) / width);
                leftNow.FixInvalid(rightLine, pointAlong(s.corner0, s.topEdge, pl));
            } else {
                rightLine.FixInvalid(leftNow, rightTop);
            }
        }
        const CDoubleLine nextLeft = rightLine;
        if (!leftNow.invalid && !rightLine.invalid && !upper.invalid && !lower.invalid) {
            CDoublePoint q[4];
            if (q[0].LinesIntersect(upper, leftNow) && q[1].LinesIntersect(upper, rightLine) &&
                q[2].LinesIntersect(lower, rightLine) && q[3].LinesIntersect(lower, leftNow)) {
                int maxY = 0, minY = 0, minX = 0, maxX = 0;
                GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, q);
                if (tr == 1.0) --maxX;
                if (lowerIsEdge) --maxY;
                const int column = x - s.left;
                for (int Y = minY; Y <= maxY; ++Y) {
                    for (int X = minX; X <= maxX; ++X) {
                        const double r1 = upper.a * X + upper.b * Y + upper.c;
                        const double r2 = lower.a * X + lower.b * Y + lower.c;
                        if (!betweenLines(r1, r2)) continue;
                        if (yieldLowerLine && std::fabs(r2) < kTol) continue;
                        const double k1 = leftNow.a * X + leftNow.b * Y + leftNow.c;
                        const double k2 = rightLine.a * X + rightLine.b * Y + rightLine.c;
                        if (!betweenLines(k1, k2)) continue;
                        const int tx = X + t.dx, ty = Y + t.dy;
                        if (t.commit ? (ty < 0 || ty >= t.limitY || tx < 0 || tx >= t.limitX)
                                     : (Y < 0 || Y >= t.limitY || X < 0 || X >= t.limitX))
                            continue;
                        if (!t.commit || pv.moveOnly) {
                            out.pixels.Put(ty, tx, rows.source[column]);
                            if (job.depth) out.depth.Put(ty, tx, rows.depth[column]);
                        } else {
                            const int i = subCellIndex(16 * k1 / (k1 - k2));
                            const int j = subCellIndex(16 * r1 / (r1 - r2));
                            const int32_t* w = s.aaTable[16 * i + j];
                            const uint32_t n[4] = {rows.source[column], rows.source[column + 1],
                                                   rows.nextSource[column], rows.nextSource[column + 1]};
                            out.pixels.Put(ty, tx, antialiasColour(w, n));
                            if (job.depth && t.depth) {
                                const uint32_t d[4] = {rows.depth[column], rows.depth[column + 1],
                                                       rows.nextDepth[column], rows.nextDepth[column + 1]};
                                out.depth.Put(ty, tx, antialiasDepth(w, d));
                            }
                        }
                        if (t.commit && job.selection && t.canvasPixels) {
                            const int cx = X - t.canvasH, cy = Y - t.canvasV;
                            if (cx < 0 || cy < 0 || cx >= t.canvasWidth || cy >= t.canvasHeight) continue;
                            uint32_t selected;
                            if (pv.moveOnly) {
                                selected = rows.selection[column] >> 24;
                            } else {
                                const int i = subCellIndex(16 * k1 / (k1 - k2));
                                const int j = subCellIndex(16 * r1 / (r1 - r2));
                                const uint32_t n[4] = {rows.selection[column], rows.selection[column + 1],
                                                       rows.nextSelection[column], rows.nextSelection[column + 1]};
                                selected = weightedByte(s.aaTable[16 * i + j], n, 24);
                            }
                            out.selection.Put(cy, cx, selected << 24);
                        }
                    }
                }
            }
        }
        leftLine = nextLeft;
    }
}

// A frame whose corners turn the same way all round: its row lines do not
// cross inside it, so bands meet only along their shared lines.
bool strictlyConvex(const CHandles& h) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const CHandles::CNode& a = h.corners[i];
        const CHandles::CNode& b = h.corners[(i + 1) % 4];
        const CHandles::CNode& c = h.corners[(i + 2) % 4];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const int turn = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (turn == 0 || (sign != 0 && turn != sign)) return false;
        sign = turn;
    }
    return true;
}

// A frame that is the source rectangle moved, flipped or turned by quarter
// turns onto whole pixels: source pixel (u, v) of the rectangle covers the
// target pixel (x0 + ux * u + vx * v, y0 + uy * u + vy * v), each axis step
// one of (1, 0), (-1, 0), (0, 1), (0, -1).
struct PixelTurn {
    int x0 = 0, y0 = 0;
    int ux = 1, uy = 0, vx = 0, vy = 1;
    bool identity() const { return ux == 1 && uy == 0 && vx == 0 && vy == 1; }
    int X(int u, int v) const { return x0 + ux * u + vx * v; }
    int Y(int u, int v) const { return y0 + uy * u + vy * v; }
};

// The whole pixel a frame corner lies on, or false off the pixel grid and
// beyond the documents' reach.
bool wholePixel(const CDoublePoint& p, int& x, int& y) {
    const double rx = std::round(p.x), ry = std::round(p.y);
    if (std::fabs(p.x - rx) > 1e-9 || std::fabs(p.y - ry) > 1e-9 || std::fabs(rx) > 65536 || std::fabs(ry) > 65536)
        return false;
    x = int(rx);
    y = int(ry);
    return true;
}

bool wholePixelTurn(const CDistortSettings& s, const Rect& r, PixelTurn& turn) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    int c[4][2];
    const CDoublePoint* corners[4] = {&s.corner0, &s.corner1, &s.corner2, &s.corner3};
    for (int i = 0; i < 4; ++i)
        if (!wholePixel(*corners[i], c[i][0], c[i][1])) return false;
    if (w <= 0 || h <= 0) return false;
    // The top edge is w steps of one axis, the left edge h steps of the
    // other, and the bottom-right corner closes the rectangle.
    const int tx = c[1][0] - c[0][0], ty = c[1][1] - c[0][1], lx = c[3][0] - c[0][0], ly = c[3][1] - c[0][1];
    if ((tx != 0) == (ty != 0) || (lx != 0) == (ly != 0) || (tx != 0) == (lx != 0)) return false;
    if (std::abs(tx + ty) != w || std::abs(lx + ly) != h) return false;
    if (c[2][0] != c[1][0] + lx || c[2][1] != c[1][1] + ly) return false;
    turn.ux = tx / w;
    turn.uy = ty / w;
    turn.vx = lx / h;
    turn.vy = ly / h;
    // A pixel is named by its top-left corner: a step to the left or up
    // covers the pixel before the corner it starts from.
    turn.x0 = c[0][0] + std::min(turn.ux, 0) + std::min(turn.vx, 0);
    turn.y0 = c[0][1] + std::min(turn.uy, 0) + std::min(turn.vy, 0);
    return true;
}

// The copy of a moved, flipped or turned rectangle: every word of the
// preview's stores to the destination pixel it covers, and the selection's
// top bytes into the canvas, in strips of source rows whose writes are
// gathered into runs along the target rows.
void copyTurnedPixels(const CPreview& pv, const DistortTarget& t, bool selection, const PixelTurn& turn) {
    constexpr int kStripRows = 256;
    const int width = pv.width;
    std::vector<uint32_t> pixels(size_t(width) + 1), depth(size_t(width) + 1), selected(size_t(width) + 1);
    const bool withDepth = t.depth != nullptr && pv.sourceDepth != nullptr;
    const bool withSelection = selection && t.canvasPixels != nullptr && pv.savedCanvas != nullptr;
    BandWriter out;
    for (int first = 0; first < pv.height; first += kStripRows) {
        const int last = std::min(first + kStripRows, pv.height) - 1;
        const int rowA = turn.Y(0, first), rowB = turn.Y(width - 1, last);
        const int top = std::min(rowA, rowB), rows = std::abs(rowA - rowB) + 1;
        out.pixels.Begin(t.pixels, false, top + t.dy, rows);
        out.depth.Begin(withDepth ? t.depth : nullptr, false, top + t.dy, rows);
        out.selection.Begin(withSelection ? t.canvasPixels : nullptr, true, top - t.canvasV, rows);
        for (int v = first; v <= last; ++v) {
            readBandRow(pv.sourcePixels, v, width, pixels.data());
            if (withDepth) readBandRow(pv.sourceDepth, v, width, depth.data());
            if (withSelection) readBandRow(pv.savedCanvas, v, width, selected.data());
            for (int u = 0; u < width; ++u) {
                const int X = turn.X(u, v), Y = turn.Y(u, v);
                const int tx = X + t.dx, ty = Y + t.dy;
                if (ty >= 0 && ty < t.limitY && tx >= 0 && tx < t.limitX) {
                    out.pixels.Put(ty, tx, pixels[size_t(u)]);
                    if (withDepth) out.depth.Put(ty, tx, depth[size_t(u)]);
                }
                const int cx = X - t.canvasH, cy = Y - t.canvasV;
                if (withSelection && cx >= 0 && cy >= 0 && cx < t.canvasWidth && cy < t.canvasHeight)
                    out.selection.Put(cy, cx, selected[size_t(u)] & 0xFF000000u);
            }
        }
        out.Flush();
    }
}

} // namespace

std::size_t getThreadCount() {
    static std::once_flag once;
    static std::size_t count = 1;
    std::call_once(once, [] { count = std::size_t(std::max(1, omp_get_max_threads())); });
    return count;
}

double PerspectifyNormalizedCoordinate(double n, double f, double t) {
    if (t < 0 || t > 1 || std::fabs(n - f) < kTol) return t;
    const double g = (1 / (t * (1 / f - 1 / n) + 1 / n) - n) / (f - n);
    return std::clamp(g, 0.0, 1.0);
}

CDoublePoint DistortPoint(const CHandles& h, int x, int y) {
    const Rect& r = h.startRect;
    const CDoublePoint same{double(x), double(y)};
    if (r.left >= r.right || r.top >= r.bottom) return same;
    const CDoublePoint C0{h.corners[0].x, h.corners[0].y}, C1{h.corners[1].x, h.corners[1].y};
    const CDoublePoint C2{h.corners[2].x, h.corners[2].y}, C3{h.corners[3].x, h.corners[3].y};
    const CDoublePoint top{C1.x - C0.x, C1.y - C0.y}, bottom{C2.x - C3.x, C2.y - C3.y};
    const CDoublePoint left{C3.x - C0.x, C3.y - C0.y}, right{C2.x - C1.x, C2.y - C1.y};
    double ty = std::clamp(double(y - r.top) / (r.bottom - r.top), 0.0, 1.0);
    ty = PerspectifyNormalizedCoordinate(edgeLength(top), edgeLength(bottom), ty);
    const CDoubleLine row = lineThroughPoints(pointAlong(C0, left, ty), pointAlong(C1, right, ty));
    if (row.invalid) return same;
    double tx = std::clamp(double(x - r.left) / (r.right - r.left), 0.0, 1.0);
    tx = PerspectifyNormalizedCoordinate(edgeLength(left), edgeLength(right), tx);
    const CDoubleLine column = lineThroughPoints(pointAlong(C0, top, tx), pointAlong(C3, bottom, tx));
    if (column.invalid) return same;
    CDoublePoint p = same;
    if (!p.LinesIntersect(row, column)) return same;
    return p;
}

void DistortInit(CDistortSettings& s, const CPreview& preview, const CHandles& handles) {
    const Rect& r = preview.sourceRect;
    const CDoublePoint P0 = DistortPoint(handles, r.left, r.top), P1 = DistortPoint(handles, r.right, r.top);
    const CDoublePoint P2 = DistortPoint(handles, r.right, r.bottom), P3 = DistortPoint(handles, r.left, r.bottom);
    s.corner0 = P0;
    s.corner1 = P1;
    s.corner2 = P2;
    s.corner3 = P3;
    s.leftEdge = {P3.x - P0.x, P3.y - P0.y};
    s.rightEdge = {P2.x - P1.x, P2.y - P1.y};
    s.topEdge = {P1.x - P0.x, P1.y - P0.y};
    s.bottomEdge = {P2.x - P3.x, P2.y - P3.y};
    s.topLength = edgeLength(s.topEdge);
    s.bottomLength = edgeLength(s.bottomEdge);
    s.leftLength = edgeLength(s.leftEdge);
    s.rightLength = edgeLength(s.rightEdge);
    s.width = preview.width;
    s.height = preview.height;
    s.left = r.left;
    s.right = r.right;
    s.top = r.top;
    s.bottom = r.bottom;
    if (s.left < 0) {
        s.left = 0;
        s.right = int16_t(s.width);
    }
    if (s.top < 0) {
        s.top = 0;
        s.bottom = int16_t(s.height);
    }
    s.firstRow = s.top;
    const double t = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, 0.0);
    s.firstLinePoint = pointAlong(P0, s.leftEdge, t);
}

void DistortInitAATable(CDistortSettings& s) {
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            int32_t* w = s.aaTable[16 * i + j];
            w[0] = (31 - 2 * i) * (31 - 2 * j);
            w[1] = (2 * i + 1) * (31 - 2 * j);
            w[2] = (31 - 2 * i) * (2 * j + 1);
            w[3] = (2 * i + 1) * (2 * j + 1);
        }
}

DistortResult ApplyDistort(CPreview& preview, const CHandles& handles, picture* c, picture* destination,
                           int16_t dx, int16_t dy, int32_t step, bool selection) {
    if (!preview.HasPixels() || preview.width <= 0 || preview.height <= 0 || step <= 0)
        return DistortResult::nothing;
    const unsigned threads = preview.ThreadCount();
    for (unsigned k = 0; k < threads; ++k) {
        RowBuffers unused;
        if (!preview.GetBuffersOf(k, unused)) return DistortResult::noRowBuffers;
    }
    if (threads == 0) return DistortResult::noRowBuffers;
    CDistortSettings s;
    DistortInit(s, preview, handles);
    DistortTarget target;
    if (destination) {
        DistortInitAATable(s);
        target.commit = true;
        target.pixels = destination->pixel_db.get();
        target.depth = destination->depth_db.valid() ? destination->depth_db.get() : nullptr;
        target.dx = dx;
        target.dy = dy;
        target.limitX = destination->width;
        target.limitY = destination->height;
        if (c) {
            target.canvasPixels = c->pixel_db.get();
            target.canvasH = c->h;
            target.canvasV = c->v;
            target.canvasWidth = c->width;
            target.canvasHeight = c->height;
        }
    } else {
        layer* into = preview.previewLayer;
        if (into == nullptr || preview.canvas_ == nullptr) return DistortResult::nothing;
        target.pixels = into->pixel_db.get();
        target.depth = into->depth_db.valid() ? into->depth_db.get() : nullptr;
        target.dx = -into->h;
        target.dy = -into->v;
        target.limitX = preview.canvas_->width;
        target.limitY = preview.canvas_->height;
    }
    const DistortJob job{preview, s, target, step, selection && destination != nullptr, preview.HasDepth()};
    // A move, flip or quarter turn onto whole pixels takes every pixel
    // exactly, as the Flip and Rotate commands do. A frame brought back to
    // where it started by other drags is left to the antialiased pass.
    PixelTurn turn;
    if (destination && wholePixelTurn(s, preview.sourceRect, turn) && (preview.moveOnly || !turn.identity())) {
        copyTurnedPixels(preview, target, job.selection, turn);
        return DistortResult::done;
    }
    const int bands = (step + s.height - 1) / step;

    if (!strictlyConvex(handles)) {
        // A folded frame can lay far-apart bands over each other: drawn in
        // band order on one thread, the later band decides, as it does at
        // any thread count.
        RowBuffers rows;
        preview.GetBuffersOf(0, rows);
        BandWriter out;
        for (int e = 0; e < bands; ++e) {
            renderBand(job, e, rows, false, out);
            out.Flush();
        }
        return DistortResult::done;
    }
    // Every band but the last two leaves the pixels on its lower line to the
    // next band, so no two bands write the same pixel and the threads may
    // run in any order. The last two run in order after the others, so the
    // last band's excluded bottom row cannot lose a pixel its neighbour drew.
    const int parallelBands = std::max(bands - 2, 0);
#pragma omp parallel num_threads(int(threads))
    {
        RowBuffers rows;
        preview.GetBuffersOf(unsigned(omp_get_thread_num()), rows);
        BandWriter out;
#pragma omp for schedule(static)
        for (int e = 0; e < parallelBands; ++e) {
            renderBand(job, e, rows, true, out);
            out.Flush();
        }
    }
    RowBuffers rows;
    preview.GetBuffersOf(0, rows);
    BandWriter out;
    for (int e = parallelBands; e < bands; ++e) {
        renderBand(job, e, rows, false, out);
        out.Flush();
    }
    return DistortResult::done;
}

void AlphaBlend(uint32_t* dst, uint32_t src) {
    const float ad = 1.0f - float(*dst >> 24) / 255.0f;
    const float as = 1.0f - float(src >> 24) / 255.0f;
    const float a = ad + as * (1.0f - ad);
    uint32_t out = uint32_t((1.0f - a) * 255.0f) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float d = float((*dst >> shift) & 0xFFu) / 255.0f, v = float((src >> shift) & 0xFFu) / 255.0f;
        const uint32_t channel = a > 0 ? uint32_t((d * ad + v * as * (1.0f - ad)) * 255.0f / a) : 0u;
        out |= std::min(channel, 255u) << shift;
    }
    *dst = out;
}

} // namespace Zantiq::Orvella::Transform
