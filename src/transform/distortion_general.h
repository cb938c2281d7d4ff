// The pass over the target pixels for a convex frame, as the general and the
// preview files of the distortion engine share it: the source planes read
// whole, then strips of target rows on the threads, each pixel finding the
// cell that covers it from the frame's inverse and taking the words the cell
// would write. Only the engine's own files include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "transform/distortion_internal.h"
#include "transform/distortion_sampling.h"

namespace Zantiq::Orvella::Transform::Distortion {

// The words of a source store that the cells read, every step-th of every
// step-th row, in one block of rows (a row that cannot be read is clear, as
// the cells read it). The block asks for huge pages: a turned frame reads
// across many rows at each target row.
class SourcePlane {
public:
    SourcePlane() = default;
    SourcePlane(const SourcePlane&) = delete;
    SourcePlane& operator=(const SourcePlane&) = delete;
    ~SourcePlane() { Keep(mWords); }
    bool Read(RIP::IPictureDatabase* db, int width, int height, int step);
    // The bytes of a plane of width by height pixels read every `step`.
    static size_t Bytes(int width, int height, int step);
    // Has a block of `bytes` made on a thread of its own, its pages present,
    // and kept for a later Read, unless one is kept already: a transform
    // that opens asks for its source's plane, so that the commit reads into
    // pages the system supplied while the frame was being dragged.
    static void PrepareAhead(size_t bytes);
    // Waits until no block is being made ahead, at most `seconds`; true when
    // none is. The processor seconds that thread has used.
    static bool WaitForAhead(double seconds);
    static double AheadSeconds();
    // Planes read by every SourcePlane so far in the process.
    static uint64_t ReadsMade();
    const uint32_t* data() const { return mWords; }
    uint32_t operator[](size_t i) const { return mWords[i]; }

private:
    // The blocks of finished planes are kept for the next ones, so a commit
    // after a commit reads into pages that are there already rather than
    // fresh ones the system must clear first: at most a render's three
    // planes, none larger than kLargestKept.
    static constexpr size_t kKept = 3, kLargestKept = size_t(128) << 20;
    // The smallest kept block of at least `bytes`, or null.
    static uint32_t* Reuse(size_t bytes);
    // Keeps a block in place of a smaller one when all places are taken; the
    // block left over goes back to the system.
    static void Keep(void* block);

    uint32_t* mWords = nullptr;
};

class GeneralPass {
public:
    explicit GeneralPass(const TargetFrame& frame);
    // The source planes; false when a block for one cannot be had.
    bool ReadPlanes();
    // Every strip of target rows drawn and written on `threads` threads.
    void Run(unsigned threads);

    // Strips of target rows, the unit of work of the threads.
    static constexpr int kStripRows = 8;
    // One thread's strip: the words made for its rows, which of them a cell
    // draws, and the part of each row the frame can reach.
    struct Strip {
        explicit Strip(const GeneralPass& pass);
        size_t n = 0; // words a row
        std::vector<uint32_t> outPixels, outDepth, outSelection, scratch;
        std::vector<uint8_t> drawn;
        std::unique_ptr<GridCrossings> crossings;
        int from[kStripRows] = {}, to[kStripRows] = {};
    };

private:
    void DrawStrip(Strip& b, int strip) const;
    // The part of each row of the strip the frame can reach, its drawn
    // marks cleared.
    void FindReach(Strip& b, int top, int rowsHere) const;
    // Row r of the strip, target row Y, in the form the frame takes.
    void DrawRow(Strip& b, int r, int Y) const;
    // The unantialiased row of an affine frame without depth or a selection
    // to carry: the preview's, sampled every step-th pixel, and a pure
    // move's commit (distortion_preview.cpp).
    void NearestCellRow(Strip& b, size_t base, int Y, int a0, int a1, double u, double v) const;
    // The antialiased row of such a frame, each pixel's weights taken
    // straight from its cell coordinates in fixed point.
    void FixedStepRow(Strip& b, size_t base, int Y, int a0, int a1, double u, double v) const;
    // The antialiased row of a frame that does not map straight, the cell
    // coordinates guessed between exact ones.
    void GuessedRow(Strip& b, size_t base, int Y, int a0, int a1) const;
    // NearestCellRow's row of an axis-aligned frame: each pixel's cell from its column's and its
    // row's, worked out once for the pass.
    void AxisCellRow(Strip& b, size_t base, int Y, int a0, int a1) const;
    // Any other row: every pixel through its exact cell coordinates.
    void ExactRow(Strip& b, size_t base, int Y, int a0, int a1, double u, double v) const;
    // The drawn runs of the strip's rows into the stores.
    void PutStrip(Strip& b, int top, int rowsHere) const;

    // The last band's row tests on the current target row between two level
    // lines: band -1 when none is kept.
    struct BandOnRow {
        int band = -1;
        bool between = false;
        int sub = 0;
    };
    static bool ClearlyBetween(double v1, double v2) {
        return (v1 > 2 * kTol && v2 < -2 * kTol) || (v1 < -2 * kTol && v2 > 2 * kTol);
    }

