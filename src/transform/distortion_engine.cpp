// The distortion engine: perspective-spaced grid lines through the frame,
// forward mapping of every source cell, antialiasing from a weight table,
// and the bands of rows spread over OpenMP threads.
#include "transform/distortion_engine.h"

#include <omp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "picture/canvas.h"
#include "picture/impasto_shading.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "rip/picture_database.h"
#include "rip/tile_manager.h"
#include "transform/double_geometry.h"
#include "transform/transform_handles.h"
#include "transform/transform_preview.h"
#include "utility/memory_blocks.h"
#include "utility/simd_forms.h"
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>

namespace RIP = Zantiq::Orvella::RIP;
#endif

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Transform {
namespace {

constexpr double kTol = kDoubleTolerance;

// The slot of a small cache that `holds` accepts or, when none does, the one
// used least recently, for the caller to fill again (`found` says which);
// either way stamped with the next tick of `clock` in its `used`.
template <class Slot, size_t N, class Holds>
Slot& RecentSlot(Slot (&slots)[N], unsigned& clock, Holds holds, bool& found) {
    ++clock;
    Slot* oldest = &slots[0];
    for (Slot& s : slots) {
        if (holds(s)) {
            s.used = clock;
            found = true;
            return s;
        }
        if (s.used < oldest->used) oldest = &s;
    }
    oldest->used = clock;
    found = false;
    return *oldest;
}

CDoublePoint pointAlong(const CDoublePoint& origin, const CDoublePoint& edge, double t) {
    return {origin.x + t * edge.x, origin.y + t * edge.y};
}

double edgeLength(const CDoublePoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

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
    RIP::IPictureDatabase* pixels = nullptr;
    RIP::IPictureDatabase* depth = nullptr;
    int dx = 0, dy = 0;          // target point + (dx, dy) = store position
    int limitX = 0, limitY = 0;  // the target point (commit: store position) must lie below these
    bool commit = false;
    // The canvas selection moved along in a commit.
    RIP::IPictureDatabase* canvasPixels = nullptr;
    int canvasH = 0, canvasV = 0, canvasWidth = 0, canvasHeight = 0;
    // Where the pixels go over clear words (store positions).
    ClearUnder overClear;
    // A run of pixels about to go to store row `row` from `column`, laid
    // over clear words where they go there.
    void OverClear(int row, int column, uint32_t* words, int count) const {
        if (row < overClear.top || row >= overClear.bottom) return;
        const int a = std::max(column, overClear.left), b = std::min(column + count, overClear.right);
        if (a < b) OverInPlace(words + (a - column), nullptr, b - a);
    }
};

struct DistortJob {
    const CPreview& preview;
    const CDistortSettings& s;
    const DistortTarget& target;
    int32_t step;
    bool selection;
    bool depth;
};

void readBandRow(RIP::IPictureDatabase* db, int row, int width, uint32_t* out) {
    if (!tile_store::get_row(db, row, 0, width, out)) std::fill(out, out + width, 0xFF000000u);
    out[width] = out[width - 1];
}

// The weights sum to 1024, so a sum of 255 times them fits 32 bits.
uint32_t weightedByte(const int32_t* w, const uint32_t n[4], int shift) {
    uint32_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += uint32_t(w[k]) * ((n[k] >> shift) & 0xFFu);
    return sum >> 10;
}

uint32_t antialiasColour(const int32_t* w, const uint32_t n[4]) {
    uint32_t r = 0, g = 0, b = 0, total = 0;
    for (int k = 0; k < 4; ++k) {
        if ((n[k] >> 24) >= 255) continue;
        r += uint32_t(w[k]) * ((n[k] >> 16) & 0xFFu);
        g += uint32_t(w[k]) * ((n[k] >> 8) & 0xFFu);
        b += uint32_t(w[k]) * (n[k] & 0xFFu);
        total += uint32_t(w[k]);
    }
    uint32_t colour = 0;
    if (total == 1024) colour = (r >> 10) << 16 | (g >> 10) << 8 | (b >> 10); // no neighbour clear
    else if (total) colour = (r / total) << 16 | (g / total) << 8 | (b / total);
    return weightedByte(w, n, 24) << 24 | colour;
}

// Each byte of the four words weighted by w (summing to 1024), truncated:
// antialiasColour's word when no neighbour is clear.
inline uint32_t weightedWord(const int32_t* w, const uint32_t n[4]) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Bytes of the first two words side by side as 16-bit lanes, then of the
    // last two; madd sums each channel's pair with its two weights.
    const __m128i a = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(n[0])), _mm_cvtsi32_si128(int(n[1]))), zero);
    const __m128i b = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(n[2])), _mm_cvtsi32_si128(int(n[3]))), zero);
    const __m128i w01 = _mm_set1_epi32(int(uint32_t(w[1]) << 16 | uint32_t(w[0])));
    const __m128i w23 = _mm_set1_epi32(int(uint32_t(w[3]) << 16 | uint32_t(w[2])));
    const __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(a, w01), _mm_madd_epi16(b, w23)), 10);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
    return uint32_t(_mm_cvtsi128_si32(bytes));
#else
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) out |= weightedByte(w, n, shift) << shift;
    return out;
#endif
}

uint32_t antialiasDepth(const int32_t* w, const uint32_t n[4]) {
    uint64_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += uint64_t(w[k]) * n[k];
    return uint32_t(sum >> 10);
}

// One band's writes into a store, gathered into runs along each row and
// written when a run breaks or the band ends: the store ends with the same
// words as when they are written one at a time, in far fewer store calls.
// A run grows to the right and to the left, so a mirrored frame, whose
// cells go from right to left, gathers its rows too. With `topByteOnly`
// only the top byte of each word is replaced.
class RowRuns {
public:
    // With `over`, the runs are laid over clear words where its commit's
    // pixels go over them.
    void Begin(RIP::IPictureDatabase* db, bool topByteOnly, int firstRow, int rowCount, const DistortTarget* over = nullptr) {
        Flush();
        mDb = db;
        mTopByteOnly = topByteOnly;
        mOver = over;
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
        if (!mTopByteOnly && mOver != nullptr) {
            mScratch.assign(words, words + count);
            mOver->OverClear(row, column, mScratch.data(), count);
            (void)mDb->pb_put(short(row), short(column), short(count), mScratch.data());
            return;
        }
        if (!mTopByteOnly) {
            (void)mDb->pb_put(short(row), short(column), short(count), words);
            return;
        }
        mScratch.resize(size_t(count));
        if (mDb->pb_get(short(row), short(column), short(count), mScratch.data()) != RIP::PixelStatus::done) return;
        for (int i = 0; i < count; ++i) mScratch[size_t(i)] = (mScratch[size_t(i)] & 0x00FFFFFFu) | (words[i] & 0xFF000000u);
        (void)mDb->pb_put(short(row), short(column), short(count), mScratch.data());
    }

