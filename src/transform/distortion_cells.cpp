// The passes that forward-map the source onto the target: cell by cell
// through the frame's grid, each band of source rows writing the target
// pixels its cells cover, and pixel by pixel for a frame that is the source
// moved, flipped or turned onto whole pixels. Their writes are gathered into
// runs along the target rows.
#include "transform/distortion_internal.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/impasto_shading.h"
#include "transform/distortion_sampling.h"

namespace Zantiq::Orvella::Transform::Distortion {
namespace {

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
    // Whether a run written so far could not go into the store.
    bool Refused() const { return mRefused; }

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
            mRefused |= !tile_store::put_row(mDb, row, column, count, mScratch.data());
            return;
        }
        if (!mTopByteOnly) {
            mRefused |= !tile_store::put_row(mDb, row, column, count, words);
            return;
        }
        mScratch.resize(size_t(count));
        if (!tile_store::get_row(mDb, row, column, count, mScratch.data())) {
            mRefused = true;
            return;
        }
        for (int i = 0; i < count; ++i) mScratch[size_t(i)] = (mScratch[size_t(i)] & 0x00FFFFFFu) | (words[i] & 0xFF000000u);
        mRefused |= !tile_store::put_row(mDb, row, column, count, mScratch.data());
    }

    RIP::IPictureDatabase* mDb = nullptr;
    bool mTopByteOnly = false, mRefused = false;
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
    bool Refused() const { return pixels.Refused() || depth.Refused() || selection.Refused(); }
};

// One band of source rows drawn cell by cell: the row lines above and below
// it, the rows of the target its cells can reach, and each cell's pixels.
class BandCells {
public:
    BandCells(const DistortJob& job, int e, const RowBuffers& rows, bool yieldLowerLine, BandWriter& out)
        : mJob(job), s(job.s), t(job.target), pv(job.preview), mRows(rows), mOut(out), mStep(job.step),
          mY(s.firstRow + e * job.step), mYield(yieldLowerLine) {}

