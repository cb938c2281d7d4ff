// The wet-oil flow pass, written once for both lattices: a lattice type gives
// its populations' directions, weights and packing, and the pass takes up the
// oil waiting in the layer, streams and relaxes the fluid, carries and blends
// the oil colour along it, lifts colour lying under the flow and records the
// wet rows. It runs in the water passes' frame (batches of tiles, runs of rows
// decoded once into planes of floats). Included only by the two files that
// instantiate it.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "brushdef/brush_definition.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/lattice_water_pass.h"
#include "wet/water_color_layer.h"

namespace Zantiq::Orvella::Wet::lattice_oil {

// The planes a cell reads of itself and its eight neighbours (in the order
// of the frame's neighbour planes: the oil record in place of the pigment).
enum Plane { kW0, kW1, kW2, kO0, kO1, kGrainPaper, kGrainFlow, kPlanes };
static_assert(int(kPlanes) == int(Zantiq::Orvella::Wet::lattice_pass::kNeighbourPlanes));

inline float Half(uint32_t h) { return float(int32_t(h)) * kHalfScale; }
inline int Q255(float v) {
    const float s = v * 255.0f + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 255.0f ? 255 : int(s);
}
inline float Limit01(float v) { return v > 1.0f ? 1.0f : (v < 1e-7f ? 0.0f : v); }

// The pickup's noise token for a cell of a pass: 5461..27306, as the
// air-brush stream gives, drawn from the run's pass and the cell so that no
// thread waits for another and the same run gives the same tokens.
inline int32_t PickupToken(uint32_t pass, int x, int y) {
    uint32_t h = pass * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return 5461 + int32_t(h % 21846u);
}

// What every cell of a pass reads of the engine.
struct OilPassConstants {
    const LBM_Watercolor* e;
    float pickup_rate;
    float granulation;
    bool grain;
    uint32_t pass;
};

// The centre tile's own words a cell writes, at one tile row once `row` has
// placed them; `x0` and `y` place the row on the layer (the pickup's noise).
struct OilWords {
    uint32_t* layer_water = nullptr;
    uint32_t* layer_colour = nullptr;
    uint32_t* colour[2] = {}; // m_OilColor, edited in place
    uint32_t* next_water[3] = {};
    uint32_t* next_oil[2] = {};
    int x0 = 0, y = 0;

    OilWords row(int ry) const {
        OilWords t = *this;
        for (uint32_t** w : {&t.layer_water, &t.layer_colour, &t.colour[0], &t.colour[1], &t.next_oil[0],
                             &t.next_oil[1]})
            *w += ry * RIP::kTileSize;
        for (uint32_t*& w : t.next_water)
            if (w != nullptr) w += ry * RIP::kTileSize;
        t.y += ry;
        return t;
    }
};

// One tile of a batch: its held tiles, the neighbour planes it reads, the
// area of it the pass covers and the wet spans of its rows.
struct OilBatchTile {
    HeldTile water, sus;
    HeldTile cur_water[3], next_water[3], cur_oil[2], next_oil[2], colour[2];
    HeldTile grain_paper, grain_flow;
    HeldTile held[8][kPlanes];
    int held_count = 0;
    const uint32_t* tiles[kPlanes][3][3] = {};
    OilWords words;
    bool complete = false;
    int tile_left = 0, tile_top = 0, left = 0, right = -1, top = 0, bottom = -1;
    WetSpan spans[RIP::kTileSize];

