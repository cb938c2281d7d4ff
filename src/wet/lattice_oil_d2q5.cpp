// The wet-oil pass on the five-velocity lattice: the shared oil pass with the
// rest and four side directions in two words a cell (the third word and the
// low field of the second stay 0). The oil colour still moves and blends
// with all eight neighbours.
#include "wet/lattice_oil_pass.h"

namespace {

// Direction d: step (kCol, kRow) in columns and rows (rows grow downwards),
// stored in word kWord at bit kShift.
struct OilD2Q5 {
    static constexpr int kQ = 5;
    static constexpr int kPlanes = 2;
    static constexpr int kWord[5] = {0, 1, 0, 1, 0};
    static constexpr int kShift[5] = {20, 20, 10, 10, 0};
    static constexpr int kOpposite[5] = {0, 3, 4, 1, 2};
    static constexpr int kCol[5] = {0, 1, 0, -1, 0};
    static constexpr int kRow[5] = {0, 0, -1, 0, 1};
    // The pickup noise averages the grain differences of four neighbours.
    static constexpr float kNoiseShare = 0.25f;
    static float weight(const LBM_Watercolor& e, int d) { return e.m_WeightD2Q5[d]; }
};

} // namespace

bool LBM_Watercolor::FlowOilTiles_D2Q5(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect) {
    return FlowOilTiles<OilD2Q5>(brush, rect);
}
