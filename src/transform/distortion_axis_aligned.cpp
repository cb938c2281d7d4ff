// The antialiased commit of an axis-aligned frame (a scale, a move or a
// mirror) with neither depth nor a selection to carry: each target column's
// cell and sub-cell worked out once, each target row's once, and every pixel
// put together from the two, the source rows read where they lie in their
// tiles and the rows written straight into the target's; the words are those
// of the pass over the target pixels. The columns' and rows' cells are also what
// that pass's unantialiased rows of such a frame take.
#include "transform/distortion_internal.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "rip/tile_manager.h"
#include "transform/distortion_sampling.h"
#include "utility/simd_forms.h"

namespace Zantiq::Orvella::Transform::Distortion {
namespace {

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
    static constexpr int kMaxPieces = kMaxRowPieces;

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
#endif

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

// What an axis-aligned commit works out once for all its rows: each target
// column's cell and sub-cell, each target row's, the plan and the drawn runs
// of the columns of each kind of row, the faster forms each kind may take,
// and the target tiles it sets whole.
struct AxisPlan {
    AxisPlan(const TargetFrame& frame, unsigned threads) : f(frame) {
        classifyAxisColumnsAndRows(f, columns, rows);
        PlanKinds();
#if defined(__SSE2__)
        PlanWideForms();
#endif
        PlanTargetTiles(threads);
    }

    const TargetFrame& f;
    std::vector<AxisCell> columns, rows;
    int N = 0; // the target columns X0..X1
    // Each kind of row (1: an inside sub-row, 2: a near one, 3: both) draws
    // the same columns: the plan of its columns and the runs [first, end)
    // of drawn ones, made once for all its rows.
    std::vector<int32_t> plans[4];
    std::vector<std::pair<int, int>> runs[4];
    // Whether every drawn column of the kind is drawn from the inside sub-cells.
    bool allInside[4] = {};
#if defined(__SSE2__)
    // The kinds of row whose pixels nearly all come eight at a time from
    // every second cell column: drawn straight from the source rows.
    bool halving[4] = {};
    // A commit drawing more rows than the source rows it draws from weights
    // each source row across once for the rows that have it above or below,
    // then each target row down from two such rows: the bytes of each kind's
    // sub-column weights, a column (for the AVX2 form), or the offsets of each
    // column's words and weights and the source columns read (planAcross,
    // for the SSE2 form).
    bool enlarging = false;
    std::vector<uint32_t> acrossReads[4];
    int acrossFrom[4] = {}, acrossTo[4] = {};
#if ORVELLA_HAVE_AVX2_FORM
    std::vector<uint64_t> acrossWeights[4];
#endif
#endif
    // The target's tiles whose every word the drawn rows set: those are
    // taken without being filled first; the others keep their words.
    RIP::IPictureDatabase* into = nullptr;
    int tilesAcross = 0, tilesDown = 0;
    std::vector<uint8_t> whole;
    // Whether the threads hold the tiles they read and write pinned.
    bool holdTiles = false;

private:
    void PlanKinds() {
        N = f.X1 - f.X0 + 1;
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
    }

#if defined(__SSE2__)
    void PlanWideForms() {
        for (int kind = 1; kind < 4; ++kind) {
            int drawn = 0, byEights = 0;
            for (const auto& [first, end] : runs[kind]) {
                drawn += end - first;
                for (int i = first; i + 8 <= end; i += 8) byEights += halvingEight(plans[kind].data() + i) ? 8 : 0;
            }
            halving[kind] = drawn > 0 && byEights * 8 >= drawn * 7;
        }
        int drawnRows = 0, cellRows = 0;
        for (size_t y = 0; y < rows.size(); ++y)
            if (rows[y].cell >= 0 && (rows[y].insideSub >= 0 || rows[y].nearSub >= 0)) {
                ++drawnRows;
                cellRows += y == 0 || rows[y].cell != rows[y - 1].cell;
            }
        enlarging = drawnRows * 20 > cellRows * 23;
        for (int kind = 1; kind < 4 && enlarging; ++kind) {
            acrossReads[kind].resize(size_t(N));
            planAcross(plans[kind].data(), runs[kind], f.s.width, acrossReads[kind].data(), acrossFrom[kind],
                       acrossTo[kind]);
        }
#if ORVELLA_HAVE_AVX2_FORM
        for (int kind = 1; kind < 4 && enlarging; ++kind) {
            acrossWeights[kind].assign(size_t(N), 0);
            for (int i = 0; i < N; ++i) {
                const int32_t p = plans[kind][size_t(i)];
                const uint64_t pair = uint64_t((2 * (p & 15) + 1) << 8 | (31 - 2 * (p & 15)));
                if (p >= 0) acrossWeights[kind][size_t(i)] = pair * 0x0001000100010001u;
            }
        }
#endif
    }
#endif

