// The wet-oil flow pass, written once for both lattices: a lattice type gives
// its populations' directions, weights and packing, and the pass takes up the
// oil waiting in the layer, streams and relaxes the fluid, carries and blends
// the oil colour along it, lifts colour lying under the flow and records the
// wet rows. Included only by the two files that instantiate it.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "brush/definition/brush_definition.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "script/stroke_driver.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"

namespace lattice_oil {

// The planes a cell reads of itself and its eight neighbours.
enum Plane { kW0, kW1, kW2, kO0, kO1, kGrainPaper, kGrainFlow, kPlanes };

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

// A tile of the pass with the planes of its 3 x 3 neighbourhood.
struct OilTile {
    const uint32_t* tiles[kPlanes][3][3] = {};
    uint32_t* layer_water = nullptr;
    uint32_t* layer_colour = nullptr;
    uint32_t* colour[2] = {}; // m_OilColor, edited in place
    uint32_t* next_water[3] = {};
    uint32_t* next_oil[2] = {};
    int tile_left = 0, tile_top = 0;

};

// The rows above, at and below one tile row, in the west, centre and east
// tiles of every plane: a cell reads its neighbours through them. Cells away
// from the tile's sides (kInside) read the centre tile's rows only.
struct OilRows {
    const uint32_t* rows[kPlanes][3][3]; // [plane][dy + 1][tile column]

    OilRows(const OilTile& t, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            const int ny = y + dy;
            const int ty = ny < 0 ? 0 : (ny >= kTileSize ? 2 : 1);
            const int ry = ny < 0 ? ny + kTileSize : (ny >= kTileSize ? ny - kTileSize : ny);
            for (int p = 0; p < kPlanes; ++p)
                for (int tx = 0; tx < 3; ++tx) rows[p][dy + 1][tx] = t.tiles[p][ty][tx] + ry * kTileSize;
        }
    }
    // The word of plane p at tile column x + dx of row dy.
    template <bool kInside>
    uint32_t word_at(int p, int x, int dx, int dy) const {
        const int nx = x + dx;
        if constexpr (kInside) return rows[p][dy + 1][1][nx];
        if (nx < 0) return rows[p][dy + 1][0][nx + kTileSize];
        if (nx >= kTileSize) return rows[p][dy + 1][2][nx - kTileSize];
        return rows[p][dy + 1][1][nx];
    }
};

// What every cell of a pass reads of the engine.
struct OilPassConstants {
    const LBM_Watercolor* e;
    float pickup_rate;
    float granulation;
    bool grain;
    uint32_t pass;
};

