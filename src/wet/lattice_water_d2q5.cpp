// A water pass on the five-velocity lattice over a batch of tiles: the same
// intake, evaporation, wind, pigment advection, grain hindrance, flow
// barriers, fixing, pickup and deposit as on nine velocities, with the rest
// population and the four side directions only, kept in the first two water
// planes (bits 0-9 of the second word stay 0). Pigment still moves from the
// diagonal neighbours. Each cell writes only its own words, so the result does
// not depend on how the rows are shared among the threads.
#include "wet/lattice_water_pass.h"

namespace {

using namespace lattice_pass;

// Population i is stored in word kWord5[i] at shift kShift5[i]: rest, N and S
// in word 0, E and W in word 1.
constexpr int kWord5[5] = {0, 1, 0, 1, 0};
constexpr int kShift5[5] = {20, 20, 10, 10, 0};
constexpr int kOpposite5[5] = {0, 3, 4, 1, 2};
// e(i) as a column step and a row step (rows grow downwards, +y is up).
constexpr int kCol5[5] = {0, 1, 0, -1, 0};
constexpr int kRow5[5] = {0, 0, -1, 0, 1};

// The decoded planes of a row: five populations, three pigment densities,
// grain and flow map.
enum DecodedPlane5 { kPops5 = 0, kPigment5 = 5, kGrain5 = 8, kFlow5 = 9, kDecodedPlanes5 = 10 };
using CellRows5 = lattice_pass::CellRows<kDecodedPlanes5>;

// The update of cell x of a row; returns the cell's density when it is wet
// (-1 when dry) and widens the row's span.
inline float UpdateCell5(const Kernel& k, const CellRows5& v, TileWords& t, int x, WetSpan& span) {
    const LBM_Watercolor& e = k.e;
    const int cell = x;
    float f[5];
    for (int i = 0; i < 5; ++i) f[i] = v.at(kPops5 + i, x, 0, 0);
    float in[5], opp[5];
    float S = 0.0f;
    for (int i = 1; i < 5; ++i) {
        // What arrives in direction i comes from the cell x - e(i).
        in[i] = v.at(kPops5 + i, x, -kCol5[i], -kRow5[i]);
        opp[i] = v.at(kPops5 + kOpposite5[i], x, -kCol5[i], -kRow5[i]);
        S += in[i];
    }
    float c[3] = {v.at(kPigment5, x, 0, 0), v.at(kPigment5 + 1, x, 0, 0), v.at(kPigment5 + 2, x, 0, 0)};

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
        t.next_water[0][cell] = 0;
        t.next_water[1][cell] = 0;
        t.next_pigment0[cell] = 0;
        t.next_pigment1[cell] = AsWord(0.0f);
        return -1.0f;
    }