    void PlanTargetTiles(unsigned threads) {
        const DistortTarget& t = f.t;
        into = t.pixels;
        tilesAcross = tile_store::live(into) ? into->TilesAcross() : 0;
        tilesDown = tilesAcross > 0 ? into->TilesDown() : 0;
        whole = wholeTargetTiles(rows, plans, f.Y0, f.X0, t.dx, t.dy, tilesAcross, tilesDown);
        // Each thread holds up to three tile rows of the source and one of the
        // target pinned; where the tile pool is too small for that with room
        // to spare, rows are copied and put instead, so that no thread waits
        // for tiles another (or itself) holds.
        const int W = f.s.width;
        const long long heldAtMost = (long long)threads * (3LL * ((W + RIP::kTileSize - 1) / RIP::kTileSize) + tilesAcross);
        holdTiles = (long long)(RIP::ITileManager::instance()->GetTotalMemForApp() / RIP::kTileBudgetBytes) >= 4 * heldAtMost;
    }
};

// One thread's rows of an axis-aligned commit: each target row's pixels made
// from the source rows of its cell, then put into the target's tiles. What a
// row leaves (the weighted columns, the rows copied, the tiles held) serves
// the next rows the thread draws.
class AxisRows {
public:
    explicit AxisRows(const AxisPlan& plan)
        : p(plan), f(plan.f), W(plan.f.s.width), H(plan.f.s.height), above(size_t(W) + 1), below(size_t(W) + 1),
          out(size_t(plan.N) + 4), writing(static_cast<size_t>(plan.tilesAcross))
#if defined(__SSE2__)
          ,
          down(4 * (size_t(W) + 2)), clear(size_t(W) + 1), source(plan.f.pv.sourcePixels, W, !plan.holdTiles)
#endif
    {
#if defined(__SSE2__)
        for (int i = 0; i < 16; ++i) across[i] = _mm_set1_epi32(int(uint32_t(2 * i + 1) << 16 | uint32_t(31 - 2 * i)));
        wide = ORVELLA_HAVE_AVX2_FORM && Utility::simd::active_level() == Utility::simd::Level::avx2;
#endif
#if defined(__SSE2__)
        for (std::vector<uint32_t>& words : rowWords) words.resize(plan.enlarging && wide ? size_t(W) + 2 : 0);
        unpacked.resize(plan.enlarging && !wide ? 4 * (size_t(W) + 1) : 0);
#endif
    }

    void DrawRow(int Y) {
        const AxisCell row = p.rows[size_t(Y - f.Y0)];
        if (row.cell < 0 || (row.insideSub < 0 && row.nearSub < 0)) return;
        const int kind = (row.insideSub >= 0 ? 1 : 0) | (row.nearSub >= 0 ? 2 : 0);
        // Whether every word drawn is known to be opaque, which laying over
        // clear words leaves as it is.
        bool opaque = false;
#if defined(__SSE2__)
        const int aheadRows = AskAhead(Y);
        bool drawn = false, askAhead = false;
        uint32_t tops = 0;
        drawn = DrawStraight(row, kind, aheadRows, tops, askAhead);
        const int rowSub = row.insideSub >= 0 ? row.insideSub : row.nearSub;
        if (!drawn && (downRow != row.cell || downSub != rowSub)) WeighDown(row.cell, rowSub, aheadRows);
        else if (!drawn || askAhead) PrefetchAhead(aheadRows);
        if (!drawn) DrawFromWeighted(row, kind, tops);
        const bool nearShared = row.insideSub < 0 || row.nearSub == row.insideSub;
        const bool allShared = !downClear && (nearShared || p.allInside[kind]);
        opaque = (drawn || allShared) && (tops >> 24) == 0;
#else
        ReadCellRows(row.cell);
        const int32_t* const plan = p.plans[kind].data();
        for (const auto& [first, end] : p.runs[kind])
            for (int i = first; i < end; ++i) out[size_t(i)] = OnePixel(row, plan[i]);
#endif
        PutRuns(Y, kind, opaque);
    }

