// The pass over the target pixels for a convex frame: the frame planned
// once (its grid, margins and reach), the axis-aligned commit handed on, and
// any other frame drawn in strips of target rows on the threads, each pixel
// taking the words of the cell that covers it, through the fastest form the
// frame allows: fixed-point steps through an affine frame's cells, guessed
// cell coordinates checked by their line tests, or the exact inverse.
#include "transform/distortion_general.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "picture/impasto_shading.h"
#include "utility/memory_blocks.h"
#include "utility/thread_seconds.h"

namespace Zantiq::Orvella::Transform::Distortion {
namespace {

// The blocks of finished source planes, kept for the next ones, and the
// thread that makes blocks ahead (the sizes asked for, whether it is making
// one); they go back to the system as the program ends.
struct KeptPlaneBlocks {
    // Guards every field below. The maker gives it up while it makes a block, so a slow mapping
    // holds up no caller.
    std::mutex lock;
    std::vector<void*> blocks;
    std::deque<size_t> asked;
    // `making` stays true from taking a size off `asked` until its block has gone through Keep, so
    // an empty queue alone does not mean that the work is done.
    bool making = false, stop = false;
    std::condition_variable wake, idle;
    std::thread maker;
    // The lock must be let go before the join: the maker needs it to wake and see `stop`. After
    // the join the maker can add no more blocks, and the list is disposed of.
    ~KeptPlaneBlocks() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        if (maker.joinable()) maker.join();
        for (void* block : blocks)
            Utility::DisposeMappedBlock(block);
    }
};

KeptPlaneBlocks& keptPlaneBlocks() {
    static KeptPlaneBlocks k;
    return k;
}

std::atomic<uint64_t> planesRead{0};

} // namespace

// Reads the samples at every `step`-th column and row into one packed block, row after row without
// padding. The counts round up: a width of 10 at step 4 gives (10 + 3) / 4 = 3 columns, taken from
// 0, 4 and 8. False means that no block could be had; a row that cannot be read does not fail the
// plane.
bool SourcePlane::Read(RIP::IPictureDatabase* db, int width, int height, int step) {
    const int columns = (width + step - 1) / step, rows = (height + step - 1) / step;
    const size_t bytes = size_t(columns) * size_t(rows) * sizeof(uint32_t);
    // A reused block may be larger than asked for and still holds the words of an earlier plane,
    // so every row has to be filled below, readable or not.
    mWords = Reuse(bytes);
    if (mWords == nullptr) {
        mWords = static_cast<uint32_t*>(Utility::NewMappedBlock(bytes));
        if (mWords == nullptr) return false;
        Utility::AdviseHugePages(mWords, bytes);
    }
    planesRead.fetch_add(1, std::memory_order_relaxed);
    // Needed only when columns are skipped; at step 1 each row is read straight into its place in
    // the plane.
    std::vector<uint32_t> whole(step > 1 ? size_t(width) : 0);
    for (int r = 0; r < rows; ++r) {
        uint32_t* row = mWords + size_t(r) * size_t(columns);
        uint32_t* into = step > 1 ? whole.data() : row;
        // An unreadable row becomes clear words without colour, the same word as kClearUnder.
        if (!tile_store::get_row(db, r * step, 0, width, into)) std::fill(into, into + width, 0xFF000000u);
        if (step > 1)
            for (int k = 0; k < columns; ++k) row[k] = whole[size_t(k) * size_t(step)];
    }
    return true;
}

// The size Read asks for, by the same rounding, so that a block prepared ahead fits: 10 by 10 at
// step 4 is 3 * 3 words, 36 bytes. Sizes or steps of zero or less give 0, which PrepareAhead
// ignores.
size_t SourcePlane::Bytes(int width, int height, int step) {
    if (width <= 0 || height <= 0 || step <= 0) return 0;
    const size_t columns = size_t((width + step - 1) / step), rows = size_t((height + step - 1) / step);
    return columns * rows * sizeof(uint32_t);
}