    RIP::IPictureDatabase* mDb = nullptr;
    bool mTopByteOnly = false;
    const DistortTarget* mOver = nullptr;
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
    CDoubleLine upper = LineThroughPoints(pointAlong(s.corner0, s.leftEdge, p1), pointAlong(s.corner1, s.rightEdge, p1));
    const CDoublePoint lowerLeft = pointAlong(s.corner0, s.leftEdge, p2);
    CDoubleLine lower = LineThroughPoints(lowerLeft, pointAlong(s.corner1, s.rightEdge, p2));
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
        out.pixels.Begin(t.pixels, false, first + t.dy, rowsReached, &t);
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
    CDoubleLine leftLine = LineThroughPoints(s.corner0, s.corner3);
    for (int x = s.left, remaining = width; remaining > 0; x += step, remaining -= step) {
        const double tr = std::min(double(x + step - s.left) / width, 1.0);
        const double pr = PerspectifyNormalizedCoordinate(s.leftLength, s.rightLength, tr);
        const CDoublePoint rightTop = pointAlong(s.corner0, s.topEdge, pr);
        CDoubleLine rightLine = LineThroughPoints(rightTop, pointAlong(s.corner3, s.bottomEdge, pr));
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
    if (turn.uy == 0 && turn.vx == 0) {
        // A move or a mirror keeps each source row in one target row: the
        // row, reversed when mirrored, is written whole.
        std::vector<uint32_t> line(pixels.size()), scratch(pixels.size());
        const int left = std::min(turn.X(0, 0), turn.X(width - 1, 0));
        const auto lineOf = [&](const std::vector<uint32_t>& words) {
            if (turn.ux > 0) std::copy(words.begin(), words.begin() + width, line.begin());
            else std::reverse_copy(words.begin(), words.begin() + width, line.begin());
        };
        // The part of the line at target columns [left, left + width) that
        // lies in [0, limit) after the shift.
        const auto clip = [&](int shift, int limit, int& from, int& count) {
            from = std::max(0, -(left + shift));
            count = std::min(width, limit - (left + shift)) - from;
            return count > 0;
        };
        // The pixels go target tile by target tile, each run laid over clear
        // where it goes over clear words; a row that cannot be read is clear.
        int from = 0, count = 0;
        if (clip(t.dx, t.limitX, from, count)) {
            const int column = left + t.dx + from;
            const int rowA = turn.Y(0, 0) + t.dy, rowB = turn.Y(0, pv.height - 1) + t.dy;
            const int top = std::max(0, std::min(rowA, rowB)), bottom = std::min(t.limitY, std::max(rowA, rowB) + 1);
            // Line position i shows source column i, or width - 1 - i when
            // mirrored; target row Y shows source row (Y - dy - y0) * vy.
            const int sourceTop = turn.vy > 0 ? top - t.dy - turn.y0 : turn.y0 + t.dy - (bottom - 1);
            const int sourceLeft = turn.ux > 0 ? from : width - from - count;
            const auto overClear = [](void* target, int row, int x, unsigned int* words, int n) {
                static_cast<const DistortTarget*>(target)->OverClear(row, x, words, n);
            };
            (void)tile_store::copy_block(pv.sourcePixels, sourceTop, sourceLeft, bottom - top, count, t.pixels, top,
                                         column, turn.ux < 0, turn.vy < 0, 0xFF000000u, overClear,
                                         const_cast<DistortTarget*>(&t));
        }
        for (int v = 0; (withDepth || withSelection) && v < pv.height; ++v) {
            const int Y = turn.Y(0, v);
            if (withDepth && Y + t.dy >= 0 && Y + t.dy < t.limitY && clip(t.dx, t.limitX, from, count)) {
                readBandRow(pv.sourceDepth, v, width, depth.data());
                lineOf(depth);
                (void)tile_store::put_row(t.depth, Y + t.dy, left + t.dx + from, count, line.data() + from);
            }
            const int cy = Y - t.canvasV;
            if (withSelection && cy >= 0 && cy < t.canvasHeight && clip(-t.canvasH, t.canvasWidth, from, count)) {
                readBandRow(pv.savedCanvas, v, width, selected.data());
                lineOf(selected);
                const int cx = left - t.canvasH + from;
                if (tile_store::get_row(t.canvasPixels, cy, cx, count, scratch.data())) {
                    for (int i = 0; i < count; ++i)
                        scratch[size_t(i)] = (scratch[size_t(i)] & 0x00FFFFFFu) | (line[size_t(from + i)] & 0xFF000000u);
                    (void)tile_store::put_row(t.canvasPixels, cy, cx, count, scratch.data());
                }
            }
        }
        return;
    }
    BandWriter out;
    for (int first = 0; first < pv.height; first += kStripRows) {
        const int last = std::min(first + kStripRows, pv.height) - 1;
        const int rowA = turn.Y(0, first), rowB = turn.Y(width - 1, last);
        const int top = std::min(rowA, rowB), rows = std::abs(rowA - rowB) + 1;
        out.pixels.Begin(t.pixels, false, top + t.dy, rows, &t);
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

// The grid of a convex frame worked out once: every row and column line as
// renderBand computes it, so a pass over the target pixels classifies each
// pixel with the very numbers the cells would, and gets the same words.
struct FrameGrid {
    std::vector<CDoubleLine> rows;    // band e lies between rows[e] and rows[e + 1]
    std::vector<CDoubleLine> columns; // cell column k between columns[k] and columns[k + 1]
    std::vector<double> rowT, columnT; // the clamped parameters of those lines
    int bands = 0, cells = 0;
};

bool buildFrameGrid(const CDistortSettings& s, int32_t step, FrameGrid& g) {
    g.bands = (step + s.height - 1) / step;
    g.cells = (step + s.width - 1) / step;
    g.rows.resize(size_t(g.bands) + 1);
    g.rowT.resize(size_t(g.bands) + 1);
    for (int e = 0; e <= g.bands; ++e) {
        const double t = std::min(double(e * step) / s.height, 1.0);
        const double p = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, t);
        g.rowT[size_t(e)] = t;
        g.rows[size_t(e)] = LineThroughPoints(pointAlong(s.corner0, s.leftEdge, p), pointAlong(s.corner1, s.rightEdge, p));
        if (g.rows[size_t(e)].invalid) return false;
    }
    g.columns.resize(size_t(g.cells) + 1);
    g.columnT.resize(size_t(g.cells) + 1);
    g.columns[0] = LineThroughPoints(s.corner0, s.corner3);
    g.columnT[0] = 0;
    for (int k = 1; k <= g.cells; ++k) {
        const double t = std::min(double(k * step) / s.width, 1.0);
        const double p = PerspectifyNormalizedCoordinate(s.leftLength, s.rightLength, t);
        g.columnT[size_t(k)] = t;
        g.columns[size_t(k)] = LineThroughPoints(pointAlong(s.corner0, s.topEdge, p), pointAlong(s.corner3, s.bottomEdge, p));
    }
    for (const CDoubleLine& l : g.columns)
        if (l.invalid) return false;
    return true;
}

double lineValue(const CDoubleLine& l, int X, int Y) { return l.a * X + l.b * Y + l.c; }

// The crossings of the grid's row and column lines that the last cells
// tested needed, kept for their neighbours (a crossing is the same point
// for each of the four cells around it).
class GridCrossings {
public:
    explicit GridCrossings(const FrameGrid& g) : mGrid(g) {}
    bool At(int e, int k, CDoublePoint& p) {
        Entry& entry = mEntries[(unsigned(e) * 2654435761u + unsigned(k)) & (kEntries - 1)];
        if (entry.e != e || entry.k != k) {
            entry.e = e;
            entry.k = k;
            entry.exists = entry.point.LinesIntersect(mGrid.rows[size_t(e)], mGrid.columns[size_t(k)]);
        }
        p = entry.point;
        return entry.exists;
    }

private:
    static constexpr unsigned kEntries = 1024;
    struct Entry {
        int e = -1, k = -1;
        bool exists = false;
        CDoublePoint point;
    };
    const FrameGrid& mGrid;
    Entry mEntries[kEntries];
};

// Whether cell (k, e) draws target pixel (X, Y), tested as renderBand tests
// it: the four line tests, for a band that leaves its lower line to the
// next that line, and the cell's truncated box.
bool cellDraws(const FrameGrid& g, GridCrossings& crossings, int k, int e, int X, int Y, bool yieldsLowerLine,
               double& r1, double& r2, double& k1, double& k2) {
    const CDoubleLine& upper = g.rows[size_t(e)];
    const CDoubleLine& lower = g.rows[size_t(e) + 1];
    const CDoubleLine& left = g.columns[size_t(k)];
    const CDoubleLine& right = g.columns[size_t(k) + 1];
    r1 = lineValue(upper, X, Y);
    r2 = lineValue(lower, X, Y);
    if (!betweenLines(r1, r2)) return false;
    if (yieldsLowerLine && std::fabs(r2) < kTol) return false;
    k1 = lineValue(left, X, Y);
    k2 = lineValue(right, X, Y);
    if (!betweenLines(k1, k2)) return false;
    CDoublePoint q[4];
    if (!(crossings.At(e, k, q[0]) && crossings.At(e, k + 1, q[1]) && crossings.At(e + 1, k + 1, q[2]) &&
          crossings.At(e + 1, k, q[3])))
        return false;
    int maxY = 0, minY = 0, minX = 0, maxX = 0;
    GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, q);
    if (g.columnT[size_t(k) + 1] == 1.0) --maxX;
    if (g.rowT[size_t(e) + 1] == 1.0) --maxY;
    return X >= minX && X <= maxX && Y >= minY && Y <= maxY;
}

// The parameter p in [0, 1] of the line of a family through a point: the
// family's line at p runs from a + p * da to b + p * db. Solves the cross
// product's quadratic in p; NaN when no line of the family comes near.
double familyParameter(const CDoublePoint& a, const CDoublePoint& da, const CDoublePoint& b, const CDoublePoint& db,
                       double X, double Y) {
    const double ex = b.x - a.x, ey = b.y - a.y, fx = db.x - da.x, fy = db.y - da.y;
    const double wx = X - a.x, wy = Y - a.y;
    // cross(e + p f, w - p da) = 0
    const double A = -(fx * da.y - fy * da.x);
    const double B = (fx * wy - fy * wx) - (ex * da.y - ey * da.x);
    const double C = ex * wy - ey * wx;
    if (std::fabs(A) <= 1e-12 * (std::fabs(B) + 1e-300)) return B != 0 ? -C / B : std::nan("");
    const double disc = B * B - 4 * A * C;
    if (disc < 0) return std::nan("");
    const double root = std::sqrt(disc);
    const double q = B >= 0 ? -0.5 * (B + root) : -0.5 * (B - root);
    const double p1 = q / A, p2 = q != 0 ? C / q : p1;
    return std::fabs(p1 - 0.5) <= std::fabs(p2 - 0.5) ? p1 : p2;
}

// The parameter t whose perspective spacing is p: the inverse of
// PerspectifyNormalizedCoordinate inside [0, 1].
double unperspectify(double n, double f, double p) {
    if (std::fabs(n - f) < kTol) return p;
    const double length = n + p * (f - n);
    return (1 / length - 1 / n) / (1 / f - 1 / n);
}

// Commits and previews of a convex frame drawn by going over the target
// pixels: each finds its cell from the frame's inverse, and the words are
// those renderBand writes. False when the frame is too small or too thin
// for the inverse to tell the cells apart with room to spare (renderBand
// draws it then).
constexpr double kSubCellMargin = 1e-5;

// The words of a source store that the cells read, every step-th of every
// step-th row, in one block of rows (a row that cannot be read is clear, as
// renderBand reads it). The block asks for huge pages: a turned frame reads
// across many rows at each target row.
class SourcePlane {
public:
    SourcePlane() = default;
    SourcePlane(const SourcePlane&) = delete;
    SourcePlane& operator=(const SourcePlane&) = delete;
    ~SourcePlane() { Keep(mWords); }
    bool Read(RIP::IPictureDatabase* db, int width, int height, int step) {
        const int columns = (width + step - 1) / step, rows = (height + step - 1) / step;
        const size_t bytes = size_t(columns) * size_t(rows) * sizeof(uint32_t);
        mWords = Reuse(bytes);
        if (mWords == nullptr) {
            mWords = static_cast<uint32_t*>(Utility::NewMappedBlock(bytes));
            if (mWords == nullptr) return false;
            Utility::AdviseHugePages(mWords, bytes);
        }
        std::vector<uint32_t> whole(step > 1 ? size_t(width) : 0);
        for (int r = 0; r < rows; ++r) {
            uint32_t* row = mWords + size_t(r) * size_t(columns);
            uint32_t* into = step > 1 ? whole.data() : row;
            if (!tile_store::get_row(db, r * step, 0, width, into)) std::fill(into, into + width, 0xFF000000u);
            if (step > 1)
                for (int k = 0; k < columns; ++k) row[k] = whole[size_t(k) * size_t(step)];
        }
        return true;
    }
    const uint32_t* data() const { return mWords; }
    uint32_t operator[](size_t i) const { return mWords[i]; }

private:
    // The blocks of finished planes are kept for the next ones, so a commit
    // after a commit reads into pages that are there already rather than
    // fresh ones the system must clear first: at most a render's three
    // planes, none larger than kLargestKept.
    static constexpr size_t kKept = 3, kLargestKept = size_t(128) << 20;
    // The kept blocks go back to the system as the program ends.
    struct Kept {
        std::mutex lock;
        std::vector<void*> blocks;
        ~Kept() {
            for (void* block : blocks)
                Utility::DisposeMappedBlock(block);
        }
    };
    static Kept& kept() {
        static Kept k;
        return k;
    }
    // The smallest kept block of at least `bytes`, or null.
    static uint32_t* Reuse(size_t bytes) {
        Kept& k = kept();
        std::lock_guard<std::mutex> hold(k.lock);
        auto best = k.blocks.end();
        for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it)
            if (Utility::MappedBlockSize(*it) >= bytes &&
                (best == k.blocks.end() ||
                 Utility::MappedBlockSize(*it) < Utility::MappedBlockSize(*best)))
                best = it;
        if (best == k.blocks.end()) return nullptr;
        void* block = *best;
        k.blocks.erase(best);
        return static_cast<uint32_t*>(block);
    }
    // Keeps a block in place of a smaller one when all places are taken; the
    // block left over goes back to the system.
    static void Keep(void* block) {
        if (block == nullptr) return;
        if (Utility::MappedBlockSize(block) <= kLargestKept) {
            Kept& k = kept();
            std::lock_guard<std::mutex> hold(k.lock);
            if (k.blocks.size() < kKept) {
                k.blocks.push_back(block);
                return;
            }
            const auto smallest =
                std::min_element(k.blocks.begin(), k.blocks.end(), [](void* a, void* b) {
                    return Utility::MappedBlockSize(a) < Utility::MappedBlockSize(b);
                });
            if (Utility::MappedBlockSize(*smallest) < Utility::MappedBlockSize(block))
                std::swap(*smallest, block);
        }
        Utility::DisposeMappedBlock(block);
    }

    uint32_t* mWords = nullptr;
};

// Where one target column (or row) of a frame whose grid lines run along the
// pixel axes falls among the cells, as the pass over the target pixels
// decides it: such a frame's line tests and cell boxes for a pixel split into
// one test of its column and one of its row. `insideSub` is the sub-cell when
// the coordinate lies well inside cell `cell` (-1 otherwise), `nearSub` the
// sub-cell from the line values of the last cell whose tests take it (-1 when
// none does); a pixel is drawn from the inside sub-cells when both of its
// coordinates have one, else from the near ones.
struct AxisCell {
    int cell = -1;
    int insideSub = -1, nearSub = -1;
};

// `value(k)` is the coordinate's value on line k, `takes(k, v1, v2)` whether
// cell k's tests take it.
template <class Value, class Takes>
AxisCell axisCell(double u, int cells, double margin, const Value& value, const Takes& takes) {
    AxisCell a;
    if (!(u > -margin && u < cells + margin)) return a;
    const int k0 = std::clamp(int(std::floor(u)), 0, cells - 1);
    const double f = u - k0;
    if (f > margin && f < 1 - margin && k0 < cells - 1) {
        const double i16 = 16 * f;
        int sub = int(i16);
        if (i16 - sub < kSubCellMargin || sub + 1 - i16 < kSubCellMargin) {
            const double v1 = value(k0), v2 = value(k0 + 1);
            sub = subCellIndex(16 * v1 / (v1 - v2));
        }
        a.cell = k0;
        a.insideSub = sub;
    }
    const int from = std::max(f < margin ? k0 - 1 : k0, 0), to = std::min(f > 1 - margin ? k0 + 1 : k0, cells - 1);
    for (int k = to; k >= from; --k) {
        const double v1 = value(k), v2 = value(k + 1);
        if (takes(k, v1, v2)) {
            a.cell = k;
            a.nearSub = subCellIndex(16 * v1 / (v1 - v2));
            break;
        }
    }
    return a;
}

// Whether the frame's corners make a rectangle with sides along the pixel
// axes (a scale, a move or a mirror): every row line of its grid is then
// horizontal and every column line vertical, exactly.
bool axisAligned(const CDistortSettings& s) {
    return s.corner0.x == s.corner3.x && s.corner1.x == s.corner2.x && s.corner0.y == s.corner1.y &&
           s.corner3.y == s.corner2.y && s.corner0.x != s.corner1.x && s.corner0.y != s.corner3.y;
}