    // The cell (k, e) and sub-cell (si, sj) that draw the target pixel at
    // cell coordinates (u, v); false when none does.
    bool FindCell(GridCrossings& crossings, int X, int Y, double u, double v, int& k, int& e, int& si, int& sj) const {
        const FrameGrid& g = f.g;
        const double margin = f.margin;
        if (!(v > -margin && u > -margin && v < g.bands + margin && u < g.cells + margin)) return false;
        const int e0 = std::clamp(int(std::floor(v)), 0, g.bands - 1);
        const int k0 = std::clamp(int(std::floor(u)), 0, g.cells - 1);
        const double fv = v - e0, fu = u - k0;
        double r1 = 0, r2 = 0, k1 = 0, k2 = 0;
        if (fv > margin && fv < 1 - margin && fu > margin && fu < 1 - margin && e0 < g.bands - 1 &&
            k0 < g.cells - 1) {
            // Well inside one cell that no border rule trims: its line tests
            // hold with room to spare. Between parallel lines the sub-cell is
            // the fraction's, unless it lies on a sub-cell border; otherwise
            // the line values tell it.
            k = k0, e = e0;
            const double i16 = 16 * fu, j16 = 16 * fv;
            si = int(i16), sj = int(j16);
            if (f.aa && (!f.affine || i16 - si < kSubCellMargin || si + 1 - i16 < kSubCellMargin ||
                         j16 - sj < kSubCellMargin || sj + 1 - j16 < kSubCellMargin)) {
                r1 = lineValue(g.rows[size_t(e0)], X, Y);
                r2 = lineValue(g.rows[size_t(e0) + 1], X, Y);
                k1 = lineValue(g.columns[size_t(k0)], X, Y);
                k2 = lineValue(g.columns[size_t(k0) + 1], X, Y);
                si = subCellIndex(16 * k1 / (k1 - k2));
                sj = subCellIndex(16 * r1 / (r1 - r2));
            }
            return true;
        }
        // Near a grid line: the last cell in drawing order (bands down, cells
        // across) that draws the pixel decides it, so the cells are tried
        // from the last. Only the cells across the lines it lies near can
        // reach it.
        const int eFrom = std::max(fv < margin ? e0 - 1 : e0, 0), eTo = std::min(fv > 1 - margin ? e0 + 1 : e0, g.bands - 1);
        const int kFrom = std::max(fu < margin ? k0 - 1 : k0, 0), kTo = std::min(fu > 1 - margin ? k0 + 1 : k0, g.cells - 1);
        e = -1;
        for (int ee = eTo; ee >= eFrom && e < 0; --ee)
            for (int kk = kTo; kk >= kFrom; --kk)
                if (cellDraws(g, crossings, kk, ee, X, Y, ee < f.parallelBands, r1, r2, k1, k2)) {
                    k = kk, e = ee;
                    break;
                }
        if (e < 0) return false;
        si = subCellIndex(16 * k1 / (k1 - k2));
        sj = subCellIndex(16 * r1 / (r1 - r2));
        return true;
    }

    // The words cell (k, e) writes at sub-cell (si, sj) into slot i of the
    // buffers: its source word (antialiased from the four around it in a
    // commit that does more than move), its depth and its selection.
    void TakeWords(int k, int e, int si, int sj, uint32_t* outPixels, uint32_t* outDepth, uint32_t* outSelection,
                   size_t i) const {
        if (!f.aa) {
            const size_t at = size_t(e) * size_t(f.g.cells) + size_t(k);
            outPixels[i] = source[at];
            if (f.withDepth) outDepth[i] = depth[at];
            if (f.withSelection) outSelection[i] = selected[at] & 0xFF000000u;
            return;
        }
        const int W = s.width, H = s.height;
        const int row = e, column = k; // antialiased: step 1
        const int right = std::min(column + 1, W - 1);
        const size_t at = size_t(row) * W, below = size_t(std::min(row + 1, H - 1)) * W;
        const int32_t* w = s.aaTable[16 * si + sj];
        const uint32_t nb[4] = {source[at + column], source[at + right], source[below + column], source[below + right]};
        outPixels[i] = std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u ? weightedWord(w, nb) : antialiasColour(w, nb);
        if (f.withDepth) {
            const uint32_t d[4] = {depth[at + column], depth[at + right], depth[below + column], depth[below + right]};
            outDepth[i] = antialiasDepth(w, d);
        }
        if (f.withSelection) {
            const uint32_t sn[4] = {selected[at + column], selected[at + right], selected[below + column],
                                    selected[below + right]};
            outSelection[i] = weightedByte(w, sn, 24) << 24;
        }
    }