// Queues a block for the maker thread and returns without waiting for it. The request is dropped
// when a kept block is already large enough, the same size is queued or the queue is full; Read
// then reuses a block or makes its own.
void SourcePlane::PrepareAhead(size_t bytes) {
    if (bytes == 0 || bytes > kLargestKept) return;
    KeptPlaneBlocks& k = keptPlaneBlocks();
    {
        std::lock_guard<std::mutex> hold(k.lock);
        if (k.stop) return;
        for (void* block : k.blocks)
            if (Utility::MappedBlockSize(block) >= bytes) return;
        if (std::find(k.asked.begin(), k.asked.end(), bytes) != k.asked.end() || k.asked.size() >= kKept) return;
        k.asked.push_back(bytes);
        // Started at the first request that gets this far and kept for the later ones. The lock is
        // held here, so the new thread stops at its own lock until this block ends.
        if (!k.maker.joinable())
            k.maker = std::thread([&k] {
                std::unique_lock<std::mutex> hold(k.lock);
                for (;;) {
                    // Reached with the lock held and after Keep, so a caller woken from
                    // WaitForAhead finds the finished block already dealt with.
                    k.making = false;
                    k.idle.notify_all();
                    k.wake.wait(hold, [&k] { return k.stop || !k.asked.empty(); });
                    if (k.stop) return;
                    const size_t size = k.asked.front();
                    k.asked.pop_front();
                    k.making = true;
                    // Keep takes the same mutex, which is not recursive: calling it with the lock
                    // held would hang the maker.
                    hold.unlock();
                    // Made as Read makes one, its pages supplied here.
                    if (void* block = Utility::NewMappedBlock(size)) {
                        Utility::AdviseHugePages(block, size);
#if defined(MADV_POPULATE_WRITE)
                        // madvise wants a start on a page boundary, and the block may begin inside
                        // a page, so the start is rounded down: with pages of 4096 bytes, 0x10010
                        // becomes 0x10000. The result is ignored because pages not supplied here
                        // come at their first write.
                        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
                        const uintptr_t from = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
                        const uintptr_t to = reinterpret_cast<uintptr_t>(block) + size;
                        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
                        Keep(block);
                    }
                    hold.lock();
                }
            });
    }
    k.wake.notify_one();
}

// True once nothing is queued or being made, which includes the case that nothing was ever asked
// for; false when the time runs out first.
bool SourcePlane::WaitForAhead(double seconds) {
    KeptPlaneBlocks& k = keptPlaneBlocks();
    std::unique_lock<std::mutex> hold(k.lock);
    return k.idle.wait_for(hold, std::chrono::duration<double>(seconds),
                           [&k] { return k.stop || (!k.making && k.asked.empty()); });
}

// Locked because PrepareAhead assigns `maker` under the same lock.
double SourcePlane::AheadSeconds() {
    KeptPlaneBlocks& k = keptPlaneBlocks();
    std::lock_guard<std::mutex> hold(k.lock);
    return Utility::ThreadProcessorSeconds(k.maker);
}

uint64_t SourcePlane::ReadsMade() { return planesRead.load(std::memory_order_relaxed); }

// Takes the smallest kept block that is large enough: with 8, 16 and 32 MB kept, a request for 10
// MB gets the 16. The block leaves the list and belongs to the caller; null means that none fits.
uint32_t* SourcePlane::Reuse(size_t bytes) {
    KeptPlaneBlocks& k = keptPlaneBlocks();
    std::lock_guard<std::mutex> hold(k.lock);
    auto best = k.blocks.end();
    for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it)
        if (Utility::MappedBlockSize(*it) >= bytes &&
            (best == k.blocks.end() || Utility::MappedBlockSize(*it) < Utility::MappedBlockSize(*best)))
            best = it;
    if (best == k.blocks.end()) return nullptr;
    void* block = *best;
    k.blocks.erase(best);
    return static_cast<uint32_t*>(block);
}