#if defined(__SSE2__)
// The rows of a source store read where they lie, in its tiles, as
// readBandRow would read them: a row is one piece a tile column, each a
// tile's row or a constant cell's words, and a row that cannot be read is
// clear. The tiles of the last few tile rows used stay pinned, and rows
// asked for ahead are brought into the cache while others are weighted: a
// row across the tiles is many short runs far apart, too short for the
// processor to fetch ahead by itself.
class TiledRows {
public:
    // With `copyRows`, no tile stays pinned: each row asked for is copied
    // out of the tiles into one of a few kept rows, for a pool too small to
    // hold the tile rows of every thread at once.
    TiledRows(RIP::IPictureDatabase* db, int width, bool copyRows = false)
        : mDb(db), mWidth(width), mAcross((width + RIP::kTileSize - 1) / RIP::kTileSize), mClear(size_t(RIP::kTileSize), 0xFF000000u),
          mCopy(copyRows) {}
    int Pieces() const { return mAcross; }
    int Width() const { return mWidth; }
    // The words of piece k: columns [k * kTileSize, k * kTileSize + Count(k)).
    int Count(int k) const { return std::min(RIP::kTileSize, mWidth - k * RIP::kTileSize); }
    // Source row r, a pointer a piece into `pieces`.
    void Row(int r, const uint32_t** pieces) {
        if (mCopy) {
            const uint32_t* words = Copied(r);
            for (int k = 0; k < mAcross; ++k) pieces[k] = words + size_t(k) * RIP::kTileSize;
            return;
        }
        const Band& band = Pinned(r / RIP::kTileSize);
        if (band.starved) {
            // The pool had no tile without waiting for a pin, perhaps one of
            // this thread's own: from here on rows are copied, one tile
            // pinned at a time.
            mCopy = true;
            const uint32_t* words = Copied(r);
            for (int k = 0; k < mAcross; ++k) pieces[k] = words + size_t(k) * RIP::kTileSize;
            return;
        }
        const size_t offset = size_t(r % RIP::kTileSize) * RIP::kTileSize;
        for (int k = 0; k < mAcross; ++k)
            pieces[k] = band.failed ? mClear.data()
                        : band.words[size_t(k)] ? band.words[size_t(k)] + offset
                                                : band.constants.data() + size_t(k) * RIP::kTileSize;
    }
    // Row r whole into `out`, with the word past its end repeating its last.
    void Copy(int r, uint32_t* out) {
        const uint32_t* pieces[kMaxPieces];
        Row(r, pieces);
        for (int k = 0; k < mAcross; ++k) std::memcpy(out + k * RIP::kTileSize, pieces[k], size_t(Count(k)) * 4);
        out[mWidth] = out[mWidth - 1];
    }
    static constexpr int kMaxPieces = (1 << 15) / RIP::kTileSize + 1;

private:
    // One tile row's pinned tiles (null words for a constant cell, whose
    // words are in `constants`); failed when a tile could not be had.
    struct Band {
        int index = -1;
        unsigned used = 0;
        bool failed = false;
        bool starved = false; // a tile could be had only by waiting for a pin
        std::vector<RIP::TilePin> pins;
        std::vector<const uint32_t*> words;
        std::vector<uint32_t> constants;
    };
    const Band& Pinned(int index) {
        bool found = false;
        Band& b = RecentSlot(
            mBands, mClock, [index](const Band& s) { return s.index == index; }, found);
        if (found) return b;
        b.index = index;
        b.failed = false;
        b.starved = false;
        b.pins.clear();
        b.pins.resize(size_t(mAcross));
        b.words.assign(size_t(mAcross), nullptr);
        b.constants.resize(size_t(mAcross) * RIP::kTileSize);
        if (!tile_store::live(mDb) || index >= mDb->TilesDown()) {
            b.failed = true;
            return b;
        }
        mDb->ReserveForRead(index, 0, mAcross - 1);
        for (int k = 0; k < mAcross && !b.failed; ++k) {
            RIP::ITileControl* control = mDb->control_at(k, index);
            if (control == nullptr) b.failed = true;
            else if (control->Flags() & RIP::CTL_CONST)
                std::fill_n(b.constants.begin() + k * RIP::kTileSize, RIP::kTileSize, control->ConstValue());
            else if ((b.pins[size_t(k)] = mDb->RunTile(k, index, false, false, false)))
                b.words[size_t(k)] = b.pins[size_t(k)]->Data();
            else
                b.failed = b.starved = true;
        }
        if (b.failed) {
            b.pins.clear();
            // Asked for again, the band is tried afresh.
            if (b.starved) b.index = -1;
        }
        return b;
    }

    // Row r copied out of the tiles (clear where it cannot be read), the
    // rows used last kept: a row's pointers stay good while fewer than
    // kCopiedRows other rows are asked for.
    struct CopiedRow {
        int row = -1;
        unsigned used = 0;
        std::vector<uint32_t> words;
    };
    static constexpr int kCopiedRows = 8;
    const uint32_t* Copied(int r) {
        bool found = false;
        CopiedRow& c = RecentSlot(
            mRows, mClock, [r](const CopiedRow& s) { return s.row == r; }, found);
        if (found) return c.words.data();
        c.row = r;
        c.words.resize(size_t(mAcross) * RIP::kTileSize);
        if (!tile_store::live(mDb) || !tile_store::get_row(mDb, r, 0, mWidth, c.words.data()))
            std::fill(c.words.begin(), c.words.end(), 0xFF000000u);
        return c.words.data();
    }

    RIP::IPictureDatabase* mDb;
    int mWidth, mAcross;
    std::vector<uint32_t> mClear;
    bool mCopy;
    Band mBands[3];
    CopiedRow mRows[kCopiedRows];
    unsigned mClock = 0;
};

// Each source column of two rows weighted down a cell at sub-row j: (31 - 2j)
// times the upper word's channels plus (2j + 1) times the lower's, four 16-bit
// lanes a column, for columns [0, count); `clear` tells the columns where
// either word is clear. True when any column has a clear word.
// With `aheadRows` rows `ahead` (the same columns of rows to come), each of
// their cache lines is asked for as the same line of these rows is weighted.
bool weightDownCells(const uint32_t* above, const uint32_t* below, int count, int j, uint16_t* out, uint8_t* clear,
                     const uint32_t* const* ahead = nullptr, int aheadRows = 0) {
    const __m128i wa = _mm_set1_epi16(short(31 - 2 * j)), wb = _mm_set1_epi16(short(2 * j + 1));
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255), one = _mm_set1_epi8(1);
    __m128i anyClear = zero;
    int k = 0;
    // Four columns at a time: their weighted channels, and a byte of 1 for
    // each whose upper or lower word is clear.
    for (; k + 4 <= count; k += 4) {
        if ((k & 15) == 0)
            for (int n = 0; n < aheadRows; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead[n] + k), _MM_HINT_T0);
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + k));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k + 8), hi);
        const __m128i m = _mm_or_si128(_mm_cmpeq_epi32(_mm_srli_epi32(x, 24), full),
                                       _mm_cmpeq_epi32(_mm_srli_epi32(y, 24), full));
        anyClear = _mm_or_si128(anyClear, m);
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(_mm_packs_epi32(m, m), zero), one);
        const uint32_t four = uint32_t(_mm_cvtsi128_si32(bytes));
        std::memcpy(clear + k, &four, 4);
    }
    bool any = _mm_movemask_epi8(anyClear) != 0;
    for (; k < count; ++k) {
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = uint16_t((31 - 2 * j) * ((above[k] >> (8 * c)) & 0xFFu) +
                                      (2 * j + 1) * ((below[k] >> (8 * c)) & 0xFFu));
        clear[k] = std::max(above[k], below[k]) >= 0xFF000000u;
        any = any || clear[k];
    }
    return any;
}

// The word at sub-column i between the weighted columns at `v` and the next:
// weightedWord's word of the four source words, the weights being products
// of a horizontal and a vertical pair.
inline uint32_t wordAcrossCells(const uint16_t* v, int i) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    const __m128i pairs = _mm_unpacklo_epi16(x, _mm_srli_si128(x, 8));
    const __m128i w = _mm_set1_epi32(int(uint32_t(2 * i + 1) << 16 | uint32_t(31 - 2 * i)));
    const __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pairs, w), 10);
    const __m128i zero = _mm_setzero_si128();
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, zero), zero)));
}

// wordAcrossCells's four channel sums, before packing, for the weighted
// columns at `v` with the sub-column weights `w` (one pair a 32-bit lane).
inline __m128i sumsAcrossCells(const uint16_t* v, __m128i w) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, _mm_srli_si128(x, 8)), w), 10);
}
#endif

#if defined(__SSE2__) && ORVELLA_HAVE_AVX2_FORM
// weightDownCells eight columns at a time with AVX2, the same words (and the
// same lines of the rows ahead asked for): each byte of the upper row beside
// the lower's, the pairs multiplied by their weights and added in one step.
// Columns with a clear word are rare: a stretch that has one is weighted
// again by weightDownCells, which marks them.
ORVELLA_TARGET_AVX2 bool weightDownCellsWide(const uint32_t* above, const uint32_t* below, int count, int j,
                                             uint16_t* out, uint8_t* clear, const uint32_t* const* ahead,
                                             int aheadRows) {
    const __m256i w = _mm256_set1_epi16(short(uint16_t((2 * j + 1) << 8 | (31 - 2 * j))));
    const __m256i ones = _mm256_set1_epi8(-1);
    __m256i anyClear = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        if ((k & 15) == 0)
            for (int n = 0; n < aheadRows; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead[n] + k), _MM_HINT_T0);
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + k));
        // Columns 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(x, y), w);
        const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(x, y), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
        anyClear = _mm256_or_si256(anyClear, _mm256_cmpeq_epi8(_mm256_max_epu8(x, y), ones));
    }
    if (uint32_t(_mm256_movemask_epi8(anyClear)) & 0x88888888u) return weightDownCells(above, below, count, j, out, clear);
    std::memset(clear, 0, size_t(k));
    return k < count && weightDownCells(above + k, below + k, count - k, j, out + 4 * k, clear + k);
}

// sumsAcrossCells of the pixels of plans p and q, side by side.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i sumsAcrossCellsWide(const uint16_t* weighted, const __m128i* across, int32_t p,
                                                               int32_t q) {
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weighted + 4 * (p >> 5)))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weighted + 4 * (q >> 5))), 1);
    const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(across[p & 15]), across[q & 15], 1);
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(x, _mm256_srli_si256(x, 8)), w), 10);
}

// sumsAcrossCells of two pixels whose weighted columns lie side by side at
// `v`, with the same sub-column weights `w`.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i sumsOfPairWide(__m256i x, __m256i w) {
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(x, _mm256_srli_si256(x, 8)), w), 10);
}
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i sumsOfPairWide(const uint16_t* v, __m256i w) {
    return sumsOfPairWide(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)), w);
}

// Whether the eight pixels of a plan at `p` come from every second cell
// column at one sub-column, as a halving's do.
inline bool halvingEight(const int32_t* p) {
    return p[7] - p[0] == 7 * 64 && p[1] - p[0] == 64 && p[2] - p[1] == 64 && p[3] - p[2] == 64 && p[4] - p[3] == 64 &&
           p[5] - p[4] == 64 && p[6] - p[5] == 64;
}

// Eight pixels at a time with AVX2 of a run that draws every pixel from the
// weighted columns, the words of sumsAcrossCells packed: pixels q and q + 4
// share a register. The pixels done, a multiple of eight; `tops` gathers the
// bits of the words made.
ORVELLA_TARGET_AVX2 int acrossCellsWide(const uint16_t* weighted, const int32_t* plan, int count,
                                        const __m128i* across, uint32_t* out, uint32_t& tops) {
    __m256i made = _mm256_setzero_si256();
    // Where the eight pixels come from every second column with one
    // sub-column (a halving), two pixels' weighted columns lie side by side.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const int32_t* p = plan + i;
        if (halvingEight(p)) {
            const uint16_t* const v = weighted + 4 * (p[0] >> 5);
            const __m256i w = _mm256_broadcastsi128_si256(across[p[0] & 15]);
            const __m256i words = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(_mm256_packs_epi32(sumsOfPairWide(v, w), sumsOfPairWide(v + 16, w)),
                                    _mm256_packs_epi32(sumsOfPairWide(v + 32, w), sumsOfPairWide(v + 48, w))),
                order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
            made = _mm256_or_si256(made, words);
            continue;
        }
        const __m256i s0 = sumsAcrossCellsWide(weighted, across, p[0], p[4]);
        const __m256i s1 = sumsAcrossCellsWide(weighted, across, p[1], p[5]);
        const __m256i s2 = sumsAcrossCellsWide(weighted, across, p[2], p[6]);
        const __m256i s3 = sumsAcrossCellsWide(weighted, across, p[3], p[7]);
        const __m256i words = _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
        made = _mm256_or_si256(made, words);
    }
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(made), _mm256_extracti128_si256(made, 1));
    const __m128i quarter = _mm_or_si128(half, _mm_srli_si128(half, 8));
    tops |= uint32_t(_mm_cvtsi128_si32(_mm_or_si128(quarter, _mm_srli_si128(quarter, 4))));
    return i;
}