    // The streamed words are seen by every thread once the commit ends.
    void Finish() {
#if defined(__SSE2__)
        _mm_sfence();
#endif
    }

private:
    // A pixel from its four source words (the rows above and below, whole)
    // through the weight table.
    uint32_t OnePixel(const AxisCell& row, int32_t plan) const {
        const uint32_t* const a = above.data();
        const uint32_t* const b = below.data();
        const size_t k = size_t(plan >> 5);
        const int si = plan & 15, sj = (plan & 16) ? row.insideSub : row.nearSub;
        const uint32_t nb[4] = {a[k], a[k + 1], b[k], b[k + 1]};
        const int32_t* w = f.s.aaTable[16 * si + sj];
        return std::max({nb[0], nb[1], nb[2], nb[3]}) < 0xFF000000u ? weightedWord(w, nb) : antialiasColour(w, nb);
    }

#if !defined(__SSE2__)
    // The source rows of the cell whole: rows come in order on each thread,
    // so the row below often is the next row's row above.
    void ReadCellRows(int cell) {
        if (cell == cachedRow) return;
        if (cell == cachedRow + 1 && cachedRow >= 0 && cachedRow + 1 < H - 1) {
            above.swap(below);
            readBandRow(f.pv.sourcePixels, cell + 1, W, below.data());
        } else {
            readBandRow(f.pv.sourcePixels, cell, W, above.data());
            readBandRow(f.pv.sourcePixels, std::min(cell + 1, H - 1), W, below.data());
        }
        cachedRow = cell;
    }
#else
    // The rows a few target rows on, asked for line by line as the same
    // lines of this row are weighted, so that they are on their way while
    // the processor works: a row across the tiles is many short runs far
    // apart, too short for the processor to fetch ahead by itself. Answers
    // how many rows of `ahead` are set.
    int AskAhead(int Y) {
        int aheadRows = 0;
        if (Y + kRowsAhead <= f.Y1) {
            const AxisCell next = p.rows[size_t(Y + kRowsAhead - f.Y0)];
            for (int r = next.cell; next.cell >= 0 && r <= std::min(next.cell + 1, H - 1); ++r)
                if (r > prefetched) {
                    source.Row(r, ahead[aheadRows++]);
                    prefetched = r;
                }
        }
        return aheadRows;
    }

    // Nothing to weight: the rows ahead are asked for at once.
    void PrefetchAhead(int aheadRows) const {
        const int last = source.Pieces() - 1;
        for (int n = 0; n < aheadRows; ++n)
            for (int k = 0; k <= last; ++k)
                for (int i = 0; i < source.Count(k); i += 16)
                    _mm_prefetch(reinterpret_cast<const char*>(ahead[n][k] + i), _MM_HINT_T0);
    }

    // The cache lines of the rows ahead that hold their columns [from, to),
    // into aheadLines.
    void AheadLines(int aheadRows, int from, int to) {
        aheadLines.clear();
        for (int n = 0; n < aheadRows; ++n)
            for (int c = from; c < to;) {
                const int k = c / RIP::kTileSize, end = std::min(to, (k + 1) * RIP::kTileSize);
                const char* const words = reinterpret_cast<const char*>(ahead[n][k] - k * RIP::kTileSize);
                for (; c < end; c += 16) aheadLines.push_back(words + 4 * c);
                aheadLines.push_back(words + 4 * (end - 1));
                c = end;
            }
    }

    // The source columns of the cell's two rows weighted down at sub-row
    // `rowSub`, shared by every pixel of the rows that have it and no clear
    // word; the column past the last repeats it.
    void WeighDown(int cell, int rowSub, int aheadRows) {
        const int rowBelow = std::min(cell + 1, H - 1);
        const int last = source.Pieces() - 1;
        source.Row(cell, upper);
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
        const uint32_t pastUpper = upper[last][source.Count(last) - 1];
        const uint32_t pastLower = lower[last][source.Count(last) - 1];
        downClear = weightDownCells(&pastUpper, &pastLower, 1, rowSub, down.data() + 4 * size_t(W), clear.data() + W) ||
                    downClear;
        downRow = cell;
        downSub = rowSub;
    }