// Takes over the block, which the caller must not use again: it is either listed for Reuse or
// disposed of.
void SourcePlane::Keep(void* block) {
    if (block == nullptr) return;
    if (Utility::MappedBlockSize(block) <= kLargestKept) {
        KeptPlaneBlocks& k = keptPlaneBlocks();
        std::lock_guard<std::mutex> hold(k.lock);
        if (k.blocks.size() < kKept) {
            k.blocks.push_back(block);
            return;
        }
        const auto smallest = std::min_element(k.blocks.begin(), k.blocks.end(), [](void* a, void* b) {
            return Utility::MappedBlockSize(a) < Utility::MappedBlockSize(b);
        });
        // With a full list the larger block wins. If the smallest kept is 4 MB, an 8 MB block
        // takes its place and the swap leaves the 4 MB one in `block` to be disposed of below; a 2
        // MB block is disposed of itself.
        if (Utility::MappedBlockSize(*smallest) < Utility::MappedBlockSize(block)) std::swap(*smallest, block);
    }
    Utility::DisposeMappedBlock(block);
}

// Settles everything the passes read from the frame, before any thread starts. `unfit` sends the
// caller to the band renderer, `empty` means that no target pixel is in reach and counts as drawn.
TargetFrame::Fit TargetFrame::Plan() {
    // Multiplied in 64 bits, as two large sides overflow 32: 50000 * 50000 is 2.5e9.
    if (int64_t(s.width) * s.height > (int64_t(1) << 27)) return Fit::unfit;
    shortest = std::min({s.topLength, s.bottomLength, s.leftLength, s.rightLength});
    longest = std::max({s.topLength, s.bottomLength, s.leftLength, s.rightLength});
    // Written as negated comparisons so that a NaN length is unfit too; the margin test below does
    // the same.
    if (!(shortest >= 4) || !(longest < 1e6)) return Fit::unfit;
    if (!buildFrameGrid(s, job.step, g)) return Fit::unfit;
    // A pixel this close to a grid line, in cells, is tested against every
    // cell around it; the line tests' tolerance is far inside it.
    const double cellPixels = shortest / std::max(g.bands, g.cells) * (shortest / longest);
    // `cellPixels` is a low estimate of a cell's size: edges from 100 to 200 pixels with 50 cells
    // give 100 / 50 * (100 / 200) = 1 pixel. Smaller cells widen the margin, and from 0.05 on the
    // frame is left to the bands.
    margin = 1e-4 + 16 * kTol / (shortest * cellPixels);
    if (!(margin < 0.05)) return Fit::unfit;

    parallelBands = std::max(g.bands - 2, 0);
    aa = t.commit && !pv.moveOnly;
    withDepth = job.depth && t.depth != nullptr;
    withSelection = t.commit && job.selection && t.canvasPixels != nullptr;
    // The antialiased rows step through the plane by `s.width` words, which is its row length only
    // at step 1.
    if (aa && job.step != 1) return Fit::unfit;
    if (job.depth) Umbral::depth_combine_setup(1);

    // The target rows and columns: the frame's bounds, clipped to the target.
    corners[0] = s.corner0, corners[1] = s.corner1, corners[2] = s.corner2, corners[3] = s.corner3;
    fx0 = corners[0].x, fx1 = fx0, fy0 = corners[0].y, fy1 = fy0;
    for (const CDoublePoint& c : corners) {
        fx0 = std::min(fx0, c.x), fx1 = std::max(fx1, c.x);
        fy0 = std::min(fy0, c.y), fy1 = std::max(fy1, c.y);
    }
    const int offX = t.commit ? t.dx : 0, offY = t.commit ? t.dy : 0;
    // Both ends are inclusive and in frame coordinates; the offset is added when a run is stored.
    // With dx = -30 and a target 100 wide, X is held to 30..129, which lands on 0..99.
    X0 = std::max(int(std::floor(fx0)) - 1, -offX), X1 = std::min(int(std::ceil(fx1)) + 1, t.limitX - 1 - offX);
    Y0 = std::max(int(std::floor(fy0)) - 1, -offY), Y1 = std::min(int(std::ceil(fy1)) + 1, t.limitY - 1 - offY);
    if (X0 > X1 || Y0 > Y1) return Fit::empty;
    uScale = double(s.width) / job.step, vScale = double(s.height) / job.step;
    const auto parallel = [](const CDoublePoint& a, const CDoublePoint& b) {
        return std::fabs(a.x - b.x) <= 1e-9 * (std::fabs(a.x) + 1) && std::fabs(a.y - b.y) <= 1e-9 * (std::fabs(a.y) + 1);
    };
    // Opposite edges must be equal as vectors, not merely parallel. With equal lengths
    // PerspectifyNormalizedCoordinate returns t unchanged, so the grid is evenly spaced and one
    // pixel's step changes the cell coordinates by the same amount everywhere.
    affine = parallel(s.leftEdge, s.rightEdge) && parallel(s.topEdge, s.bottomEdge) &&
             std::fabs(s.topLength - s.bottomLength) < kTol && std::fabs(s.leftLength - s.rightLength) < kTol;
    return Fit::drawable;
}

