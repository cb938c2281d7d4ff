// A water pass on the nine-velocity lattice over a batch of tiles: the brush's
// water and dye are taken up, water evaporates, the wind bends the flow,
// pigment is carried along it, grain and flow map hinder it, pigment settles
// into and is lifted from the paper, and the populations relax and stream into
// the next-state tiles. Each cell writes only its own words, so the result
// does not depend on how the rows are shared among the threads.
#include "wet/lattice_water_cell.h"
#include "wet/lattice_water_pass.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Wet::lattice_pass;

// The nine-velocity lattice: its tables for the cell updates, and for the
// pass frame all three water planes, every plane of every neighbour tile.
struct NineVelocities {
    static constexpr int kPopulations = 9;
    static constexpr int kWaterPlanes = 3;
    static constexpr int kDecodedPlanes = kPopulations + 5;
    // Population i is stored in word kWord[i] at shift kShift[i].
    static constexpr int kWord[9] = {0, 1, 0, 1, 0, 1, 2, 2, 2};
    static constexpr int kShift[9] = {20, 20, 10, 10, 0, 0, 20, 10, 0};
    static constexpr int kOpposite[9] = {0, 3, 4, 1, 2, 7, 8, 5, 6};
    // e(i) as a column step and a row step (rows grow downwards, +y is up).
    static constexpr int kCol[9] = {0, 1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int kRow[9] = {0, 0, -1, 0, 1, -1, -1, 1, 1};
    static constexpr float (LBM_Watercolor::*kWeights)[9] = &LBM_Watercolor::m_WeightD2Q9;
    // Fixing counts the eight differences an eighth each.
    static constexpr float kGrainShare = 0.125f;
    template <class T>
    static T VelocityX(const T (&f)[9]) {
        return f[1] - f[3] + f[5] - f[6] - f[7] + f[8];
    }
    template <class T>
    static T VelocityY(const T (&f)[9]) {
        return f[2] - f[4] + f[5] + f[6] - f[7] - f[8];
    }

    static bool Holds(int, bool) { return true; }
    static void DecodeRow(const Kernel& k, const uint32_t* const (&tiles)[kNeighbourPlanes][3][3], int r, int lo,
                          int hi, float (&out)[kDecodedPlanes][kDecodedStride]) {
        DecodeLatticeRow<9>(k, tiles, r, lo, hi, kWord, kShift, out);
    }
    static float UpdateCell(const Kernel& k, const CellRows<kDecodedPlanes>& v, TileWords& t, int x, WetSpan& span) {
        return UpdateWaterCell<NineVelocities>(k, v, t, x, span);
    }
    static float UpdateCells4(const Kernel& k, const CellRows<kDecodedPlanes>& v, TileWords& t, int x,
                              WetSpan& span) {
        return UpdateWaterCells4<NineVelocities>(k, v, t, x, span);
    }
};

} // namespace

void LBM_Watercolor::FlowTiles_D2Q9(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                                    Picture::undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds,
                                    float& maxDensity) {
    FlowWaterTiles<NineVelocities>(brush, c0, c1, r0, r1, columns, rows, clip, entry, record, spanMode, bounds, maxDensity);
}