    void Render() {
        if (mJob.depth) Umbral::depth_combine_setup(1);
        if (mY > s.bottom && s.bottom >= s.top) return;
        if (!FindRowLines()) return;
        BeginWriters();
        ReadRows();
        DrawCells();
    }

private:
    // The band's upper and lower row lines, an invalid one mended from the
    // other; false when both are invalid.
    bool FindRowLines() {
        mT1 = std::min(double(mY - s.top) / s.height, 1.0);
        mT2 = std::min(double(mY + mStep - s.top) / s.height, 1.0);
        mP1 = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, mT1);
        mP2 = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, mT2);
        mUpper = LineThroughPoints(pointAlong(s.corner0, s.leftEdge, mP1), pointAlong(s.corner1, s.rightEdge, mP1));
        const CDoublePoint lowerLeft = pointAlong(s.corner0, s.leftEdge, mP2);
        mLower = LineThroughPoints(lowerLeft, pointAlong(s.corner1, s.rightEdge, mP2));
        if (mUpper.invalid != mLower.invalid) {
            if (mUpper.invalid) mUpper.FixInvalid(mLower, s.firstLinePoint);
            else mLower.FixInvalid(mUpper, lowerLeft);
        }
        return !(mUpper.invalid && mLower.invalid);
    }

    // The rows the band's cells can reach: those of its four corners, with a
    // margin for the truncated boxes.
    void BeginWriters() {
        const CDoublePoint q[4] = {pointAlong(s.corner0, s.leftEdge, mP1), pointAlong(s.corner1, s.rightEdge, mP1),
                                   pointAlong(s.corner1, s.rightEdge, mP2), pointAlong(s.corner0, s.leftEdge, mP2)};
        int maxY = 0, minY = 0, minX = 0, maxX = 0;
        GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, q);
        const int first = std::max(minY, -1 << 20) - 2, rowsReached = std::min(maxY - minY, 1 << 16) + 5;
        mOut.pixels.Begin(t.pixels, false, first + t.dy, rowsReached, &t);
        mOut.depth.Begin(mJob.depth ? t.depth : nullptr, false, first + t.dy, rowsReached);
        mOut.selection.Begin(t.commit && mJob.selection ? t.canvasPixels : nullptr, true, first - t.canvasV, rowsReached);
    }

    // The band's source row (and for a commit the next, for the weights)
    // with its depth and selection.
    void ReadRows() {
        const int row = mY - s.top;
        const int width = s.width;
        readBandRow(pv.sourcePixels, row, width, mRows.source);
        if (mJob.depth) readBandRow(pv.sourceDepth, row, width, mRows.depth);
        if (t.commit) {
            const int next = std::min(row + 1, s.height - 1);
            // The canvas copy is kept only for a commit that moves the
            // selection; without one it is gone and its rows go unread.
            const bool selection = mJob.selection && pv.savedCanvas != nullptr;
            if (selection) readBandRow(pv.savedCanvas, row, width, mRows.selection);
            readBandRow(pv.sourcePixels, next, width, mRows.nextSource);
            if (selection) readBandRow(pv.savedCanvas, next, width, mRows.nextSelection);
            if (mJob.depth) readBandRow(pv.sourceDepth, next, width, mRows.nextDepth);
        }
    }

    // The cells from left to right, each between the column line of the last
    // and its own.
    void DrawCells() {
        const int width = s.width;
        CDoubleLine leftLine = LineThroughPoints(s.corner0, s.corner3);
        for (int x = s.left, remaining = width; remaining > 0; x += mStep, remaining -= mStep) {
            const double tr = std::min(double(x + mStep - s.left) / width, 1.0);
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
            if (!leftNow.invalid && !rightLine.invalid && !mUpper.invalid && !mLower.invalid)
                DrawCell(x - s.left, leftNow, rightLine, tr == 1.0);
            leftLine = nextLeft;
        }
    }

    // The target pixels of the cell at source column `column` between the
    // column lines `left` and `right`: those inside its truncated box that
    // its four line tests take.
    void DrawCell(int column, const CDoubleLine& left, const CDoubleLine& right, bool rightIsEdge) {
        const CDoubleLine& upper = mUpper;
        const CDoubleLine& lower = mLower;
        CDoublePoint q[4];
        if (!(q[0].LinesIntersect(upper, left) && q[1].LinesIntersect(upper, right) &&
              q[2].LinesIntersect(lower, right) && q[3].LinesIntersect(lower, left)))
            return;
        int maxY = 0, minY = 0, minX = 0, maxX = 0;
        GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, q);
        if (rightIsEdge) --maxX;
        if (mT2 == 1.0) --maxY;
        for (int Y = minY; Y <= maxY; ++Y) {
            for (int X = minX; X <= maxX; ++X) {
                const double r1 = upper.a * X + upper.b * Y + upper.c;
                const double r2 = lower.a * X + lower.b * Y + lower.c;
                if (!betweenLines(r1, r2)) continue;
                if (mYield && std::fabs(r2) < kTol) continue;
                const double k1 = left.a * X + left.b * Y + left.c;
                const double k2 = right.a * X + right.b * Y + right.c;
                if (!betweenLines(k1, k2)) continue;
                const int tx = X + t.dx, ty = Y + t.dy;
                if (t.commit ? (ty < 0 || ty >= t.limitY || tx < 0 || tx >= t.limitX)
                             : (Y < 0 || Y >= t.limitY || X < 0 || X >= t.limitX))
                    continue;
                PutPixel(X, Y, column, r1, r2, k1, k2);
            }
        }
    }

    // The words of one target pixel that the cell draws: its source word
    // (antialiased from the four around it in a commit that does more than
    // move), its depth, and in a commit the moved selection's top byte.
    void PutPixel(int X, int Y, int column, double r1, double r2, double k1, double k2) {
        const RowBuffers& rows = mRows;
        const int tx = X + t.dx, ty = Y + t.dy;
        if (!t.commit || pv.moveOnly) {
            mOut.pixels.Put(ty, tx, rows.source[column]);
            if (mJob.depth) mOut.depth.Put(ty, tx, rows.depth[column]);
        } else {
            const int i = subCellIndex(16 * k1 / (k1 - k2));
            const int j = subCellIndex(16 * r1 / (r1 - r2));
            const int32_t* w = s.aaTable[16 * i + j];
            const uint32_t n[4] = {rows.source[column], rows.source[column + 1], rows.nextSource[column],
                                   rows.nextSource[column + 1]};
            mOut.pixels.Put(ty, tx, antialiasColour(w, n));
            if (mJob.depth && t.depth) {
                const uint32_t d[4] = {rows.depth[column], rows.depth[column + 1], rows.nextDepth[column],
                                       rows.nextDepth[column + 1]};
                mOut.depth.Put(ty, tx, antialiasDepth(w, d));
            }
        }
        if (t.commit && mJob.selection && t.canvasPixels && pv.savedCanvas) {
            const int cx = X - t.canvasH, cy = Y - t.canvasV;
            if (cx < 0 || cy < 0 || cx >= t.canvasWidth || cy >= t.canvasHeight) return;
            uint32_t selected;
            if (pv.moveOnly) {
                selected = rows.selection[column] >> 24;
            } else {
                const int i = subCellIndex(16 * k1 / (k1 - k2));
                const int j = subCellIndex(16 * r1 / (r1 - r2));
                const uint32_t n[4] = {rows.selection[column], rows.selection[column + 1], rows.nextSelection[column],
                                       rows.nextSelection[column + 1]};
                selected = weightedByte(s.aaTable[16 * i + j], n, 24);
            }
            mOut.selection.Put(cy, cx, selected << 24);
        }
    }

    const DistortJob& mJob;
    const CDistortSettings& s;
    const DistortTarget& t;
    const CPreview& pv;
    const RowBuffers& mRows;
    BandWriter& mOut;
    const int32_t mStep;
    const int mY;
    const bool mYield;
    double mT1 = 0, mT2 = 0, mP1 = 0, mP2 = 0;
    CDoubleLine mUpper, mLower;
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

} // namespace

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
        bool refused = false;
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
            // Refused too when a source row cannot be read (it is written
            // clear): the copy is not whole either way.
            refused |= !tile_store::copy_block(pv.sourcePixels, sourceTop, sourceLeft, bottom - top, count, t.pixels,
                                               top, column, turn.ux < 0, turn.vy < 0, 0xFF000000u, overClear,
                                               const_cast<DistortTarget*>(&t));
        }
        for (int v = 0; (withDepth || withSelection) && v < pv.height; ++v) {
            const int Y = turn.Y(0, v);
            if (withDepth && Y + t.dy >= 0 && Y + t.dy < t.limitY && clip(t.dx, t.limitX, from, count)) {
                readBandRow(pv.sourceDepth, v, width, depth.data());
                lineOf(depth);
                refused |= !tile_store::put_row(t.depth, Y + t.dy, left + t.dx + from, count, line.data() + from);
            }
            const int cy = Y - t.canvasV;
            if (withSelection && cy >= 0 && cy < t.canvasHeight && clip(-t.canvasH, t.canvasWidth, from, count)) {
                readBandRow(pv.savedCanvas, v, width, selected.data());
                lineOf(selected);
                const int cx = left - t.canvasH + from;
                const bool read = tile_store::get_row(t.canvasPixels, cy, cx, count, scratch.data());
                for (int i = 0; read && i < count; ++i)
                    scratch[size_t(i)] = (scratch[size_t(i)] & 0x00FFFFFFu) | (line[size_t(from + i)] & 0xFF000000u);
                refused |= !(read && tile_store::put_row(t.canvasPixels, cy, cx, count, scratch.data()));
            }
        }
        t.NoteRefused(refused);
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
    t.NoteRefused(out.Refused());
}