// Keeps references into the frame, which must outlive the pass. For an affine frame the step per
// pixel is the difference between two neighbouring points at the centre.
GeneralPass::GeneralPass(const TargetFrame& frame) : f(frame), s(frame.s), t(frame.t) {
    const FrameGrid& g = f.g;
    if (f.affine) {
        double ua = 0, va = 0, ub = 0, vb = 0;
        const double cx = (s.corner0.x + s.corner2.x) / 2, cy = (s.corner0.y + s.corner2.y) / 2;
        (void)f.CellCoordinates(cx, cy, ua, va);
        (void)f.CellCoordinates(cx + 1, cy, ub, vb);
        du = ub - ua;
        dv = vb - va;
    }
    // Below 2^22 cells a coordinate with 40 fraction bits stays under 2^62, inside int64_t. Depth
    // and selection are left to ExactRow.
    fixedSteps = f.affine && !f.withDepth && !f.withSelection && g.cells < (1 << 22) && g.bands < (1 << 22);
    dU = std::llround(du * kOne), dV = std::llround(dv * kOne);
    // Lets one unsigned comparison test both ends: `fu - cellMargin < cellSpan` holds from the
    // margin up to the margin before the next cell, since a smaller `fu` wraps round to a huge
    // value. The next line does the same for a sixteenth of a cell, 28 bits of the fraction.
    cellMargin = uint32_t(f.margin * kFraction), cellSpan = uint32_t(-int64_t(2) * cellMargin);
    subMargin = uint32_t(kSubCellMargin / 16 * kFraction), subSpan = (1u << 28) - 2 * subMargin;
    guessedCells = !f.affine && f.aa && !f.withDepth && !f.withSelection;
    levelRow.resize(guessedCells ? g.rows.size() : 0);
    for (size_t e = 0; e < levelRow.size(); ++e) levelRow[e] = g.rows[e].a == 0;
    // Only frames without antialiasing come into question: renderByTargetPixels hands the
    // antialiased axis-aligned ones on before a pass is built.
    axisCells = fixedSteps && !f.aa && axisAligned(s);
    if (axisCells) classifyAxisColumnsAndRows(f, axisColumns, axisRows);
}

// Has to succeed before Run, whose rows read these planes. The selection is read from the saved
// canvas, not from the canvas PutStrip writes to.
bool GeneralPass::ReadPlanes() {
    const int W = s.width, H = s.height, step = f.job.step;
    return source.Read(f.pv.sourcePixels, W, H, step) && (!f.withDepth || depth.Read(f.pv.sourceDepth, W, H, step)) &&
           (!f.withSelection || selected.Read(f.pv.savedCanvas, W, H, step));
}

// One thread's buffers, used again for strip after strip; those for depth and selection stay empty
// when the frame carries none.
GeneralPass::Strip::Strip(const GeneralPass& pass) : n(static_cast<size_t>(pass.f.X1 - pass.f.X0 + 1)) {
    const size_t words = n * kStripRows;
    outPixels.resize(words);
    outDepth.resize(pass.f.withDepth ? words : 0);
    outSelection.resize(pass.f.withSelection ? words : 0);
    scratch.resize(n);
    drawn.resize(words);
    crossings = std::make_unique<GridCrossings>(pass.f.g);
}

