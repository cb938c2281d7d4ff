// One tile of a water pass on the nine-velocity lattice: the brush's water and
// dye are taken up, water evaporates, the wind bends the flow, pigment is
// carried along it, grain and flow map hinder it, pigment settles into and is
// lifted from the paper, and the populations relax and stream into the
// next-state tile. Rows are shared among the threads; each writes only its own
// cells, so the result does not depend on the thread count.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"

namespace {

// The planes a cell reads from its neighbours.
enum NeighbourPlane { kW0, kW1, kW2, kP0, kP1, kGrainPaper, kGrainFlow, kNeighbourPlanes };

// Population i is stored in word kWord[i] at shift kShift[i].
constexpr int kWord[9] = {0, 1, 0, 1, 0, 1, 2, 2, 2};
constexpr int kShift[9] = {20, 20, 10, 10, 0, 0, 20, 10, 0};
constexpr int kOpposite[9] = {0, 3, 4, 1, 2, 7, 8, 5, 6};
// e(i) as a column step and a row step (rows grow downwards, +y is up).
constexpr int kCol[9] = {0, 1, 0, -1, 0, 1, -1, -1, 1};
constexpr int kRow[9] = {0, 0, -1, 0, 1, -1, -1, 1, 1};

inline float Pop(uint32_t word, int shift) { return float(word >> shift & 1023u) * kTenBitScale; }
inline float Dye(uint32_t word, int k) { return float(word >> (20 - 10 * k) & 1023u) * kTenBitScale; }
inline int Index255(float v) {
    const float s = 255.0f * v + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 255.0f ? 255 : int(s);
}
inline int GrainIndex(uint32_t g) { return g > 255u ? 255 : int(g); }

// The row pointers of one tile row: for each neighbour plane, row above,
// the row itself and the row below (index dy + 1), in the west, centre and
// east tiles (index tx).
struct RowView {
    const uint32_t* rows[kNeighbourPlanes][3][3];