// Eight pixels of a halving straight from sixteen source columns of two rows:
// pixel q weighs columns 2q and 2q + 1, down with the sub-row weights `down`
// (weightDownCellsWide's) and across with the sub-column weights `across`,
// the words weightDownCellsWide then acrossCellsWide make, without the
// weighted columns going through memory. `brightest` keeps the bytes'
// maximum, whose alpha bytes tell a clear word.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i halvedCellsWide(const uint32_t* above, const uint32_t* below, __m256i down,
                                                           __m256i across, __m256i& brightest) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + 8));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + 8));
    brightest = _mm256_max_epu8(brightest, _mm256_max_epu8(_mm256_max_epu8(x0, y0), _mm256_max_epu8(x1, y1)));
    // Pixels 0, 1 | 2, 3 and 4, 5 | 6, 7, as 16-bit channels: each lane of
    // weighted columns c, c + 1 summed across.
    const __m256i a = _mm256_packs_epi32(sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(x0, y0), down), across),
                                         sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(x0, y0), down), across));
    const __m256i b = _mm256_packs_epi32(sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(x1, y1), down), across),
                                         sumsOfPairWide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(x1, y1), down), across));
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
}

// The drawn pixels of a halving's row straight from the source rows' pieces
// `upper` and `lower`, every pixel at sub-row `sub`: the words of the
// weighted columns, made eight at a time where eight pixels come from every
// second cell column, one at a time elsewhere. The lines of the rows `ahead`
// are asked for as the same lines of these are read. False when a word drawn
// from is clear: such a row is drawn from the weighted columns, which tell
// the pixels that need the table.
ORVELLA_TARGET_AVX2 bool halvedRowWide(const TiledRows& source, const uint32_t* const* upper,
                                       const uint32_t* const* lower, const uint32_t* const (*ahead)[TiledRows::kMaxPieces],
                                       int aheadRows, const int32_t* plan, const std::vector<std::pair<int, int>>& runs,
                                       int sub, const __m128i* across, uint32_t* out, uint32_t& tops) {
    const __m256i down = _mm256_set1_epi16(short(uint16_t((2 * sub + 1) << 8 | (31 - 2 * sub))));
    __m256i brightest = _mm256_setzero_si256(), made = _mm256_setzero_si256();
    const int width = source.Width();
    // Column c of a row, the columns past the last repeating it.
    const auto word = [width](const uint32_t* const* pieces, int c) {
        c = std::min(c, width - 1);
        return pieces[c / RIP::kTileSize][c % RIP::kTileSize];
    };
    uint32_t lone = 0, loneBrightest = 0;
    const auto onePixel = [&](int q) {
        const int c = plan[q] >> 5;
        const uint32_t a[2] = {word(upper, c), word(upper, c + 1)}, b[2] = {word(lower, c), word(lower, c + 1)};
        loneBrightest = std::max({loneBrightest, a[0], a[1], b[0], b[1]});
        uint16_t weighted[8];
        uint8_t clear[2];
        (void)weightDownCells(a, b, 2, sub, weighted, clear);
        out[q] = wordAcrossCells(weighted, plan[q] & 15);
        lone |= out[q];
    };
    for (const auto& [first, end] : runs) {
        int i = first;
        for (; i + 8 <= end; i += 8) {
            const int32_t* const p = plan + i;
            if (!halvingEight(p)) {
                for (int q = i; q < i + 8; ++q) onePixel(q);
                continue;
            }
            const int c = p[0] >> 5, k = c / RIP::kTileSize, at = c - k * RIP::kTileSize;
            for (int n = 0; n < aheadRows; ++n) _mm_prefetch(reinterpret_cast<const char*>(ahead[n][k] + at), _MM_HINT_T0);
            const __m256i w = _mm256_broadcastsi128_si256(across[p[0] & 15]);
            __m256i words;
            if (at + 16 <= source.Count(k)) {
                words = halvedCellsWide(upper[k] + at, lower[k] + at, down, w, brightest);
            } else {
                // Across a tile's edge or past the row's end.
                uint32_t a[16], b[16];
                for (int q = 0; q < 16; ++q) a[q] = word(upper, c + q), b[q] = word(lower, c + q);
                words = halvedCellsWide(a, b, down, w, brightest);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
            made = _mm256_or_si256(made, words);
        }
        for (; i < end; ++i) onePixel(i);
    }
    const uint32_t clearBytes = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(brightest, _mm256_set1_epi8(-1))));
    if ((clearBytes & 0x88888888u) != 0 || loneBrightest >= 0xFF000000u) return false;
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(made), _mm256_extracti128_si256(made, 1));
    const __m128i quarter = _mm_or_si128(half, _mm_srli_si128(half, 8));
    tops |= lone | uint32_t(_mm_cvtsi128_si32(_mm_or_si128(quarter, _mm_srli_si128(quarter, 4))));
    return true;
}

// A source row weighted across for the drawn target columns `runs` of
// `plan`: column i's four channels (31 - 2s) times the word of its cell
// column plus (2s + 1) times the next's, s its sub-column, whose bytes
// `weights` holds a column. `words` is the row with the words past its end
// repeating its last. True when a word weighted is clear.
ORVELLA_TARGET_AVX2 bool acrossRowWide(const uint32_t* words, const int32_t* plan,
                                       const std::vector<std::pair<int, int>>& runs, const uint64_t* weights,
                                       uint16_t* sums) {
    // Each channel of a column beside the same channel of the next.
    const __m256i beside = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                            8, 12, 9, 13, 10, 14, 11, 15);
    __m256i brightest = _mm256_setzero_si256();
    uint32_t loneBrightest = 0;
    const auto pair = [&](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(words + (plan[i] >> 5))); };
    for (const auto& [first, end] : runs) {
        int i = first;
        for (; i + 4 <= end; i += 4) {
            const __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(i), pair(i + 1))),
                                                      _mm_unpacklo_epi64(pair(i + 2), pair(i + 3)), 1);
            brightest = _mm256_max_epu8(brightest, x);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * i),
                                _mm256_maddubs_epi16(_mm256_shuffle_epi8(x, beside),
                                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i))));
        }
        for (; i < end; ++i) {
            const uint32_t* const w = words + (plan[i] >> 5);
            const int s = plan[i] & 15;
            loneBrightest = std::max({loneBrightest, w[0], w[1]});
            for (int c = 0; c < 4; ++c)
                sums[4 * i + c] = uint16_t((31 - 2 * s) * ((w[0] >> (8 * c)) & 0xFFu) + (2 * s + 1) * ((w[1] >> (8 * c)) & 0xFFu));
        }
    }
    const uint32_t clearBytes = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(brightest, _mm256_set1_epi8(-1))));
    return (clearBytes & 0x88888888u) != 0 || loneBrightest >= 0xFF000000u;
}

// Four target pixels from two rows weighted across, `upper` and `lower`
// weighted down with the sub-row weights `w` (one pair a 32-bit lane): pixels
// 0, 1 | 2, 3 as 16-bit channels.
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i downFourWide(const uint16_t* upper, const uint16_t* lower, __m256i w) {
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(u, l), w), 10),
                              _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(u, l), w), 10));
}

// The drawn pixels `runs` of a row from two source rows weighted across,
// weighted down at sub-row `sub`: the four products of each pixel summed as
// the weighted columns weighted across sum them, so the same words.
ORVELLA_TARGET_AVX2 void downAcrossRowsWide(const uint16_t* upper, const uint16_t* lower, int sub,
                                            const std::vector<std::pair<int, int>>& runs, uint32_t* out, uint32_t& tops) {
    const int wa = 31 - 2 * sub, wb = 2 * sub + 1;
    const __m256i w = _mm256_set1_epi32(int(uint32_t(wb) << 16 | uint32_t(wa)));
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    __m256i made = _mm256_setzero_si256();
    uint32_t lone = 0;
    for (const auto& [first, end] : runs) {
        int i = first;
        for (; i + 8 <= end; i += 8) {
            const size_t at = 4 * size_t(i);
            const __m256i words = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(downFourWide(upper + at, lower + at, w), downFourWide(upper + at + 16, lower + at + 16, w)),
                order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
            made = _mm256_or_si256(made, words);
        }
        for (; i < end; ++i) {
            uint32_t word = 0;
            for (int c = 0; c < 4; ++c)
                word |= uint32_t((wa * upper[4 * i + c] + wb * lower[4 * i + c]) >> 10) << (8 * c);
            out[i] = word;
            lone |= word;
        }
    }
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(made), _mm256_extracti128_si256(made, 1));
    const __m128i quarter = _mm_or_si128(half, _mm_srli_si128(half, 8));
    tops |= lone | uint32_t(_mm_cvtsi128_si32(_mm_or_si128(quarter, _mm_srli_si128(quarter, 4))));
}
#endif

// Words copied into tile memory that is not read again soon: with the
// processor's streaming stores where it has them, which write whole lines
// without reading them first. A caller fences before the words are read
// elsewhere.
void streamWords(uint32_t* to, const uint32_t* from, int count) {
#if defined(__SSE2__)
    int i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i) to[i] = from[i];
    for (; i + 4 <= count; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    for (; i < count; ++i) to[i] = from[i];
#else
    std::memcpy(to, from, size_t(count) * 4);
#endif
}

#if defined(__SSE2__)
// How many target rows ahead an axis-aligned commit asks for its source rows.
constexpr int kRowsAhead = 2;
#endif

// One target column of an axis-aligned commit for the rows of one kind (with
// an inside sub-row, a near one, or both): the cell column, the sub-column
// and whether the inside sub-cells draw it, packed as cell << 5 | inside << 4
// | sub, or -1 where no cell draws it.
int32_t axisColumnPlan(const AxisCell& c, bool rowInside, bool rowNear) {
    if (rowInside && c.insideSub >= 0) return c.cell << 5 | 16 | c.insideSub;
    if (rowNear && c.nearSub >= 0) return c.cell << 5 | c.nearSub;
    return -1;
}

// Which tiles of a target grid (tilesAcross by tilesDown) an axis-aligned
// commit sets every word of: every row of the tile is drawn, and every drawn
// row's kind draws every column of it. `rows` and `plans` are the commit's,
// target row Y0 and column X0 at store position (X0 + dx, Y0 + dy).
std::vector<uint8_t> wholeTargetTiles(const std::vector<AxisCell>& rows, const std::vector<int32_t> (&plans)[4], int Y0,
                                      int X0, int dx, int dy, int tilesAcross, int tilesDown) {
    std::vector<uint8_t> whole(size_t(tilesAcross) * size_t(tilesDown));
    // The drawn columns of each kind of row before each column.
    std::vector<int> drawnBefore[4];
    for (int kind = 1; kind < 4; ++kind) {
        drawnBefore[kind].assign(plans[kind].size() + 1, 0);
        for (size_t i = 0; i < plans[kind].size(); ++i) drawnBefore[kind][i + 1] = drawnBefore[kind][i] + (plans[kind][i] >= 0);
    }
    const int N = int(plans[1].size());
    for (int band = 0; band < tilesDown; ++band) {
        unsigned kinds = 0;
        bool drawn = true;
        for (int y = band * RIP::kTileSize; y < (band + 1) * RIP::kTileSize && drawn; ++y) {
            const int at = y - dy - Y0;
            drawn = at >= 0 && at < int(rows.size()) && rows[size_t(at)].cell >= 0 &&
                    (rows[size_t(at)].insideSub >= 0 || rows[size_t(at)].nearSub >= 0);
            if (drawn) kinds |= 1u << ((rows[size_t(at)].insideSub >= 0 ? 1 : 0) | (rows[size_t(at)].nearSub >= 0 ? 2 : 0));
        }
        if (!drawn) continue;
        for (int c = 0; c < tilesAcross; ++c) {
            const int i0 = c * RIP::kTileSize - dx - X0, i1 = i0 + RIP::kTileSize;
            if (i0 < 0 || i1 > N) continue;
            bool covered = true;
            for (int kind = 1; kind < 4; ++kind)
                if (kinds & (1u << kind)) covered = covered && drawnBefore[kind][size_t(i1)] - drawnBefore[kind][size_t(i0)] == RIP::kTileSize;
            whole[size_t(band) * size_t(tilesAcross) + size_t(c)] = covered;
        }
    }
    return whole;
}

