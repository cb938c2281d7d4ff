// A water pass on the five-velocity lattice over a batch of tiles: the same
// intake, evaporation, wind, pigment advection, grain hindrance, flow
// barriers, fixing, pickup and deposit as on nine velocities, with the rest
// population and the four side directions only, kept in the first two water
// planes (bits 0-9 of the second word stay 0). Pigment still moves from the
// diagonal neighbours. Each cell writes only its own words, so the result does
// not depend on how the rows are shared among the threads.
#include "wet/lattice_water_cell.h"
#include "wet/lattice_water_pass.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Wet::lattice_pass;

// The five-velocity lattice: its tables for the cell updates, and for the
// pass frame two water planes; the diagonal neighbour tiles give pigment
// only, and the third water plane is never read.
struct FiveVelocities {
    static constexpr int kPopulations = 5;
    static constexpr int kWaterPlanes = 2;
    static constexpr int kDecodedPlanes = kPopulations + 5;
    // Population i is stored in word kWord[i] at shift kShift[i]: rest, N and
    // S in word 0, E and W in word 1.
    static constexpr int kWord[5] = {0, 1, 0, 1, 0};
    static constexpr int kShift[5] = {20, 20, 10, 10, 0};
    static constexpr int kOpposite[5] = {0, 3, 4, 1, 2};
    // e(i) as a column step and a row step (rows grow downwards, +y is up).
    static constexpr int kCol[5] = {0, 1, 0, -1, 0};
    static constexpr int kRow[5] = {0, 0, -1, 0, 1};
    static constexpr float (LBM_Watercolor::*kWeights)[5] = &LBM_Watercolor::m_WeightD2Q5;
    // Fixing counts the four side differences a quarter each.
    static constexpr float kGrainShare = 0.25f;
    template <class T>
    static T VelocityX(const T (&f)[5]) {
        return f[1] - f[3];
    }
    template <class T>
    static T VelocityY(const T (&f)[5]) {
        return f[2] - f[4];
    }

    static bool Holds(int plane, bool diagonal) {
        if (plane == kW2) return false;
        return !diagonal || plane == kP0 || plane == kP1;
    }
    static void DecodeRow(const Kernel& k, const uint32_t* const (&tiles)[kNeighbourPlanes][3][3], int r, int lo,
                          int hi, float (&out)[kDecodedPlanes][kDecodedStride]) {
        DecodeLatticeRow<5>(k, tiles, r, lo, hi, kWord, kShift, out);
    }
    static float UpdateCell(const Kernel& k, const CellRows<kDecodedPlanes>& v, TileWords& t, int x, WetSpan& span) {
        return UpdateWaterCell<FiveVelocities>(k, v, t, x, span);
    }
    static float UpdateCells4(const Kernel& k, const CellRows<kDecodedPlanes>& v, TileWords& t, int x,
                              WetSpan& span) {
        return UpdateWaterCells4<FiveVelocities>(k, v, t, x, span);
    }
};

} // namespace

void LBM_Watercolor::FlowTiles_D2Q5(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                                    Picture::undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds,
                                    float& maxDensity) {
    FlowWaterTiles<FiveVelocities>(brush, c0, c1, r0, r1, columns, rows, clip, entry, record, spanMode, bounds, maxDensity);
}