    // The word of plane p at column x + dx of row dy + 1.
    template <bool kEdge>
    uint32_t at(int p, int x, int dx, int dy) const {
        const int c = x + dx;
        if constexpr (!kEdge) return rows[p][dy + 1][1][c];
        const int tx = c < 0 ? 0 : (c > 239 ? 2 : 1);
        return rows[p][dy + 1][tx][c < 0 ? c + 240 : (c > 239 ? c - 240 : c)];
    }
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
};

struct Kernel {
    const LBM_Watercolor& e;
    float omega;
};

inline float AsFloat(uint32_t w) { return std::bit_cast<float>(w); }
inline uint32_t AsWord(float f) { return std::bit_cast<uint32_t>(f); }

// The update of cell x of a row; returns the cell's density when it is wet
// (-1 when dry) and widens the row's span.
template <bool kEdge>
float UpdateCell(const Kernel& k, const RowView& v, TileWords& t, int cell, int x, WetSpan& span) {
    const LBM_Watercolor& e = k.e;
    float f[9];
    {
        const uint32_t w[3] = {v.at<kEdge>(kW0, x, 0, 0), v.at<kEdge>(kW1, x, 0, 0), v.at<kEdge>(kW2, x, 0, 0)};
        for (int i = 0; i < 9; ++i) f[i] = Pop(w[kWord[i]], kShift[i]);
    }
    float in[9], opp[9];
    float S = 0.0f;
    for (int i = 1; i < 9; ++i) {
        // What arrives in direction i comes from the cell x - e(i).
        const uint32_t w = v.at<kEdge>(kW0 + kWord[i], x, -kCol[i], -kRow[i]);
        const uint32_t wo = kWord[kOpposite[i]] == kWord[i]
                                ? w
                                : v.at<kEdge>(kW0 + kWord[kOpposite[i]], x, -kCol[i], -kRow[i]);
        in[i] = Pop(w, kShift[i]);
        opp[i] = Pop(wo, kShift[kOpposite[i]]);
        S += in[i];
    }
    const uint32_t own_p0 = v.at<kEdge>(kP0, x, 0, 0);
    float c[3] = {float(own_p0 >> 16) * kHalfScale, AsFloat(v.at<kEdge>(kP1, x, 0, 0)),
                  float(own_p0 & 0xFFFFu) * kHalfScale};

    float rho = 0.0f;
    for (float p : f) rho += p;

    // The water the brush left on the layer.
    const float a = AsFloat(t.water[cell]);
    if (a > 1e-6f) {
        const float room = std::max(1.0f - rho, 0.0f);
        const float take = std::min(a, room);
        if (take > 1e-6f) {
            const uint32_t d = t.sus_dye[cell];
            for (int ch = 0; ch < 3; ++ch) c[ch] = (c[ch] * rho + Dye(d, ch) * take) / (rho + take);
            rho += take;
            if (a - take > 1e-6f) {
                t.water[cell] = AsWord(a - take);
            } else {
                t.water[cell] = AsWord(0.0f);
                t.sus_dye[cell] = dyePixel::StoreLimit(0, 0, 0);
            }
        }
    }

    if (rho <= 0.001f && S <= 0.001f) {
        for (uint32_t* w : t.next_water) w[cell] = 0;
        t.next_pigment0[cell] = 0;
        t.next_pigment1[cell] = AsWord(0.0f);
        return -1.0f;
    }

    const float density = rho;
    float rho_after = 0.0f;
    int level = 0;
    float feq[9] = {};
    const bool refilling = !(rho > 0.001f);
    if (!refilling) {
        if (rho > 1.0f) {
            const float inv = 1.0f / rho;
            for (float& p : f) p *= inv;
            rho *= inv;
        }
        const float loss = std::min(std::max(e.m_Evaporation * rho, 0.01f), rho);
        rho_after = rho - loss;
        level = Index255(rho_after);
        const float L = e.m_ViscosityLUT[level];
        if (level > 0) {
            if (e.m_WindStrength > 0.0f) {
                const float s = e.m_WindStrength * L;
                for (int i = 1; i < 9; ++i) f[i] *= (1.0f - s) + s * e.m_WindCos[i - 1];
            }
            const float ux = f[1] - f[3] + f[5] - f[6] - f[7] + f[8];
            const float uy = f[2] - f[4] + f[5] + f[6] - f[7] - f[8];
            const float wx = std::min(std::fabs(ux), 1.0f), wy = std::min(std::fabs(uy), 1.0f);
            const int hx = ux >= 0.0f ? -1 : 1;  // the horizontal source
            const int vy = uy >= 0.0f ? 1 : -1;  // the vertical source (below when rising)
            const uint32_t h0 = v.at<kEdge>(kP0, x, hx, 0), v0 = v.at<kEdge>(kP0, x, 0, vy),
                           d0 = v.at<kEdge>(kP0, x, hx, vy);
            const float H[3] = {float(h0 >> 16) * kHalfScale, AsFloat(v.at<kEdge>(kP1, x, hx, 0)),
                                float(h0 & 0xFFFFu) * kHalfScale};
            const float V[3] = {float(v0 >> 16) * kHalfScale, AsFloat(v.at<kEdge>(kP1, x, 0, vy)),
                                float(v0 & 0xFFFFu) * kHalfScale};
            const float D[3] = {float(d0 >> 16) * kHalfScale, AsFloat(v.at<kEdge>(kP1, x, hx, vy)),
                                float(d0 & 0xFFFFu) * kHalfScale};
            for (int ch = 0; ch < 3; ++ch)
                c[ch] = c[ch] * (1.0f - wx) * (1.0f - wy) + H[ch] * wx * (1.0f - wy) +
                        V[ch] * (1.0f - wx) * wy + D[ch] * wx * wy;
            const float u2 = ux * ux + uy * uy;
            feq[0] = e.m_WeightD2Q9[0] * (rho_after - e.m_EqVelocity * L * u2);
            for (int i = 1; i < 9; ++i) {
                const float p = float(e.m_DirX[i]) * ux + float(e.m_DirY[i]) * uy;
                feq[i] = e.m_WeightD2Q9[i] *
                         (rho_after + L * (e.m_EqLinear * p + e.m_EqQuadratic * p * p - e.m_EqVelocity * u2));
            }
        }
    } else {
        rho = 0.0f;
    }

    // Grain differences with the eight sources.
    float dm[9] = {};
    float dm_sum = 0.0f;
    const float g_own = e.m_GrainLUT[GrainIndex(v.at<kEdge>(kGrainPaper, x, 0, 0))];
    if (e.m_PaperPermeability > 0.0f || e.m_Absorption > 0.0f || e.m_Granulation > 0.0f) {
        for (int i = 1; i < 9; ++i) {
            dm[i] = std::fabs(g_own - e.m_GrainLUT[GrainIndex(v.at<kEdge>(kGrainPaper, x, -kCol[i], -kRow[i]))]);
            dm_sum += dm[i];
        }
    }
    if (e.m_Absorption > 0.0f && S > 1e-6f && S < e.m_AbsorptionThreshold) {
        const float r = e.m_AbsorptionLUT[Index255(S)] * e.m_Absorption;
        for (int i = 1; i < 9; ++i) {
            in[i] -= dm[i] * dm[i] * r;
            opp[i] -= dm[i] * dm[i] * r;
        }
    }
    in[0] = std::min(f[0], rho_after);
    if (e.m_PaperPermeability > 0.0f) {
        const float h_own = e.m_FlowLUT[GrainIndex(v.at<kEdge>(kGrainFlow, x, 0, 0))];
        for (int i = 1; i < 9; ++i) {
            const float h_to = e.m_FlowLUT[GrainIndex(v.at<kEdge>(kGrainFlow, x, kCol[i], kRow[i]))];
            const float b = e.m_PaperPermeability * std::fabs(h_own - h_to);
            in[i] = in[i] * (1.0f - b) + opp[i] * b;
        }
    }
    if (refilling) {
        float sum[3] = {};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const uint32_t p0 = v.at<kEdge>(kP0, x, dx, dy);
                sum[0] += float(p0 >> 16) * kHalfScale;
                sum[1] += AsFloat(v.at<kEdge>(kP1, x, dx, dy));
                sum[2] += float(p0 & 0xFFFFu) * kHalfScale;
            }
        for (int ch = 0; ch < 3; ++ch) c[ch] = S > 0.0f ? sum[ch] * 0.11111111f : 0.0f;
    }