void GeneralPass::Run(unsigned threads) {
    // Rounds up over inclusive ends: with strips of 8 rows, Y from 0 to 16 is 17 rows and (16 + 8)
    // / 8 = 3 strips.
    const int strips = (f.Y1 - f.Y0 + kStripRows) / kStripRows;
#pragma omp parallel num_threads(int(threads))
    {
        Strip b(*this);
#pragma omp for schedule(dynamic, 1)
        // Strips share no target rows, so the order in which threads take them does not change the
        // picture.
        for (int strip = 0; strip < strips; ++strip) DrawStrip(b, strip);
    }
}

// FindReach must come first: it sets the row ends and clears the flags that DrawRow and PutStrip
// rely on.
void GeneralPass::DrawStrip(Strip& b, int strip) const {
    const int top = f.Y0 + strip * kStripRows, rowsHere = std::min(kStripRows, f.Y1 - top + 1);
    FindReach(b, top, rowsHere);
    for (int r = 0; r < rowsHere; ++r) DrawRow(b, r, top + r);
    PutStrip(b, top, rowsHere);
}

void GeneralPass::FindReach(Strip& b, int top, int rowsHere) const {
    const size_t n = b.n;
    for (int r = 0; r < rowsHere; ++r) {
        const int Y = top + r;
        // Begins crossed over, the left end beyond the frame's right side and the right end beyond
        // its left, so that the edges met below set both ends.
        double xa = f.fx1 + 2, xb = f.fx0 - 2;
        for (int c = 0; c < 4; ++c) {
            const CDoublePoint& pa = f.corners[c];
            const CDoublePoint& pb = f.corners[(c + 1) % 4];
            if (Y < std::min(pa.y, pb.y) - 1 || Y > std::max(pa.y, pb.y) + 1) continue;
            // A level edge would divide by almost zero, so both of its ends count instead.
            if (std::fabs(pb.y - pa.y) < 1e-9) {
                xa = std::min({xa, pa.x, pb.x});
                xb = std::max({xb, pa.x, pb.x});
                continue;
            }
            // The clamp holds rows just past an edge at its end point. An edge from (0, 0) to (10,
            // 5) gives x = 4 at Y = 2.
            const double x = pa.x + std::clamp((Y - pa.y) / (pb.y - pa.y), 0.0, 1.0) * (pb.x - pa.x);
            xa = std::min(xa, x);
            xb = std::max(xb, x);
        }
        b.from[r] = std::max(f.X0, int(std::floor(xa)) - 2);
        b.to[r] = std::min(f.X1, int(std::ceil(xb)) + 2);
        // Only the flags within reach are cleared. Those outside may be left from an earlier
        // strip, so later steps must stay between `from` and `to`.
        if (b.from[r] <= b.to[r]) {
            std::fill(b.drawn.begin() + ptrdiff_t(size_t(r) * n + size_t(b.from[r] - f.X0)),
                      b.drawn.begin() + ptrdiff_t(size_t(r) * n + size_t(b.to[r] - f.X0) + 1), uint8_t(0));
        }
    }
}

void GeneralPass::DrawRow(Strip& b, int r, int Y) const {
    const int a0 = b.from[r], a1 = b.to[r];
    if (a0 > a1) return;
    const size_t base = size_t(r) * b.n;
    double u = 0, v = 0;
    // Worked out afresh for each row, so rounding from the steps does not build up from one row to
    // the next.
    if (f.affine) (void)f.CellCoordinates(a0, Y, u, v);
    if (fixedSteps && !f.aa) NearestCellRow(b, base, Y, a0, a1, u, v);
    else if (fixedSteps) FixedStepRow(b, base, Y, a0, a1, u, v);
    else if (guessedCells) GuessedRow(b, base, Y, a0, a1);
    else ExactRow(b, base, Y, a0, a1, u, v);
}