// The antialiased commit of an axis-aligned frame with neither depth nor a
// selection to carry: each target column's cell and sub-cell worked out once,
// each target row's once, and every pixel put together from the two; the
// words are those of the pass over the target pixels. `columnU` and `rowV`
// are the cell coordinates of the target columns X0.. and rows Y0...
void renderAxisAligned(const DistortJob& job, const FrameGrid& g, double margin, int parallelBands, int X0, int X1,
                       int Y0, int Y1, const std::vector<double>& columnU, const std::vector<double>& rowV,
                       unsigned threads) {
    const CDistortSettings& s = job.s;
    const DistortTarget& t = job.target;
    const int W = s.width, H = s.height;
    // The crossings of the grid lines: a column line's x is the same on every
    // row line, a row line's y the same on every column line.
    std::vector<int> lineX(size_t(g.cells) + 1), lineY(size_t(g.bands) + 1);
    for (int k = 0; k <= g.cells; ++k) {
        CDoublePoint p;
        (void)p.LinesIntersect(g.rows[0], g.columns[size_t(k)]);
        int y = 0, unused = 0;
        const CDoublePoint q[4] = {p, p, p, p};
        GetBoundingBoxOf4FloatPoints(y, unused, lineX[size_t(k)], unused, q);
    }
    for (int e = 0; e <= g.bands; ++e) {
        CDoublePoint p;
        (void)p.LinesIntersect(g.rows[size_t(e)], g.columns[0]);
        int x = 0, unused = 0;
        const CDoublePoint q[4] = {p, p, p, p};
        GetBoundingBoxOf4FloatPoints(lineY[size_t(e)], unused, x, unused, q);
    }
    std::vector<AxisCell> columns(size_t(X1 - X0 + 1)), rows(size_t(Y1 - Y0 + 1));
    for (int X = X0; X <= X1; ++X) {
        const auto value = [&](int k) { return lineValue(g.columns[size_t(k)], X, 0); };
        const auto takes = [&](int k, double k1, double k2) {
            if (!betweenLines(k1, k2)) return false;
            const int a = lineX[size_t(k)], b = lineX[size_t(k) + 1];
            const int maxX = std::max(a, b) - (g.columnT[size_t(k) + 1] == 1.0 ? 1 : 0);
            return X >= std::min(a, b) && X <= maxX;
        };
        columns[size_t(X - X0)] = axisCell(columnU[size_t(X - X0)], g.cells, margin, value, takes);
    }
    for (int Y = Y0; Y <= Y1; ++Y) {
        const auto value = [&](int e) { return lineValue(g.rows[size_t(e)], 0, Y); };
        const auto takes = [&](int e, double r1, double r2) {
            if (!betweenLines(r1, r2) || (e < parallelBands && std::fabs(r2) < kTol)) return false;
            const int a = lineY[size_t(e)], b = lineY[size_t(e) + 1];
            const int maxY = std::max(a, b) - (g.rowT[size_t(e) + 1] == 1.0 ? 1 : 0);
            return Y >= std::min(a, b) && Y <= maxY;
        };
        rows[size_t(Y - Y0)] = axisCell(rowV[size_t(Y - Y0)], g.bands, margin, value, takes);
    }

    // Each kind of row draws the same columns: the plan of its columns and
    // the runs [first, end) of drawn ones, made once for all its rows.
    const int N = X1 - X0 + 1;
    std::vector<int32_t> plans[4];
    std::vector<std::pair<int, int>> runs[4];
    // Whether every drawn column of the kind is drawn from the inside sub-cells.
    bool allInside[4] = {};
    for (int kind = 1; kind < 4; ++kind) {
        std::vector<int32_t>& plan = plans[kind];
        plan.resize(size_t(N));
        for (int i = 0; i < N; ++i) plan[size_t(i)] = axisColumnPlan(columns[size_t(i)], kind & 1, kind & 2);
        for (int i = 0; i < N;) {
            if (plan[size_t(i)] < 0) {
                ++i;
                continue;
            }
            const int first = i;
            while (i < N && plan[size_t(i)] >= 0) ++i;
            runs[kind].emplace_back(first, i);
        }
        allInside[kind] = std::all_of(plan.begin(), plan.end(), [](int32_t p) { return p < 0 || (p & 16); });
    }
#if defined(__SSE2__) && ORVELLA_HAVE_AVX2_FORM
    // The kinds of row whose pixels nearly all come eight at a time from
    // every second cell column: drawn straight from the source rows.
    bool halving[4] = {};
    for (int kind = 1; kind < 4; ++kind) {
        int drawn = 0, byEights = 0;
        for (const auto& [first, end] : runs[kind]) {
            drawn += end - first;
            for (int i = first; i + 8 <= end; i += 8) byEights += halvingEight(plans[kind].data() + i) ? 8 : 0;
        }
        halving[kind] = drawn > 0 && byEights * 8 >= drawn * 7;
    }
    // A commit drawing more rows than the source rows it draws from weights
    // each source row across once for the rows that have it above or below,
    // then each target row down from two such rows: the bytes of each kind's
    // sub-column weights, a column.
    int drawnRows = 0, cellRows = 0;
    for (size_t y = 0; y < rows.size(); ++y)
        if (rows[y].cell >= 0 && (rows[y].insideSub >= 0 || rows[y].nearSub >= 0)) {
            ++drawnRows;
            cellRows += y == 0 || rows[y].cell != rows[y - 1].cell;
        }
    const bool enlarging = drawnRows * 20 > cellRows * 23;
    std::vector<uint64_t> acrossWeights[4];
    for (int kind = 1; kind < 4 && enlarging; ++kind) {
        acrossWeights[kind].assign(size_t(N), 0);
        for (int i = 0; i < N; ++i) {
            const int32_t p = plans[kind][size_t(i)];
            const uint64_t pair = uint64_t((2 * (p & 15) + 1) << 8 | (31 - 2 * (p & 15)));
            if (p >= 0) acrossWeights[kind][size_t(i)] = pair * 0x0001000100010001u;
        }
    }
#endif

    // The target's tiles whose every word the drawn rows set: those are
    // taken without being filled first; the others keep their words.
    RIP::IPictureDatabase* const into = t.pixels;
    const int tilesAcross = tile_store::live(into) ? into->TilesAcross() : 0;
    const int tilesDown = tilesAcross > 0 ? into->TilesDown() : 0;
    const std::vector<uint8_t> whole = wholeTargetTiles(rows, plans, Y0, X0, t.dx, t.dy, tilesAcross, tilesDown);
    // Each thread holds up to three tile rows of the source and one of the
    // target pinned; where the tile pool is too small for that with room to
    // spare, rows are copied and put instead, so that no thread waits for
    // tiles another (or itself) holds.
    const long long heldAtMost = (long long)threads * (3LL * ((W + RIP::kTileSize - 1) / RIP::kTileSize) + tilesAcross);
    const bool holdTiles =
        (long long)(RIP::ITileManager::instance()->GetTotalMemForApp() / RIP::kTileBudgetBytes) >= 4 * heldAtMost;

#pragma omp parallel num_threads(int(threads))
    {
        std::vector<uint32_t> above(size_t(W) + 1), below(size_t(W) + 1), out(size_t(N) + 4);
        int cachedRow = -1;
        const int32_t(*const table)[4] = s.aaTable;
        // The tiles of the target's tile row being drawn, held while its rows
        // go into them.
        std::vector<RIP::TilePin> writing(static_cast<size_t>(tilesAcross));
        int writingBand = -1;
#if defined(__SSE2__)
        // The source columns weighted down the cell at the row's sub-row,
        // shared by every pixel of the row that has it and no clear word.
        std::vector<uint16_t> down(4 * (size_t(W) + 2));
        std::vector<uint8_t> clear(size_t(W) + 1);
        int downRow = -1, downSub = -1;
        bool downClear = false;
        // The sub-column weights of wordAcrossCells, one vector a sub-column.
        __m128i across[16];
        for (int i = 0; i < 16; ++i) across[i] = _mm_set1_epi32(int(uint32_t(2 * i + 1) << 16 | uint32_t(31 - 2 * i)));
        // The source rows are weighted where they lie in the tiles; whole
        // rows are put together only for a row with pixels of its own.
        TiledRows source(job.preview.sourcePixels, W, !holdTiles);
        const uint32_t* upper[TiledRows::kMaxPieces];
        const uint32_t* lower[TiledRows::kMaxPieces];
        const uint32_t* ahead[2][TiledRows::kMaxPieces] = {};
        int prefetched = -1;
        // The AVX2 forms where the processor has them.
        const bool wide = ORVELLA_HAVE_AVX2_FORM && Utility::simd::active_level() == Utility::simd::Level::avx2;
        (void)wide;
#endif
#if defined(__SSE2__) && ORVELLA_HAVE_AVX2_FORM
        // The source rows of an enlarging commit weighted across, the last
        // few used, each for one kind of row.
        struct AcrossRow {
            int row = -1, kind = 0;
            unsigned used = 0;
            bool clear = false;
            std::vector<uint16_t> sums;
        };
        AcrossRow acrossRows[3];
        unsigned acrossClock = 0;
        std::vector<uint32_t> rowWords(enlarging ? size_t(W) + 2 : 0);
        const auto acrossRow = [&](int r, int kind) -> const AcrossRow& {
            bool found = false;
            AcrossRow& a = RecentSlot(
                acrossRows, acrossClock,
                [r, kind](const AcrossRow& s) { return s.row == r && s.kind == kind; }, found);
            if (found) return a;
            a.row = r;
            a.kind = kind;
            a.sums.resize(4 * size_t(N) + 16);
            source.Copy(r, rowWords.data());
            rowWords[size_t(W) + 1] = rowWords[size_t(W)];
            a.clear = acrossRowWide(rowWords.data(), plans[kind].data(), runs[kind], acrossWeights[kind].data(), a.sums.data());
            return a;
        };
#endif
#pragma omp for schedule(dynamic, 16)
        for (int Y = Y0; Y <= Y1; ++Y) {
            const AxisCell row = rows[size_t(Y - Y0)];
            if (row.cell < 0 || (row.insideSub < 0 && row.nearSub < 0)) continue;
            const int kind = (row.insideSub >= 0 ? 1 : 0) | (row.nearSub >= 0 ? 2 : 0);
            const int32_t* const plan = plans[kind].data();
            uint32_t* const o = out.data();
            // Whether every word drawn is known to be opaque, which laying
            // over clear words leaves as it is.
            bool opaque = false;
            // A pixel from its four source words through the table.
            const auto onePixel = [&](int i, int32_t p) {
                const uint32_t* const a = above.data();
                const uint32_t* const b = below.data();
                const size_t k = size_t(p >> 5);
                const int si = p & 15, sj = (p & 16) ? row.insideSub : row.nearSub;
                const uint32_t nb[4] = {a[k], a[k + 1], b[k], b[k + 1]};
                const int32_t* w = table[16 * si + sj];
                o[i] = std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u ? weightedWord(w, nb) : antialiasColour(w, nb);
            };
#if defined(__SSE2__)
            const int rowBelow = std::min(row.cell + 1, H - 1);
            const int rowSub = row.insideSub >= 0 ? row.insideSub : row.nearSub;
            // The rows a few target rows on are asked for line by line as the
            // same lines of this row are weighted, so that they are on their
            // way while the processor works: a row across the tiles is many
            // short runs far apart, too short for the processor to fetch
            // ahead by itself.
            int aheadRows = 0;
            if (Y + kRowsAhead <= Y1) {
                const AxisCell next = rows[size_t(Y + kRowsAhead - Y0)];
                for (int r = next.cell; next.cell >= 0 && r <= std::min(next.cell + 1, H - 1); ++r)
                    if (r > prefetched) {
                        source.Row(r, ahead[aheadRows++]);
                        prefetched = r;
                    }
            }
            // A halving's row where every pixel is at the row's sub-row is
            // drawn straight from the source rows.
            bool drawn = false, askAhead = false;
#if ORVELLA_HAVE_AVX2_FORM
            uint32_t tops = 0;
            const bool oneSub = row.insideSub < 0 || row.nearSub == row.insideSub || allInside[kind];
            if (wide && halving[kind] && oneSub) {
                source.Row(row.cell, upper);
                source.Row(rowBelow, lower);
                drawn = halvedRowWide(source, upper, lower, ahead, aheadRows, plan, runs[kind], rowSub, across, o, tops);
            } else if (wide && enlarging && oneSub) {
                const AcrossRow& u = acrossRow(row.cell, kind);
                const AcrossRow& l = acrossRow(rowBelow, kind);
                if (!u.clear && !l.clear) {
                    downAcrossRowsWide(u.sums.data(), l.sums.data(), rowSub, runs[kind], o, tops);
                    drawn = askAhead = true;
                }
            }
#endif
            const int last = source.Pieces() - 1;
            if (!drawn && (downRow != row.cell || downSub != rowSub)) {
                source.Row(row.cell, upper);
                source.Row(rowBelow, lower);
                downClear = false;
                for (int k = 0; k <= last; ++k) {
                    const uint32_t* const rowsAhead[2] = {ahead[0][k], ahead[1][k]};
#if ORVELLA_HAVE_AVX2_FORM
                    const auto weigh = wide ? weightDownCellsWide : weightDownCells;
#else
                    const auto weigh = weightDownCells;
#endif
                    downClear = weigh(upper[k], lower[k], source.Count(k), rowSub, down.data() + 4 * k * RIP::kTileSize,
                                      clear.data() + k * RIP::kTileSize, rowsAhead, aheadRows) ||
                                downClear;
                }
                // The column past the last repeats it.
                const uint32_t pastUpper = upper[last][source.Count(last) - 1];
                const uint32_t pastLower = lower[last][source.Count(last) - 1];
                downClear = weightDownCells(&pastUpper, &pastLower, 1, rowSub, down.data() + 4 * size_t(W), clear.data() + W) ||
                            downClear;
                downRow = row.cell;
                downSub = rowSub;
            } else if (!drawn || askAhead) {
                // Nothing to weight: the rows ahead are asked for at once.
                for (int n = 0; n < aheadRows; ++n)
                    for (int k = 0; k <= last; ++k)
                        for (int i = 0; i < source.Count(k); i += 16)
                            _mm_prefetch(reinterpret_cast<const char*>(ahead[n][k] + i), _MM_HINT_T0);
            }
#else
            if (row.cell != cachedRow) {
                // Rows come in order on each thread: the row below often is
                // the next row's row above.
                if (row.cell == cachedRow + 1 && cachedRow >= 0 && cachedRow + 1 < H - 1) {
                    above.swap(below);
                    readBandRow(job.preview.sourcePixels, row.cell + 1, W, below.data());
                } else {
                    readBandRow(job.preview.sourcePixels, row.cell, W, above.data());
                    readBandRow(job.preview.sourcePixels, std::min(row.cell + 1, H - 1), W, below.data());
                }
                cachedRow = row.cell;
            }
#endif
#if defined(__SSE2__)
            const uint16_t* const weighted = down.data();
            const uint8_t* const clearAt = clear.data();
            // The near sub-cells share the weighted columns when their sub-row
            // is the row's.
            const bool nearShared = row.insideSub < 0 || row.nearSub == row.insideSub;
            // Whether a drawn pixel comes from the weighted columns.
            const auto shared = [&](int32_t p) {
                const size_t k = size_t(p >> 5);
                return ((p & 16) || nearShared) && !(clearAt[k] | clearAt[k + 1]);
            };
            // Whether every pixel of the row does, with no test of its own.
            const bool allShared = !downClear && (nearShared || allInside[kind]);
            if (!drawn && !allShared && cachedRow != row.cell) {
                source.Copy(row.cell, above.data());
                source.Copy(rowBelow, below.data());
                cachedRow = row.cell;
            }
            for (const auto& [first, end] : runs[kind]) {
                if (drawn) break;
                int i = first;
#if ORVELLA_HAVE_AVX2_FORM
                if (wide && allShared) i += acrossCellsWide(weighted, plan + i, end - i, across, o + i, tops);
#endif
                // Four pixels at once where all four share the weighted columns.
                for (; i + 4 <= end; i += 4) {
                    const int32_t p0 = plan[i], p1 = plan[i + 1], p2 = plan[i + 2], p3 = plan[i + 3];
                    if (!allShared && !(shared(p0) && shared(p1) && shared(p2) && shared(p3))) {
                        for (int q = i; q < i + 4; ++q) {
                            if (shared(plan[q])) o[q] = wordAcrossCells(weighted + 4 * (plan[q] >> 5), plan[q] & 15);
                            else onePixel(q, plan[q]);
                        }
                        continue;
                    }
                    const __m128i s0 = sumsAcrossCells(weighted + 4 * (p0 >> 5), across[p0 & 15]);
                    const __m128i s1 = sumsAcrossCells(weighted + 4 * (p1 >> 5), across[p1 & 15]);
                    const __m128i s2 = sumsAcrossCells(weighted + 4 * (p2 >> 5), across[p2 & 15]);
                    const __m128i s3 = sumsAcrossCells(weighted + 4 * (p3 >> 5), across[p3 & 15]);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                                     _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3)));
                }
                for (; i < end; ++i) {
                    if (shared(plan[i])) o[i] = wordAcrossCells(weighted + 4 * (plan[i] >> 5), plan[i] & 15);
                    else onePixel(i, plan[i]);
                }
#if ORVELLA_HAVE_AVX2_FORM
                for (int q = std::max(first, end - 7); q < end; ++q) tops |= o[q];
#endif
            }