    // The source rows of an enlarging commit weighted across, the last few
    // used, each for one kind of row.
    struct AcrossRow {
        int row = -1, kind = 0;
        unsigned used = 0;
        bool clear = false;
        bool opaque = false; // every word of the row opaque (the SSE2 form)
        std::vector<uint16_t> sums;
    };
    const AcrossRow& WeighedAcross(int r, int kind) {
        bool found = false;
        AcrossRow& a = RecentSlot(
            acrossRows, acrossClock, [r, kind](const AcrossRow& s) { return s.row == r && s.kind == kind; }, found);
        if (found) return a;
        a.row = r;
        a.kind = kind;
        a.sums.resize(4 * size_t(p.N) + 16);
#if ORVELLA_HAVE_AVX2_FORM
        if (wide) {
            // The two rows in use have rows of both parities: each has its copy.
            std::vector<uint32_t>& words = rowWords[r & 1];
            if (copiedRow[r & 1] != r) {
                source.Copy(r, words.data());
                words[size_t(W) + 1] = words[size_t(W)];
                copiedRow[r & 1] = r;
            }
            a.clear = acrossRowWide(words.data(), p.plans[kind].data(), p.runs[kind], p.acrossWeights[kind].data(),
                                    a.sums.data());
            return a;
        }
#endif
        const uint32_t* pieces[TiledRows::kMaxPieces];
        source.Row(r, pieces);
        a.clear = acrossRow(pieces, W, p.acrossFrom[kind], p.acrossTo[kind], p.acrossReads[kind].data(), p.runs[kind],
                            unpacked.data(), a.sums.data(), a.opaque);
        return a;
    }

    // A halving's row where every pixel is at the row's sub-row, drawn
    // straight from the source rows, or an enlarging commit's from two rows
    // weighted across, in the AVX2 form where the processor has it; false
    // when the row is drawn from weighted columns.
    // `askAhead`: the rows ahead still to be asked for.
    bool DrawStraight(const AxisCell& row, int kind, int aheadRows, uint32_t& tops, bool& askAhead) {
        const bool oneSub = row.insideSub < 0 || row.nearSub == row.insideSub || p.allInside[kind];
        if (!oneSub) return false;
        const int rowBelow = std::min(row.cell + 1, H - 1);
        const int rowSub = row.insideSub >= 0 ? row.insideSub : row.nearSub;
        if (p.halving[kind]) {
            source.Row(row.cell, upper);
            source.Row(rowBelow, lower);
#if ORVELLA_HAVE_AVX2_FORM
            if (wide)
                return halvedRowWide(source.Width(), upper, lower, ahead, aheadRows, p.plans[kind].data(), p.runs[kind],
                                     rowSub, across, out.data(), tops);
#endif
            return halvedRow(source.Width(), upper, lower, ahead, aheadRows, p.plans[kind].data(), p.runs[kind], rowSub,
                             out.data(), tops);
        }
        if (!p.enlarging) return false;
        const AcrossRow& u = WeighedAcross(row.cell, kind);
        const AcrossRow& l = WeighedAcross(rowBelow, kind);
        if (u.clear || l.clear) return false;
#if ORVELLA_HAVE_AVX2_FORM
        if (wide) downAcrossRowsWide(u.sums.data(), l.sums.data(), rowSub, p.runs[kind], out.data(), tops);
        else
#endif
        {
            // The words are made a tile's piece at a time as they are put
            // (PutRuns), so that making them overlaps the writes; the rows
            // ahead are asked for meanwhile, only where their columns are read.
            AheadLines(aheadRows, p.acrossFrom[kind], std::min(p.acrossTo[kind], W));
            pendingDown = {u.sums.data(), l.sums.data(), rowSub, 0};
            // Words weighted from opaque words alone are opaque.
            if (!u.opaque || !l.opaque) tops |= 0xFF000000u;
            return true;
        }
        askAhead = true;
        return true;
    }