// One cell update; returns the density when the cell is wet, else -1.
// kInside: the cell does not touch the tile's west or east side.
template <class Lat, bool kInside>
float UpdateOilCell(const OilPassConstants& k, OilTile& t, const OilRows& v, int x, int y, WetSpan& span) {
    constexpr int Q = Lat::kQ;
    const LBM_Watercolor& e = *k.e;
    const int i = y * kTileSize + x;
    auto word = [&](int p, int dx, int dy) { return v.template word_at<kInside>(p, x, dx, dy); };
    auto pop = [&](int dir, int dx, int dy) {
        return float(int32_t(word(kW0 + Lat::kWord[dir], dx, dy) >> Lat::kShift[dir] & 1023u)) * kTenBitScale;
    };
    float f[Q];
    float rho = 0.0f;
    for (int d = 0; d < Q; ++d) {
        f[d] = pop(d, 0, 0);
        rho += f[d];
    }
    const uint32_t o0 = t.tiles[kO0][1][1][i], o1 = t.tiles[kO1][1][1][i];
    float A = Half(o0 >> 16), R = Half(o0 & 0xFFFFu), G = Half(o1 >> 16), B = Half(o1 & 0xFFFFu);
    float in[Q], opp[Q];
    in[0] = opp[0] = 0.0f;
    float s_in = 0.0f;
    for (int d = 1; d < Q; ++d) {
        in[d] = pop(d, -Lat::kCol[d], -Lat::kRow[d]);
        opp[d] = pop(Lat::kOpposite[d], -Lat::kCol[d], -Lat::kRow[d]);
        s_in += in[d];
    }

    // Oil waiting in the layer comes in as far as there is room.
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
        if (rho > 1.0f) {
            const float inv = 1.0f / rho;
            for (float& v : f) v *= inv;
            rho *= inv;
        }
        if (e.m_OilBlendRate > 1e-6f) {
            // Left, below, right, above, below-left, below-right, above-right, above-left.
            static constexpr int kBlend[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            float n[8][4];
            for (int j = 0; j < 8; ++j) {
                const uint32_t a = word(kO0, kBlend[j][0], kBlend[j][1]);
                const uint32_t b = word(kO1, kBlend[j][0], kBlend[j][1]);
                n[j][0] = Half(a >> 16), n[j][1] = Half(a & 0xFFFFu), n[j][2] = Half(b >> 16), n[j][3] = Half(b & 0xFFFFu);
            }
            LBM_Watercolor::BlendPixelWithNeighbors(e.m_OilBlendFactor, A, R, G, B, n);
        }
        rho_pick = rho;
        A *= e.m_OilFixtureRate;
        rho -= std::min(rho, std::max(0.01f, e.m_Evaporation * rho));
        const int level = Q255(rho);
        const float L = e.m_ViscosityLUT[level];
        if (level > 0) {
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
                const uint32_t a = word(kO0, offs[j][0], offs[j][1]);
                const uint32_t b = word(kO1, offs[j][0], offs[j][1]);
                nb[j][0] = Half(a >> 16), nb[j][1] = Half(a & 0xFFFFu), nb[j][2] = Half(b >> 16), nb[j][3] = Half(b & 0xFFFFu);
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
    }

    // Grain differences toward each neighbour (at the step of direction d).
    float dA[Q] = {}, dB[Q] = {};
    if (k.grain) {
        const float own_a = e.m_GrainLUT[std::min(word(kGrainPaper, 0, 0), 255u)];
        const float own_b = e.m_FlowLUT[std::min(word(kGrainFlow, 0, 0), 255u)];
        for (int d = 1; d < Q; ++d) {
            dA[d] = std::fabs(own_a - e.m_GrainLUT[std::min(word(kGrainPaper, Lat::kCol[d], Lat::kRow[d]), 255u)]);
            dB[d] = std::fabs(own_b - e.m_FlowLUT[std::min(word(kGrainFlow, Lat::kCol[d], Lat::kRow[d]), 255u)]);
        }
    }
    if (e.m_Absorption > 0.0f && s_in > 1e-6f && s_in < e.m_AbsorptionThreshold) {
        const float a = e.m_AbsorptionLUT[Q255(s_in)] * e.m_Absorption;
        for (int d = 1; d < Q; ++d) {
            const float g = dA[Lat::kOpposite[d]]; // the source lies opposite the step
            in[d] -= g * g * a;
            opp[d] -= g * g * a;
        }
    }
    in[0] = std::min(f[0], rho);
    if (e.m_PaperPermeability > 0.0f)
        for (int d = 1; d < Q; ++d) {
            const float b = dB[d] * e.m_PaperPermeability;
            in[d] = in[d] * (1.0f - b) + opp[d] * b;
        }

    // Colour lying under the flow is picked up into it.
    if (k.pickup_rate > 1e-6f && rho_pick > 1e-6f) {
        const uint32_t c0 = t.colour[0][i];
        const float A3 = Half(c0 >> 16);
        if (A3 > 0.0f) {
            float xp = rho_pick * k.pickup_rate;
            if (k.granulation > 1e-6f) {
                float sum = 0.0f;
                for (int d = 1; d < Q; ++d) sum += dA[d];
                const int32_t token = PickupToken(k.pass, t.tile_left + x, t.tile_top + y);
                xp -= std::fabs(sum * Lat::kNoiseShare) * float(token) * 3.05185e-05f * k.granulation;
            }
            if (xp > 0.0f) {
                const float p = xp * A3;
                float left = p >= 1.0f ? 0.0f
                                       : std::min(A3 - 1e-7f, float((double(A3) - 1e-7 - double(p)) / (1.0 - double(p))));
                left = Limit01(left);
                t.colour[0][i] = store16(left) << 16 | (c0 & 0xFFFFu);
                const uint32_t c1 = t.colour[1][i];
                float pa = p, pr = Half(c0 & 0xFFFFu), pg = Half(c1 >> 16), pb = Half(c1 & 0xFFFFu);
                LBM_Watercolor::BlendPixels(A, R, G, B, pa, pr, pg, pb);
                A = pa, R = pr, G = pg, B = pb;
            }
        }
    }

    uint32_t words[3] = {0, 0, 0};
    for (int d = 0; d < Q; ++d) {
        const float out = (in[d] - 1e-6f) - (in[d] - feq[d]) * e.m_Relaxation;
        words[Lat::kWord[d]] |= store10(out) << Lat::kShift[d];
    }
    for (int p = 0; p < Lat::kPlanes; ++p) t.next_water[p][i] = words[p];
    if (x < span.first) {
        span.wet = true;
        span.first = x;
    }
    span.last = std::max(span.last, x);
    store_oil();
    return density;
}

} // namespace lattice_oil