void GeneralPass::FixedStepRow(Strip& b, size_t base, int Y, int a0, int a1, double u, double v) const {
    // Cell coordinates in 24.40 fixed point: a pixel well inside a sub-cell
    // takes its weights straight from the bits, the rest go through
    // DrawPixel.
    int64_t U = std::llround(u * kOne), V = std::llround(v * kOne);
    // Held in locals: the stores below cannot then make the compiler read
    // them again at every pixel.
    const uint32_t* const words = source.data();
    const int32_t(*const table)[4] = s.aaTable;
    // The short way reads the next column and row as well, so the last cell and band are excluded.
    // As unsigned numbers, negative cell indices become huge and fail the same test.
    const uint64_t lastCell = uint64_t(f.g.cells - 1), lastBand = uint64_t(f.g.bands - 1);
    const size_t rowWords = size_t(s.width);
    const uint32_t cm = cellMargin, cs = cellSpan, sm = subMargin, ss = subSpan;
    const int64_t stepU = dU, stepV = dV;
    const int X0 = f.X0;
    uint32_t* const outRow = b.outPixels.data();
    uint8_t* const drawnRow = b.drawn.data();
    for (int X = a0; X <= a1; ++X, U += stepU, V += stepV) {
        const size_t i = base + size_t(X - X0);
        const int64_t k0 = U >> 40, e0 = V >> 40;
        // The top 32 bits of the fraction. At 3.40625 cells the index is 3 and the fraction is 6.5
        // sixteenths: `fu >> 28` gives sub-cell 6, and the low 28 bits lie midway through it.
        const uint32_t fu = uint32_t(U >> 8), fv = uint32_t(V >> 8);
        if (uint64_t(k0) < lastCell && uint64_t(e0) < lastBand && fu - cm < cs && fv - cm < cs &&
            (fu & 0x0FFFFFFFu) - sm < ss && (fv & 0x0FFFFFFFu) - sm < ss) {
            // Indexed as DistortInitAATable fills it, across first. Sub-cell (6, 0) has the
            // weights 589, 403, 19 and 13, which add up to 1024; the words in `nb` must keep that
            // order.
            const int32_t* w = table[16 * (fu >> 28) + (fv >> 28)];
            const uint32_t* above = words + size_t(e0) * rowWords + size_t(k0);
            const uint32_t* below = above + rowWords;
            const uint32_t nb[4] = {above[0], above[1], below[0], below[1]};
            // A word from 0xFF000000 up has a top byte of 255 and is clear; one such neighbour is
            // enough to send the pixel to antialiasColour.
            if (std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u) {
                outRow[i] = weightedWord(w, nb);
            } else {
                outRow[i] = antialiasColour(w, nb);
            }
            drawnRow[i] = 1;
        } else {
            drawnRow[i] = DrawFixedPixel(b, X, Y, U, V, i);
        }
    }
}

void GeneralPass::GuessedRow(Strip& b, size_t base, int Y, int a0, int a1) const {
    // The cell coordinates worked out exactly at every kGuessSpan-th pixel
    // and guessed in between: a pixel whose guess lies well inside a cell
    // that its line tests confirm with room to spare is that cell's; the
    // rest go through the exact coordinates.
    BandOnRow kept;
    double u = 0, v = 0;
    for (int xs = a0; xs <= a1; xs += kGuessSpan) {
        // One past the span and also where the next one starts, so the last guess reaches to a1 +
        // 1.
        const int xe = std::min(xs + kGuessSpan, a1 + 1);
        double us = 0, vs = 0, ue = 0, ve = 0;
        // If either end has no coordinates, the whole span is worked out pixel by pixel.
        const bool guessed = f.CellCoordinates(xs, Y, us, vs) && f.CellCoordinates(xe, Y, ue, ve);
        const double dus = (ue - us) / (xe - xs), dvs = (ve - vs) / (xe - xs);
        for (int X = xs; X < xe; ++X) {
            const size_t i = base + size_t(X - f.X0);
            if (guessed && ConfirmedWord(X, Y, us + (X - xs) * dus, vs + (X - xs) * dvs, b.outPixels[i], kept)) {
                b.drawn[i] = 1;
                continue;
            }
            // A pixel without coordinates keeps the 0 that FindReach set and is not written.
            if (!f.CellCoordinates(X, Y, u, v)) continue;
            b.drawn[i] = DrawPixel(b, X, Y, u, v, i);
        }
    }
}