#if ORVELLA_HAVE_AVX2_FORM
            opaque = wide && (drawn || allShared) && (tops >> 24) == 0;
#endif
#else
            for (const auto& [first, end] : runs[kind])
                for (int i = first; i < end; ++i) onePixel(i, plan[i]);
#endif
            // The drawn pixels go into the store run by run, straight into the
            // tiles where they lie; a row put where a tile cannot be had.
            const int ty = Y + t.dy, band = ty / RIP::kTileSize;
            if (band != writingBand) {
                for (RIP::TilePin& pin : writing) pin.reset();
                writingBand = band;
            }
            for (const auto& [first, end] : runs[kind]) {
                uint32_t* const run = o + first;
                const int column = X0 + first + t.dx, stop = column + (end - first);
                if (!opaque) t.OverClear(ty, column, run, end - first);
                int pending = column;
                for (int from = column; from < stop;) {
                    const int c = from / RIP::kTileSize, next = std::min(stop, (c + 1) * RIP::kTileSize);
                    if (band < tilesDown && c < tilesAcross) {
                        RIP::TilePin& pin = writing[size_t(c)];
                        if (!pin && holdTiles)
                            pin = into->RunTile(c, band, true, whole[size_t(band) * size_t(tilesAcross) + size_t(c)] != 0,
                                                false);
                        if (pin) {
                            if (pending < from)
                                (void)tile_store::put_row(into, ty, pending, from - pending, run + (pending - column));
                            streamWords(pin->Data() + size_t(ty - band * RIP::kTileSize) * RIP::kTileSize + (from - c * RIP::kTileSize),
                                        run + (from - column), next - from);
                            pending = next;
                        }
                    }
                    from = next;
                }
                if (pending < stop) (void)tile_store::put_row(into, ty, pending, stop - pending, run + (pending - column));
            }
        }
#if defined(__SSE2__)
        // The streamed words are seen by every thread once the commit ends.
        _mm_sfence();
#endif
    }
}