    // The row's pixels from the weighted columns, four at a time where all
    // four have them; a pixel at a near sub-row of its own or beside a clear
    // word from its four source words through the table.
    void DrawFromWeighted(const AxisCell& row, int kind, uint32_t& tops) {
        const int rowBelow = std::min(row.cell + 1, H - 1);
        const int32_t* const plan = p.plans[kind].data();
        uint32_t* const o = out.data();
        const __m128i* const w = across;
        const uint16_t* const weighted = down.data();
        const uint8_t* const clearAt = clear.data();
        // The near sub-cells share the weighted columns when their sub-row
        // is the row's.
        const bool nearShared = row.insideSub < 0 || row.nearSub == row.insideSub;
        // Whether a drawn pixel comes from the weighted columns.
        const auto shared = [&](int32_t q) {
            const size_t k = size_t(q >> 5);
            return ((q & 16) || nearShared) && !(clearAt[k] | clearAt[k + 1]);
        };
        // Whether every pixel of the row does, with no test of its own.
        const bool allShared = !downClear && (nearShared || p.allInside[kind]);
        if (!allShared && cachedRow != row.cell) {
            source.Copy(row.cell, above.data());
            source.Copy(rowBelow, below.data());
            cachedRow = row.cell;
        }
        // The bits of the words made, for the row's opaque test.
        __m128i made = _mm_setzero_si128();
        uint32_t lone = 0;
        for (const auto& run : p.runs[kind]) {
            // Copies: the stores below could otherwise change them.
            const int first = run.first, end = run.second;
            int i = first;
#if ORVELLA_HAVE_AVX2_FORM
            if (wide && allShared) i += acrossCellsWide(weighted, plan + i, end - i, w, o + i, tops);
#endif
            for (; i + 4 <= end; i += 4) {
                const int32_t p0 = plan[i], p1 = plan[i + 1], p2 = plan[i + 2], p3 = plan[i + 3];
                if (!allShared && !(shared(p0) && shared(p1) && shared(p2) && shared(p3))) {
                    for (int q = i; q < i + 4; ++q) {
                        if (shared(plan[q])) o[q] = wordAcrossCells(weighted + 4 * (plan[q] >> 5), plan[q] & 15);
                        else o[q] = OnePixel(row, plan[q]);
                        lone |= o[q];
                    }
                    continue;
                }
                const __m128i s0 = sumsAcrossCells(weighted + 4 * (p0 >> 5), w[p0 & 15]);
                const __m128i s1 = sumsAcrossCells(weighted + 4 * (p1 >> 5), w[p1 & 15]);
                const __m128i s2 = sumsAcrossCells(weighted + 4 * (p2 >> 5), w[p2 & 15]);
                const __m128i s3 = sumsAcrossCells(weighted + 4 * (p3 >> 5), w[p3 & 15]);
                const __m128i words = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), words);
                made = _mm_or_si128(made, words);
            }
            for (; i < end; ++i) {
                if (shared(plan[i])) o[i] = wordAcrossCells(weighted + 4 * (plan[i] >> 5), plan[i] & 15);
                else o[i] = OnePixel(row, plan[i]);
                lone |= o[i];
            }
        }
        made = _mm_or_si128(made, _mm_srli_si128(made, 8));
        tops |= lone | uint32_t(_mm_cvtsi128_si32(_mm_or_si128(made, _mm_srli_si128(made, 4))));
    }
#endif