    // Fixing into the paper.
    float A = rho * e.m_FixtureRate;
    if (A > 1e-6f) {
        if (e.m_PigmentWeight < 1.0f) A = rho < e.m_PigmentWeight ? A * e.m_PigmentWeightLUT[Index255(rho)] : 0.0f;
        if (e.m_Granulation > 0.0f) A += 0.125f * rho * dm_sum * e.m_Granulation;
    }

    // Pickup of settled pigment.
    const uint32_t dep0 = t.deposit0[cell];
    float q[3] = {float(dep0 >> 16) * kHalfScale, AsFloat(t.deposit1[cell]), float(dep0 & 0xFFFFu) * kHalfScale};
    bool q_changed = false;
    if (e.m_PickupRate > 0.0f && rho > 1e-6f) {
        const uint32_t pw = t.paper_dye[cell];
        float p[3] = {Dye(pw, 0), Dye(pw, 1), Dye(pw, 2)};
        const bool any = p[0] > 0.0f || p[1] > 0.0f || p[2] > 0.0f || q[0] > 0.0f || q[1] > 0.0f || q[2] > 0.0f;
        const float P = any ? rho * e.m_PickupLUT[level] * e.m_PickupRate : 0.0f;
        if (P > 0.0f) {
            for (int ch = 0; ch < 3; ++ch) {
                c[ch] += P * p[ch] + P * q[ch];
                p[ch] -= P * p[ch];
                q[ch] -= P * q[ch];
            }
            t.paper_dye[cell] = dyePixel::StoreLimit(store10(p[0]), store10(p[1]), store10(p[2]));
            q_changed = true;
        }
    }
    // Deposit.
    if ((c[0] > 1e-6f || c[1] > 1e-6f || c[2] > 1e-6f) && A > 1e-6f) {
        for (int ch = 0; ch < 3; ++ch) {
            q[ch] += A * c[ch];
            c[ch] -= A * c[ch];
        }
        q_changed = true;
    }
    if (q_changed) {
        t.deposit0[cell] = store16(q[0]) << 16 | store16(q[2]);
        t.deposit1[cell] = AsWord(q[1]);
    }