    const float density = rho;
    float rho_after = 0.0f;
    int level = 0;
    float feq[5] = {};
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
                for (int i = 1; i < 5; ++i) f[i] *= (1.0f - s) + s * e.m_WindCos[i - 1];
            }
            const float ux = f[1] - f[3];
            const float uy = f[2] - f[4];
            const float wx = std::min(std::fabs(ux), 1.0f), wy = std::min(std::fabs(uy), 1.0f);
            const int hx = ux >= 0.0f ? -1 : 1;  // the horizontal source
            const int vy = uy >= 0.0f ? 1 : -1;  // the vertical source (below when rising)
            const float H[3] = {v.at(kPigment5, x, hx, 0), v.at(kPigment5 + 1, x, hx, 0),
                                v.at(kPigment5 + 2, x, hx, 0)};
            const float V[3] = {v.at(kPigment5, x, 0, vy), v.at(kPigment5 + 1, x, 0, vy),
                                v.at(kPigment5 + 2, x, 0, vy)};
            const float D[3] = {v.at(kPigment5, x, hx, vy), v.at(kPigment5 + 1, x, hx, vy),
                                v.at(kPigment5 + 2, x, hx, vy)};
            for (int ch = 0; ch < 3; ++ch)
                c[ch] = c[ch] * (1.0f - wx) * (1.0f - wy) + H[ch] * wx * (1.0f - wy) +
                        V[ch] * (1.0f - wx) * wy + D[ch] * wx * wy;
            const float u2 = ux * ux + uy * uy;
            feq[0] = e.m_WeightD2Q5[0] * (rho_after - e.m_EqVelocity * L * u2);
            for (int i = 1; i < 5; ++i) {
                const float p = float(e.m_DirX[i]) * ux + float(e.m_DirY[i]) * uy;
                feq[i] = e.m_WeightD2Q5[i] *
                         (rho_after + L * (e.m_EqLinear * p + e.m_EqQuadratic * p * p - e.m_EqVelocity * u2));
            }
        }
    } else {
        rho = 0.0f;
    }

    // Grain differences with the four side sources.
    float dm[5] = {};
    float dm_sum = 0.0f;
    if (k.grain) {
        const float g_own = v.at(kGrain5, x, 0, 0);
        for (int i = 1; i < 5; ++i) {
            dm[i] = std::fabs(g_own - v.at(kGrain5, x, -kCol5[i], -kRow5[i]));
            dm_sum += dm[i];
        }
    }
    if (e.m_Absorption > 0.0f && S > 1e-6f && S < e.m_AbsorptionThreshold) {
        const float r = e.m_AbsorptionLUT[Index255(S)] * e.m_Absorption;
        for (int i = 1; i < 5; ++i) {
            in[i] -= dm[i] * dm[i] * r;
            opp[i] -= dm[i] * dm[i] * r;
        }
    }
    in[0] = std::min(f[0], rho_after);
    if (k.flow) {
        const float h_own = v.at(kFlow5, x, 0, 0);
        for (int i = 1; i < 5; ++i) {
            const float h_to = v.at(kFlow5, x, kCol5[i], kRow5[i]);
            const float b = e.m_PaperPermeability * std::fabs(h_own - h_to);
            in[i] = in[i] * (1.0f - b) + opp[i] * b;
        }
    }
    if (refilling) {
        float sum[3] = {};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += v.at(kPigment5 + ch, x, dx, dy);
        for (int ch = 0; ch < 3; ++ch) c[ch] = S > 0.0f ? sum[ch] * 0.11111111f : 0.0f;
    }

    // Fixing into the paper.
    float A = rho * e.m_FixtureRate;
    if (A > 1e-6f) {
        if (e.m_PigmentWeight < 1.0f) A = rho < e.m_PigmentWeight ? A * e.m_PigmentWeightLUT[Index255(rho)] : 0.0f;
        if (e.m_Granulation > 0.0f) A += 0.25f * rho * dm_sum * e.m_Granulation;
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
    uint32_t out[2] = {};
    for (int i = 0; i < 5; ++i) {
        const float o = (in[i] - 1e-6f) - (in[i] - feq[i]) * k.omega;
        out[kWord5[i]] |= store10(o) << kShift5[i];
    }
    t.next_water[0][cell] = out[0];
    t.next_water[1][cell] = out[1];
    t.next_pigment0[cell] = store16(c[0]) << 16 | store16(c[2]);
    t.next_pigment1[cell] = AsWord(c[1]);
    if (x < span.first) {
        span.wet = true;
        span.first = x;
    }
    span.last = std::max(span.last, x);
    return density;
}