bool renderByTargetPixels(const DistortJob& job, unsigned threads) {
    const CDistortSettings& s = job.s;
    const DistortTarget& t = job.target;
    const CPreview& pv = job.preview;
    const int32_t step = job.step;
    if (int64_t(s.width) * s.height > (int64_t(1) << 27)) return false;
    const double shortest = std::min({s.topLength, s.bottomLength, s.leftLength, s.rightLength});
    const double longest = std::max({s.topLength, s.bottomLength, s.leftLength, s.rightLength});
    if (!(shortest >= 4) || !(longest < 1e6)) return false;
    FrameGrid g;
    if (!buildFrameGrid(s, step, g)) return false;
    // A pixel this close to a grid line, in cells, is tested against every
    // cell around it; the line tests' tolerance is far inside it.
    const double cellPixels = shortest / std::max(g.bands, g.cells) * (shortest / longest);
    const double margin = 1e-4 + 16 * kTol / (shortest * cellPixels);
    if (!(margin < 0.05)) return false;

    const int parallelBands = std::max(g.bands - 2, 0);
    const int W = s.width, H = s.height;
    const bool aa = t.commit && !pv.moveOnly;
    const bool withDepth = job.depth && t.depth != nullptr;
    const bool withSelection = t.commit && job.selection && t.canvasPixels != nullptr;
    if (aa && step != 1) return false;
    if (job.depth) Umbral::depth_combine_setup(1);

    // The target rows and columns: the frame's bounds, clipped to the target.
    const CDoublePoint corners[4] = {s.corner0, s.corner1, s.corner2, s.corner3};
    double fx0 = corners[0].x, fx1 = fx0, fy0 = corners[0].y, fy1 = fy0;
    for (const CDoublePoint& c : corners) {
        fx0 = std::min(fx0, c.x), fx1 = std::max(fx1, c.x);
        fy0 = std::min(fy0, c.y), fy1 = std::max(fy1, c.y);
    }
    const int offX = t.commit ? t.dx : 0, offY = t.commit ? t.dy : 0;
    const int X0 = std::max(int(std::floor(fx0)) - 1, -offX), X1 = std::min(int(std::ceil(fx1)) + 1, t.limitX - 1 - offX);
    const int Y0 = std::max(int(std::floor(fy0)) - 1, -offY), Y1 = std::min(int(std::ceil(fy1)) + 1, t.limitY - 1 - offY);
    if (X0 > X1 || Y0 > Y1) return true;
    const double uScale = double(W) / step, vScale = double(H) / step;
    // A target point in cells: u across, v down.
    const auto cellCoordinates = [&](double X, double Y, double& u, double& v) {
        const double pr = familyParameter(s.corner0, s.leftEdge, s.corner1, s.rightEdge, X, Y);
        const double pc = familyParameter(s.corner0, s.topEdge, s.corner3, s.bottomEdge, X, Y);
        v = unperspectify(s.topLength, s.bottomLength, pr) * vScale;
        u = unperspectify(s.leftLength, s.rightLength, pc) * uScale;
        return pr > -0.5 && pr < 1.5 && pc > -0.5 && pc < 1.5;
    };
    // A frame whose opposite edges are equal and parallel maps straight: the
    // cell coordinates change by the same amount at each pixel to the right.
    const auto parallel = [](const CDoublePoint& a, const CDoublePoint& b) {
        return std::fabs(a.x - b.x) <= 1e-9 * (std::fabs(a.x) + 1) && std::fabs(a.y - b.y) <= 1e-9 * (std::fabs(a.y) + 1);
    };
    const bool affine = parallel(s.leftEdge, s.rightEdge) && parallel(s.topEdge, s.bottomEdge) &&
                        std::fabs(s.topLength - s.bottomLength) < kTol && std::fabs(s.leftLength - s.rightLength) < kTol;
    if (aa && !withDepth && !withSelection && axisAligned(s)) {
        std::vector<double> columnU(size_t(X1 - X0 + 1)), rowV(size_t(Y1 - Y0 + 1));
        const double midX = (fx0 + fx1) / 2, midY = (fy0 + fy1) / 2;
        double unused = 0;
        for (int X = X0; X <= X1; ++X) (void)cellCoordinates(X, midY, columnU[size_t(X - X0)], unused);
        for (int Y = Y0; Y <= Y1; ++Y) (void)cellCoordinates(midX, Y, unused, rowV[size_t(Y - Y0)]);
        renderAxisAligned(job, g, margin, parallelBands, X0, X1, Y0, Y1, columnU, rowV, threads);
        return true;
    }
    // The source planes, whole: the rows renderBand reads band by band.
    SourcePlane source, depth, selected;
    if (!source.Read(pv.sourcePixels, W, H, step) || (withDepth && !depth.Read(pv.sourceDepth, W, H, step)) ||
        (withSelection && !selected.Read(pv.savedCanvas, W, H, step)))
        return false;
    double du = 0, dv = 0;
    if (affine) {
        double ua = 0, va = 0, ub = 0, vb = 0;
        const double cx = (s.corner0.x + s.corner2.x) / 2, cy = (s.corner0.y + s.corner2.y) / 2;
        (void)cellCoordinates(cx, cy, ua, va);
        (void)cellCoordinates(cx + 1, cy, ub, vb);
        du = ub - ua;
        dv = vb - va;
    }

    // One target pixel at cell coordinates (u, v) into slot i of the buffers;
    // false when no cell draws it.
    const auto drawPixel = [&](GridCrossings& crossings, int X, int Y, double u, double v, uint32_t* outPixels,
                               uint32_t* outDepth, uint32_t* outSelection, size_t i) -> bool {
        if (!(v > -margin && u > -margin && v < g.bands + margin && u < g.cells + margin)) return false;
        const int e0 = std::clamp(int(std::floor(v)), 0, g.bands - 1);
        const int k0 = std::clamp(int(std::floor(u)), 0, g.cells - 1);
        const double fv = v - e0, fu = u - k0;
        double r1 = 0, r2 = 0, k1 = 0, k2 = 0;
        int ke = -1, ee = -1, si = 0, sj = 0;
        if (fv > margin && fv < 1 - margin && fu > margin && fu < 1 - margin && e0 < g.bands - 1 &&
            k0 < g.cells - 1) {
            // Well inside one cell that no border rule trims: its line
            // tests hold with room to spare. Between parallel lines the
            // sub-cell is the fraction's, unless it lies on a sub-cell
            // border; otherwise the line values tell it.
            ke = k0, ee = e0;
            const double i16 = 16 * fu, j16 = 16 * fv;
            si = int(i16), sj = int(j16);
            if (aa && (!affine || i16 - si < kSubCellMargin || si + 1 - i16 < kSubCellMargin || j16 - sj < kSubCellMargin ||
                       sj + 1 - j16 < kSubCellMargin)) {
                r1 = lineValue(g.rows[size_t(e0)], X, Y);
                r2 = lineValue(g.rows[size_t(e0) + 1], X, Y);
                k1 = lineValue(g.columns[size_t(k0)], X, Y);
                k2 = lineValue(g.columns[size_t(k0) + 1], X, Y);
                si = subCellIndex(16 * k1 / (k1 - k2));
                sj = subCellIndex(16 * r1 / (r1 - r2));
            }
        } else {
            // Near a grid line: the last cell in drawing order (bands
            // down, cells across) that draws the pixel decides it, so the
            // cells are tried from the last. Only the cells across the lines
            // it lies near can reach it.
            const int eFrom = std::max(fv < margin ? e0 - 1 : e0, 0), eTo = std::min(fv > 1 - margin ? e0 + 1 : e0, g.bands - 1);
            const int kFrom = std::max(fu < margin ? k0 - 1 : k0, 0), kTo = std::min(fu > 1 - margin ? k0 + 1 : k0, g.cells - 1);
            for (int e = eTo; e >= eFrom && ee < 0; --e)
                for (int k = kTo; k >= kFrom; --k)
                    if (cellDraws(g, crossings, k, e, X, Y, e < parallelBands, r1, r2, k1, k2)) {
                        ke = k, ee = e;
                        break;
                    }
            if (ee < 0) return false;
            si = subCellIndex(16 * k1 / (k1 - k2));
            sj = subCellIndex(16 * r1 / (r1 - r2));
        }
        if (!aa) {
            const size_t at = size_t(ee) * size_t(g.cells) + size_t(ke);
            outPixels[i] = source[at];
            if (withDepth) outDepth[i] = depth[at];
            if (withSelection) outSelection[i] = selected[at] & 0xFF000000u;
        } else {
            const int row = ee, column = ke; // antialiased: step 1
            const int right = std::min(column + 1, W - 1);
            const size_t at = size_t(row) * W, below = size_t(std::min(row + 1, H - 1)) * W;
            const int32_t* w = s.aaTable[16 * si + sj];
            const uint32_t nb[4] = {source[at + column], source[at + right], source[below + column],
                                    source[below + right]};
            outPixels[i] = std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u ? weightedWord(w, nb) : antialiasColour(w, nb);
            if (withDepth) {
                const uint32_t d[4] = {depth[at + column], depth[at + right], depth[below + column],
                                       depth[below + right]};
                outDepth[i] = antialiasDepth(w, d);
            }
            if (withSelection) {
                const uint32_t sn[4] = {selected[at + column], selected[at + right], selected[below + column],
                                        selected[below + right]};
                outSelection[i] = weightedByte(w, sn, 24) << 24;
            }
        }
        return true;
    };

    // An affine frame with neither depth nor a selection to carry steps
    // through the cells in fixed point.
    constexpr double kOne = 1099511627776.0, kFraction = 4294967296.0; // 2^40, 2^32
    const bool fixedSteps = affine && !withDepth && !withSelection && g.cells < (1 << 22) && g.bands < (1 << 22);
    const int64_t dU = std::llround(du * kOne), dV = std::llround(dv * kOne);
    const uint32_t cellMargin = uint32_t(margin * kFraction), cellSpan = uint32_t(-int64_t(2) * cellMargin);
    const uint32_t subMargin = uint32_t(kSubCellMargin / 16 * kFraction), subSpan = (1u << 28) - 2 * subMargin;

    // A frame that does not map straight, antialiased without depth or a
    // selection: the word of target pixel (X, Y) from guessed cell
    // coordinates (u, v), when they lie well inside a cell whose four line
    // tests hold for the pixel with room to spare. Such a pixel lies inside
    // that cell alone, and the word is the one drawPixel gives it.
    const bool guessedCells = !affine && aa && !withDepth && !withSelection;
    constexpr int kGuessSpan = 16;
    // Row lines that run level (no X term): their values, and so a band's
    // test and sub-row, are the same at every pixel of a target row.
    std::vector<uint8_t> levelRow(guessedCells ? g.rows.size() : 0);
    for (size_t e = 0; e < levelRow.size(); ++e) levelRow[e] = g.rows[e].a == 0;
    // The last band's row tests on the current target row between two level
    // lines: band -1 when none is kept.
    struct BandOnRow {
        int band = -1;
        bool between = false;
        int sub = 0;
    };
    const auto clearlyBetween = [](double v1, double v2) {
        return (v1 > 2 * kTol && v2 < -2 * kTol) || (v1 < -2 * kTol && v2 > 2 * kTol);
    };
    const auto confirmedWord = [&](int X, int Y, double u, double v, uint32_t& word, BandOnRow& kept) {
        if (!(u > 0 && v > 0 && u < g.cells - 1 && v < g.bands - 1)) return false;
        const int k0 = int(u), e0 = int(v);
        const double fu = u - k0, fv = v - e0;
        if (!(fu > margin && fu < 1 - margin && fv > margin && fv < 1 - margin)) return false;
        int rowSub = 0;
        if (levelRow[size_t(e0)] && levelRow[size_t(e0) + 1]) {
            if (kept.band != e0) {
                const double r1 = lineValue(g.rows[size_t(e0)], X, Y), r2 = lineValue(g.rows[size_t(e0) + 1], X, Y);
                kept.band = e0;
                kept.between = clearlyBetween(r1, r2);
                kept.sub = kept.between ? subCellIndex(16 * r1 / (r1 - r2)) : 0;
            }
            if (!kept.between) return false;
            rowSub = kept.sub;
        } else {
            const double r1 = lineValue(g.rows[size_t(e0)], X, Y), r2 = lineValue(g.rows[size_t(e0) + 1], X, Y);
            if (!clearlyBetween(r1, r2)) return false;
            rowSub = subCellIndex(16 * r1 / (r1 - r2));
        }
        const double k1 = lineValue(g.columns[size_t(k0)], X, Y), k2 = lineValue(g.columns[size_t(k0) + 1], X, Y);
        if (!clearlyBetween(k1, k2)) return false;
        const int32_t* w = s.aaTable[16 * subCellIndex(16 * k1 / (k1 - k2)) + rowSub];
        const size_t at = size_t(e0) * size_t(W) + size_t(k0);
        const uint32_t nb[4] = {source[at], source[at + 1], source[at + size_t(W)], source[at + size_t(W) + 1]};
        word = std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u ? weightedWord(w, nb) : antialiasColour(w, nb);
        return true;
    };

    // Strips of target rows, the unit of work of the threads.
    constexpr int kStripRows = 8;
    const int strips = (Y1 - Y0 + kStripRows) / kStripRows;
#pragma omp parallel num_threads(int(threads))
    {
        const auto n = static_cast<size_t>(X1 - X0 + 1);
        const size_t words = n * kStripRows;
        std::vector<uint32_t> outPixels(words), outDepth(withDepth ? words : 0), outSelection(withSelection ? words : 0);
        std::vector<uint32_t> scratch(n);
        std::vector<uint8_t> drawn(words);
        const auto crossings = std::make_unique<GridCrossings>(g);
        int from[kStripRows], to[kStripRows];
#pragma omp for schedule(dynamic, 1)
        for (int strip = 0; strip < strips; ++strip) {
            const int top = Y0 + strip * kStripRows, rowsHere = std::min(kStripRows, Y1 - top + 1);
            for (int r = 0; r < rowsHere; ++r) {
                // The part of the row the frame can reach.
                const int Y = top + r;
                double xa = fx1 + 2, xb = fx0 - 2;
                for (int c = 0; c < 4; ++c) {
                    const CDoublePoint& pa = corners[c];
                    const CDoublePoint& pb = corners[(c + 1) % 4];
                    if (Y < std::min(pa.y, pb.y) - 1 || Y > std::max(pa.y, pb.y) + 1) continue;
                    if (std::fabs(pb.y - pa.y) < 1e-9) {
                        xa = std::min({xa, pa.x, pb.x});
                        xb = std::max({xb, pa.x, pb.x});
                        continue;
                    }
                    const double x = pa.x + std::clamp((Y - pa.y) / (pb.y - pa.y), 0.0, 1.0) * (pb.x - pa.x);
                    xa = std::min(xa, x);
                    xb = std::max(xb, x);
                }
                from[r] = std::max(X0, int(std::floor(xa)) - 2);
                to[r] = std::min(X1, int(std::ceil(xb)) + 2);
                if (from[r] <= to[r]) {
                    std::fill(drawn.begin() + ptrdiff_t(size_t(r) * n + size_t(from[r] - X0)),
                              drawn.begin() + ptrdiff_t(size_t(r) * n + size_t(to[r] - X0) + 1), uint8_t(0));
                }
            }
            for (int r = 0; r < rowsHere; ++r) {
                const int Y = top + r, a0 = from[r], a1 = to[r];
                if (a0 > a1) continue;
                const size_t base = size_t(r) * n;
                double u = 0, v = 0;
                if (affine) (void)cellCoordinates(a0, Y, u, v);
                if (fixedSteps && !aa) {
                    // Cell coordinates in 24.40 fixed point: a pixel well
                    // inside a cell takes the cell's word.
                    int64_t U = std::llround(u * kOne), V = std::llround(v * kOne);
                    for (int X = a0; X <= a1; ++X, U += dU, V += dV) {
                        const size_t i = base + size_t(X - X0);
                        const int64_t k0 = U >> 40, e0 = V >> 40;
                        const uint32_t fu = uint32_t(U >> 8), fv = uint32_t(V >> 8);
                        if (uint64_t(k0) < uint64_t(g.cells - 1) && uint64_t(e0) < uint64_t(g.bands - 1) &&
                            fu - cellMargin < cellSpan && fv - cellMargin < cellSpan) {
                            outPixels[i] = source[size_t(e0) * size_t(g.cells) + size_t(k0)];
                            drawn[i] = 1;
                        } else {
                            drawn[i] = drawPixel(*crossings, X, Y, double(U) / kOne, double(V) / kOne, outPixels.data(),
                                                 outDepth.data(), outSelection.data(), i);
                        }
                    }
                    continue;
                }
                if (fixedSteps) {
                    // Cell coordinates in 24.40 fixed point: a pixel well
                    // inside a sub-cell takes its weights straight from
                    // the bits, the rest go through drawPixel.
                    int64_t U = std::llround(u * kOne), V = std::llround(v * kOne);
                    // Held in locals: the stores below cannot then make the
                    // compiler read them again at every pixel.
                    const uint32_t* const words = source.data();
                    const int32_t(*const table)[4] = s.aaTable;
                    const uint64_t lastCell = uint64_t(g.cells - 1), lastBand = uint64_t(g.bands - 1);
                    const size_t rowWords = size_t(W);
                    uint32_t* const outRow = outPixels.data();
                    uint8_t* const drawnRow = drawn.data();
                    for (int X = a0; X <= a1; ++X, U += dU, V += dV) {
                        const size_t i = base + size_t(X - X0);
                        const int64_t k0 = U >> 40, e0 = V >> 40;
                        const uint32_t fu = uint32_t(U >> 8), fv = uint32_t(V >> 8);
                        if (uint64_t(k0) < lastCell && uint64_t(e0) < lastBand &&
                            fu - cellMargin < cellSpan && fv - cellMargin < cellSpan &&
                            (fu & 0x0FFFFFFFu) - subMargin < subSpan && (fv & 0x0FFFFFFFu) - subMargin < subSpan) {
                            const int32_t* w = table[16 * (fu >> 28) + (fv >> 28)];
                            const uint32_t* above = words + size_t(e0) * rowWords + size_t(k0);
                            const uint32_t* below = above + rowWords;
                            const uint32_t nb[4] = {above[0], above[1], below[0], below[1]};
                            if (std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u) {
                                outRow[i] = weightedWord(w, nb);
                            } else {
                                outRow[i] = antialiasColour(w, nb);
                            }
                            drawnRow[i] = 1;
                        } else {
                            drawn[i] = drawPixel(*crossings, X, Y, double(U) / kOne, double(V) / kOne, outPixels.data(),
                                                 outDepth.data(), outSelection.data(), i);
                        }
                    }
                    continue;
                }
                if (guessedCells) {
                    // The cell coordinates worked out exactly at every
                    // kGuessSpan-th pixel and guessed in between: a pixel
                    // whose guess lies well inside a cell that its line
                    // tests confirm with room to spare is that cell's; the
                    // rest go through the exact coordinates.
                    BandOnRow kept;
                    for (int xs = a0; xs <= a1; xs += kGuessSpan) {
                        const int xe = std::min(xs + kGuessSpan, a1 + 1);
                        double us = 0, vs = 0, ue = 0, ve = 0;
                        const bool guessed = cellCoordinates(xs, Y, us, vs) && cellCoordinates(xe, Y, ue, ve);
                        const double dus = (ue - us) / (xe - xs), dvs = (ve - vs) / (xe - xs);
                        for (int X = xs; X < xe; ++X) {
                            const size_t i = base + size_t(X - X0);
                            if (guessed && confirmedWord(X, Y, us + (X - xs) * dus, vs + (X - xs) * dvs, outPixels[i], kept)) {
                                drawn[i] = 1;
                                continue;
                            }
                            if (!cellCoordinates(X, Y, u, v)) continue;
                            drawn[i] = drawPixel(*crossings, X, Y, u, v, outPixels.data(), outDepth.data(),
                                                 outSelection.data(), i);
                        }
                    }
                    continue;
                }
                for (int X = a0; X <= a1; ++X) {
                    if (affine) {
                        if (X > a0) u += du, v += dv;
                    } else if (!cellCoordinates(X, Y, u, v)) {
                        continue;
                    }
                    const size_t i = base + size_t(X - X0);
                    drawn[i] = drawPixel(*crossings, X, Y, u, v, outPixels.data(), outDepth.data(), outSelection.data(), i);
                }
            }
            // The drawn runs of the rows into the stores.
            for (int r = 0; r < rowsHere; ++r) {
                const int Y = top + r;
                const size_t base = size_t(r) * n;
                for (int a = from[r]; a <= to[r];) {
                    if (!drawn[base + size_t(a - X0)]) {
                        ++a;
                        continue;
                    }
                    int b = a;
                    // Eight drawn pixels at a time, then one at a time.
                    uint64_t eight = 0;
                    while (b + 8 <= to[r] &&
                           (std::memcpy(&eight, drawn.data() + base + size_t(b + 1 - X0), 8), eight == 0x0101010101010101u))
                        b += 8;
                    while (b + 1 <= to[r] && drawn[base + size_t(b + 1 - X0)]) ++b;
                    const int count = b - a + 1;
                    const size_t i = base + size_t(a - X0);
                    const int tx = a + t.dx, ty = Y + t.dy;
                    t.OverClear(ty, tx, outPixels.data() + i, count);
                    (void)tile_store::put_row(t.pixels, ty, tx, count, outPixels.data() + i);
                    if (withDepth) (void)tile_store::put_row(t.depth, ty, tx, count, outDepth.data() + i);
                    if (withSelection) {
                        // Only the top bytes change, inside the canvas.
                        const int cy = Y - t.canvasV;
                        const int c0 = std::max(a - t.canvasH, 0), c1 = std::min(b - t.canvasH, t.canvasWidth - 1);
                        if (cy >= 0 && cy < t.canvasHeight && c0 <= c1 &&
                            tile_store::get_row(t.canvasPixels, cy, c0, c1 - c0 + 1, scratch.data())) {
                            for (int c = c0; c <= c1; ++c)
                                scratch[size_t(c - c0)] = (scratch[size_t(c - c0)] & 0x00FFFFFFu) |
                                                          outSelection[base + size_t(c + t.canvasH - X0)];
                            (void)tile_store::put_row(t.canvasPixels, cy, c0, c1 - c0 + 1, scratch.data());
                        }
                    }
                    a = b + 1;
                }
            }
        }
    }
    return true;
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
    const CDoubleLine row = LineThroughPoints(pointAlong(C0, left, ty), pointAlong(C1, right, ty));
    if (row.invalid) return same;
    double tx = std::clamp(double(x - r.left) / (r.right - r.left), 0.0, 1.0);
    tx = PerspectifyNormalizedCoordinate(edgeLength(left), edgeLength(right), tx);
    const CDoubleLine column = LineThroughPoints(pointAlong(C0, top, tx), pointAlong(C3, bottom, tx));
    if (column.invalid) return same;
    CDoublePoint p = same;
    if (!p.LinesIntersect(row, column)) return same;
    return p;
}

