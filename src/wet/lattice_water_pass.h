// The frame the lattice passes share (the water passes and the oil pass): the
// tiles of a pass held in batches, one parallel region a batch, the rows of a
// tile handed out in runs, each row decoded once into planes of floats, and the
// helpers that update four cells at a time lane by lane. A lattice supplies its
// tiles, its row decoding and its one-cell and four-cell updates; the frame
// does the rest the same way for all of them.
#pragma once

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"

namespace Zantiq::Orvella::Wet::lattice_pass {

// The planes a cell reads from its neighbours.
enum NeighbourPlane { kW0, kW1, kW2, kP0, kP1, kGrainPaper, kGrainFlow, kNeighbourPlanes };

// Rows of a tile one thread updates in a row: the decoded rows above and below
// are shared between neighbouring rows of the run.
constexpr int kLatticeRowsPerRun = 16;

inline float Dye(uint32_t word, int k) { return float(word >> (20 - 10 * k) & 1023u) * kTenBitScale; }
inline int Index255(float v) {
    const float s = 255.0f * v + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 255.0f ? 255 : int(s);
}
inline int GrainIndex(uint32_t g) { return g > 255u ? 255 : int(g); }
inline float AsFloat(uint32_t w) { return std::bit_cast<float>(w); }
inline uint32_t AsWord(float f) { return std::bit_cast<uint32_t>(f); }

// A decoded lattice row spans columns -1 to 240 of the tile (the outer two
// from the west and east tiles).
constexpr int kDecodedStride = 244; // column x at x + 1

// Three decoded rows held in turn for the rows a thread updates.
template <int kPlanes>
struct DecodedRing {
    alignas(64) float values[3][kPlanes][kDecodedStride];
    int row[3] = {INT_MIN, INT_MIN, INT_MIN};
};

// The decoded rows around the row being updated: rows[dy + 1][plane][x].
template <int kPlanes>
struct CellRows {
    const float* rows[3][kPlanes];
    float at(int plane, int x, int dx, int dy) const { return rows[dy + 1][plane][x + dx]; }
};

// The centre tile's own planes, written in place or into the next state.
struct TileWords {
    uint32_t* water = nullptr;  // the layer's water (floats)
    uint32_t* sus_dye = nullptr;
    uint32_t* paper_dye = nullptr;
    uint32_t* deposit0 = nullptr;
    uint32_t* deposit1 = nullptr; // floats
    uint32_t* next_water[3] = {};
    uint32_t* next_pigment0 = nullptr;
    uint32_t* next_pigment1 = nullptr; // floats