void GeneralPass::ExactRow(Strip& b, size_t base, int Y, int a0, int a1, double u, double v) const {
    for (int X = a0; X <= a1; ++X) {
        if (f.affine) {
            // `u` and `v` arrive holding the first pixel's coordinates, so stepping starts with
            // the second.
            if (X > a0) u += du, v += dv;
        } else if (!f.CellCoordinates(X, Y, u, v)) {
            continue;
        }
        const size_t i = base + size_t(X - f.X0);
        b.drawn[i] = DrawPixel(b, X, Y, u, v, i);
    }
}

// Stores each row's unbroken runs of drawn pixels, leaving the target as it was in the gaps
// between them.
void GeneralPass::PutStrip(Strip& b, int top, int rowsHere) const {
    const size_t n = b.n;
    const int X0 = f.X0;
    bool refused = false;
    for (int r = 0; r < rowsHere; ++r) {
        const int Y = top + r;
        const size_t base = size_t(r) * n;
        for (int a = b.from[r]; a <= b.to[r];) {
            if (!b.drawn[base + size_t(a - X0)]) {
                ++a;
                continue;
            }
            int e = a;
            // Eight drawn pixels at a time, then one at a time.
            uint64_t eight = 0;
            // `e` is the last pixel known to be drawn, so the eight after it are looked at, and
            // only while all of them lie in the row's reach.
            while (e + 8 <= b.to[r] &&
                   (std::memcpy(&eight, b.drawn.data() + base + size_t(e + 1 - X0), 8), eight == 0x0101010101010101u))
                e += 8;
            while (e + 1 <= b.to[r] && b.drawn[base + size_t(e + 1 - X0)]) ++e;
            const int count = e - a + 1;
            const size_t i = base + size_t(a - X0);
            const int tx = a + t.dx, ty = Y + t.dy;
            // Must come before put_row, as it works on the words about to be stored.
            t.OverClear(ty, tx, b.outPixels.data() + i, count);
            // The call stands to the right of `|=` and is made even after an earlier refusal, so
            // the remaining runs are still written.
            refused |= !tile_store::put_row(t.pixels, ty, tx, count, b.outPixels.data() + i);
            if (f.withDepth) refused |= !tile_store::put_row(t.depth, ty, tx, count, b.outDepth.data() + i);
            if (f.withSelection) {
                // Only the top bytes change, inside the canvas.
                const int cy = Y - t.canvasV;
                // Cuts the run to the canvas: pixels 5 to 20 with canvasH = 10 and a canvas 8 wide
                // give c0 = 0 and c1 = 7.
                const int c0 = std::max(a - t.canvasH, 0), c1 = std::min(e - t.canvasH, t.canvasWidth - 1);
                if (cy >= 0 && cy < t.canvasHeight && c0 <= c1) {
                    const bool read = tile_store::get_row(t.canvasPixels, cy, c0, c1 - c0 + 1, b.scratch.data());
                    for (int c = c0; read && c <= c1; ++c)
                        b.scratch[size_t(c - c0)] = (b.scratch[size_t(c - c0)] & 0x00FFFFFFu) |
                                                    b.outSelection[base + size_t(c + t.canvasH - X0)];
                    // If the row could not be read, nothing is written back, as the scratch row
                    // would put wrong colours into the canvas; it counts as refused.
                    refused |= !(read && tile_store::put_row(t.canvasPixels, cy, c0, c1 - c0 + 1, b.scratch.data()));
                }
            }
            a = e + 1;
        }
    }
    t.NoteRefused(refused);
}

// False is returned only before any pixel is written, so the caller can draw the whole frame by
// bands instead.
bool renderByTargetPixels(const DistortJob& job, unsigned threads) {
    TargetFrame f(job);
    switch (f.Plan()) {
    case TargetFrame::Fit::unfit: return false;
    case TargetFrame::Fit::empty: return true;
    case TargetFrame::Fit::drawable: break;
    }
    // CommitReadsPlanes repeats this condition to foretell whether planes are read; a change here
    // has to be made there too.
    if (f.aa && !f.withDepth && !f.withSelection && axisAligned(f.s)) {
        renderAxisAligned(f, threads);
        return true;
    }
    GeneralPass pass(f);
    if (!pass.ReadPlanes()) return false;
    pass.Run(threads);
    return true;
}

} // namespace Zantiq::Orvella::Transform::Distortion