    // The drawn pixels into the store run by run, straight into the tiles
    // where they lie; a run put where a tile cannot be had.
    void PutRuns(int Y, int kind, bool opaque) {
        const DistortTarget& t = f.t;
        RIP::IPictureDatabase* const into = p.into;
        const int ty = Y + t.dy, band = ty / RIP::kTileSize;
        if (band != writingBand) {
            for (RIP::TilePin& pin : writing) pin.reset();
            writingBand = band;
        }
        // Whether a run went unwritten, told to the target once for the row.
        bool refused = false;
        for (const auto& [first, end] : p.runs[kind]) {
            uint32_t* const run = out.data() + first;
            const int column = f.X0 + first + t.dx, stop = column + (end - first);
            int pending = column;
            for (int from = column; from < stop;) {
                const int c = from / RIP::kTileSize, next = std::min(stop, (c + 1) * RIP::kTileSize);
                RIP::TilePin* pin = nullptr;
                if (band < p.tilesDown && c < p.tilesAcross) {
                    pin = &writing[size_t(c)];
                    if (!*pin && p.holdTiles) {
                        *pin = into->RunTile(c, band, true, p.whole[size_t(band) * size_t(p.tilesAcross) + size_t(c)] != 0,
                                             false);
                        // No tile to be had: the piece is refused here. A put
                        // would wait for a tile to come free, and the tiles
                        // in the way may be the source's that this thread
                        // holds pinned. (Pieces before it without a tile lie
                        // outside the target and write nothing.)
                        if (!*pin) {
                            refused = true;
                            pending = from = next;
                            continue;
                        }
                    }
                    if (!*pin) pin = nullptr;
                }
                uint32_t* const to =
                    pin ? (*pin)->Data() + size_t(ty - band * RIP::kTileSize) * RIP::kTileSize + (from - c * RIP::kTileSize)
                        : nullptr;
#if defined(__SSE2__)
                // Opaque words of the enlargement go straight into the tile.
                if (to != nullptr && opaque && (reinterpret_cast<uintptr_t>(to) & 15) == 0 &&
                    MakePending(first + (from - column), first + (next - column), to)) {
                    if (pending < from) refused |= !tile_store::put_row(into, ty, pending, from - pending, run + (pending - column));
                    pending = next;
                    from = next;
                    continue;
                }
                MakePending(first + (from - column), first + (next - column), run + (from - column));
#endif
                if (!opaque) t.OverClear(ty, from, run + (from - column), next - from);
                if (to != nullptr) {
                    if (pending < from) refused |= !tile_store::put_row(into, ty, pending, from - pending, run + (pending - column));
                    streamWords(to, run + (from - column), next - from);
                    pending = next;
                }
                from = next;
            }
            if (pending < stop) refused |= !tile_store::put_row(into, ty, pending, stop - pending, run + (pending - column));
        }
        t.NoteRefused(refused);
#if defined(__SSE2__)
        if (pendingDown.upper != nullptr) {
            for (size_t n = size_t(pendingDown.asked); n < aheadLines.size(); ++n)
                _mm_prefetch(aheadLines[n], _MM_HINT_T0);
            pendingDown = {};
        }
#endif
    }

#if defined(__SSE2__)
    // The SSE2 enlargement's words [first, end) of the row, weighted down
    // from its two rows weighted across, with their share of the lines
    // ahead, into `words` (their place in the row's words or, streamed, in
    // the tile); false when there are none to make.
    bool MakePending(int first, int end, uint32_t* words) {
        if (pendingDown.upper == nullptr) return false;
        const int lines = std::min(int(aheadLines.size()) - pendingDown.asked, (end - first) / 8);
        downAcrossRows(pendingDown.upper, pendingDown.lower, pendingDown.sub, first, end, words,
                       aheadLines.data() + pendingDown.asked, lines, words != out.data() + first);
        pendingDown.asked += lines;
        return true;
    }
#endif

    const AxisPlan& p;
    const TargetFrame& f;
    const int W, H;
    // The source rows above and below, whole, for the pixels drawn through
    // the table; the row's pixels.
    std::vector<uint32_t> above, below, out;
    int cachedRow = -1;
    // The tiles of the target's tile row being drawn, held while its rows go
    // into them.
    std::vector<RIP::TilePin> writing;
    int writingBand = -1;
#if defined(__SSE2__)
    // The source columns weighted down the cell at the row's sub-row, shared
    // by every pixel of the row that has it and no clear word.
    std::vector<uint16_t> down;
    std::vector<uint8_t> clear;
    int downRow = -1, downSub = -1;
    bool downClear = false;
    // The sub-column weights of wordAcrossCells, one vector a sub-column.
    __m128i across[16];
    // The source rows are weighted where they lie in the tiles; whole rows
    // are put together only for a row with pixels of its own.
    TiledRows source;
    const uint32_t* upper[TiledRows::kMaxPieces];
    const uint32_t* lower[TiledRows::kMaxPieces];
    const uint32_t* ahead[2][TiledRows::kMaxPieces] = {};
    int prefetched = -1;
    // The AVX2 forms where the processor has them.
    bool wide = false;
#endif
#if defined(__SSE2__)
    AcrossRow acrossRows[3];
    unsigned acrossClock = 0;
    // Source rows whole, for the rows weighted across: the last row of each
    // parity copied.
    std::vector<uint32_t> rowWords[2];
    int copiedRow[2] = {-1, -1};
    // The source row's columns as 16-bit channels, and the lines of the
    // rows ahead asked for, for the SSE2 form.
    std::vector<uint16_t> unpacked;
    std::vector<const char*> aheadLines;
    // The two rows weighted across of the row whose words PutRuns makes as
    // it puts them (null when they are made), its sub-row, and the lines
    // ahead asked for so far.
    struct PendingDown {
        const uint16_t* upper = nullptr;
        const uint16_t* lower = nullptr;
        int sub = 0, asked = 0;
    } pendingDown;
#endif
};

} // namespace