// The preview of a rectangle moved onto whole pixels: target pixel (X, Y) of
// the moved rectangle shows the source word at the start of its block of
// `step` x `step` pixels, as the cells (one a block) draw it. Each band's line
// is made once and written to each of its rows.
void copyMovedSamples(const CPreview& pv, const DistortTarget& t, int step, const PixelTurn& turn) {
    const int width = pv.width, height = pv.height;
    // The target points the pass over the target pixels reaches.
    const int left = std::max(turn.x0, 0), right = std::min(turn.x0 + width, t.limitX);
    const int top = std::max(turn.y0, 0), bottom = std::min(turn.y0 + height, t.limitY);
    if (left >= right || top >= bottom) return;
    const int count = right - left;
    const int u0 = left - turn.x0;
    const bool withDepth = t.depth != nullptr && pv.sourceDepth != nullptr;
    if (step == 1 && t.dx == 0 && t.dy == 0) {
        bool copied = tile_store::copy_block(pv.sourcePixels, top - turn.y0, u0, bottom - top, count, t.pixels, top,
                                             left, false, false, 0xFF000000u);
        if (withDepth)
            copied = tile_store::copy_block(pv.sourceDepth, top - turn.y0, u0, bottom - top, count, t.depth, top, left,
                                            false, false, 0xFF000000u) &&
                     copied;
        t.NoteRefused(!copied);
        return;
    }
    std::vector<uint32_t> whole(static_cast<size_t>(width)), line(static_cast<size_t>(count));
    bool refused = false;
    const auto band = [&](RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, int firstRow) {
        for (int Y = firstRow; Y < bottom;) {
            const int v = (Y - turn.y0) / step * step;
            if (!tile_store::get_row(from, v, 0, width, whole.data())) std::fill(whole.begin(), whole.end(), 0xFF000000u);
            for (int i = 0; i < count; ++i) line[size_t(i)] = whole[size_t((u0 + i) / step * step)];
            const int end = std::min(bottom, turn.y0 + v + step);
            for (; Y < end; ++Y) refused |= !tile_store::put_row(to, Y + t.dy, left + t.dx, count, line.data());
        }
    };
    band(pv.sourcePixels, t.pixels, top);
    if (withDepth) band(pv.sourceDepth, t.depth, top);
    t.NoteRefused(refused);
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
void renderBandsInOrder(const DistortJob& job) {
    const int bands = (job.step + job.s.height - 1) / job.step;
    RowBuffers rows;
    job.preview.GetBuffersOf(0, rows);
    BandWriter out;
    for (int e = 0; e < bands; ++e) {
        BandCells(job, e, rows, false, out).Render();
        out.Flush();
    }
    job.target.NoteRefused(out.Refused());
}

void renderBandsOnThreads(const DistortJob& job, unsigned threads) {
    const int bands = (job.step + job.s.height - 1) / job.step;
    const int parallelBands = std::max(bands - 2, 0);
#pragma omp parallel num_threads(int(threads))
    {
        RowBuffers rows;
        job.preview.GetBuffersOf(unsigned(omp_get_thread_num()), rows);
        BandWriter out;
#pragma omp for schedule(static)
        for (int e = 0; e < parallelBands; ++e) {
            BandCells(job, e, rows, true, out).Render();
            out.Flush();
        }
        job.target.NoteRefused(out.Refused());
    }
    RowBuffers rows;
    job.preview.GetBuffersOf(0, rows);
    BandWriter out;
    for (int e = parallelBands; e < bands; ++e) {
        BandCells(job, e, rows, false, out).Render();
        out.Flush();
    }
    job.target.NoteRefused(out.Refused());
}

} // namespace Zantiq::Orvella::Transform::Distortion