    // The words of tile row ry.
    TileWords row(int ry) const {
        TileWords t = *this;
        for (uint32_t** w : {&t.water, &t.sus_dye, &t.paper_dye, &t.deposit0, &t.deposit1, &t.next_pigment0,
                             &t.next_pigment1})
            *w += ry * RIP::kTileSize;
        for (uint32_t*& w : t.next_water)
            if (w != nullptr) w += ry * RIP::kTileSize;
        return t;
    }
};

struct Kernel {
    const LBM_Watercolor& e;
    float omega;
    bool grain;  // the grain differences take part
    bool flow;   // the flow map takes part
};

// Decodes columns lo..hi (within -1..240) of a row whose words lie in the
// west, centre and east tiles: `decode(word, x)` is called once a column.
template <class Decode>
inline void DecodeSpan(int lo, int hi, const uint32_t* (&words)[3], Decode decode) {
    if (lo < 0) decode(words[0][239], -1), lo = 0;
    const int last = std::min(hi, 239);
    for (int x = lo; x <= last; ++x) decode(words[1][x], x);
    if (hi > 239) decode(words[2][0], 240);
}

// Decodes tile row r (-1..240) of a lattice of kPopulations populations
// (population i in word `word[i]` at `shift_of[i]`) into `out`, columns lo..hi:
// the populations in planes 0..kPopulations-1, then the three pigment
// densities, the grain and the flow map through their tables.
template <int kPopulations>
void DecodeLatticeRow(const Kernel& k, const uint32_t* const (&tiles)[kNeighbourPlanes][3][3], int r, int lo, int hi,
                      const int (&word)[kPopulations], const int (&shift_of)[kPopulations],
                      float (&out)[kPopulations + 5][kDecodedStride]) {
    constexpr int kPops = 0, kPigment = kPopulations, kGrain = kPopulations + 3, kFlow = kPopulations + 4;
    const int ty = r < 0 ? 0 : (r > 239 ? 2 : 1);
    const int rr = r < 0 ? 239 : (r > 239 ? 0 : r);
    // The row of plane p in the west, centre and east tiles.
    auto row_of = [&](int p, const uint32_t* (&words)[3]) {
        for (int tx = 0; tx < 3; ++tx) words[tx] = tiles[p][ty][tx] + rr * RIP::kTileSize;
    };
    // Populations, one plane at a time (a loop the compiler vectorises).
    for (int i = 0; i < kPopulations; ++i) {
        const uint32_t* words[3];
        row_of(kW0 + word[i], words);
        float* const o = out[kPops + i] + 1;
        const int shift = shift_of[i];
        DecodeSpan(lo, hi, words,
                   [&](uint32_t v, int x) { o[x] = float(int32_t(v >> shift & 1023u)) * kTenBitScale; });
    }
    {
        const uint32_t *words0[3], *words1[3];
        row_of(kP0, words0);
        row_of(kP1, words1);
        float* const c0 = out[kPigment] + 1;
        float* const c1 = out[kPigment + 1] + 1;
        float* const c2 = out[kPigment + 2] + 1;
        DecodeSpan(lo, hi, words0, [&](uint32_t v, int x) {
            c0[x] = float(int32_t(v >> 16)) * kHalfScale;
            c2[x] = float(int32_t(v & 0xFFFFu)) * kHalfScale;
        });
        DecodeSpan(lo, hi, words1, [&](uint32_t v, int x) { c1[x] = AsFloat(v); });
    }
    const LBM_Watercolor& e = k.e;
    if (k.grain) {
        const uint32_t* words[3];
        row_of(kGrainPaper, words);
        float* const o = out[kGrain] + 1;
        DecodeSpan(lo, hi, words, [&](uint32_t v, int x) { o[x] = e.m_GrainLUT[GrainIndex(v)]; });
    }
    if (k.flow) {
        const uint32_t* words[3];
        row_of(kGrainFlow, words);
        float* const o = out[kFlow] + 1;
        DecodeSpan(lo, hi, words, [&](uint32_t v, int x) { o[x] = e.m_FlowLUT[GrainIndex(v)]; });
    }
}

// Four neighbouring cells of a row at once, lane by lane the same operations
// in the same order as UpdateCell, so the bytes are the same: every branch of
// the one-cell update becomes a choice between lanes.
using LatticeF4 = float __attribute__((vector_size(16)));
using LatticeI4 = int32_t __attribute__((vector_size(16)));

inline LatticeF4 Load4(const float* p) {
    LatticeF4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline LatticeI4 LoadWords4(const uint32_t* p) {
    LatticeI4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreWords4(uint32_t* p, LatticeI4 v) { std::memcpy(p, &v, sizeof v); }
inline LatticeF4 Splat(float f) { return LatticeF4{f, f, f, f}; }
inline LatticeI4 SplatI(int32_t i) { return LatticeI4{i, i, i, i}; }
inline LatticeF4 Pick(LatticeI4 m, LatticeF4 a, LatticeF4 b) {
    return (LatticeF4)(((LatticeI4)a & m) | ((LatticeI4)b & ~m));
}
inline LatticeI4 PickI(LatticeI4 m, LatticeI4 a, LatticeI4 b) { return (a & m) | (b & ~m); }
// std::min and std::max, lane by lane.
inline LatticeF4 Min4(LatticeF4 a, LatticeF4 b) { return Pick(b < a, b, a); }
inline LatticeF4 Max4(LatticeF4 a, LatticeF4 b) { return Pick(a < b, b, a); }
inline LatticeF4 Abs4(LatticeF4 a) { return (LatticeF4)((LatticeI4)a & SplatI(0x7FFFFFFF)); }
inline LatticeF4 ToFloat4(LatticeI4 i) { return __builtin_convertvector(i, LatticeF4); }
// A value scaled, rounded and clamped to 0..top as Index255, store10 and
// store16 do (the conversion only sees values inside the range).
inline LatticeI4 Round4(LatticeF4 v, float scale, float top) {
    const LatticeF4 s = v * scale + 0.5f;
    const LatticeI4 inside = (s > 0.0f) & (s < top);
    const LatticeI4 i = __builtin_convertvector(Pick(inside, s, Splat(0.0f)), LatticeI4);
    return PickI(s >= top, SplatI(int32_t(top)), i);
}
inline LatticeF4 Gather4(const float* table, LatticeI4 i) {
    return LatticeF4{table[i[0]], table[i[1]], table[i[2]], table[i[3]]};
}
inline LatticeF4 Dye4(LatticeI4 w, int k) {
    return ToFloat4((LatticeI4)((__attribute__((vector_size(16))) uint32_t)w >> uint32_t(20 - 10 * k)) &
                    SplatI(1023)) *
           kTenBitScale;
}

// Widens a row's span by the wet ones of four cells from x (lanes not `dry`);
// the largest density among them, -1 when all four are dry.
inline float WidenSpan4(WetSpan& span, int x, LatticeI4 dry, LatticeF4 density) {
    float most = -1.0f;
    for (int j = 0; j < 4; ++j) {
        if (dry[j]) continue;
        const int cx = x + j;
        if (cx < span.first) {
            span.wet = true;
            span.first = cx;
        }
        span.last = std::max(span.last, cx);
        most = std::max(most, density[j]);
    }
    return most;
}

// One tile of a batch: its held tiles, the neighbour planes it reads, the
// area of it the pass covers and the wet spans of its rows.
struct LatticeBatchTile {
    HeldTile water, paper, sus;
    HeldTile cur_water[3], cur_pigment[2], deposit[2], next_water[3], next_pigment[2];
    HeldTile grain_paper, grain_flow;
    HeldTile held[8][kNeighbourPlanes];
    int held_count = 0;
    const uint32_t* tiles[kNeighbourPlanes][3][3] = {};
    TileWords words;
    bool complete = false;
    int tile_left = 0, tile_top = 0, left = 0, right = -1, top = 0, bottom = -1;
    WetSpan spans[RIP::kTileSize];

    void release_own() {
        release_tile(water, true);
        release_tile(paper, true);
        release_tile(sus, true);
        for (int i = 0; i < 3; ++i) {
            release_tile(cur_water[i], false);
            release_tile(next_water[i], true);
        }
        for (int i = 0; i < 2; ++i) {
            release_tile(cur_pigment[i], false);
            release_tile(deposit[i], true);
            release_tile(next_pigment[i], true);
        }
        release_tile(grain_paper, false);
        release_tile(grain_flow, false);
    }
    void release_neighbours() {
        for (int n = 0; n < held_count; ++n)
            for (int p = 0; p < kNeighbourPlanes; ++p) release_tile(held[n][p], false);
        held_count = 0;
    }
    // Locks every tile held again.
    void relock() {
        for (HeldTile* h : {&water, &paper, &sus, &grain_paper, &grain_flow}) relock_tile(*h);
        for (int i = 0; i < 3; ++i) relock_tile(cur_water[i]), relock_tile(next_water[i]);
        for (int i = 0; i < 2; ++i)
            relock_tile(cur_pigment[i]), relock_tile(deposit[i]), relock_tile(next_pigment[i]);
        for (int n = 0; n < held_count; ++n)
            for (int p = 0; p < kNeighbourPlanes; ++p) relock_tile(held[n][p]);
    }
};

// The columns of tile row y (tile coordinates) a pass updates, or false when
// none: the pass's area, and in span mode only around last pass's wet spans.
template <class Tile>
bool LatticeRowRange(const Tile& b, int y, bool spanMode, const WetSpan* src, int layerHeight, int& lo, int& hi) {
    const int left = b.left, right = b.right;
    lo = left, hi = right;
    if (spanMode) {
        lo = right, hi = left;
        bool any = false;
        for (int r = y - 1; r <= y + 1; ++r) {
            if (r < 0 || r >= layerHeight || r >= WetData::kMaxRows || !src[r].wet) continue;
            any = true;
            if (src[r].last < left || src[r].first > right) continue;
            lo = std::min(lo, std::max(left, int(src[r].first)));
            hi = std::max(hi, std::min(right, int(src[r].last)));
        }
        if (!any || hi < lo) return false;
        lo = std::max(lo - 1, left);
        hi = std::min(hi + 1, right);
    }
    lo -= b.tile_left;
    hi -= b.tile_left;
    return true;
}

// Updates rows y0..y1 (layer rows) of one tile with the lattice's cell
// updates; the largest density. The tile's `words.row(ry)` gives its own
// words at tile row ry, which the cell updates take.
template <class Lattice, class KernelOf, class Tile>
float LatticeRunRows(const KernelOf& kernel, Tile& b, int y0, int y1, bool spanMode, const WetSpan* src,
                     int layerHeight, DecodedRing<Lattice::kDecodedPlanes>& ring) {
    constexpr int kDecodedPlanes = Lattice::kDecodedPlanes;
    float max_density = -1.0f;
    int lo_of[kLatticeRowsPerRun], hi_of[kLatticeRowsPerRun];
    bool has[kLatticeRowsPerRun];
    int union_lo = INT_MAX, union_hi = INT_MIN;
    for (int y = y0; y <= y1; ++y) {
        has[y - y0] = LatticeRowRange(b, y, spanMode, src, layerHeight, lo_of[y - y0], hi_of[y - y0]);
        if (!has[y - y0]) continue;
        union_lo = std::min(union_lo, lo_of[y - y0]);
        union_hi = std::max(union_hi, hi_of[y - y0]);
    }
    if (union_lo > union_hi) return max_density;
    // Every row of the run decodes the same columns, so a decoded row serves
    // its three neighbours whichever of them are updated.
    const int dlo = union_lo - 1, dhi = union_hi + 1;
    for (int& r : ring.row) r = INT_MIN;
    for (int y = y0; y <= y1; ++y) {
        if (!has[y - y0]) continue;
        const int ry = y - b.tile_top;
        CellRows<kDecodedPlanes> view;
        for (int dy = -1; dy <= 1; ++dy) {
            const int r = ry + dy;
            const int slot = (r + 3) % 3;
            if (ring.row[slot] != r) {
                Lattice::DecodeRow(kernel, b.tiles, r, dlo, dhi, ring.values[slot]);
                ring.row[slot] = r;
            }
            for (int p = 0; p < kDecodedPlanes; ++p) view.rows[dy + 1][p] = ring.values[slot][p] + 1;
        }
        auto t = b.words.row(ry);
        WetSpan& span = b.spans[ry];
        int cx = lo_of[y - y0];
        for (; cx + 3 <= hi_of[y - y0]; cx += 4)
            max_density = std::max(max_density, Lattice::UpdateCells4(kernel, view, t, cx, span));
        for (; cx <= hi_of[y - y0]; ++cx)
            max_density = std::max(max_density, Lattice::UpdateCell(kernel, view, t, cx, span));
    }
    return max_density;
}

constexpr WetSpan kLatticeEmptySpan = {241, -1, false};

// Tiles held and run together in one parallel region. Each region ends in a
// barrier where the threads wait for the slowest (on a busy machine, one that
// lost its processor): few regions a pass, so large batches. The first batch
// of a pass is held before any thread can start, so it is kept small.
constexpr int kLatticeTilesPerBatch = 64;
constexpr int kLatticeTilesFirstBatch = 16;

// A batch of tiles of a pass (a water pass or the oil pass): the tiles in pass
// order, their held planes and the runs of rows the threads share. `Tile` is
// the pass's tile record: `complete`, `top`, `bottom` (layer rows of the area
// the pass covers), the wet `spans` of its rows, `release_own()`,
// `release_neighbours()` and `relock()`.
template <class Tile>
struct LatticeWaterPassBatch {
    struct Run {
        int tile, y0, y1;
    };
    struct Place {
        int index, column, row;
    };
    std::vector<Place> tiles;
    std::vector<Tile> work;
    std::vector<Run> runs;
};

// Runs a pass over the tiles c0..c1 x r0..r1 (of a grid `columns` tiles
// across) in batches, one parallel region a batch: the threads update the
// batch's runs of rows while the first thread merges the batch before (its
// spans into `wet` and `bounds`, in pass order), then chooses and holds the
// next one. The first thread's steps keep the order of a pass that merges
// each batch before it chooses the one after the next, so every tile is
// judged and merged as if the tiles ran one after another.
//   need(index, rowStart, pending): whether the tile needs the pass (1 yes,
//     0 no, -1 not known while a tile in `pending` is not merged);
//   hold(tile, column, row): holds a tile's planes on the calling thread and
//     fills its record (`complete` false when it cannot be had);
//   run(tile, y0, y1, scratch): updates rows y0..y1 of a tile with a
//     thread's own `Scratch`; the largest density.
// The seconds spent in the regions, and the part of them the first thread
// spent choosing, holding and merging, are added to `regionSeconds` and
// `holdingSeconds`.
template <class Tile, class Scratch, class Need, class Hold, class RunRows>
void RunLatticeBatches(int c0, int c1, int r0, int r1, int columns, WetData& wet, Rect& bounds, float& maxDensity,
                       double& regionSeconds, double& holdingSeconds, Need need, Hold hold_one, RunRows run_rows) {
    using Batch = LatticeWaterPassBatch<Tile>;
    const int across = c1 - c0 + 1, total = across * (r1 - r0 + 1);
    int cursor = 0;

    // The next tiles of the pass that need it, up to about `limit`. A tile whose
    // need rests on the flags of a tile still in `earlier` or in this batch
    // ends the batch: it is judged again once they are merged.
    auto choose = [&](Batch& batch, const std::vector<int>& earlier, int limit) {
        std::vector<int> pending = earlier;
        // No region for a small remainder: a batch that would leave at most a
        // quarter of itself takes the rest of the pass.
        if (total - cursor <= limit + limit / 4) limit = total - cursor;
        while (cursor < total && int(batch.tiles.size()) < limit) {
            const int r = r0 + cursor / across, c = c0 + cursor % across;
            const int index = r * columns + c;
            const int n = need(index, r * columns, &pending);
            if (n < 0) break;
            ++cursor;
            if (n == 0) {
                if (index < WetData::kMaxTiles) wet.m_FlowedTileFlags[index] = 0;
                continue;
            }
            batch.tiles.push_back(typename Batch::Place{index, c, r});
            pending.push_back(index);
        }
    };

    // Holds a batch's tiles (in batch order) and lists its runs of rows.
    auto hold = [&](Batch& batch) {
        batch.work.resize(batch.tiles.size());
        for (size_t n = 0; n < batch.tiles.size(); ++n) {
            Tile& b = batch.work[n];
            std::fill(std::begin(b.spans), std::end(b.spans), kLatticeEmptySpan);
            hold_one(b, batch.tiles[n].column, batch.tiles[n].row);
        }
        for (size_t n = 0; n < batch.work.size(); ++n) {
            const Tile& b = batch.work[n];
            if (!b.complete || b.left > b.right || b.top > b.bottom) continue;
            for (int y = b.top; y <= b.bottom; y += kLatticeRowsPerRun)
                batch.runs.push_back(typename Batch::Run{int(n), y, std::min(b.bottom, y + kLatticeRowsPerRun - 1)});
        }
    };

    // Released and merged in batch order, as one tile after another.
    auto finish = [&](Batch& batch) {
        for (size_t n = 0; n < batch.work.size(); ++n) {
            Tile& b = batch.work[n];
            if (b.complete) {
                b.release_neighbours();
                b.release_own();
            }
            const typename Batch::Place& t = batch.tiles[n];
            std::copy(std::begin(b.spans), std::end(b.spans), std::begin(wet.m_TileSpans));
            wet.Update(bounds,
                       Rect{int16_t(t.row * RIP::kTileSize), int16_t(t.column * RIP::kTileSize),
                            int16_t((t.row + 1) * RIP::kTileSize), int16_t((t.column + 1) * RIP::kTileSize)},
                       t.index);
        }
        batch.tiles.clear();
        batch.work.clear();
        batch.runs.clear();
    };

    using Clock = std::chrono::steady_clock;
    auto seconds_since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    double region_seconds = 0.0, holding_seconds = 0.0;
    Batch previous, current, next;
    choose(current, {}, kLatticeTilesFirstBatch);
    hold(current);
    while (!current.tiles.empty()) {
        std::vector<int> in_flight;
        for (const typename Batch::Place& t : current.tiles) in_flight.push_back(t.index);
        float max_density = -1.0f;
        const int run_count = int(current.runs.size());
        const Clock::time_point region_start = Clock::now();
#pragma omp parallel reduction(max : max_density)
        {
#pragma omp master
            {
                const Clock::time_point holding_start = Clock::now();
                if (!previous.tiles.empty()) {
                    finish(previous);
                    // Releasing may have unlocked a tile this batch holds too.
                    for (Tile& b : current.work) b.relock();
                }
                choose(next, in_flight, kLatticeTilesPerBatch);
                hold(next);
                holding_seconds += seconds_since(holding_start);
            }
            Scratch scratch;
#pragma omp for schedule(dynamic, 1) nowait
            for (int i = 0; i < run_count; ++i) {
                const typename Batch::Run& run = current.runs[size_t(i)];
                max_density = std::max(max_density, run_rows(current.work[size_t(run.tile)], run.y0, run.y1, scratch));
            }
        }
        region_seconds += seconds_since(region_start);
        maxDensity = std::max(maxDensity, max_density);
        std::swap(previous, current);
        std::swap(current, next);
        if (current.tiles.empty()) {
            // A batch ended early waits for the merge of the ones before it.
            finish(previous);
            choose(current, {}, kLatticeTilesFirstBatch);
            hold(current);
        }
    }
    regionSeconds += region_seconds;
    holdingSeconds += holding_seconds;
}

} // namespace Zantiq::Orvella::Wet::lattice_pass

// A water pass of `Lattice` over the tiles c0..c1 x r0..r1 (see
// LBM_Watercolor::FlowWaterTiles). `Lattice` gives kWaterPlanes (the water
// planes it reads and writes), kDecodedPlanes, Holds(plane, diagonal) (whether
// a neighbour tile's plane is read), DecodeRow, UpdateCell and UpdateCells4.
template <class Lattice>
void LBM_Watercolor::FlowWaterTiles(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                                    Zantiq::Orvella::Picture::undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds,
                                    float& maxDensity) {
    using namespace Zantiq::Orvella::Wet::lattice_pass;
    constexpr int kWaterPlanes = Lattice::kWaterPlanes;
    const lattice_saved saved = record ? lattice_saved_of(entry) : lattice_saved{};
    water_color_layer* L = m_Layer;

    // Holds a tile (the centre tile's planes are saved for undo before they
    // change).
    auto hold = [&](LatticeBatchTile& b, int column, int row) {
        b.water = hold_tile(L->water(), column, row, saved.water);
        b.paper = hold_tile(L->paper_dye(), column, row, saved.paper_dye);
        b.sus = hold_tile(L->sus_dye(), column, row, saved.sus_dye);
        for (int i = 0; i < kWaterPlanes; ++i) {
            b.cur_water[i] = hold_tile(m_Water->plane(i), column, row, saved.lattice_water[i], Access::read);
            b.next_water[i] = hold_tile(m_WaterNext->plane(i), column, row, nullptr);
        }
        for (int i = 0; i < 2; ++i) {
            b.cur_pigment[i] = hold_tile(m_Pigment->plane(i), column, row, saved.pigment[i], Access::read);
            b.deposit[i] = hold_tile(m_PigmentDeposit->plane(i), column, row, saved.deposit[i]);
            b.next_pigment[i] = hold_tile(m_PigmentNext->plane(i), column, row, nullptr);
        }
        b.grain_paper = hold_tile(m_PaperGrain.get(), column, row, nullptr, Access::read);
        b.grain_flow = hold_tile(m_FlowGrain.get(), column, row, nullptr, Access::read);
        bool complete = b.water.words && b.paper.words && b.sus.words && b.grain_paper.words && b.grain_flow.words;
        for (int i = 0; i < kWaterPlanes; ++i)
            complete = complete && b.cur_water[i].words && b.next_water[i].words;
        for (int i = 0; i < 2; ++i)
            complete = complete && b.cur_pigment[i].words && b.deposit[i].words && b.next_pigment[i].words;
        if (!complete) {
            // A tile that cannot be had is skipped.
            b.release_own();
            return;
        }
        b.complete = true;

        // The neighbour tiles: beyond the grid, and for a plane the
        // lattice does not read there, the water and pigment are empty and
        // the grain is the centre tile's own.
        const uint32_t* centre[kNeighbourPlanes] = {b.cur_water[0].words,   b.cur_water[1].words,
                                                    b.cur_water[2].words,   b.cur_pigment[0].words,
                                                    b.cur_pigment[1].words, b.grain_paper.words,
                                                    b.grain_flow.words};
        for (int i = kWaterPlanes; i < 3; ++i) centre[kW0 + i] = m_EmptyTile.data();
        for (int ty = 0; ty < 3; ++ty)
            for (int tx = 0; tx < 3; ++tx) {
                const int nc = column + tx - 1, nr = row + ty - 1;
                if (tx == 1 && ty == 1) {
                    for (int p = 0; p < kNeighbourPlanes; ++p) b.tiles[p][ty][tx] = centre[p];
                    continue;
                }
                const bool inside = nc >= 0 && nc < columns && nr >= 0 && nr < rows;
                if (!inside) {
                    for (int p = 0; p < kNeighbourPlanes; ++p)
                        b.tiles[p][ty][tx] = p >= kGrainPaper ? centre[p] : m_EmptyTile.data();
                    continue;
                }
                m_LockedNeighborTiles.push_back(nr * columns + nc);
                HeldTile* h = b.held[b.held_count++];
                Zantiq::Orvella::RIP::IPictureDatabase* dbs[kNeighbourPlanes] = {m_Water->plane(0),   m_Water->plane(1),
                                                           m_Water->plane(2),   m_Pigment->plane(0),
                                                           m_Pigment->plane(1), m_PaperGrain.get(),
                                                           m_FlowGrain.get()};
                const bool diagonal = tx != 1 && ty != 1;
                for (int p = 0; p < kNeighbourPlanes; ++p) {
                    if (Lattice::Holds(p, diagonal)) h[p] = hold_tile(dbs[p], nc, nr, nullptr, Access::read);
                    b.tiles[p][ty][tx] =
                        h[p].words ? h[p].words : (p >= kGrainPaper ? centre[p] : m_EmptyTile.data());
                }
            }

        b.words.water = b.water.words;
        b.words.sus_dye = b.sus.words;
        b.words.paper_dye = b.paper.words;
        b.words.deposit0 = b.deposit[0].words;
        b.words.deposit1 = b.deposit[1].words;
        for (int i = 0; i < kWaterPlanes; ++i) b.words.next_water[i] = b.next_water[i].words;
        b.words.next_pigment0 = b.next_pigment[0].words;
        b.words.next_pigment1 = b.next_pigment[1].words;

        b.tile_top = row * Zantiq::Orvella::RIP::kTileSize;
        b.tile_left = column * Zantiq::Orvella::RIP::kTileSize;
        b.left = std::max<int>(b.tile_left, clip.left);
        b.right = std::min<int>(clip.right, b.tile_left + Zantiq::Orvella::RIP::kTileSize - 1);
        b.top = std::max<int>(b.tile_top, clip.top);
        b.bottom = std::min<int>(clip.bottom, b.tile_top + Zantiq::Orvella::RIP::kTileSize - 1);
    };

    const Kernel kernel{*this, m_Relaxation,
                        m_PaperPermeability > 0.0f || m_Absorption > 0.0f || m_Granulation > 0.0f,
                        m_PaperPermeability > 0.0f};
    const WetSpan* src = m_WetData.m_GlobalSpansSrc;
    const int layer_height = L->height;

    RunLatticeBatches<LatticeBatchTile, DecodedRing<Lattice::kDecodedPlanes>>(
        c0, c1, r0, r1, columns, m_WetData, bounds, maxDensity, m_PassTimes.regions, m_PassTimes.holding,
        [&](int index, int rowStart, const std::vector<int>* pending) {
            return TileNeed(brush, index, rowStart, columns, rows, !spanMode, pending);
        },
        hold,
        [&](LatticeBatchTile& b, int y0, int y1, DecodedRing<Lattice::kDecodedPlanes>& ring) {
            return LatticeRunRows<Lattice>(kernel, b, y0, y1, spanMode, src, layer_height, ring);
        });
    m_LockedNeighborTiles.clear();
}
