// A water pass on the nine-velocity lattice over a batch of tiles: the brush's
// water and dye are taken up, water evaporates, the wind bends the flow,
// pigment is carried along it, grain and flow map hinder it, pigment settles
// into and is lifted from the paper, and the populations relax and stream into
// the next-state tiles. Each cell writes only its own words, so the result
// does not depend on how the rows are shared among the threads.
#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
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

// The decoded values of one lattice row, columns -1 to 240 of the tile (the
// outer two from the west and east tiles): the nine populations, the three
// pigment densities, and the grain and flow-map values through their tables.
enum DecodedPlane { kPops = 0, kPigment = 9, kGrain = 12, kFlow = 13, kDecodedPlanes = 14 };
constexpr int kDecodedStride = 244; // column x at x + 1

// Three decoded rows held in turn for the rows a thread updates.
struct DecodedRing {
    alignas(64) float values[3][kDecodedPlanes][kDecodedStride];
    int row[3] = {INT_MIN, INT_MIN, INT_MIN};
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

// Decodes tile row r (-1..240) into `out`, columns lo..hi.
void DecodeRow(const Kernel& k, const uint32_t* const (&tiles)[kNeighbourPlanes][3][3], int r, int lo, int hi,
               float (&out)[kDecodedPlanes][kDecodedStride]) {
    const int ty = r < 0 ? 0 : (r > 239 ? 2 : 1);
    const int rr = r < 0 ? 239 : (r > 239 ? 0 : r);
    // The row of plane p in the west, centre and east tiles.
    auto row_of = [&](int p, const uint32_t* (&words)[3]) {
        for (int tx = 0; tx < 3; ++tx) words[tx] = tiles[p][ty][tx] + rr * kTileSize;
    };
    // Populations, one plane at a time (a loop the compiler vectorises).
    for (int i = 0; i < 9; ++i) {
        const uint32_t* words[3];
        row_of(kW0 + kWord[i], words);
        float* const o = out[kPops + i] + 1;
        const int shift = kShift[i];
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

// The decoded rows around the row being updated: rows[dy + 1][plane][x].
struct CellRows {
    const float* rows[3][kDecodedPlanes];
    float at(int plane, int x, int dx, int dy) const { return rows[dy + 1][plane][x + dx]; }
};

// The update of cell x of a row; returns the cell's density when it is wet
// (-1 when dry) and widens the row's span.
inline float UpdateCell(const Kernel& k, const CellRows& v, TileWords& t, int x, WetSpan& span) {
    const LBM_Watercolor& e = k.e;
    const int cell = x;
    float f[9];
    for (int i = 0; i < 9; ++i) f[i] = v.at(kPops + i, x, 0, 0);
    float in[9], opp[9];
    float S = 0.0f;
    for (int i = 1; i < 9; ++i) {
        // What arrives in direction i comes from the cell x - e(i).
        in[i] = v.at(kPops + i, x, -kCol[i], -kRow[i]);
        opp[i] = v.at(kPops + kOpposite[i], x, -kCol[i], -kRow[i]);
        S += in[i];
    }
    float c[3] = {v.at(kPigment, x, 0, 0), v.at(kPigment + 1, x, 0, 0), v.at(kPigment + 2, x, 0, 0)};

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
            const float H[3] = {v.at(kPigment, x, hx, 0), v.at(kPigment + 1, x, hx, 0),
                                v.at(kPigment + 2, x, hx, 0)};
            const float V[3] = {v.at(kPigment, x, 0, vy), v.at(kPigment + 1, x, 0, vy),
                                v.at(kPigment + 2, x, 0, vy)};
            const float D[3] = {v.at(kPigment, x, hx, vy), v.at(kPigment + 1, x, hx, vy),
                                v.at(kPigment + 2, x, hx, vy)};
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
    if (k.grain) {
        const float g_own = v.at(kGrain, x, 0, 0);
        for (int i = 1; i < 9; ++i) {
            dm[i] = std::fabs(g_own - v.at(kGrain, x, -kCol[i], -kRow[i]));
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
    if (k.flow) {
        const float h_own = v.at(kFlow, x, 0, 0);
        for (int i = 1; i < 9; ++i) {
            const float h_to = v.at(kFlow, x, kCol[i], kRow[i]);
            const float b = e.m_PaperPermeability * std::fabs(h_own - h_to);
            in[i] = in[i] * (1.0f - b) + opp[i] * b;
        }
    }
    if (refilling) {
        float sum[3] = {};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += v.at(kPigment + ch, x, dx, dy);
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

// Updates cells x..x+3 of a row; the largest density of the four (-1 when
// all are dry) and the row's span widened.
inline float UpdateCells4(const Kernel& k, const CellRows& v, TileWords& t, int x, WetSpan& span) {
    using F4 = LatticeF4;
    using I4 = LatticeI4;
    using U4 = __attribute__((vector_size(16))) uint32_t;
    const LBM_Watercolor& e = k.e;
    auto at = [&](int plane, int dx, int dy) { return Load4(v.rows[dy + 1][plane] + x + dx); };
    const F4 zero = Splat(0.0f);
    F4 f[9];
    for (int i = 0; i < 9; ++i) f[i] = at(kPops + i, 0, 0);
    F4 in[9], opp[9];
    F4 S = zero;
    for (int i = 1; i < 9; ++i) {
        in[i] = at(kPops + i, -kCol[i], -kRow[i]);
        opp[i] = at(kPops + kOpposite[i], -kCol[i], -kRow[i]);
        S += in[i];
    }
    F4 c[3] = {at(kPigment, 0, 0), at(kPigment + 1, 0, 0), at(kPigment + 2, 0, 0)};
    F4 rho = zero;
    for (const F4& p : f) rho += p;

    // The water the brush left on the layer.
    {
        const I4 a_word = LoadWords4(t.water + x);
        const F4 a = (F4)a_word;
        const I4 has = a > 1e-6f;
        const F4 room = Max4(1.0f - rho, zero);
        const F4 take = Min4(a, room);
        const I4 taken = has & (take > 1e-6f);
        const I4 d = LoadWords4(t.sus_dye + x);
        for (int ch = 0; ch < 3; ++ch) c[ch] = Pick(taken, (c[ch] * rho + Dye4(d, ch) * take) / (rho + take), c[ch]);
        rho = Pick(taken, rho + take, rho);
        const F4 left = a - take;
        const I4 keeps = left > 1e-6f;
        StoreWords4(t.water + x, PickI(taken, PickI(keeps, (I4)left, SplatI(0)), a_word));
        StoreWords4(t.sus_dye + x, PickI(taken & ~keeps, SplatI(0), d));
    }

    const I4 dry = (rho <= 0.001f) & (S <= 0.001f);
    const I4 dry_all = dry;
    if ((dry_all[0] & dry_all[1] & dry_all[2] & dry_all[3]) != 0) {
        for (uint32_t* w : t.next_water) StoreWords4(w + x, SplatI(0));
        StoreWords4(t.next_pigment0 + x, SplatI(0));
        StoreWords4(t.next_pigment1 + x, SplatI(0));
        return -1.0f;
    }

    const F4 density = rho;
    const I4 flowing = rho > 0.001f;  // not refilling
    F4 rho_after = zero;
    I4 level = SplatI(0);
    F4 feq[9];
    for (F4& q : feq) q = zero;
    {
        const I4 over = flowing & (rho > 1.0f);
        const F4 inv = 1.0f / rho;
        for (F4& p : f) p = Pick(over, p * inv, p);
        rho = Pick(over, rho * inv, rho);
        const F4 loss = Min4(Max4(e.m_Evaporation * rho, Splat(0.01f)), rho);
        rho_after = Pick(flowing, rho - loss, zero);
        level = PickI(flowing, Round4(rho_after, 255.0f, 255.0f), SplatI(0));
        const F4 L = Gather4(e.m_ViscosityLUT, level);
        const I4 moving = flowing & (level > 0);
        if (moving[0] | moving[1] | moving[2] | moving[3]) {
            if (e.m_WindStrength > 0.0f) {
                const F4 s = e.m_WindStrength * L;
                for (int i = 1; i < 9; ++i) f[i] = Pick(moving, f[i] * ((1.0f - s) + s * e.m_WindCos[i - 1]), f[i]);
            }
            const F4 ux = f[1] - f[3] + f[5] - f[6] - f[7] + f[8];
            const F4 uy = f[2] - f[4] + f[5] + f[6] - f[7] - f[8];
            const F4 wx = Min4(Abs4(ux), Splat(1.0f)), wy = Min4(Abs4(uy), Splat(1.0f));
            const I4 east = ux >= 0.0f;  // the horizontal source is the west cell
            const I4 rising = uy >= 0.0f; // the vertical source is the row below
            for (int ch = 0; ch < 3; ++ch) {
                const int p = kPigment + ch;
                const F4 H = Pick(east, at(p, -1, 0), at(p, 1, 0));
                const F4 V = Pick(rising, at(p, 0, 1), at(p, 0, -1));
                const F4 D = Pick(rising, Pick(east, at(p, -1, 1), at(p, 1, 1)), Pick(east, at(p, -1, -1), at(p, 1, -1)));
                const F4 mixed = c[ch] * (1.0f - wx) * (1.0f - wy) + H * wx * (1.0f - wy) + V * (1.0f - wx) * wy +
                                 D * wx * wy;
                c[ch] = Pick(moving, mixed, c[ch]);
            }
            const F4 u2 = ux * ux + uy * uy;
            feq[0] = Pick(moving, e.m_WeightD2Q9[0] * (rho_after - e.m_EqVelocity * L * u2), zero);
            for (int i = 1; i < 9; ++i) {
                const F4 p = float(e.m_DirX[i]) * ux + float(e.m_DirY[i]) * uy;
                feq[i] = Pick(moving,
                              e.m_WeightD2Q9[i] *
                                  (rho_after + L * (e.m_EqLinear * p + e.m_EqQuadratic * p * p - e.m_EqVelocity * u2)),
                              zero);
            }
        }
        rho = Pick(flowing, rho, zero);
    }

    // Grain differences with the eight sources.
    F4 dm[9];
    for (F4& q : dm) q = zero;
    F4 dm_sum = zero;
    if (k.grain) {
        const F4 g_own = at(kGrain, 0, 0);
        for (int i = 1; i < 9; ++i) {
            dm[i] = Abs4(g_own - at(kGrain, -kCol[i], -kRow[i]));
            dm_sum += dm[i];
        }
    }
    if (e.m_Absorption > 0.0f) {
        const I4 thin = (S > 1e-6f) & (S < e.m_AbsorptionThreshold);
        if (thin[0] | thin[1] | thin[2] | thin[3]) {
            const F4 r = Gather4(e.m_AbsorptionLUT, Round4(S, 255.0f, 255.0f)) * e.m_Absorption;
            for (int i = 1; i < 9; ++i) {
                in[i] = Pick(thin, in[i] - dm[i] * dm[i] * r, in[i]);
                opp[i] = Pick(thin, opp[i] - dm[i] * dm[i] * r, opp[i]);
            }
        }
    }
    in[0] = Min4(f[0], rho_after);
    if (k.flow) {
        const F4 h_own = at(kFlow, 0, 0);
        for (int i = 1; i < 9; ++i) {
            const F4 b = e.m_PaperPermeability * Abs4(h_own - at(kFlow, kCol[i], kRow[i]));
            in[i] = in[i] * (1.0f - b) + opp[i] * b;
        }
    }
    const I4 refilling = ~flowing;
    if (refilling[0] | refilling[1] | refilling[2] | refilling[3]) {
        F4 sum[3] = {zero, zero, zero};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += at(kPigment + ch, dx, dy);
        for (int ch = 0; ch < 3; ++ch) c[ch] = Pick(refilling, Pick(S > 0.0f, sum[ch] * 0.11111111f, zero), c[ch]);
    }

    // Fixing into the paper.
    F4 A = rho * e.m_FixtureRate;
    {
        const I4 fixing = A > 1e-6f;
        F4 fixed = A;
        if (e.m_PigmentWeight < 1.0f)
            fixed = Pick(rho < e.m_PigmentWeight, fixed * Gather4(e.m_PigmentWeightLUT, Round4(rho, 255.0f, 255.0f)),
                         zero);
        if (e.m_Granulation > 0.0f) fixed += 0.125f * rho * dm_sum * e.m_Granulation;
        A = Pick(fixing, fixed, A);
    }

    // Pickup of settled pigment.
    const I4 dep0 = LoadWords4(t.deposit0 + x);
    const I4 dep1 = LoadWords4(t.deposit1 + x);
    F4 q[3] = {ToFloat4((I4)((U4)dep0 >> 16u)) * kHalfScale, (F4)dep1, ToFloat4(dep0 & SplatI(0xFFFF)) * kHalfScale};
    I4 q_changed = SplatI(0);
    if (e.m_PickupRate > 0.0f) {
        const I4 pw = LoadWords4(t.paper_dye + x);
        F4 p[3] = {Dye4(pw, 0), Dye4(pw, 1), Dye4(pw, 2)};
        const I4 any = (p[0] > 0.0f) | (p[1] > 0.0f) | (p[2] > 0.0f) | (q[0] > 0.0f) | (q[1] > 0.0f) | (q[2] > 0.0f);
        const F4 P = Pick(any, rho * Gather4(e.m_PickupLUT, level) * e.m_PickupRate, zero);
        const I4 lifting = ~dry & (rho > 1e-6f) & (P > 0.0f);
        if (lifting[0] | lifting[1] | lifting[2] | lifting[3]) {
            for (int ch = 0; ch < 3; ++ch) {
                c[ch] = Pick(lifting, c[ch] + (P * p[ch] + P * q[ch]), c[ch]);
                p[ch] = Pick(lifting, p[ch] - P * p[ch], p[ch]);
                q[ch] = Pick(lifting, q[ch] - P * q[ch], q[ch]);
            }
            const I4 paper = Round4(p[0], 1023.0f, 1023.0f) << 20 | Round4(p[1], 1023.0f, 1023.0f) << 10 |
                             Round4(p[2], 1023.0f, 1023.0f);
            StoreWords4(t.paper_dye + x, PickI(lifting, paper, pw));
            q_changed |= lifting;
        }
    }
    // Deposit.
    {
        const I4 settling = ~dry & ((c[0] > 1e-6f) | (c[1] > 1e-6f) | (c[2] > 1e-6f)) & (A > 1e-6f);
        for (int ch = 0; ch < 3; ++ch) {
            q[ch] = Pick(settling, q[ch] + A * c[ch], q[ch]);
            c[ch] = Pick(settling, c[ch] - A * c[ch], c[ch]);
        }
        q_changed |= settling;
    }
    StoreWords4(t.deposit0 + x,
                PickI(q_changed, Round4(q[0], 65535.0f, 65535.0f) << 16 | Round4(q[2], 65535.0f, 65535.0f), dep0));
    StoreWords4(t.deposit1 + x, PickI(q_changed, (I4)q[1], dep1));

    // Collision and streaming.
    I4 out[3] = {SplatI(0), SplatI(0), SplatI(0)};
    for (int i = 0; i < 9; ++i) {
        const F4 o = (in[i] - 1e-6f) - (in[i] - feq[i]) * k.omega;
        out[kWord[i]] |= Round4(o, 1023.0f, 1023.0f) << kShift[i];
    }
    for (int w = 0; w < 3; ++w) StoreWords4(t.next_water[w] + x, PickI(dry, SplatI(0), out[w]));
    StoreWords4(t.next_pigment0 + x,
                PickI(dry, SplatI(0), Round4(c[0], 65535.0f, 65535.0f) << 16 | Round4(c[2], 65535.0f, 65535.0f)));
    StoreWords4(t.next_pigment1 + x, PickI(dry, SplatI(0), (I4)c[1]));
    const F4 d = Pick(dry, Splat(-1.0f), density);
    float most = -1.0f;
    for (int j = 0; j < 4; ++j) {
        if (dry[j]) continue;
        const int cx = x + j;
        if (cx < span.first) {
            span.wet = true;
            span.first = cx;
        }
        span.last = std::max(span.last, cx);
        most = std::max(most, d[j]);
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
    WetSpan spans[kTileSize];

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
bool LatticeRowRange(const LatticeBatchTile& b, int y, bool spanMode, const WetSpan* src, int layerHeight,
                     int& lo, int& hi) {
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

// Updates rows y0..y1 (layer rows) of one tile; the largest density.
float LatticeRunRows(const Kernel& kernel, LatticeBatchTile& b, int y0, int y1, bool spanMode, const WetSpan* src,
                     int layerHeight, DecodedRing& ring) {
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
        CellRows view;
        for (int dy = -1; dy <= 1; ++dy) {
            const int r = ry + dy;
            const int slot = (r + 3) % 3;
            if (ring.row[slot] != r) {
                DecodeRow(kernel, b.tiles, r, dlo, dhi, ring.values[slot]);
                ring.row[slot] = r;
            }
            for (int p = 0; p < kDecodedPlanes; ++p) view.rows[dy + 1][p] = ring.values[slot][p] + 1;
        }
        TileWords t = b.words;
        for (uint32_t** w : {&t.water, &t.sus_dye, &t.paper_dye, &t.deposit0, &t.deposit1, &t.next_pigment0,
                             &t.next_pigment1})
            *w += ry * kTileSize;
        for (uint32_t*& w : t.next_water) w += ry * kTileSize;
        WetSpan& span = b.spans[ry];
        int cx = lo_of[y - y0];
        for (; cx + 3 <= hi_of[y - y0]; cx += 4)
            max_density = std::max(max_density, UpdateCells4(kernel, view, t, cx, span));
        for (; cx <= hi_of[y - y0]; ++cx)
            max_density = std::max(max_density, UpdateCell(kernel, view, t, cx, span));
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

// A batch of tiles of a pass: the tiles in pass order, their held planes and
// the runs of rows the threads share.
struct LatticeBatch {
    struct Run {
        int tile, y0, y1;
    };
    struct Place {
        int index, column, row;
    };
    std::vector<Place> tiles;
    std::vector<LatticeBatchTile> work;
    std::vector<Run> runs;
};

} // namespace

void LBM_Watercolor::FlowTiles_D2Q9(int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                                    undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds,
                                    float& maxDensity) {
    const lattice_saved saved = record ? lattice_saved_of(entry) : lattice_saved{};
    water_color_layer* L = m_Layer;
    const int across = c1 - c0 + 1, total = across * (r1 - r0 + 1);
    int cursor = 0;

    // The next tiles of the pass that need it, up to about `limit`. A tile whose
    // need rests on the flags of a tile still in `earlier` or in this batch
    // ends the batch: it is judged again once they are merged, so every tile
    // is judged as if the tiles ran one after another.
    auto choose = [&](LatticeBatch& batch, const std::vector<int>& earlier, int limit) {
        std::vector<int> pending = earlier;
        // No region for a small remainder: a batch that would leave at most a
        // quarter of itself takes the rest of the pass.
        if (total - cursor <= limit + limit / 4) limit = total - cursor;
        while (cursor < total && int(batch.tiles.size()) < limit) {
            const int r = r0 + cursor / across, c = c0 + cursor % across;
            const int index = r * columns + c;
            const int need = TileNeed(index, r * columns, columns, rows, !spanMode, &pending);
            if (need < 0) break;
            ++cursor;
            if (need == 0) {
                if (index < WetData::kMaxTiles) m_WetData.m_FlowedTileFlags[index] = 0;
                continue;
            }
            batch.tiles.push_back(LatticeBatch::Place{index, c, r});
            pending.push_back(index);
        }
    };

    // Holds a batch's tiles (on the calling thread, in batch order; the
    // centre tile's planes are saved for undo before they change) and lists
    // its runs of rows.
    auto hold = [&](LatticeBatch& batch) {
        batch.work.resize(batch.tiles.size());
        for (size_t n = 0; n < batch.tiles.size(); ++n) {
            LatticeBatchTile& b = batch.work[n];
            std::fill(std::begin(b.spans), std::end(b.spans), kLatticeEmptySpan);
            const int column = batch.tiles[n].column, row = batch.tiles[n].row;
            b.water = hold_tile(L->water(), column, row, saved.water);
            b.paper = hold_tile(L->paper_dye(), column, row, saved.paper_dye);
            b.sus = hold_tile(L->sus_dye(), column, row, saved.sus_dye);
            for (int i = 0; i < 3; ++i) {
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
            for (int i = 0; i < 3; ++i) complete = complete && b.cur_water[i].words && b.next_water[i].words;
            for (int i = 0; i < 2; ++i)
                complete = complete && b.cur_pigment[i].words && b.deposit[i].words && b.next_pigment[i].words;
            if (!complete) {
                // A tile that cannot be had is skipped.
                b.release_own();
                continue;
            }
            b.complete = true;

            // The neighbour tiles: beyond the grid the water and pigment are
            // empty and the grain is the centre tile's own.
            const uint32_t* centre[kNeighbourPlanes] = {b.cur_water[0].words,   b.cur_water[1].words,
                                                        b.cur_water[2].words,   b.cur_pigment[0].words,
                                                        b.cur_pigment[1].words, b.grain_paper.words,
                                                        b.grain_flow.words};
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
                    IPictureDatabase* dbs[kNeighbourPlanes] = {m_Water->plane(0),   m_Water->plane(1),
                                                               m_Water->plane(2),   m_Pigment->plane(0),
                                                               m_Pigment->plane(1), m_PaperGrain.get(),
                                                               m_FlowGrain.get()};
                    for (int p = 0; p < kNeighbourPlanes; ++p) {
                        h[p] = hold_tile(dbs[p], nc, nr, nullptr, Access::read);
                        b.tiles[p][ty][tx] =
                            h[p].words ? h[p].words : (p >= kGrainPaper ? centre[p] : m_EmptyTile.data());
                    }
                }

            b.words.water = b.water.words;
            b.words.sus_dye = b.sus.words;
            b.words.paper_dye = b.paper.words;
            b.words.deposit0 = b.deposit[0].words;
            b.words.deposit1 = b.deposit[1].words;
            for (int i = 0; i < 3; ++i) b.words.next_water[i] = b.next_water[i].words;
            b.words.next_pigment0 = b.next_pigment[0].words;
            b.words.next_pigment1 = b.next_pigment[1].words;

            b.tile_top = row * kTileSize;
            b.tile_left = column * kTileSize;
            b.left = std::max<int>(b.tile_left, clip.left);
            b.right = std::min<int>(clip.right, b.tile_left + kTileSize - 1);
            b.top = std::max<int>(b.tile_top, clip.top);
            b.bottom = std::min<int>(clip.bottom, b.tile_top + kTileSize - 1);
        }
        for (size_t n = 0; n < batch.work.size(); ++n) {
            const LatticeBatchTile& b = batch.work[n];
            if (!b.complete || b.left > b.right || b.top > b.bottom) continue;
            for (int y = b.top; y <= b.bottom; y += kLatticeRowsPerRun)
                batch.runs.push_back(LatticeBatch::Run{int(n), y, std::min(b.bottom, y + kLatticeRowsPerRun - 1)});
        }
    };

    // Released and merged in batch order, as one tile after another.
    auto finish = [&](LatticeBatch& batch) {
        for (size_t n = 0; n < batch.work.size(); ++n) {
            LatticeBatchTile& b = batch.work[n];
            if (b.complete) {
                b.release_neighbours();
                b.release_own();
            }
            const LatticeBatch::Place& t = batch.tiles[n];
            std::copy(std::begin(b.spans), std::end(b.spans), std::begin(m_WetData.m_TileSpans));
            m_WetData.Update(bounds,
                             Rect{int16_t(t.row * kTileSize), int16_t(t.column * kTileSize),
                                  int16_t((t.row + 1) * kTileSize), int16_t((t.column + 1) * kTileSize)},
                             t.index);
        }
        batch.tiles.clear();
        batch.work.clear();
        batch.runs.clear();
    };

    const Kernel kernel{*this, m_Relaxation,
                        m_PaperPermeability > 0.0f || m_Absorption > 0.0f || m_Granulation > 0.0f,
                        m_PaperPermeability > 0.0f};
    const WetSpan* src = m_WetData.m_GlobalSpansSrc;
    const int layer_height = L->height;

    // One parallel region a batch: the threads update the batch's rows while
    // the first thread merges the batch before, then chooses and holds the
    // next one. The first thread's steps keep the order of a pass that merges
    // each batch before it chooses the one after the next.
    using Clock = std::chrono::steady_clock;
    auto seconds_since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    double region_seconds = 0.0, holding_seconds = 0.0;
    LatticeBatch previous, current, next;
    choose(current, {}, kLatticeTilesFirstBatch);
    hold(current);
    while (!current.tiles.empty()) {
        std::vector<int> in_flight;
        for (const LatticeBatch::Place& t : current.tiles) in_flight.push_back(t.index);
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
                    for (LatticeBatchTile& b : current.work) b.relock();
                }
                choose(next, in_flight, kLatticeTilesPerBatch);
                hold(next);
                holding_seconds += seconds_since(holding_start);
            }
            DecodedRing ring;
#pragma omp for schedule(dynamic, 1) nowait
            for (int i = 0; i < run_count; ++i) {
                const LatticeBatch::Run& run = current.runs[size_t(i)];
                max_density = std::max(max_density, LatticeRunRows(kernel, current.work[size_t(run.tile)], run.y0,
                                                                   run.y1, spanMode, src, layer_height, ring));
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
    m_LockedNeighborTiles.clear();
    m_PassTimes.regions += region_seconds;
    m_PassTimes.holding += holding_seconds;
}