    // Collision and streaming.
    uint32_t out[3] = {};
    for (int i = 0; i < 9; ++i) {
        const float o = (in[i] - 1e-6f) - (in[i] - feq[i]) * k.omega;
        out[kWord[i]] |= store10(o) << kShift[i];
    }
    for (int w = 0; w < 3; ++w) t.next_water[w][cell] = out[w];
    t.next_pigment0[cell] = store16(c[0]) << 16 | store16(c[2]);
    t.next_pigment1[cell] = AsWord(c[1]);
    if (x < span.first) {
        span.wet = true;
        span.first = x;
    }
    span.last = std::max(span.last, x);
    return density;
}

} // namespace

float LBM_Watercolor::FlowWCTile_D2Q9(int tile, int column, int row, int columns, int rows, const Rect& clip,
                                      undo_stack_entry* entry, bool record, bool spanMode) {
    const lattice_saved saved = record ? lattice_saved_of(entry) : lattice_saved{};
    water_color_layer* L = m_Layer;

    // The centre tile's planes, saved for undo before they change.
    HeldTile water = hold_tile(L->water(), column, row, saved.water);
    HeldTile paper = hold_tile(L->paper_dye(), column, row, saved.paper_dye);
    HeldTile sus = hold_tile(L->sus_dye(), column, row, saved.sus_dye);
    HeldTile cur_water[3], cur_pigment[2], deposit[2], next_water[3], next_pigment[2];
    for (int i = 0; i < 3; ++i) {
        cur_water[i] = hold_tile(m_Water->plane(i), column, row, saved.lattice_water[i], Access::read);
        next_water[i] = hold_tile(m_WaterNext->plane(i), column, row, nullptr);
    }
    for (int i = 0; i < 2; ++i) {
        cur_pigment[i] = hold_tile(m_Pigment->plane(i), column, row, saved.pigment[i], Access::read);
        deposit[i] = hold_tile(m_PigmentDeposit->plane(i), column, row, saved.deposit[i]);
        next_pigment[i] = hold_tile(m_PigmentNext->plane(i), column, row, nullptr);
    }
    HeldTile grain_paper = hold_tile(m_PaperGrain.get(), column, row, nullptr, Access::read);
    HeldTile grain_flow = hold_tile(m_FlowGrain.get(), column, row, nullptr, Access::read);

    auto release_all = [&]() {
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
    };
    bool complete = water.words && paper.words && sus.words && grain_paper.words && grain_flow.words;
    for (int i = 0; i < 3; ++i) complete = complete && cur_water[i].words && next_water[i].words;
    for (int i = 0; i < 2; ++i)
        complete = complete && cur_pigment[i].words && deposit[i].words && next_pigment[i].words;
    if (!complete) {
        // A tile that cannot be had is skipped.
        release_all();
        return -1.0f;
    }

    // The neighbour tiles: beyond the grid the water and pigment are empty
    // and the grain is the centre tile's own.
    const uint32_t* tiles[kNeighbourPlanes][3][3];
    HeldTile held[8][kNeighbourPlanes];
    int held_count = 0;
    const uint32_t* centre[kNeighbourPlanes] = {cur_water[0].words, cur_water[1].words, cur_water[2].words,
                                                cur_pigment[0].words, cur_pigment[1].words,
                                                grain_paper.words, grain_flow.words};
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx) {
            const int nc = column + tx - 1, nr = row + ty - 1;
            if (tx == 1 && ty == 1) {
                for (int p = 0; p < kNeighbourPlanes; ++p) tiles[p][ty][tx] = centre[p];
                continue;
            }
            const bool inside = nc >= 0 && nc < columns && nr >= 0 && nr < rows;
            if (!inside) {
                for (int p = 0; p < kNeighbourPlanes; ++p)
                    tiles[p][ty][tx] = p >= kGrainPaper ? centre[p] : m_EmptyTile.data();
                continue;
            }
            m_LockedNeighborTiles.push_back(nr * columns + nc);
            HeldTile* h = held[held_count++];
            IPictureDatabase* dbs[kNeighbourPlanes] = {m_Water->plane(0), m_Water->plane(1), m_Water->plane(2),
                                                       m_Pigment->plane(0), m_Pigment->plane(1),
                                                       m_PaperGrain.get(), m_FlowGrain.get()};
            for (int p = 0; p < kNeighbourPlanes; ++p) {
                h[p] = hold_tile(dbs[p], nc, nr, nullptr, Access::read);
                tiles[p][ty][tx] = h[p].words ? h[p].words : (p >= kGrainPaper ? centre[p] : m_EmptyTile.data());
            }
        }

    TileWords words;
    words.water = water.words;
    words.sus_dye = sus.words;
    words.paper_dye = paper.words;
    words.deposit0 = deposit[0].words;
    words.deposit1 = deposit[1].words;
    for (int i = 0; i < 3; ++i) words.next_water[i] = next_water[i].words;
    words.next_pigment0 = next_pigment[0].words;
    words.next_pigment1 = next_pigment[1].words;

    const int tile_top = row * kTileSize, tile_left = column * kTileSize;
    const int left = std::max<int>(tile_left, clip.left), right = std::min<int>(clip.right, tile_left + kTileSize - 1);
    const int top = std::max<int>(tile_top, clip.top), bottom = std::min<int>(clip.bottom, tile_top + kTileSize - 1);
    const Kernel kernel{*this, m_Relaxation};
    const WetSpan* src = m_WetData.m_GlobalSpansSrc;
    WetSpan* spans = m_WetData.m_TileSpans;
    const int layer_height = L->height;
    float max_density = -1.0f;

    if (left <= right && top <= bottom) {
#pragma omp parallel for schedule(dynamic, 1) reduction(max : max_density)
        for (int y = top; y <= bottom; ++y) {
            int lo = left, hi = right;
            if (spanMode) {
                lo = right, hi = left;
                bool any = false;
                for (int r = y - 1; r <= y + 1; ++r) {
                    if (r < 0 || r >= layer_height || r >= WetData::kMaxRows || !src[r].wet) continue;
                    any = true;
                    if (src[r].last < left || src[r].first > right) continue;
                    lo = std::min(lo, std::max(left, int(src[r].first)));
                    hi = std::max(hi, std::min(right, int(src[r].last)));
                }
                if (!any || hi < lo) continue;
                lo = std::max(lo - 1, left);
                hi = std::min(hi + 1, right);
            }
            const int ry = y - tile_top;
            RowView view;
            for (int p = 0; p < kNeighbourPlanes; ++p)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int r = ry + dy;
                    const int ty = r < 0 ? 0 : (r > 239 ? 2 : 1);
                    const int rr = r < 0 ? 239 : (r > 239 ? 0 : r);
                    for (int tx = 0; tx < 3; ++tx) view.rows[p][dy + 1][tx] = tiles[p][ty][tx] + rr * kTileSize;
                }
            TileWords t = words;
            for (uint32_t** w : {&t.water, &t.sus_dye, &t.paper_dye, &t.deposit0, &t.deposit1, &t.next_pigment0,
                                 &t.next_pigment1})
                *w += ry * kTileSize;
            for (uint32_t*& w : t.next_water) w += ry * kTileSize;
            WetSpan& span = spans[ry];
            for (int cx = lo - tile_left; cx <= hi - tile_left; ++cx) {
                const float d = (cx == 0 || cx == 239) ? UpdateCell<true>(kernel, view, t, cx, cx, span)
                                                       : UpdateCell<false>(kernel, view, t, cx, cx, span);
                max_density = std::max(max_density, d);
            }
        }
    }

    for (int n = 0; n < held_count; ++n)
        for (int p = 0; p < kNeighbourPlanes; ++p) release_tile(held[n][p], false);
    m_LockedNeighborTiles.clear();
    release_all();
    (void)tile;
    return max_density;
}