    void release_own() {
        release_tile(water, complete);
        release_tile(sus, complete);
        for (int p = 0; p < 3; ++p) {
            release_tile(cur_water[p], false);
            release_tile(next_water[p], complete);
        }
        for (int p = 0; p < 2; ++p) {
            release_tile(cur_oil[p], false);
            release_tile(next_oil[p], complete);
            release_tile(colour[p], complete);
        }
        release_tile(grain_paper, false);
        release_tile(grain_flow, false);
    }
    void release_neighbours() {
        for (int n = 0; n < held_count; ++n)
            for (int p = 0; p < kPlanes; ++p) release_tile(held[n][p], false);
        held_count = 0;
    }
    // Locks every tile held again.
    void relock() {
        for (HeldTile* h : {&water, &sus, &grain_paper, &grain_flow}) relock_tile(*h);
        for (int p = 0; p < 3; ++p) relock_tile(cur_water[p]), relock_tile(next_water[p]);
        for (int p = 0; p < 2; ++p) relock_tile(cur_oil[p]), relock_tile(next_oil[p]), relock_tile(colour[p]);
        for (int n = 0; n < held_count; ++n)
            for (int p = 0; p < kPlanes; ++p) relock_tile(held[n][p]);
    }
};

// The decoded planes of a lattice row: the populations, the oil record's
// amount, red, green and blue, and the grain and flow values through their
// tables.
template <class Lat>
struct OilDecoded {
    static constexpr int kPop = 0, kA = Lat::kQ, kR = kA + 1, kG = kA + 2, kB = kA + 3, kGrain = kA + 4,
                         kFlow = kA + 5, kCount = kA + 6;
};

// Decodes tile row r (-1..240) of the 3 x 3 tiles, columns lo..hi.
template <class Lat>
void DecodeOilRow(const OilPassConstants& k, const uint32_t* const (&tiles)[kPlanes][3][3], int r, int lo, int hi,
                  float (&out)[OilDecoded<Lat>::kCount][Zantiq::Orvella::Wet::lattice_pass::kDecodedStride]) {
    using D = OilDecoded<Lat>;
    const int ty = r < 0 ? 0 : (r > 239 ? 2 : 1);
    const int rr = r < 0 ? 239 : (r > 239 ? 0 : r);
    auto row_of = [&](int p, const uint32_t* (&words)[3]) {
        for (int tx = 0; tx < 3; ++tx) words[tx] = tiles[p][ty][tx] + rr * RIP::kTileSize;
    };
    for (int d = 0; d < Lat::kQ; ++d) {
        const uint32_t* words[3];
        row_of(kW0 + Lat::kWord[d], words);
        float* const o = out[D::kPop + d] + 1;
        const int shift = Lat::kShift[d];
        Zantiq::Orvella::Wet::lattice_pass::DecodeSpan(lo, hi, words,
                                 [&](uint32_t v, int x) { o[x] = float(int32_t(v >> shift & 1023u)) * kTenBitScale; });
    }
    {
        const uint32_t *words0[3], *words1[3];
        row_of(kO0, words0);
        row_of(kO1, words1);
        float* const a = out[D::kA] + 1;
        float* const cr = out[D::kR] + 1;
        float* const cg = out[D::kG] + 1;
        float* const cb = out[D::kB] + 1;
        Zantiq::Orvella::Wet::lattice_pass::DecodeSpan(lo, hi, words0, [&](uint32_t v, int x) {
            a[x] = Half(v >> 16);
            cr[x] = Half(v & 0xFFFFu);
        });
        Zantiq::Orvella::Wet::lattice_pass::DecodeSpan(lo, hi, words1, [&](uint32_t v, int x) {
            cg[x] = Half(v >> 16);
            cb[x] = Half(v & 0xFFFFu);
        });
    }
    if (k.grain) {
        const LBM_Watercolor& e = *k.e;
        const uint32_t *paper[3], *flow[3];
        row_of(kGrainPaper, paper);
        row_of(kGrainFlow, flow);
        float* const g = out[D::kGrain] + 1;
        float* const f = out[D::kFlow] + 1;
        Zantiq::Orvella::Wet::lattice_pass::DecodeSpan(lo, hi, paper,
                                 [&](uint32_t v, int x) { g[x] = e.m_GrainLUT[std::min(v, 255u)]; });
        Zantiq::Orvella::Wet::lattice_pass::DecodeSpan(lo, hi, flow, [&](uint32_t v, int x) { f[x] = e.m_FlowLUT[std::min(v, 255u)]; });
    }
}

// The pieces of one cell's update below, each forced inline into it: the
// update runs for the cells a row's groups of four leave over. They keep the
// one function's nesting of branches (no early returns): the four-cell update
// is compiled into the same row loop, and a change in the shape of this
// code's branches moves that loop's registers about (early returns here ran
// the nine-velocity pass at half speed).

// Oil waiting in the layer's words at `i` comes into the cell, colour and
// all, as far as there is room for it (`rho` the fluid already there).
[[gnu::always_inline]] inline void TakeWaitingOil(OilWords& t, int i, float& rho, float& A, float& R, float& G,
                                                  float& B) {
    float P = std::bit_cast<float>(t.layer_water[i]);
    if (P > 1e-6f) {
        const float room = std::max(1.0f - rho, 0.0f);
        const float take = std::min(P, room);
        if (take > 1e-6f) {
            rho += take;
            const uint32_t word = t.layer_colour[i];
            const float alpha = float(word >> 24) * 0.00392156839f;
            float alpha_left = alpha;
            if (alpha > 0.0f) {
                const float w = take / P * alpha;
                const float wr = float(word >> 16 & 255u) * 0.00392156839f;
                const float wg = float(word >> 8 & 255u) * 0.00392156839f;
                const float wb = float(word & 255u) * 0.00392156839f;
                alpha_left = w >= 1.0f ? 0.0f : float((double(alpha) - 1e-7 - double(w)) / (1.0 - double(w)));
                LBM_Watercolor::BlendPixels(w, wr, wg, wb, A, R, G, B);
            }
            P -= take;
            if (P <= 1e-6f) {
                t.layer_water[i] = 0;
                t.layer_colour[i] = 0;
            } else {
                t.layer_water[i] = std::bit_cast<uint32_t>(P);
                t.layer_colour[i] = uint32_t(Q255(alpha_left)) << 24 | (word & 0x00FFFFFFu);
            }
        }
    }
}

// The flowing cell's colour blended with its eight neighbours'.
template <class Lat, class Rows>
[[gnu::always_inline]] inline void BlendNeighbourColours(const LBM_Watercolor& e, const Rows& v, int x, float& A,
                                                         float& R, float& G, float& B) {
    using D = OilDecoded<Lat>;
    // Left, below, right, above, below-left, below-right, above-right, above-left.
    static constexpr int kBlend[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    float n[8][4];
    for (int j = 0; j < 8; ++j) {
        const int dx = kBlend[j][0], dy = kBlend[j][1];
        n[j][0] = v.at(D::kA, x, dx, dy), n[j][1] = v.at(D::kR, x, dx, dy);
        n[j][2] = v.at(D::kG, x, dx, dy), n[j][3] = v.at(D::kB, x, dx, dy);
    }
    LBM_Watercolor::BlendPixelWithNeighbors(e.m_OilBlendFactor, A, R, G, B, n);
}

// The moving cell's wind, its colour carried from upwind and its
// equilibrium populations `feq` at viscosity `L`.
template <class Lat, class Rows>
[[gnu::always_inline]] inline void MoveOil(const LBM_Watercolor& e, const Rows& v, int x, float L,
                                           float (&f)[Lat::kQ], float rho, float& A, float& R, float& G, float& B,
                                           float (&feq)[Lat::kQ]) {
    using D = OilDecoded<Lat>;
    constexpr int Q = Lat::kQ;
    if (e.m_WindStrength > 0.0f) {
        const float s = e.m_WindStrength * L;
        for (int d = 1; d < Q; ++d) f[d] *= e.m_WindCos[d - 1] * s + 1.0f - s;
    }
    float ux = 0.0f, uy = 0.0f;
    for (int d = 1; d < Q; ++d) {
        ux += float(Lat::kCol[d]) * f[d];
        uy += float(-Lat::kRow[d]) * f[d];
    }
    // The colour comes from upwind, bilinearly.
    const float fx = std::min(std::fabs(ux), 1.0f), fy = std::min(std::fabs(uy), 1.0f);
    const int hx = ux >= 0.0f ? -1 : 1, vy = uy >= 0.0f ? 1 : -1;
    float nb[3][4];
    const int offs[3][2] = {{hx, 0}, {0, vy}, {hx, vy}};
    for (int j = 0; j < 3; ++j) {
        const int dx = offs[j][0], dy = offs[j][1];
        nb[j][0] = v.at(D::kA, x, dx, dy), nb[j][1] = v.at(D::kR, x, dx, dy);
        nb[j][2] = v.at(D::kG, x, dx, dy), nb[j][3] = v.at(D::kB, x, dx, dy);
    }
    const float wc = A * (1.0f - fx) * (1.0f - fy), wh = nb[0][0] * fx * (1.0f - fy),
                wv = nb[1][0] * fy * (1.0f - fx), wd = nb[2][0] * fx * fy;
    const float T = wc + wh + wv + wd;
    if (T > 0.0f) {
        R = (R * wc + nb[0][1] * wh + nb[1][1] * wv + nb[2][1] * wd) / T;
        G = (G * wc + nb[0][2] * wh + nb[1][2] * wv + nb[2][2] * wd) / T;
        B = (B * wc + nb[0][3] * wh + nb[1][3] * wv + nb[2][3] * wd) / T;
        A = T;
        A = Limit01(A), R = Limit01(R), G = Limit01(G), B = Limit01(B);
    }
    const float usq = e.m_EqVelocity * (ux * ux + uy * uy);
    for (int d = 0; d < Q; ++d) {
        const float eu = float(Lat::kCol[d]) * ux + float(-Lat::kRow[d]) * uy;
        feq[d] = Lat::weight(e, d) * (rho + L * (e.m_EqLinear * eu + e.m_EqQuadratic * eu * eu - usq));
    }
}

// A cell holding fluid: its populations scaled down to a density of at
// most 1, its colour blended, fixed and carried, the fluid evaporated and,
// where some is left, moved. Returns the density before evaporation, which
// the pickup takes (`feq` stays 0 where the fluid does not move).
template <class Lat, class Rows>
[[gnu::always_inline]] inline float FlowOil(const LBM_Watercolor& e, const Rows& v, int x, float (&f)[Lat::kQ],
                                            float& rho, float& A, float& R, float& G, float& B,
                                            float (&feq)[Lat::kQ]) {
    if (rho > 1.0f) {
        const float inv = 1.0f / rho;
        for (float& p : f) p *= inv;
        rho *= inv;
    }
    if (e.m_OilBlendRate > 1e-6f) BlendNeighbourColours<Lat>(e, v, x, A, R, G, B);
    const float rho_pick = rho;
    A *= e.m_OilFixtureRate;
    rho -= std::min(rho, std::max(0.01f, e.m_Evaporation * rho));
    const int level = Q255(rho);
    const float L = e.m_ViscosityLUT[level];
    if (level > 0) MoveOil<Lat>(e, v, x, L, f, rho, A, R, G, B, feq);
    return rho_pick;
}

// The differences of the paper's grain `dA` and of the flow grain `dB`
// toward each neighbour (at the step of direction d); 0 without grain.
template <class Lat, class Rows>
[[gnu::always_inline]] inline void GrainDifferences(const OilPassConstants& k, const Rows& v, int x,
                                                    float (&dA)[Lat::kQ], float (&dB)[Lat::kQ]) {
    using D = OilDecoded<Lat>;
    if (k.grain) {
        const float own_a = v.at(D::kGrain, x, 0, 0);
        const float own_b = v.at(D::kFlow, x, 0, 0);
        for (int d = 1; d < Lat::kQ; ++d) {
            dA[d] = std::fabs(own_a - v.at(D::kGrain, x, Lat::kCol[d], Lat::kRow[d]));
            dB[d] = std::fabs(own_b - v.at(D::kFlow, x, Lat::kCol[d], Lat::kRow[d]));
        }
    }
}

// The streamed populations `in` as the paper lets them through: thin fluid
// (`s_in` in all) absorbed along the grain, the resting one at most the
// density left, and the flow grain turning part of each back (`opp`).
template <class Lat>
[[gnu::always_inline]] inline void SeepThroughPaper(const LBM_Watercolor& e, float s_in, const float (&dA)[Lat::kQ],
                                                    const float (&dB)[Lat::kQ], float f0, float rho,
                                                    float (&in)[Lat::kQ], float (&opp)[Lat::kQ]) {
    constexpr int Q = Lat::kQ;
    if (e.m_Absorption > 0.0f && s_in > 1e-6f && s_in < e.m_AbsorptionThreshold) {
        const float a = e.m_AbsorptionLUT[Q255(s_in)] * e.m_Absorption;
        for (int d = 1; d < Q; ++d) {
            const float g = dA[Lat::kOpposite[d]]; // the source lies opposite the step
            in[d] -= g * g * a;
            opp[d] -= g * g * a;
        }
    }
    in[0] = std::min(f0, rho);
    if (e.m_PaperPermeability > 0.0f)
        for (int d = 1; d < Q; ++d) {
            const float b = dB[d] * e.m_PaperPermeability;
            in[d] = in[d] * (1.0f - b) + opp[d] * b;
        }
}

// Colour lying under the flow (the colour words at `x`) is picked up into
// it, in proportion to the density `rho_pick`, less the grain's noise.
template <class Lat>
[[gnu::always_inline]] inline void PickUpColour(const OilPassConstants& k, OilWords& t, int x, float rho_pick,
                                                const float (&dA)[Lat::kQ], float& A, float& R, float& G, float& B) {
    const int i = x;
    const uint32_t c0 = t.colour[0][i];
    const float A3 = Half(c0 >> 16);
    if (A3 > 0.0f) {
        float xp = rho_pick * k.pickup_rate;
        if (k.granulation > 1e-6f) {
            float sum = 0.0f;
            for (int d = 1; d < Lat::kQ; ++d) sum += dA[d];
            const int32_t token = PickupToken(k.pass, t.x0 + x, t.y);
            xp -= std::fabs(sum * Lat::kNoiseShare) * float(token) * 3.05185e-05f * k.granulation;
        }
        if (xp > 0.0f) {
            const float p = xp * A3;
            float left =
                p >= 1.0f ? 0.0f : std::min(A3 - 1e-7f, float((double(A3) - 1e-7 - double(p)) / (1.0 - double(p))));
            left = Limit01(left);
            t.colour[0][i] = store16(left) << 16 | (c0 & 0xFFFFu);
            const uint32_t c1 = t.colour[1][i];
            float pa = p, pr = Half(c0 & 0xFFFFu), pg = Half(c1 >> 16), pb = Half(c1 & 0xFFFFu);
            LBM_Watercolor::BlendPixels(A, R, G, B, pa, pr, pg, pb);
            A = pa, R = pr, G = pg, B = pb;
        }
    }
}

// The relaxed populations packed into the next water words at `i`.
template <class Lat>
[[gnu::always_inline]] inline void StoreRelaxedWater(const LBM_Watercolor& e, const float (&in)[Lat::kQ],
                                                     const float (&feq)[Lat::kQ], OilWords& t, int i) {
    uint32_t words[3] = {0, 0, 0};
    for (int d = 0; d < Lat::kQ; ++d) {
        const float out = (in[d] - 1e-6f) - (in[d] - feq[d]) * e.m_Relaxation;
        words[Lat::kWord[d]] |= store10(out) << Lat::kShift[d];
    }
    for (int p = 0; p < Lat::kPlanes; ++p) t.next_water[p][i] = words[p];
}

// One cell update at column x of a row; returns the density when the cell is
// wet, else -1, and widens the row's span.
template <class Lat>
float UpdateOilCell(const OilPassConstants& k, const Zantiq::Orvella::Wet::lattice_pass::CellRows<OilDecoded<Lat>::kCount>& v,
                    OilWords& t, int x, WetSpan& span) {
    using D = OilDecoded<Lat>;
    constexpr int Q = Lat::kQ;
    const LBM_Watercolor& e = *k.e;
    const int i = x;
    auto pop = [&](int dir, int dx, int dy) { return v.at(D::kPop + dir, x, dx, dy); };
    float f[Q];
    float rho = 0.0f;
    for (int d = 0; d < Q; ++d) {
        f[d] = pop(d, 0, 0);
        rho += f[d];
    }
    float A = v.at(D::kA, x, 0, 0), R = v.at(D::kR, x, 0, 0), G = v.at(D::kG, x, 0, 0), B = v.at(D::kB, x, 0, 0);
    float in[Q], opp[Q];
    in[0] = opp[0] = 0.0f;
    float s_in = 0.0f;
    for (int d = 1; d < Q; ++d) {
        in[d] = pop(d, -Lat::kCol[d], -Lat::kRow[d]);
        opp[d] = pop(Lat::kOpposite[d], -Lat::kCol[d], -Lat::kRow[d]);
        s_in += in[d];
    }
    TakeWaitingOil(t, i, rho, A, R, G, B);

    auto store_oil = [&] {
        t.next_oil[0][i] = store16(A) << 16 | store16(R);
        t.next_oil[1][i] = store16(G) << 16 | store16(B);
    };
    if (rho <= 0.001f && s_in <= 0.001f) {
        for (int p = 0; p < Lat::kPlanes; ++p) t.next_water[p][i] = 0;
        store_oil();
        return -1.0f;
    }
    float feq[Q] = {};
    float rho_pick = 0.0f;
    float density = -1.0f;
    if (rho > 0.001f) {
        density = rho;
        rho_pick = FlowOil<Lat>(e, v, x, f, rho, A, R, G, B, feq);
    }
    float dA[Q] = {}, dB[Q] = {};
    GrainDifferences<Lat>(k, v, x, dA, dB);
    SeepThroughPaper<Lat>(e, s_in, dA, dB, f[0], rho, in, opp);
    if (k.pickup_rate > 1e-6f && rho_pick > 1e-6f) PickUpColour<Lat>(k, t, x, rho_pick, dA, A, R, G, B);

    StoreRelaxedWater<Lat>(e, in, feq, t, i);
    if (x < span.first) {
        span.wet = true;
        span.first = x;
    }
    span.last = std::max(span.last, x);
    store_oil();
    return density;
}

// Four neighbouring cells of a row at once, lane by lane the same operations
// in the same order as UpdateOilCell, so the bytes are the same: every branch
// of the one-cell update becomes a choice between lanes.
namespace lanes {

using F4 = Zantiq::Orvella::Wet::lattice_pass::LatticeF4;
using I4 = Zantiq::Orvella::Wet::lattice_pass::LatticeI4;
using U4 = __attribute__((vector_size(16))) uint32_t;
using D4 = double __attribute__((vector_size(32)));
using Zantiq::Orvella::Wet::lattice_pass::Abs4;
using Zantiq::Orvella::Wet::lattice_pass::Gather4;
using Zantiq::Orvella::Wet::lattice_pass::LoadWords4;
using Zantiq::Orvella::Wet::lattice_pass::Max4;
using Zantiq::Orvella::Wet::lattice_pass::Min4;
using Zantiq::Orvella::Wet::lattice_pass::Pick;
using Zantiq::Orvella::Wet::lattice_pass::PickI;
using Zantiq::Orvella::Wet::lattice_pass::Round4;
using Zantiq::Orvella::Wet::lattice_pass::Splat;
using Zantiq::Orvella::Wet::lattice_pass::SplatI;
using Zantiq::Orvella::Wet::lattice_pass::StoreWords4;
using Zantiq::Orvella::Wet::lattice_pass::ToFloat4;

inline bool Any(I4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
inline bool All(I4 m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }
inline F4 Limit4(F4 v) { return Pick(v > 1.0f, Splat(1.0f), Pick(v < 1e-7f, Splat(0.0f), v)); }
// A 16-bit half (bits 16..31 when `high`) and a byte as floats.
inline F4 High4(I4 w) { return ToFloat4((I4)((U4)w >> 16u)) * kHalfScale; }
inline F4 Low4(I4 w) { return ToFloat4(w & SplatI(0xFFFF)) * kHalfScale; }
inline F4 Byte4(I4 w, uint32_t shift) { return ToFloat4((I4)((U4)w >> shift) & SplatI(255)); }
inline I4 Half4(F4 v) { return Round4(v, 65535.0f, 65535.0f); }
// float((double(a) - 1e-7 - double(b)) / (1.0 - double(b))), lane by lane.
inline F4 Remaining4(F4 a, F4 b) {
    const D4 da = __builtin_convertvector(a, D4), db = __builtin_convertvector(b, D4);
    return __builtin_convertvector((da - 1e-7 - db) / (1.0 - db), F4);
}

// LBM_Watercolor::BlendPixels in the lanes of `m`.
inline void BlendPixels4(I4 m, F4 a, F4 a1, F4 a2, F4 a3, F4& b, F4& b1, F4& b2, F4& b3) {
    const I4 both = (a > 0.0f) & (b > 0.0f);
    const I4 keep = ~both & (b != 0.0f);
    const I4 copy = ~both & ~keep & (a != 0.0f);
    const I4 zero = ~both & ~keep & ~copy;
    const F4 o = Limit4(a + b - a * b);
    const F4 g = b - a * b;
    const I4 covered = o > 0.0f;
    const F4 ac[3] = {a1, a2, a3};
    F4* bc[3] = {&b1, &b2, &b3};
    for (int k = 0; k < 3; ++k) {
        const F4 mixed = Pick(covered, Limit4((*bc[k] * g + ac[k] * a) / o), Splat(0.0f));
        *bc[k] = Pick(m & both, mixed, Pick(m & copy, ac[k], Pick(m & zero, Splat(0.0f), *bc[k])));
    }
    b = Pick(m & both, o, Pick(m & copy, a, Pick(m & zero, Splat(0.0f), b)));
}

// The lanes of a plane of the decoded rows, `dx` and `dy` cells from the
// four cells at `x`.
template <int N>
struct CellLanes4 {
    const Zantiq::Orvella::Wet::lattice_pass::CellRows<N>& v;
    int x;
    [[gnu::always_inline]] F4 operator()(int plane, int dx, int dy) const {
        return Zantiq::Orvella::Wet::lattice_pass::Load4(v.rows[dy + 1][plane] + x + dx);
    }
};

// The flowing cells' colour blended with their neighbours'.
template <class Lat, class At>
[[gnu::always_inline]] inline void BlendNeighbourColours4(const LBM_Watercolor& e, const At& at, I4 flowing, F4 A,
                                                          F4& R, F4& G, F4& B) {
    using D = OilDecoded<Lat>;
    // Left, below, right, above, below-left, below-right, above-right, above-left.
    static constexpr int kBlend[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    // The weight and the three sums each gather the neighbours in
    // the one-cell order, in one sweep over them.
    const F4 own = e.m_OilBlendFactor * A;
    F4 z = own, sum_r = R * own, sum_g = G * own, sum_b = B * own;
    for (int j = 0; j < 8; ++j) {
        const int dx = kBlend[j][0], dy = kBlend[j][1];
        const F4 a = at(D::kA, dx, dy);
        z += a;
        sum_r += a * at(D::kR, dx, dy);
        sum_g += a * at(D::kG, dx, dy);
        sum_b += a * at(D::kB, dx, dy);
    }
    const I4 blend = flowing & (z > 0.0f);
    R = Pick(blend, Limit4(sum_r / z), R);
    G = Pick(blend, Limit4(sum_g / z), G);
    B = Pick(blend, Limit4(sum_b / z), B);
}

// The moving cells' wind, their colour carried from upwind and their
// equilibrium populations `feq` at viscosity `L`.
template <class Lat, class At>
[[gnu::always_inline]] inline void MoveOil4(const LBM_Watercolor& e, const At& at, I4 moving, F4 L,
                                            F4 (&f)[Lat::kQ], F4 rho, F4& A, F4& R, F4& G, F4& B,
                                            F4 (&feq)[Lat::kQ]) {
    using D = OilDecoded<Lat>;
    constexpr int Q = Lat::kQ;
    const F4 zero = Splat(0.0f);
    if (e.m_WindStrength > 0.0f) {
        const F4 s = e.m_WindStrength * L;
        for (int d = 1; d < Q; ++d) f[d] = Pick(moving, f[d] * (e.m_WindCos[d - 1] * s + 1.0f - s), f[d]);
    }
    F4 ux = zero, uy = zero;
    for (int d = 1; d < Q; ++d) {
        ux += float(Lat::kCol[d]) * f[d];
        uy += float(-Lat::kRow[d]) * f[d];
    }
    // The colour comes from upwind, bilinearly.
    const F4 fx = Min4(Abs4(ux), Splat(1.0f)), fy = Min4(Abs4(uy), Splat(1.0f));
    const I4 east = ux >= 0.0f;  // from the west cell
    const I4 rising = uy >= 0.0f; // from the row below
    F4 nb[3][4];
    const int planes[4] = {D::kA, D::kR, D::kG, D::kB};
    for (int ch = 0; ch < 4; ++ch) {
        const int p = planes[ch];
        nb[0][ch] = Pick(east, at(p, -1, 0), at(p, 1, 0));
        nb[1][ch] = Pick(rising, at(p, 0, 1), at(p, 0, -1));
        nb[2][ch] = Pick(rising, Pick(east, at(p, -1, 1), at(p, 1, 1)), Pick(east, at(p, -1, -1), at(p, 1, -1)));
    }
    const F4 wc = A * (1.0f - fx) * (1.0f - fy), wh = nb[0][0] * fx * (1.0f - fy),
             wv = nb[1][0] * fy * (1.0f - fx), wd = nb[2][0] * fx * fy;
    const F4 T = wc + wh + wv + wd;
    const I4 carried = moving & (T > 0.0f);
    const F4 nR = (R * wc + nb[0][1] * wh + nb[1][1] * wv + nb[2][1] * wd) / T;
    const F4 nG = (G * wc + nb[0][2] * wh + nb[1][2] * wv + nb[2][2] * wd) / T;
    const F4 nB = (B * wc + nb[0][3] * wh + nb[1][3] * wv + nb[2][3] * wd) / T;
    A = Pick(carried, Limit4(T), A);
    R = Pick(carried, Limit4(nR), R);
    G = Pick(carried, Limit4(nG), G);
    B = Pick(carried, Limit4(nB), B);
    const F4 usq = e.m_EqVelocity * (ux * ux + uy * uy);
    for (int d = 0; d < Q; ++d) {
        const F4 eu = float(Lat::kCol[d]) * ux + float(-Lat::kRow[d]) * uy;
        feq[d] = Pick(moving, Lat::weight(e, d) * (rho + L * (e.m_EqLinear * eu + e.m_EqQuadratic * eu * eu - usq)),
                      zero);
    }
}

// Colour lying under the flow is picked up into it.
template <class Lat>
[[gnu::always_inline]] inline void PickUpColour4(const OilPassConstants& k, OilWords& t, int x, I4 dry, F4 rho_pick,
                                                 const F4 (&dA)[Lat::kQ], F4& A, F4& R, F4& G, F4& B) {
    constexpr int Q = Lat::kQ;
    const F4 zero = Splat(0.0f);
    const I4 c0 = LoadWords4(t.colour[0] + x);
    const F4 A3 = High4(c0);
    const I4 under = ~dry & (rho_pick > 1e-6f) & (A3 > 0.0f);
    if (Any(under)) {
        F4 xp = rho_pick * k.pickup_rate;
        if (k.granulation > 1e-6f) {
            F4 sum = zero;
            for (int d = 1; d < Q; ++d) sum += dA[d];
            F4 token;
            for (int j = 0; j < 4; ++j) token[j] = float(PickupToken(k.pass, t.x0 + x + j, t.y));
            xp -= Abs4(sum * Lat::kNoiseShare) * token * 3.05185e-05f * k.granulation;
        }
        const I4 lifting = under & (xp > 0.0f);
        if (Any(lifting)) {
            const F4 p = xp * A3;
            const F4 left = Limit4(Pick(p >= 1.0f, zero, Min4(A3 - 1e-7f, Remaining4(A3, p))));
            StoreWords4(t.colour[0] + x, PickI(lifting, Half4(left) << 16 | (c0 & SplatI(0xFFFF)), c0));
            const I4 c1 = LoadWords4(t.colour[1] + x);
            F4 pa = p, pr = Low4(c0), pg = High4(c1), pb = Low4(c1);
            BlendPixels4(lifting, A, R, G, B, pa, pr, pg, pb);
            A = Pick(lifting, pa, A), R = Pick(lifting, pr, R), G = Pick(lifting, pg, G),
            B = Pick(lifting, pb, B);
        }
    }
}

} // namespace lanes

template <class Lat>
float UpdateOilCells4(const OilPassConstants& k, const Zantiq::Orvella::Wet::lattice_pass::CellRows<OilDecoded<Lat>::kCount>& v,
                      OilWords& t, int x, WetSpan& span) {
    using namespace lanes;
    using D = OilDecoded<Lat>;
    constexpr int Q = Lat::kQ;
    const LBM_Watercolor& e = *k.e;
    const CellLanes4<D::kCount> at{v, x};
    const F4 zero = Splat(0.0f);
    F4 f[Q];
    F4 rho = zero;
    for (int d = 0; d < Q; ++d) {
        f[d] = at(D::kPop + d, 0, 0);
        rho += f[d];
    }
    F4 A = at(D::kA, 0, 0), R = at(D::kR, 0, 0), G = at(D::kG, 0, 0), B = at(D::kB, 0, 0);
    F4 in[Q], opp[Q];
    in[0] = opp[0] = zero;
    F4 s_in = zero;
    for (int d = 1; d < Q; ++d) {
        in[d] = at(D::kPop + d, -Lat::kCol[d], -Lat::kRow[d]);
        opp[d] = at(D::kPop + Lat::kOpposite[d], -Lat::kCol[d], -Lat::kRow[d]);
        s_in += in[d];
    }

    // Oil waiting in the layer comes in as far as there is room.
    {
        const I4 p_word = LoadWords4(t.layer_water + x);
        const F4 P = (F4)p_word;
        const F4 room = Max4(1.0f - rho, zero);
        const F4 take = Min4(P, room);
        const I4 taken = (P > 1e-6f) & (take > 1e-6f);
        if (Any(taken)) {
            rho = Pick(taken, rho + take, rho);
            const I4 word = LoadWords4(t.layer_colour + x);
            const F4 alpha = Byte4(word, 24) * 0.00392156839f;
            F4 alpha_left = alpha;
            const I4 coloured = taken & (alpha > 0.0f);
            if (Any(coloured)) {
                const F4 w = take / P * alpha;
                const F4 wr = Byte4(word, 16) * 0.00392156839f;
                const F4 wg = Byte4(word, 8) * 0.00392156839f;
                const F4 wb = Byte4(word, 0) * 0.00392156839f;
                alpha_left = Pick(coloured, Pick(w >= 1.0f, zero, Remaining4(alpha, w)), alpha);
                BlendPixels4(coloured, w, wr, wg, wb, A, R, G, B);
            }
            const F4 left = P - take;
            const I4 gone = left <= 1e-6f;
            StoreWords4(t.layer_water + x, PickI(taken, PickI(gone, SplatI(0), (I4)left), p_word));
            const I4 kept = Round4(alpha_left, 255.0f, 255.0f) << 24 | (word & SplatI(0x00FFFFFF));
            StoreWords4(t.layer_colour + x, PickI(taken, PickI(gone, SplatI(0), kept), word));
        }
    }

    auto store_oil = [&] {
        StoreWords4(t.next_oil[0] + x, Half4(A) << 16 | Half4(R));
        StoreWords4(t.next_oil[1] + x, Half4(G) << 16 | Half4(B));
    };
    const I4 dry = (rho <= 0.001f) & (s_in <= 0.001f);
    if (All(dry)) {
        for (int p = 0; p < Lat::kPlanes; ++p) StoreWords4(t.next_water[p] + x, SplatI(0));
        store_oil();
        return -1.0f;
    }

    F4 feq[Q];
    for (F4& q : feq) q = zero;
    F4 rho_pick = zero;
    const I4 flowing = rho > 0.001f;
    const F4 density = Pick(flowing, rho, Splat(-1.0f));
    if (Any(flowing)) {
        const I4 over = flowing & (rho > 1.0f);
        const F4 inv = 1.0f / rho;
        for (F4& p : f) p = Pick(over, p * inv, p);
        rho = Pick(over, rho * inv, rho);
        if (e.m_OilBlendRate > 1e-6f) BlendNeighbourColours4<Lat>(e, at, flowing, A, R, G, B);
        rho_pick = Pick(flowing, rho, zero);
        A = Pick(flowing, A * e.m_OilFixtureRate, A);
        const F4 evaporated = rho - Min4(rho, Max4(Splat(0.01f), e.m_Evaporation * rho));
        rho = Pick(flowing, evaporated, rho);
        const I4 level = PickI(flowing, Round4(rho, 255.0f, 255.0f), SplatI(0));
        const F4 L = Gather4(e.m_ViscosityLUT, level);
        const I4 moving = flowing & (level > 0);
        if (Any(moving)) MoveOil4<Lat>(e, at, moving, L, f, rho, A, R, G, B, feq);
    }

    // Grain differences toward each neighbour (at the step of direction d).
    F4 dA[Q], dB[Q];
    for (int d = 0; d < Q; ++d) dA[d] = dB[d] = zero;
    if (k.grain) {
        const F4 own_a = at(D::kGrain, 0, 0);
        const F4 own_b = at(D::kFlow, 0, 0);
        for (int d = 1; d < Q; ++d) {
            dA[d] = Abs4(own_a - at(D::kGrain, Lat::kCol[d], Lat::kRow[d]));
            dB[d] = Abs4(own_b - at(D::kFlow, Lat::kCol[d], Lat::kRow[d]));
        }
    }
    if (e.m_Absorption > 0.0f) {
        const I4 thin = (s_in > 1e-6f) & (s_in < e.m_AbsorptionThreshold);
        if (Any(thin)) {
            const F4 a = Gather4(e.m_AbsorptionLUT, Round4(s_in, 255.0f, 255.0f)) * e.m_Absorption;
            for (int d = 1; d < Q; ++d) {
                const F4 g = dA[Lat::kOpposite[d]];
                in[d] = Pick(thin, in[d] - g * g * a, in[d]);
                opp[d] = Pick(thin, opp[d] - g * g * a, opp[d]);
            }
        }
    }
    in[0] = Min4(f[0], rho);
    if (e.m_PaperPermeability > 0.0f)
        for (int d = 1; d < Q; ++d) {
            const F4 b = dB[d] * e.m_PaperPermeability;
            in[d] = in[d] * (1.0f - b) + opp[d] * b;
        }

    if (k.pickup_rate > 1e-6f) PickUpColour4<Lat>(k, t, x, dry, rho_pick, dA, A, R, G, B);

    I4 words[3] = {SplatI(0), SplatI(0), SplatI(0)};
    for (int d = 0; d < Q; ++d) {
        const F4 out = (in[d] - 1e-6f) - (in[d] - feq[d]) * e.m_Relaxation;
        words[Lat::kWord[d]] |= Round4(out, 1023.0f, 1023.0f) << Lat::kShift[d];
    }
    for (int p = 0; p < Lat::kPlanes; ++p) StoreWords4(t.next_water[p] + x, PickI(dry, SplatI(0), words[p]));
    const float most = Zantiq::Orvella::Wet::lattice_pass::WidenSpan4(span, x, dry, density);
    store_oil();
    return most;
}

// The lattice `Lat` as the frame's row runner sees it.
template <class Lat>
struct OilLattice {
    static constexpr int kDecodedPlanes = OilDecoded<Lat>::kCount;
    using Rows = Zantiq::Orvella::Wet::lattice_pass::CellRows<kDecodedPlanes>;
    static void DecodeRow(const OilPassConstants& k, const uint32_t* const (&tiles)[kPlanes][3][3], int r, int lo,
                          int hi, float (&out)[kDecodedPlanes][Zantiq::Orvella::Wet::lattice_pass::kDecodedStride]) {
        DecodeOilRow<Lat>(k, tiles, r, lo, hi, out);
    }
    static float UpdateCell(const OilPassConstants& k, const Rows& v, OilWords& t, int x, WetSpan& span) {
        return UpdateOilCell<Lat>(k, v, t, x, span);
    }
    static float UpdateCells4(const OilPassConstants& k, const Rows& v, OilWords& t, int x, WetSpan& span) {
        return UpdateOilCells4<Lat>(k, v, t, x, span);
    }
};

inline bool IsEmptyWetRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The rectangle that takes in both; an empty one adds nothing.
inline Rect UnitedWetRect(const Rect& a, const Rect& b) {
    if (IsEmptyWetRect(a)) return b;
    if (IsEmptyWetRect(b)) return a;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// Holds the tile's own planes at (column, row), those it writes saved for
// undo before they change; false, with none held, when one cannot be had.
template <class Lat>
bool HoldOwnOilTiles(LBM_Watercolor& e, const lattice_saved& saved, OilBatchTile& b, int column, int row) {
    water_color_layer* L = e.m_Layer;
    b.water = hold_tile(L->water(), column, row, saved.water);
    b.sus = hold_tile(L->sus_dye(), column, row, saved.sus_dye);
    for (int p = 0; p < Lat::kPlanes; ++p) {
        b.cur_water[p] = hold_tile(e.m_Water->plane(p), column, row, saved.lattice_water[p], Access::read);
        b.next_water[p] = hold_tile(e.m_WaterNext->plane(p), column, row, nullptr);
    }
    for (int p = 0; p < 2; ++p) {
        b.cur_oil[p] = hold_tile(e.m_Oil->plane(p), column, row, saved.oil[p], Access::read);
        b.next_oil[p] = hold_tile(e.m_OilNext->plane(p), column, row, nullptr);
        b.colour[p] = hold_tile(e.m_OilColor->plane(p), column, row, saved.oil_colour[p]);
    }
    b.grain_paper = hold_tile(e.m_PaperGrain.get(), column, row, nullptr, Access::read);
    b.grain_flow = hold_tile(e.m_FlowGrain.get(), column, row, nullptr, Access::read);
    bool complete = b.water.words && b.sus.words && b.grain_paper.words && b.grain_flow.words;
    for (int p = 0; p < Lat::kPlanes; ++p) complete = complete && b.cur_water[p].words && b.next_water[p].words;
    for (int p = 0; p < 2; ++p) complete = complete && b.cur_oil[p].words && b.next_oil[p].words && b.colour[p].words;
    if (!complete) b.release_own();
    return complete;
}

// The 3 x 3 tiles of each plane the tile's cells read: its own in the
// middle, its neighbours held for reading (noted in the engine's locked
// tiles); beyond the canvas or where a neighbour cannot be had, no fluid,
// no oil and the tile's own grain.
template <class Lat>
void HoldOilNeighbourTiles(LBM_Watercolor& e, OilBatchTile& b, int column, int row, int columns, int rows) {
    const uint32_t* const empty = e.m_EmptyTile.data();
    const uint32_t* centre[kPlanes] = {b.cur_water[0].words, b.cur_water[1].words,
                                       Lat::kPlanes > 2 ? b.cur_water[2].words : empty,
                                       b.cur_oil[0].words,   b.cur_oil[1].words,
                                       b.grain_paper.words,  b.grain_flow.words};
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx) {
            const int nc = column + tx - 1, nr = row + ty - 1;
            if (tx == 1 && ty == 1) {
                for (int p = 0; p < kPlanes; ++p) b.tiles[p][ty][tx] = centre[p];
                continue;
            }
            if (nc < 0 || nc >= columns || nr < 0 || nr >= rows) {
                for (int p = 0; p < kPlanes; ++p) b.tiles[p][ty][tx] = p >= kGrainPaper ? centre[p] : empty;
                continue;
            }
            e.m_LockedNeighborTiles.push_back(nr * columns + nc);
            HeldTile* h = b.held[b.held_count++];
            Zantiq::Orvella::RIP::IPictureDatabase* dbs[kPlanes] = {e.m_Water->plane(0), e.m_Water->plane(1),
                                                                   Lat::kPlanes > 2 ? e.m_Water->plane(2) : nullptr,
                                                                   e.m_Oil->plane(0),   e.m_Oil->plane(1),
                                                                   e.m_PaperGrain.get(), e.m_FlowGrain.get()};
            for (int p = 0; p < kPlanes; ++p) {
                h[p] = dbs[p] ? hold_tile(dbs[p], nc, nr, nullptr, Access::read) : HeldTile{};
                b.tiles[p][ty][tx] = h[p].words ? h[p].words : (p >= kGrainPaper ? centre[p] : empty);
            }
        }
}

// The held tile's words the cells write, its place on the layer and its
// area within the wet rectangle `grown` (inclusive).
template <class Lat>
void PlaceOilTile(OilBatchTile& b, int column, int row, const Rect& grown) {
    constexpr int kSide = Zantiq::Orvella::RIP::kTileSize;
    b.words.layer_water = b.water.words;
    b.words.layer_colour = b.sus.words;
    for (int p = 0; p < Lat::kPlanes; ++p) b.words.next_water[p] = b.next_water[p].words;
    for (int p = 0; p < 2; ++p) b.words.next_oil[p] = b.next_oil[p].words, b.words.colour[p] = b.colour[p].words;
    b.tile_top = row * kSide;
    b.tile_left = column * kSide;
    b.words.x0 = b.tile_left;
    b.words.y = b.tile_top;
    b.left = std::max<int>(b.tile_left, grown.left);
    b.right = std::min<int>(grown.right, b.tile_left + kSide - 1);
    b.top = std::max<int>(b.tile_top, grown.top);
    b.bottom = std::min<int>(grown.bottom, b.tile_top + kSide - 1);
}

// Holds a tile of the pass (its own planes and those of its eight
// neighbours it reads) and places it; a tile that cannot be had is skipped.
template <class Lat>
void HoldOilTile(LBM_Watercolor& e, const lattice_saved& saved, OilBatchTile& b, int column, int row, int columns,
                 int rows, const Rect& grown) {
    if (!HoldOwnOilTiles<Lat>(e, saved, b, column, row)) return;
    b.complete = true;
    HoldOilNeighbourTiles<Lat>(e, b, column, row, columns, rows);
    PlaceOilTile<Lat>(b, column, row, grown);
}

} // namespace Zantiq::Orvella::Wet::lattice_oil

template <class Lat>
bool LBM_Watercolor::FlowOilTiles(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect) {
    using namespace Zantiq::Orvella::Wet::lattice_oil;
    namespace lattice_pass = Zantiq::Orvella::Wet::lattice_pass;
    constexpr int kSide = Zantiq::Orvella::RIP::kTileSize;
    water_color_layer* L = m_Layer;
    Zantiq::Orvella::Picture::undo_stack_entry* entry = lattice_undo_entry(L);
    if (entry == nullptr) return true;
    UpdateParameters(brush);
    const bool first_pass = BeginPass();
    if (first_pass) m_OilRunPass = 0;
    m_PassClock = int64_t(clock());
    AddDryBorder(1);
    const Rect grown = L->wet_rect;
    if (rect) *rect = grown;
    m_WetBounds = UnitedWetRect(m_WetBounds, grown);
    Rect bounds{int16_t(grown.bottom + 1), int16_t(grown.right + 1), int16_t(grown.top - 1), int16_t(grown.left - 1)};

    const lattice_saved saved = lattice_saved_of(entry);
    const int columns = Zantiq::Orvella::Picture::tile_store::tiles_across(L->image()),
              rows = Zantiq::Orvella::Picture::tile_store::tiles_down(L->image());
    const bool span_mode = !first_pass && L->lattice_unfinalized == 0;
    const OilPassConstants k{this, brush.pickup_rate, brush.granulation,
                             m_PaperPermeability > 0.0f || m_Absorption > 0.0f || brush.granulation > 0.0f,
                             m_OilRunPass};
    const WetSpan* src = m_WetData.m_GlobalSpansSrc;
    const int layer_height = L->height;
    float max_density = -1.0f;
    m_LockedNeighborTiles.clear();

    if (grown.left <= grown.right && grown.top <= grown.bottom) {
        const int c0 = std::max(0, grown.left / kSide), c1 = std::min(columns - 1, grown.right / kSide);
        const int r0 = std::max(0, grown.top / kSide), r1 = std::min(rows - 1, grown.bottom / kSide);
        using Lattice = OilLattice<Lat>;
        using Ring = lattice_pass::DecodedRing<Lattice::kDecodedPlanes>;
        lattice_pass::RunLatticeBatches<OilBatchTile, Ring>(
            c0, c1, r0, r1, columns, m_WetData, bounds, max_density, m_PassTimes.regions, m_PassTimes.holding,
            [&](int index, int rowStart, const std::vector<int>* pending) {
                return TileNeed(brush, index, rowStart, columns, rows, !span_mode, pending);
            },
            [&](OilBatchTile& b, int column, int row) {
                HoldOilTile<Lat>(*this, saved, b, column, row, columns, rows, grown);
            },
            [&](OilBatchTile& b, int y0, int y1, Ring& ring) {
                return lattice_pass::LatticeRunRows<Lattice>(k, b, y0, y1, span_mode, src, layer_height, ring);
            });
    }
    m_LockedNeighborTiles.clear();
    std::swap(m_Water, m_WaterNext);
    std::swap(m_Oil, m_OilNext);
    ++m_PassCount;
    ++m_OilRunPass;

    L->wet_rect = bounds;
    const bool settled = IsWaterStabilized(max_density);
    m_IsDry = false;
    if (IsEmptyWetRect(bounds) || settled) {
        m_IsDry = true;
        EndTime();
        // Oil at rest under a stroke still being drawn stays on its layer
        // for the stroke's next paint.
        if (!script_state().driver.state.stroke_running) L->dry = 1;
    }
    L->lattice_unfinalized = 0;
    m_FlowSeconds += float(double(clock() - m_PassClock) / 1000000.0);
    return m_IsDry;
}