void CDistortSettings::SetCorners(const CDoublePoint& c0, const CDoublePoint& c1, const CDoublePoint& c2,
                                  const CDoublePoint& c3) {
    corner0 = c0;
    corner1 = c1;
    corner2 = c2;
    corner3 = c3;
    leftEdge = {c3.x - c0.x, c3.y - c0.y};
    rightEdge = {c2.x - c1.x, c2.y - c1.y};
    topEdge = {c1.x - c0.x, c1.y - c0.y};
    bottomEdge = {c2.x - c3.x, c2.y - c3.y};
    topLength = edgeLength(topEdge);
    bottomLength = edgeLength(bottomEdge);
    leftLength = edgeLength(leftEdge);
    rightLength = edgeLength(rightEdge);
}

void DistortInit(CDistortSettings& s, const CPreview& preview, const CHandles& handles) {
    const Rect& r = preview.sourceRect;
    const CDoublePoint P0 = DistortPoint(handles, r.left, r.top), P1 = DistortPoint(handles, r.right, r.top);
    const CDoublePoint P2 = DistortPoint(handles, r.right, r.bottom), P3 = DistortPoint(handles, r.left, r.bottom);
    s.SetCorners(P0, P1, P2, P3);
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

namespace {

DistortResult distortWith(CPreview& preview, const CHandles& handles, const CDistortSettings& s,
                          const DistortTarget& target, int32_t step, bool selection, DistortOrder order);

bool previewReady(const CPreview& preview, int32_t step) {
    return preview.HasPixels() && preview.width > 0 && preview.height > 0 && step > 0;
}

bool rowBuffersReady(const CPreview& preview) {
    const unsigned threads = preview.ThreadCount();
    for (unsigned k = 0; k < threads; ++k) {
        RowBuffers unused;
        if (!preview.GetBuffersOf(k, unused)) return false;
    }
    return threads > 0;
}

} // namespace

DistortResult ApplyDistort(CPreview& preview, const CHandles& handles, Picture::picture* c, Picture::picture* destination,
                           int16_t dx, int16_t dy, int32_t step, bool selection, DistortOrder order,
                           const ClearUnder& overClear) {
    if (!previewReady(preview, step)) return DistortResult::nothing;
    if (!rowBuffersReady(preview)) return DistortResult::noRowBuffers;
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
        target.overClear = overClear;
        if (c) {
            target.canvasPixels = c->pixel_db.get();
            target.canvasH = c->h;
            target.canvasV = c->v;
            target.canvasWidth = c->width;
            target.canvasHeight = c->height;
        }
    } else {
        Picture::layer* into = preview.previewLayer;
        if (into == nullptr || preview.canvas_ == nullptr) return DistortResult::nothing;
        target.pixels = into->pixel_db.get();
        target.depth = into->depth_db.valid() ? into->depth_db.get() : nullptr;
        target.dx = -into->h;
        target.dy = -into->v;
        target.limitX = preview.canvas_->width;
        target.limitY = preview.canvas_->height;
    }
    return distortWith(preview, handles, s, target, step, selection && destination != nullptr, order);
}

DistortResult ApplyDistortPreviewInto(CPreview& preview, const CHandles& handles, RIP::IPictureDatabase* pixels,
                                      RIP::IPictureDatabase* depth, int limitX, int limitY, int32_t step) {
    if (!previewReady(preview, step)) return DistortResult::nothing;
    if (!rowBuffersReady(preview)) return DistortResult::noRowBuffers;
    CDistortSettings s;
    DistortInit(s, preview, handles);
    DistortTarget target;
    target.pixels = pixels;
    target.depth = preview.HasDepth() ? depth : nullptr;
    target.limitX = limitX;
    target.limitY = limitY;
    return distortWith(preview, handles, s, target, step, false, DistortOrder::targetPixels);
}

namespace {

DistortResult distortWith(CPreview& preview, const CHandles& handles, const CDistortSettings& s,
                          const DistortTarget& target, int32_t step, bool selection, DistortOrder order) {
    const unsigned threads = preview.ThreadCount();
    const bool destination = target.commit;
    const DistortJob job{preview, s, target, step, selection, preview.HasDepth()};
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
    if (order == DistortOrder::targetPixels && renderByTargetPixels(job, threads)) return DistortResult::done;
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

} // namespace

uint32_t WordOver(uint32_t top, uint32_t under) {
    const uint32_t m = top >> 24;
    if (m == 0) return top;
    if (m == 255) return under;
    uint32_t blended = top;
    AlphaBlend(&blended, under);
    return blended;
}

void OverInPlace(uint32_t* words, const uint32_t* under, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i clear = _mm_set1_epi32(int(kClearUnder));
    // All ones in the lanes of the four words from `at` that stay as they
    // are: opaque ones, and clear ones over the same word.
    const auto staying = [&](int at) {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at));
        const __m128i low = under ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + at)) : clear;
        const __m128i m = _mm_srli_epi32(top, 24);
        const __m128i opaque = _mm_cmpeq_epi32(m, _mm_setzero_si128());
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(m, _mm_set1_epi32(255)), _mm_cmpeq_epi32(top, low));
        return _mm_or_si128(opaque, same);
    };
    for (; x + 4 <= count; x += 4) {
        // Sixteen words at a time while all of them stay.
        while (x + 16 <= count &&
               _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(staying(x), staying(x + 4)),
                                               _mm_and_si128(staying(x + 8), staying(x + 12)))) == 0xFFFF)
            x += 16;
        if (x + 4 > count) break;
        if (_mm_movemask_epi8(staying(x)) == 0xFFFF) continue;
        for (int i = x; i < x + 4; ++i) words[i] = WordOver(words[i], under ? under[i] : kClearUnder);
    }
#endif
    for (; x < count; ++x) words[x] = WordOver(words[x], under ? under[x] : kClearUnder);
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
