// The cell updates of the water passes, written once for both lattices: one
// cell at a time and four neighbouring cells lane by lane, with the same
// operations in the same order. A lattice's traits give its tables (how many
// populations, where each is stored, its opposite and step, its weights, its
// momentum sums and its share of the grain differences).
#pragma once

#include "wet/lattice_water_pass.h"

namespace Zantiq::Orvella::Wet::lattice_pass {

// What a lattice's traits give the cell updates:
//   kPopulations                  the number of populations (directions),
//   kWaterPlanes                  the water words a cell writes,
//   kWord[i], kShift[i]           where population i is stored,
//   kOpposite[i]                  the direction opposite i,
//   kCol[i], kRow[i]              e(i) as a column and a row step (rows grow
//                                 downwards, +y is up),
//   kWeights                      the engine's equilibrium weights,
//   kGrainShare                   each source's share of the grain differences
//                                 in fixing,
//   VelocityX(f), VelocityY(f)    the momentum of populations f (floats or
//                                 four lanes), summed in the lattice's order.

// The decoded planes of a row: the populations, three pigment densities,
// grain and flow map.
template <class Traits>
struct WaterCellPlanes {
    // Plane numbers follow the populations: with 9 of them, pigment is 9 to 11, grain 12 and flow
    // map 13, giving 14 decoded planes.
    static constexpr int kPops = 0, kPigment = Traits::kPopulations, kGrain = Traits::kPopulations + 3,
                         kFlow = Traits::kPopulations + 4, kDecoded = Traits::kPopulations + 5;
};

// The update of cell x of a row; returns the cell's density when it is wet
// (-1 when dry) and widens the row's span.
template <class Traits>
inline float UpdateWaterCell(const Kernel& k, const CellRows<WaterCellPlanes<Traits>::kDecoded>& v, TileWords& t,
                             int x, WetSpan& span) {
    constexpr int N = Traits::kPopulations;
    using P = WaterCellPlanes<Traits>;
    const LBM_Watercolor& e = k.e;
    const float(&weight)[N] = e.*Traits::kWeights;
    const int cell = x;
    float f[N];
    for (int i = 0; i < N; ++i) f[i] = v.at(P::kPops + i, x, 0, 0);
    float in[N], opp[N];
    float S = 0.0f;
    // Gathers what streams in from the neighbours. They are read through v while the new state
    // goes to the next_ planes, so cells of a row already updated do not influence this one. S
    // leaves out the resting population 0.
    for (int i = 1; i < N; ++i) {
        // What arrives in direction i comes from the cell x - e(i).
        in[i] = v.at(P::kPops + i, x, -Traits::kCol[i], -Traits::kRow[i]);
        // The population in the same source cell that heads the other way, away from this cell;
        // the flow map step blends it in.
        opp[i] = v.at(P::kPops + Traits::kOpposite[i], x, -Traits::kCol[i], -Traits::kRow[i]);
        S += in[i];
    }
    float c[3] = {v.at(P::kPigment, x, 0, 0), v.at(P::kPigment + 1, x, 0, 0), v.at(P::kPigment + 2, x, 0, 0)};

    float rho = 0.0f;
    for (float p : f) rho += p;

    // The water the brush left on the layer.
    const float a = AsFloat(t.water[cell]);
    if (a > 1e-6f) {
        // The brush water fills the cell up to a density of 1 at most. With rho 0.7 and 0.5
        // waiting, 0.3 is taken, the colour is mixed 0.7 to 0.3, and 0.2 stays on the layer for a
        // later pass.
        const float room = std::max(1.0f - rho, 0.0f);
        const float take = std::min(a, room);
        if (take > 1e-6f) {
            const uint32_t d = t.sus_dye[cell];
            for (int ch = 0; ch < 3; ++ch) c[ch] = (c[ch] * rho + Dye(d, ch) * take) / (rho + take);
            rho += take;
            if (a - take > 1e-6f) {
                t.water[cell] = AsWord(a - take);
            } else {
                // Once the water is used up, its suspended dye is cleared with it, so that no
                // colour remains without water to carry it.
                t.water[cell] = AsWord(0.0f);
                t.sus_dye[cell] = dyePixel::StoreLimit(0, 0, 0);
            }
        }
    }

    // Dry means that the cell holds next to nothing and next to nothing arrives. The next state
    // must still be written as zero, or the planes would keep what they held before. The deposit
    // and the paper dye are left alone, and the span is not widened.
    if (rho <= 0.001f && S <= 0.001f) {
        for (int w = 0; w < Traits::kWaterPlanes; ++w) t.next_water[w][cell] = 0;
        t.next_pigment0[cell] = 0;
        t.next_pigment1[cell] = AsWord(0.0f);
        return -1.0f;
    }

    // Taken before scaling and evaporation, so the returned density can be above 1.
    const float density = rho;
    float rho_after = 0.0f;
    int level = 0;
    float feq[N] = {};
    // The cell itself is empty, but since it passed the dry test, water is arriving from its
    // neighbours.
    const bool refilling = !(rho > 0.001f);
    if (!refilling) {
        if (rho > 1.0f) {
            // Scales all populations alike, which keeps their proportions: at a density of 1.25
            // each is multiplied by 0.8.
            const float inv = 1.0f / rho;
            for (float& p : f) p *= inv;
            rho *= inv;
        }
        // At least 0.01 evaporates, but no more than there is. With m_Evaporation 0.25, a density
        // of 0.4 loses 0.1, 0.02 loses 0.01 instead of 0.005, and 0.005 loses everything. The
        // lower bound lets thin films dry out completely.
        const float loss = std::min(std::max(e.m_Evaporation * rho, 0.01f), rho);
        rho_after = rho - loss;
        level = Index255(rho_after);
        const float L = e.m_ViscosityLUT[level];
        // At level 0 too little is left to move: wind, pigment transport and equilibrium are
        // skipped and feq stays zero.
        if (level > 0) {
            if (e.m_WindStrength > 0.0f) {
                const float s = e.m_WindStrength * L;
                // Directions along the wind keep their strength and others lose some: with s 0.5,
                // a cosine of 1 gives a factor of 1, 0 gives 0.5 and -1 gives 0. The table starts
                // at the first moving direction, hence i - 1.
                for (int i = 1; i < N; ++i) f[i] *= (1.0f - s) + s * e.m_WindCos[i - 1];
            }
            // The velocity comes from the cell's own populations after the wind has acted, not
            // from the arriving ones.
            const float ux = Traits::VelocityX(f);
            const float uy = Traits::VelocityY(f);
            // Capping at 1 keeps the mixing weights within 0 to 1 and limits transport to the
            // adjacent cells.
            const float wx = std::min(std::fabs(ux), 1.0f), wy = std::min(std::fabs(uy), 1.0f);
            const int hx = ux >= 0.0f ? -1 : 1;  // the horizontal source
            const int vy = uy >= 0.0f ? 1 : -1;  // the vertical source (below when rising)
            const float H[3] = {v.at(P::kPigment, x, hx, 0), v.at(P::kPigment + 1, x, hx, 0),
                                v.at(P::kPigment + 2, x, hx, 0)};
            const float V[3] = {v.at(P::kPigment, x, 0, vy), v.at(P::kPigment + 1, x, 0, vy),
                                v.at(P::kPigment + 2, x, 0, vy)};
            const float D[3] = {v.at(P::kPigment, x, hx, vy), v.at(P::kPigment + 1, x, hx, vy),
                                v.at(P::kPigment + 2, x, hx, vy)};
            // Carries pigment along by bilinear mixing of the cell with its three upstream
            // neighbours. With wx 0.25 and wy 0.5 the weights are 0.375 for the cell, 0.125 for H,
            // 0.375 for V and 0.125 for D, which sum to 1.
            for (int ch = 0; ch < 3; ++ch)
                c[ch] = c[ch] * (1.0f - wx) * (1.0f - wy) + H[ch] * wx * (1.0f - wy) +
                        V[ch] * (1.0f - wx) * wy + D[ch] * wx * wy;
            const float u2 = ux * ux + uy * uy;
            // The equilibrium is built on rho_after, so this is where evaporation enters the new
            // populations. The resting population has no direction and therefore no linear or
            // quadratic term.
            feq[0] = weight[0] * (rho_after - e.m_EqVelocity * L * u2);
            for (int i = 1; i < N; ++i) {
                const float p = float(e.m_DirX[i]) * ux + float(e.m_DirY[i]) * uy;
                feq[i] = weight[i] *
                         (rho_after + L * (e.m_EqLinear * p + e.m_EqQuadratic * p * p - e.m_EqVelocity * u2));
            }
        }
    } else {
        // A density of zero turns off both fixing and pickup below for a cell that is only now
        // being refilled.
        rho = 0.0f;
    }

    // Grain differences with the sources.
    float dm[N] = {};
    // Without a grain plane the differences stay zero, and both absorption and granulation then
    // contribute nothing.
    float dm_sum = 0.0f;
    if (k.grain) {
        const float g_own = v.at(P::kGrain, x, 0, 0);
        for (int i = 1; i < N; ++i) {
            dm[i] = std::fabs(g_own - v.at(P::kGrain, x, -Traits::kCol[i], -Traits::kRow[i]));
            dm_sum += dm[i];
        }
    }
    // Only thin arriving water is absorbed, and more where the grain differs strongly: a
    // difference of 0.5 with r 0.2 removes 0.05. The opposite populations are reduced equally, so
    // the blend below works on matching values.
    if (e.m_Absorption > 0.0f && S > 1e-6f && S < e.m_AbsorptionThreshold) {
        const float r = e.m_AbsorptionLUT[Index255(S)] * e.m_Absorption;
        for (int i = 1; i < N; ++i) {
            in[i] -= dm[i] * dm[i] * r;
            opp[i] -= dm[i] * dm[i] * r;
        }
    }
    // Resting water cannot exceed what evaporation left.
    in[0] = std::min(f[0], rho_after);
    if (k.flow) {
        const float h_own = v.at(P::kFlow, x, 0, 0);
        for (int i = 1; i < N; ++i) {
            const float h_to = v.at(P::kFlow, x, Traits::kCol[i], Traits::kRow[i]);
            // A height difference along direction i turns part of the arriving water back: with b
            // 0.25, 0.8 arriving and 0.4 opposite give 0.7. The height is compared with the cell
            // ahead, x + e(i), whereas the grain was compared with the source cell.
            const float b = e.m_PaperPermeability * std::fabs(h_own - h_to);
            in[i] = in[i] * (1.0f - b) + opp[i] * b;
        }
    }
    // An empty cell has no useful pigment of its own, so it starts from the mean of the 3 by 3
    // block around it, itself included. Neighbours without pigment count as zero and thin the
    // colour.
    if (refilling) {
        float sum[3] = {};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += v.at(P::kPigment + ch, x, dx, dy);
        for (int ch = 0; ch < 3; ++ch) c[ch] = S > 0.0f ? sum[ch] * 0.11111111f : 0.0f;
    }

    // Fixing into the paper.
    float A = rho * e.m_FixtureRate;
    if (A > 1e-6f) {
        // With a weight below 1, a cell at or above that density gets no base deposit: at weight
        // 0.95, a rho of 0.97 sets A to 0. Granulation can still add to it on the next line, but
        // only if the test on the fixture rate above was passed.
        if (e.m_PigmentWeight < 1.0f) A = rho < e.m_PigmentWeight ? A * e.m_PigmentWeightLUT[Index255(rho)] : 0.0f;
        if (e.m_Granulation > 0.0f) A += Traits::kGrainShare * rho * dm_sum * e.m_Granulation;
    }

    // Pickup of settled pigment.
    const uint32_t dep0 = t.deposit0[cell];
    // Channels 0 and 2 share one word as 16-bit halves, high and low, while channel 1 has a float
    // word to itself. The next_pigment planes use the same layout.
    float q[3] = {float(dep0 >> 16) * kHalfScale, AsFloat(t.deposit1[cell]), float(dep0 & 0xFFFFu) * kHalfScale};
    bool q_changed = false;
    if (e.m_PickupRate > 0.0f && rho > 1e-6f) {
        const uint32_t pw = t.paper_dye[cell];
        float p[3] = {Dye(pw, 0), Dye(pw, 1), Dye(pw, 2)};
        const bool any = p[0] > 0.0f || p[1] > 0.0f || p[2] > 0.0f || q[0] > 0.0f || q[1] > 0.0f || q[2] > 0.0f;
        // The table is indexed by the level after evaporation, but the factor rho is the density
        // before it.
        const float Pk = any ? rho * e.m_PickupLUT[level] * e.m_PickupRate : 0.0f;
        if (Pk > 0.0f) {
            for (int ch = 0; ch < 3; ++ch) {
                // The gain must be computed before p and q shrink, so that pigment is moved and
                // not created. With Pk 0.25, p 0.4 and q 0.2, c gains 0.15 while p falls to 0.3
                // and q to 0.15.
                c[ch] += Pk * p[ch] + Pk * q[ch];
                p[ch] -= Pk * p[ch];
                q[ch] -= Pk * q[ch];
            }
            t.paper_dye[cell] = dyePixel::StoreLimit(store10(p[0]), store10(p[1]), store10(p[2]));
            q_changed = true;
        }
    }
    // Deposit.
    if ((c[0] > 1e-6f || c[1] > 1e-6f || c[2] > 1e-6f) && A > 1e-6f) {
        // The same exchange in the other direction: with A 0.1 and c 0.5, 0.05 settles and 0.45
        // stays in the water. It acts on c after the pickup, so pigment just lifted can settle
        // again in the same pass.
        for (int ch = 0; ch < 3; ++ch) {
            q[ch] += A * c[ch];
            c[ch] -= A * c[ch];
        }
        q_changed = true;
    }
    // Untouched deposits are not encoded again, so their words stay exactly as they were.
    if (q_changed) {
        t.deposit0[cell] = store16(q[0]) << 16 | store16(q[2]);
        t.deposit1[cell] = AsWord(q[1]);
    }

    // Collision and streaming.
    uint32_t out[Traits::kWaterPlanes] = {};
    for (int i = 0; i < N; ++i) {
        // Moves each arriving population towards its equilibrium by the fraction omega: 0.2
        // arriving with an equilibrium of 0.4 and omega 0.5 gives 0.3, less the small constant.
        const float o = (in[i] - 1e-6f) - (in[i] - feq[i]) * k.omega;
        // Several populations share a word, so out must start at zero and each value must stay
        // within its 10 bits.
        out[Traits::kWord[i]] |= store10(o) << Traits::kShift[i];
    }
    for (int w = 0; w < Traits::kWaterPlanes; ++w) t.next_water[w][cell] = out[w];
    t.next_pigment0[cell] = store16(c[0]) << 16 | store16(c[2]);
    t.next_pigment1[cell] = AsWord(c[1]);
    // The wet flag is set only in this branch, so span.first has to start above every x of the row
    // for the first wet cell to register.
    if (x < span.first) {
        span.wet = true;
        span.first = x;
    }
    span.last = std::max(span.last, x);
    return density;
}

// Updates cells x..x+3 of a row, lane by lane the operations of
// UpdateWaterCell in its order (the same bytes); the largest density of the
// four (-1 when all are dry) and the row's span widened.
template <class Traits>
inline float UpdateWaterCells4(const Kernel& k, const CellRows<WaterCellPlanes<Traits>::kDecoded>& v, TileWords& t,
                               int x, WetSpan& span) {
    using F4 = LatticeF4;
    using I4 = LatticeI4;
    using U4 = __attribute__((vector_size(16))) uint32_t;
    constexpr int N = Traits::kPopulations;
    using P = WaterCellPlanes<Traits>;
    const LBM_Watercolor& e = k.e;
    const float(&weight)[N] = e.*Traits::kWeights;
    // Loads four neighbouring cells starting at x + dx. With dx from -1 to 1 the rows must be
    // readable from x - 1 to x + 4.
    auto at = [&](int plane, int dx, int dy) { return Load4(v.rows[dy + 1][plane] + x + dx); };
    const F4 zero = Splat(0.0f);
    F4 f[N];
    for (int i = 0; i < N; ++i) f[i] = at(P::kPops + i, 0, 0);
    F4 in[N], opp[N];
    F4 S = zero;
    for (int i = 1; i < N; ++i) {
        in[i] = at(P::kPops + i, -Traits::kCol[i], -Traits::kRow[i]);
        opp[i] = at(P::kPops + Traits::kOpposite[i], -Traits::kCol[i], -Traits::kRow[i]);
        S += in[i];
    }
    F4 c[3] = {at(P::kPigment, 0, 0), at(P::kPigment + 1, 0, 0), at(P::kPigment + 2, 0, 0)};
    F4 rho = zero;
    for (const F4& p : f) rho += p;

    // The water the brush left on the layer.
    {
        const I4 a_word = LoadWords4(t.water + x);
        // The cast reinterprets the bits and does not convert numbers. Comparisons give a mask of
        // all ones or all zeros per lane, which Pick then uses in place of the branches of
        // UpdateWaterCell.
        const F4 a = (F4)a_word;
        const I4 has = a > 1e-6f;
        const F4 room = Max4(1.0f - rho, zero);
        const F4 take = Min4(a, room);
        const I4 taken = has & (take > 1e-6f);
        const I4 d = LoadWords4(t.sus_dye + x);
        // The division runs in every lane, even where rho + take is zero; Pick discards the result
        // there.
        for (int ch = 0; ch < 3; ++ch) c[ch] = Pick(taken, (c[ch] * rho + Dye4(d, ch) * take) / (rho + take), c[ch]);
        rho = Pick(taken, rho + take, rho);
        const F4 left = a - take;
        const I4 keeps = left > 1e-6f;
        // All four words are stored, so lanes that took no water must get their original word
        // back.
        StoreWords4(t.water + x, PickI(taken, PickI(keeps, (I4)left, SplatI(0)), a_word));
        StoreWords4(t.sus_dye + x, PickI(taken & ~keeps, SplatI(0), d));
    }

    const I4 dry = (rho <= 0.001f) & (S <= 0.001f);
    // Leaves early only when all four lanes are dry. In a mixed group the dry lanes are computed
    // along with the rest, and the dry mask has to keep them from changing anything that is
    // stored.
    if ((dry[0] & dry[1] & dry[2] & dry[3]) != 0) {
        for (int w = 0; w < Traits::kWaterPlanes; ++w) StoreWords4(t.next_water[w] + x, SplatI(0));
        StoreWords4(t.next_pigment0 + x, SplatI(0));
        StoreWords4(t.next_pigment1 + x, SplatI(0));
        return -1.0f;
    }

    const F4 density = rho;
    const I4 flowing = rho > 0.001f;  // not refilling
    F4 rho_after = zero;
    I4 level = SplatI(0);
    F4 feq[N];
    for (F4& q : feq) q = zero;
    {
        const I4 over = flowing & (rho > 1.0f);
        // May be infinite in an empty lane, but it is used only where the density is above 1.
        const F4 inv = 1.0f / rho;
        for (F4& p : f) p = Pick(over, p * inv, p);
        rho = Pick(over, rho * inv, rho);
        const F4 loss = Min4(Max4(e.m_Evaporation * rho, Splat(0.01f)), rho);
        rho_after = Pick(flowing, rho - loss, zero);
        level = PickI(flowing, Round4(rho_after, 255.0f, 255.0f), SplatI(0));
        const F4 L = Gather4(e.m_ViscosityLUT, level);
        const I4 moving = flowing & (level > 0);
        // If no lane moves, the block can be skipped because feq already holds zeros.
        if (moving[0] | moving[1] | moving[2] | moving[3]) {
            if (e.m_WindStrength > 0.0f) {
                const F4 s = e.m_WindStrength * L;
                for (int i = 1; i < N; ++i) f[i] = Pick(moving, f[i] * ((1.0f - s) + s * e.m_WindCos[i - 1]), f[i]);
            }
            const F4 ux = Traits::VelocityX(f);
            const F4 uy = Traits::VelocityY(f);
            const F4 wx = Min4(Abs4(ux), Splat(1.0f)), wy = Min4(Abs4(uy), Splat(1.0f));
            const I4 east = ux >= 0.0f;   // the horizontal source is the west cell
            const I4 rising = uy >= 0.0f; // the vertical source is the row below
            for (int ch = 0; ch < 3; ++ch) {
                const int p = P::kPigment + ch;
                // Each lane may flow its own way, so both candidate neighbours are loaded and
                // chosen per lane; the diagonal D needs a choice among four.
                const F4 H = Pick(east, at(p, -1, 0), at(p, 1, 0));
                const F4 V = Pick(rising, at(p, 0, 1), at(p, 0, -1));
                const F4 D = Pick(rising, Pick(east, at(p, -1, 1), at(p, 1, 1)), Pick(east, at(p, -1, -1), at(p, 1, -1)));
                const F4 mixed = c[ch] * (1.0f - wx) * (1.0f - wy) + H * wx * (1.0f - wy) + V * (1.0f - wx) * wy +
                                 D * wx * wy;
                c[ch] = Pick(moving, mixed, c[ch]);
            }
            const F4 u2 = ux * ux + uy * uy;
            feq[0] = Pick(moving, weight[0] * (rho_after - e.m_EqVelocity * L * u2), zero);
            for (int i = 1; i < N; ++i) {
                const F4 p = float(e.m_DirX[i]) * ux + float(e.m_DirY[i]) * uy;
                feq[i] = Pick(moving,
                              weight[i] *
                                  (rho_after + L * (e.m_EqLinear * p + e.m_EqQuadratic * p * p - e.m_EqVelocity * u2)),
                              zero);
            }
        }
        // Refilling lanes get a density of zero here, the counterpart of the else branch in
        // UpdateWaterCell.
        rho = Pick(flowing, rho, zero);
    }

    // Grain differences with the sources.
    F4 dm[N];
    for (F4& q : dm) q = zero;
    F4 dm_sum = zero;
    if (k.grain) {
        const F4 g_own = at(P::kGrain, 0, 0);
        for (int i = 1; i < N; ++i) {
            dm[i] = Abs4(g_own - at(P::kGrain, -Traits::kCol[i], -Traits::kRow[i]));
            dm_sum += dm[i];
        }
    }
    if (e.m_Absorption > 0.0f) {
        const I4 thin = (S > 1e-6f) & (S < e.m_AbsorptionThreshold);
        if (thin[0] | thin[1] | thin[2] | thin[3]) {
            const F4 r = Gather4(e.m_AbsorptionLUT, Round4(S, 255.0f, 255.0f)) * e.m_Absorption;
            for (int i = 1; i < N; ++i) {
                // The product is formed before the subtraction, as in UpdateWaterCell; another
                // grouping could round differently and break the equality of the bytes.
                in[i] = Pick(thin, in[i] - dm[i] * dm[i] * r, in[i]);
                opp[i] = Pick(thin, opp[i] - dm[i] * dm[i] * r, opp[i]);
            }
        }
    }
    in[0] = Min4(f[0], rho_after);
    if (k.flow) {
        const F4 h_own = at(P::kFlow, 0, 0);
        for (int i = 1; i < N; ++i) {
            const F4 b = e.m_PaperPermeability * Abs4(h_own - at(P::kFlow, Traits::kCol[i], Traits::kRow[i]));
            in[i] = in[i] * (1.0f - b) + opp[i] * b;
        }
    }
    const I4 refilling = ~flowing;
    if (refilling[0] | refilling[1] | refilling[2] | refilling[3]) {
        F4 sum[3] = {zero, zero, zero};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += at(P::kPigment + ch, dx, dy);
        // The test on S matters here, since a completely dry lane also counts as refilling when
        // its neighbours in the group are wet.
        for (int ch = 0; ch < 3; ++ch) c[ch] = Pick(refilling, Pick(S > 0.0f, sum[ch] * 0.11111111f, zero), c[ch]);
    }

    // Fixing into the paper.
    F4 A = rho * e.m_FixtureRate;
    {
        // Decided on A before the weight and granulation change it. Lanes that fail keep their
        // tiny A, and the deposit's own test on A then leaves them out.
        const I4 fixing = A > 1e-6f;
        F4 fixed = A;
        if (e.m_PigmentWeight < 1.0f)
            fixed = Pick(rho < e.m_PigmentWeight, fixed * Gather4(e.m_PigmentWeightLUT, Round4(rho, 255.0f, 255.0f)),
                         zero);
        if (e.m_Granulation > 0.0f) fixed += Traits::kGrainShare * rho * dm_sum * e.m_Granulation;
        A = Pick(fixing, fixed, A);
    }

    // Pickup of settled pigment.
    const I4 dep0 = LoadWords4(t.deposit0 + x);
    const I4 dep1 = LoadWords4(t.deposit1 + x);
    // The shift must be unsigned: in a signed lane, a high half of 0x8000 or more would bring in
    // copies of the sign bit and turn negative.
    F4 q[3] = {ToFloat4((I4)((U4)dep0 >> 16u)) * kHalfScale, (F4)dep1, ToFloat4(dep0 & SplatI(0xFFFF)) * kHalfScale};
    I4 q_changed = SplatI(0);
    if (e.m_PickupRate > 0.0f) {
        const I4 pw = LoadWords4(t.paper_dye + x);
        F4 p[3] = {Dye4(pw, 0), Dye4(pw, 1), Dye4(pw, 2)};
        const I4 any = (p[0] > 0.0f) | (p[1] > 0.0f) | (p[2] > 0.0f) | (q[0] > 0.0f) | (q[1] > 0.0f) | (q[2] > 0.0f);
        const F4 Pk = Pick(any, rho * Gather4(e.m_PickupLUT, level) * e.m_PickupRate, zero);
        // The dry mask is needed because a dry lane can still have a density between 1e-6 and
        // 0.001, which would lift pigment here, while UpdateWaterCell has already returned for
        // such a cell.
        const I4 lifting = ~dry & (rho > 1e-6f) & (Pk > 0.0f);
        if (lifting[0] | lifting[1] | lifting[2] | lifting[3]) {
            for (int ch = 0; ch < 3; ++ch) {
                // The parentheses repeat the rounding order of the += in UpdateWaterCell.
                c[ch] = Pick(lifting, c[ch] + (Pk * p[ch] + Pk * q[ch]), c[ch]);
                p[ch] = Pick(lifting, p[ch] - Pk * p[ch], p[ch]);
                q[ch] = Pick(lifting, q[ch] - Pk * q[ch], q[ch]);
            }
            // Packs channel 0 at bit 20, channel 1 at bit 10 and channel 2 at bit 0, each limited
            // to 1023 so that it cannot spill into the next.
            const I4 paper = Round4(p[0], 1023.0f, 1023.0f) << 20 | Round4(p[1], 1023.0f, 1023.0f) << 10 |
                             Round4(p[2], 1023.0f, 1023.0f);
            StoreWords4(t.paper_dye + x, PickI(lifting, paper, pw));
            q_changed |= lifting;
        }
    }
    // Deposit.
    {
        // Dry lanes are excluded for the same reason as in the pickup; their deposits must come
        // out unchanged.
        const I4 settling = ~dry & ((c[0] > 1e-6f) | (c[1] > 1e-6f) | (c[2] > 1e-6f)) & (A > 1e-6f);
        for (int ch = 0; ch < 3; ++ch) {
            q[ch] = Pick(settling, q[ch] + A * c[ch], q[ch]);
            c[ch] = Pick(settling, c[ch] - A * c[ch], c[ch]);
        }
        q_changed |= settling;
    }
    // Lanes without a change store the word that was loaded, so their deposit is not rounded
    // again.
    StoreWords4(t.deposit0 + x,
                PickI(q_changed, Round4(q[0], 65535.0f, 65535.0f) << 16 | Round4(q[2], 65535.0f, 65535.0f), dep0));
    StoreWords4(t.deposit1 + x, PickI(q_changed, (I4)q[1], dep1));

    // Collision and streaming.
    I4 out[Traits::kWaterPlanes];
    for (I4& o : out) o = SplatI(0);
    for (int i = 0; i < N; ++i) {
        const F4 o = (in[i] - 1e-6f) - (in[i] - feq[i]) * k.omega;
        out[Traits::kWord[i]] |= Round4(o, 1023.0f, 1023.0f) << Traits::kShift[i];
    }
    // Zeroes the dry lanes of a mixed group in all the next_ planes, matching the early return of
    // UpdateWaterCell.
    for (int w = 0; w < Traits::kWaterPlanes; ++w) StoreWords4(t.next_water[w] + x, PickI(dry, SplatI(0), out[w]));
    StoreWords4(t.next_pigment0 + x,
                PickI(dry, SplatI(0), Round4(c[0], 65535.0f, 65535.0f) << 16 | Round4(c[2], 65535.0f, 65535.0f)));
    StoreWords4(t.next_pigment1 + x, PickI(dry, SplatI(0), (I4)c[1]));
    // Passes the dry mask along with the densities taken before evaporation, so that dry lanes can
    // be told from wet ones in the span and the maximum.
    return WidenSpan4(span, x, dry, density);
}

} // namespace Zantiq::Orvella::Wet::lattice_pass