void classifyAxisColumnsAndRows(const TargetFrame& f, std::vector<AxisCell>& columns, std::vector<AxisCell>& rows) {
    const FrameGrid& g = f.g;
    std::vector<double> columnU(size_t(f.X1 - f.X0 + 1)), rowV(size_t(f.Y1 - f.Y0 + 1));
    const double midX = (f.fx0 + f.fx1) / 2, midY = (f.fy0 + f.fy1) / 2;
    double unused = 0;
    for (int X = f.X0; X <= f.X1; ++X) (void)f.CellCoordinates(X, midY, columnU[size_t(X - f.X0)], unused);
    for (int Y = f.Y0; Y <= f.Y1; ++Y) (void)f.CellCoordinates(midX, Y, unused, rowV[size_t(Y - f.Y0)]);
    // The crossings of the grid lines: a column line's x is the same on
    // every row line, a row line's y the same on every column line.
    std::vector<int> lineX(size_t(g.cells) + 1), lineY(size_t(g.bands) + 1);
    for (int k = 0; k <= g.cells; ++k) {
        CDoublePoint p;
        (void)p.LinesIntersect(g.rows[0], g.columns[size_t(k)]);
        int y = 0, unusedEnd = 0;
        const CDoublePoint q[4] = {p, p, p, p};
        GetBoundingBoxOf4FloatPoints(y, unusedEnd, lineX[size_t(k)], unusedEnd, q);
    }
    for (int e = 0; e <= g.bands; ++e) {
        CDoublePoint p;
        (void)p.LinesIntersect(g.rows[size_t(e)], g.columns[0]);
        int x = 0, unusedEnd = 0;
        const CDoublePoint q[4] = {p, p, p, p};
        GetBoundingBoxOf4FloatPoints(lineY[size_t(e)], unusedEnd, x, unusedEnd, q);
    }
    columns.resize(size_t(f.X1 - f.X0 + 1));
    rows.resize(size_t(f.Y1 - f.Y0 + 1));
    for (int X = f.X0; X <= f.X1; ++X) {
        const auto value = [&](int k) { return lineValue(g.columns[size_t(k)], X, 0); };
        const auto takes = [&](int k, double k1, double k2) {
            if (!betweenLines(k1, k2)) return false;
            const int a = lineX[size_t(k)], b = lineX[size_t(k) + 1];
            const int maxX = std::max(a, b) - (g.columnT[size_t(k) + 1] == 1.0 ? 1 : 0);
            return X >= std::min(a, b) && X <= maxX;
        };
        columns[size_t(X - f.X0)] = axisCell(columnU[size_t(X - f.X0)], g.cells, f.margin, value, takes);
    }
    for (int Y = f.Y0; Y <= f.Y1; ++Y) {
        const auto value = [&](int e) { return lineValue(g.rows[size_t(e)], 0, Y); };
        const auto takes = [&](int e, double r1, double r2) {
            if (!betweenLines(r1, r2) || (e < f.parallelBands && std::fabs(r2) < kTol)) return false;
            const int a = lineY[size_t(e)], b = lineY[size_t(e) + 1];
            const int maxY = std::max(a, b) - (g.rowT[size_t(e) + 1] == 1.0 ? 1 : 0);
            return Y >= std::min(a, b) && Y <= maxY;
        };
        rows[size_t(Y - f.Y0)] = axisCell(rowV[size_t(Y - f.Y0)], g.bands, f.margin, value, takes);
    }
}

void renderAxisAligned(const TargetFrame& f, unsigned threads) {
    const AxisPlan plan(f, threads);
#pragma omp parallel num_threads(int(threads))
    {
        AxisRows rows(plan);
#pragma omp for schedule(dynamic, 16)
        for (int Y = f.Y0; Y <= f.Y1; ++Y) rows.DrawRow(Y);
        rows.Finish();
    }
}

} // namespace Zantiq::Orvella::Transform::Distortion