    // One target pixel at cell coordinates (u, v) into slot i of the
    // buffers; false when no cell draws it.
    bool DrawPixel(GridCrossings& crossings, int X, int Y, double u, double v, uint32_t* outPixels, uint32_t* outDepth,
                   uint32_t* outSelection, size_t i) const {
        int k = -1, e = -1, si = 0, sj = 0;
        if (!FindCell(crossings, X, Y, u, v, k, e, si, sj)) return false;
        TakeWords(k, e, si, sj, outPixels, outDepth, outSelection, i);
        return true;
    }
    bool DrawPixel(Strip& b, int X, int Y, double u, double v, size_t i) const {
        return DrawPixel(*b.crossings, X, Y, u, v, b.outPixels.data(), b.outDepth.data(), b.outSelection.data(), i);
    }
    // The same at cell coordinates in 24.40 fixed point, kept out of line:
    // the fixed-step rows call it for the few pixels near a grid line, and
    // their loops keep their values in registers without it.
    [[gnu::noinline]] bool DrawFixedPixel(Strip& b, int X, int Y, int64_t U, int64_t V, size_t i) const {
        return DrawPixel(b, X, Y, double(U) / kOne, double(V) / kOne, i);
    }

    // A frame that does not map straight, antialiased without depth or a
    // selection: the word of target pixel (X, Y) from guessed cell
    // coordinates (u, v), when they lie well inside a cell whose four line
    // tests hold for the pixel with room to spare. Such a pixel lies inside
    // that cell alone, and the word is the one DrawPixel gives it.
    // Kept in line in the row loop: a call for every pixel costs a tenth of
    // a perspective commit.
    [[gnu::always_inline]] bool ConfirmedWord(int X, int Y, double u, double v, uint32_t& word, BandOnRow& kept) const {
        const FrameGrid& g = f.g;
        const double margin = f.margin;
        if (!(u > 0 && v > 0 && u < g.cells - 1 && v < g.bands - 1)) return false;
        const int k0 = int(u), e0 = int(v);
        const double fu = u - k0, fv = v - e0;
        if (!(fu > margin && fu < 1 - margin && fv > margin && fv < 1 - margin)) return false;
        int rowSub = 0;
        if (levelRow[size_t(e0)] && levelRow[size_t(e0) + 1]) {
            if (kept.band != e0) {
                const double r1 = lineValue(g.rows[size_t(e0)], X, Y), r2 = lineValue(g.rows[size_t(e0) + 1], X, Y);
                kept.band = e0;
                kept.between = ClearlyBetween(r1, r2);
                kept.sub = kept.between ? subCellIndex(16 * r1 / (r1 - r2)) : 0;
            }
            if (!kept.between) return false;
            rowSub = kept.sub;
        } else {
            const double r1 = lineValue(g.rows[size_t(e0)], X, Y), r2 = lineValue(g.rows[size_t(e0) + 1], X, Y);
            if (!ClearlyBetween(r1, r2)) return false;
            rowSub = subCellIndex(16 * r1 / (r1 - r2));
        }
        const double k1 = lineValue(g.columns[size_t(k0)], X, Y), k2 = lineValue(g.columns[size_t(k0) + 1], X, Y);
        if (!ClearlyBetween(k1, k2)) return false;
        const int W = s.width;
        const int32_t* w = s.aaTable[16 * subCellIndex(16 * k1 / (k1 - k2)) + rowSub];
        const size_t at = size_t(e0) * size_t(W) + size_t(k0);
        const uint32_t nb[4] = {source[at], source[at + 1], source[at + size_t(W)], source[at + size_t(W) + 1]};
        word = std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u ? weightedWord(w, nb) : antialiasColour(w, nb);
        return true;
    }

    const TargetFrame& f;
    const CDistortSettings& s;
    const DistortTarget& t;
    SourcePlane source, depth, selected;
    // An affine frame's change of cell coordinates a pixel to the right.
    double du = 0, dv = 0;
    // An affine frame with neither depth nor a selection to carry steps
    // through the cells in 24.40 fixed point: the steps, and the margins of
    // a cell and of a sub-cell in the fraction's top 32 bits.
    static constexpr double kOne = 1099511627776.0, kFraction = 4294967296.0; // 2^40, 2^32
    bool fixedSteps = false;
    int64_t dU = 0, dV = 0;
    uint32_t cellMargin = 0, cellSpan = 0, subMargin = 0, subSpan = 0;
    // A frame that does not map straight, antialiased without depth or a
    // selection, guesses the cell coordinates between exact ones every
    // kGuessSpan-th pixel.
    static constexpr int kGuessSpan = 16;
    bool guessedCells = false;
    // Row lines that run level (no X term): their values, and so a band's
    // test and sub-row, are the same at every pixel of a target row.
    std::vector<uint8_t> levelRow;
    // An unantialiased frame with sides along the pixel axes (the preview of a transform just
    // opened, a scale or a mirror): its line tests and cell boxes split into one test of a
    // pixel's column and one of its row, so each target column's cell and each row's is
    // worked out once, as the commit of such a frame works them out.
    bool axisCells = false;
    std::vector<AxisCell> axisColumns, axisRows;
};

} // namespace Zantiq::Orvella::Transform::Distortion