// Updates cells x..x+3 of a row, lane by lane the operations of UpdateCell5 in
// its order (the same bytes); the largest density of the four (-1 when all are
// dry) and the row's span widened.
inline float UpdateFourCells5(const Kernel& k, const CellRows5& v, TileWords& t, int x, WetSpan& span) {
    using F4 = LatticeF4;
    using I4 = LatticeI4;
    using U4 = __attribute__((vector_size(16))) uint32_t;
    const LBM_Watercolor& e = k.e;
    auto at = [&](int plane, int dx, int dy) { return Load4(v.rows[dy + 1][plane] + x + dx); };
    const F4 zero = Splat(0.0f);
    F4 f[5];
    for (int i = 0; i < 5; ++i) f[i] = at(kPops5 + i, 0, 0);
    F4 in[5], opp[5];
    F4 S = zero;
    for (int i = 1; i < 5; ++i) {
        in[i] = at(kPops5 + i, -kCol5[i], -kRow5[i]);
        opp[i] = at(kPops5 + kOpposite5[i], -kCol5[i], -kRow5[i]);
        S += in[i];
    }
    F4 c[3] = {at(kPigment5, 0, 0), at(kPigment5 + 1, 0, 0), at(kPigment5 + 2, 0, 0)};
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
    if ((dry[0] & dry[1] & dry[2] & dry[3]) != 0) {
        StoreWords4(t.next_water[0] + x, SplatI(0));
        StoreWords4(t.next_water[1] + x, SplatI(0));
        StoreWords4(t.next_pigment0 + x, SplatI(0));
        StoreWords4(t.next_pigment1 + x, SplatI(0));
        return -1.0f;
    }

    const F4 density = rho;
    const I4 flowing = rho > 0.001f;  // not refilling
    F4 rho_after = zero;
    I4 level = SplatI(0);
    F4 feq[5];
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
                for (int i = 1; i < 5; ++i) f[i] = Pick(moving, f[i] * ((1.0f - s) + s * e.m_WindCos[i - 1]), f[i]);
            }
            const F4 ux = f[1] - f[3];
            const F4 uy = f[2] - f[4];
            const F4 wx = Min4(Abs4(ux), Splat(1.0f)), wy = Min4(Abs4(uy), Splat(1.0f));
            const I4 east = ux >= 0.0f;   // the horizontal source is the west cell
            const I4 rising = uy >= 0.0f; // the vertical source is the row below
            for (int ch = 0; ch < 3; ++ch) {
                const int p = kPigment5 + ch;
                const F4 H = Pick(east, at(p, -1, 0), at(p, 1, 0));
                const F4 V = Pick(rising, at(p, 0, 1), at(p, 0, -1));
                const F4 D = Pick(rising, Pick(east, at(p, -1, 1), at(p, 1, 1)), Pick(east, at(p, -1, -1), at(p, 1, -1)));
                const F4 mixed = c[ch] * (1.0f - wx) * (1.0f - wy) + H * wx * (1.0f - wy) + V * (1.0f - wx) * wy +
                                 D * wx * wy;
                c[ch] = Pick(moving, mixed, c[ch]);
            }
            const F4 u2 = ux * ux + uy * uy;
            feq[0] = Pick(moving, e.m_WeightD2Q5[0] * (rho_after - e.m_EqVelocity * L * u2), zero);
            for (int i = 1; i < 5; ++i) {
                const F4 p = float(e.m_DirX[i]) * ux + float(e.m_DirY[i]) * uy;
                feq[i] = Pick(moving,
                              e.m_WeightD2Q5[i] *
                                  (rho_after + L * (e.m_EqLinear * p + e.m_EqQuadratic * p * p - e.m_EqVelocity * u2)),
                              zero);
            }
        }
        rho = Pick(flowing, rho, zero);
    }

    // Grain differences with the four side sources.
    F4 dm[5];
    for (F4& q : dm) q = zero;
    F4 dm_sum = zero;
    if (k.grain) {
        const F4 g_own = at(kGrain5, 0, 0);
        for (int i = 1; i < 5; ++i) {
            dm[i] = Abs4(g_own - at(kGrain5, -kCol5[i], -kRow5[i]));
            dm_sum += dm[i];
        }
    }
    if (e.m_Absorption > 0.0f) {
        const I4 thin = (S > 1e-6f) & (S < e.m_AbsorptionThreshold);
        if (thin[0] | thin[1] | thin[2] | thin[3]) {
            const F4 r = Gather4(e.m_AbsorptionLUT, Round4(S, 255.0f, 255.0f)) * e.m_Absorption;
            for (int i = 1; i < 5; ++i) {
                in[i] = Pick(thin, in[i] - dm[i] * dm[i] * r, in[i]);
                opp[i] = Pick(thin, opp[i] - dm[i] * dm[i] * r, opp[i]);
            }
        }
    }
    in[0] = Min4(f[0], rho_after);
    if (k.flow) {
        const F4 h_own = at(kFlow5, 0, 0);
        for (int i = 1; i < 5; ++i) {
            const F4 b = e.m_PaperPermeability * Abs4(h_own - at(kFlow5, kCol5[i], kRow5[i]));
            in[i] = in[i] * (1.0f - b) + opp[i] * b;
        }
    }
    const I4 refilling = ~flowing;
    if (refilling[0] | refilling[1] | refilling[2] | refilling[3]) {
        F4 sum[3] = {zero, zero, zero};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += at(kPigment5 + ch, dx, dy);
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
        if (e.m_Granulation > 0.0f) fixed += 0.25f * rho * dm_sum * e.m_Granulation;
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
    I4 out[2] = {SplatI(0), SplatI(0)};
    for (int i = 0; i < 5; ++i) {
        const F4 o = (in[i] - 1e-6f) - (in[i] - feq[i]) * k.omega;
        out[kWord5[i]] |= Round4(o, 1023.0f, 1023.0f) << kShift5[i];
    }
    for (int w = 0; w < 2; ++w) StoreWords4(t.next_water[w] + x, PickI(dry, SplatI(0), out[w]));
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

// The five-velocity lattice for the pass frame: two water planes; the
// diagonal neighbour tiles give pigment only, and the third water plane is
// never read.
struct FiveVelocities {
    static constexpr int kWaterPlanes = 2;
    static constexpr int kDecodedPlanes = kDecodedPlanes5;
    static bool Holds(int plane, bool diagonal) {
        if (plane == kW2) return false;
        return !diagonal || plane == kP0 || plane == kP1;
    }
    static void DecodeRow(const Kernel& k, const uint32_t* const (&tiles)[kNeighbourPlanes][3][3], int r, int lo,
                          int hi, float (&out)[kDecodedPlanes][kDecodedStride]) {
        DecodeLatticeRow<5>(k, tiles, r, lo, hi, kWord5, kShift5, out);
    }
    static float UpdateCell(const Kernel& k, const CellRows5& v, TileWords& t, int x, WetSpan& span) {
        return UpdateCell5(k, v, t, x, span);
    }
    static float UpdateCells4(const Kernel& k, const CellRows5& v, TileWords& t, int x, WetSpan& span) {
        return UpdateFourCells5(k, v, t, x, span);
    }
};

} // namespace

void LBM_Watercolor::FlowTiles_D2Q5(int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                                    undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds,
                                    float& maxDensity) {
    FlowWaterTiles<FiveVelocities>(c0, c1, r0, r1, columns, rows, clip, entry, record, spanMode, bounds, maxDensity);
}