template <class Lat>
bool LBM_Watercolor::FlowOilTiles(Rect* rect) {
    using namespace lattice_oil;
    water_color_layer* L = m_Layer;
    undo_stack_entry* entry = lattice_undo_entry(L);
    if (entry == nullptr) return true;
    UpdateParameters();
    const bool first_pass = m_IsDry;
    if (first_pass) {
        m_WetData.ResetGlobalSpans();
        m_WetData.ResetWetTileFlags();
        m_WetBounds = L->wet_rect;
        m_StableCount = 0;
        m_LastWaterTotal = -1.0f;
        m_OilRunPass = 0;
        StartTime();
    } else {
        m_WetData.SwapGlobalSpans();
        m_WetData.ResetGlobalSpansDst();
    }
    m_PassClock = int64_t(clock());
    AddDryBorder(1);
    const Rect grown = L->wet_rect;
    if (rect) *rect = grown;
    const auto empty = [](const Rect& r) { return r.right <= r.left || r.bottom <= r.top; };
    m_WetBounds = empty(m_WetBounds) ? grown
                  : empty(grown)     ? m_WetBounds
                                     : Rect{std::min(m_WetBounds.top, grown.top), std::min(m_WetBounds.left, grown.left),
                                        std::max(m_WetBounds.bottom, grown.bottom),
                                        std::max(m_WetBounds.right, grown.right)};
    Rect bounds{int16_t(grown.bottom + 1), int16_t(grown.right + 1), int16_t(grown.top - 1), int16_t(grown.left - 1)};

    const lattice_saved saved = lattice_saved_of(entry);
    const int columns = tile_store::tiles_across(L->image()), rows = tile_store::tiles_down(L->image());
    const bool span_mode = !first_pass && L->lattice_unfinalized == 0;
    const BrushDefinition& brush = lattice_brush();
    const OilPassConstants k{this, brush.pickup_rate, brush.granulation,
                             m_PaperPermeability > 0.0f || m_Absorption > 0.0f || brush.granulation > 0.0f,
                             m_OilRunPass};
    const WetSpan* src = m_WetData.m_GlobalSpansSrc;
    float max_density = -1.0f;
    m_LockedNeighborTiles.clear();
    if (grown.left <= grown.right && grown.top <= grown.bottom) {
        const int c0 = std::max(0, grown.left / kTileSize), c1 = std::min(columns - 1, grown.right / kTileSize);
        const int r0 = std::max(0, grown.top / kTileSize), r1 = std::min(rows - 1, grown.bottom / kTileSize);
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column) {
                const int index = row * columns + column;
                if (!DoesTileNeedProcessing(index, row * columns, columns, rows, column, row, !span_mode)) {
                    if (index < WetData::kMaxTiles) m_WetData.m_FlowedTileFlags[index] = 0;
                    continue;
                }
                m_WetData.ResetTileSpans();
                // The tile's own planes, saved for undo before they change.
                HeldTile water = hold_tile(L->water(), column, row, saved.water);
                HeldTile sus = hold_tile(L->sus_dye(), column, row, saved.sus_dye);
                HeldTile cur_water[3], next_water[3], cur_oil[2], next_oil[2], colour[2];
                for (int p = 0; p < Lat::kPlanes; ++p) {
                    cur_water[p] = hold_tile(m_Water->plane(p), column, row, saved.lattice_water[p], Access::read);
                    next_water[p] = hold_tile(m_WaterNext->plane(p), column, row, nullptr);
                }
                for (int p = 0; p < 2; ++p) {
                    cur_oil[p] = hold_tile(m_Oil->plane(p), column, row, saved.oil[p], Access::read);
                    next_oil[p] = hold_tile(m_OilNext->plane(p), column, row, nullptr);
                    colour[p] = hold_tile(m_OilColor->plane(p), column, row, saved.oil_colour[p]);
                }
                HeldTile grain_paper = hold_tile(m_PaperGrain.get(), column, row, nullptr, Access::read);
                HeldTile grain_flow = hold_tile(m_FlowGrain.get(), column, row, nullptr, Access::read);
                bool complete = water.words && sus.words && grain_paper.words && grain_flow.words;
                for (int p = 0; p < Lat::kPlanes; ++p) complete = complete && cur_water[p].words && next_water[p].words;
                for (int p = 0; p < 2; ++p)
                    complete = complete && cur_oil[p].words && next_oil[p].words && colour[p].words;

                OilTile t;
                HeldTile held[8][kPlanes];
                int held_count = 0;
                if (complete) {
                    const uint32_t* centre[kPlanes] = {cur_water[0].words, cur_water[1].words,
                                                       Lat::kPlanes > 2 ? cur_water[2].words : m_EmptyTile.data(),
                                                       cur_oil[0].words,   cur_oil[1].words,
                                                       grain_paper.words,  grain_flow.words};
                    for (int ty = 0; ty < 3; ++ty)
                        for (int tx = 0; tx < 3; ++tx) {
                            const int nc = column + tx - 1, nr = row + ty - 1;
                            if (tx == 1 && ty == 1) {
                                for (int p = 0; p < kPlanes; ++p) t.tiles[p][ty][tx] = centre[p];
                                continue;
                            }
                            // Beyond the canvas: no fluid, no oil, the tile's own grain.
                            if (nc < 0 || nc >= columns || nr < 0 || nr >= rows) {
                                for (int p = 0; p < kPlanes; ++p)
                                    t.tiles[p][ty][tx] = p >= kGrainPaper ? centre[p] : m_EmptyTile.data();
                                continue;
                            }
                            m_LockedNeighborTiles.push_back(nr * columns + nc);
                            HeldTile* h = held[held_count++];
                            IPictureDatabase* dbs[kPlanes] = {m_Water->plane(0), m_Water->plane(1),
                                                              Lat::kPlanes > 2 ? m_Water->plane(2) : nullptr,
                                                              m_Oil->plane(0),   m_Oil->plane(1),
                                                              m_PaperGrain.get(), m_FlowGrain.get()};
                            for (int p = 0; p < kPlanes; ++p) {
                                h[p] = dbs[p] ? hold_tile(dbs[p], nc, nr, nullptr, Access::read) : HeldTile{};
                                t.tiles[p][ty][tx] =
                                    h[p].words ? h[p].words : (p >= kGrainPaper ? centre[p] : m_EmptyTile.data());
                            }
                        }
                    t.layer_water = water.words;
                    t.layer_colour = sus.words;
                    for (int p = 0; p < Lat::kPlanes; ++p) t.next_water[p] = next_water[p].words;
                    for (int p = 0; p < 2; ++p) t.next_oil[p] = next_oil[p].words, t.colour[p] = colour[p].words;
                    t.tile_top = row * kTileSize;
                    t.tile_left = column * kTileSize;

                    // The tile clipped to the wet rectangle (inclusive).
                    const int top = std::max<int>(t.tile_top, grown.top), left = std::max<int>(t.tile_left, grown.left);
                    const int bottom = std::min<int>(t.tile_top + kTileSize - 1, grown.bottom);
                    const int right = std::min<int>(t.tile_left + kTileSize - 1, grown.right);
                    const int layer_height = L->height;
                    WetSpan* spans = m_WetData.m_TileSpans;
                    float tile_max = -1.0f;
#pragma omp parallel for schedule(dynamic, 1) reduction(max : tile_max)
                    for (int y = top; y <= bottom; ++y) {
                        int lo = left, hi = right;
                        if (span_mode) {
                            lo = right, hi = left;
                            bool any = false;
                            for (int r = y - 1; r <= y + 1; ++r) {
                                if (r < 0 || r >= layer_height || r >= WetData::kMaxRows || !src[r].wet) continue;
                                any = true;
                                if (src[r].first > right || src[r].last < left) continue;
                                lo = std::min(lo, std::max(left, int(src[r].first)));
                                hi = std::max(hi, std::min(right, int(src[r].last)));
                            }
                            if (!any || hi < lo) continue;
                            lo = std::max(lo - 1, left);
                            hi = std::min(hi + 1, right);
                        }
                        const int ry = y - t.tile_top;
                        WetSpan& span = spans[ry];
                        const OilRows rows_of(t, ry);
                        for (int x = lo - t.tile_left; x <= hi - t.tile_left; ++x) {
                            const bool inside = x > 0 && x < kTileSize - 1;
                            const float d = inside ? UpdateOilCell<Lat, true>(k, t, rows_of, x, ry, span)
                                                   : UpdateOilCell<Lat, false>(k, t, rows_of, x, ry, span);
                            tile_max = std::max(tile_max, d);
                        }
                    }
                    max_density = std::max(max_density, tile_max);
                }
                for (int n = 0; n < held_count; ++n)
                    for (int p = 0; p < kPlanes; ++p) release_tile(held[n][p], false);
                m_LockedNeighborTiles.clear();
                release_tile(water, complete);
                release_tile(sus, complete);
                for (int p = 0; p < Lat::kPlanes; ++p) {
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
                m_WetData.Update(bounds,
                                 Rect{int16_t(row * kTileSize), int16_t(column * kTileSize),
                                      int16_t((row + 1) * kTileSize), int16_t((column + 1) * kTileSize)},
                                 index);
            }
    }
    std::swap(m_Water, m_WaterNext);
    std::swap(m_Oil, m_OilNext);
    ++m_PassCount;
    ++m_OilRunPass;

    L->wet_rect = bounds;
    const bool settled = IsWaterStabilized(max_density);
    m_IsDry = false;
    if (empty(bounds) || settled) {
        m_IsDry = true;
        EndTime();
        // Oil at rest under a stroke still being drawn stays on its layer
        // for the stroke's next paint.
        if (!g_stroke.stroke_running) L->dry = 1;
    }
    L->lattice_unfinalized = 0;
    m_FlowSeconds += float(double(clock() - m_PassClock) / 1000000.0);
    return m_IsDry;
}
