// The wet-oil pass on the nine-velocity lattice: the shared oil pass with the
// nine directions, their weights and their packing three to a word.
#include "wet/lattice_oil_pass.h"

namespace {

// Direction d: step (kCol, kRow) in columns and rows (rows grow downwards),
// stored in word kWord at bit kShift.
struct OilD2Q9 {
    static constexpr int kQ = 9;
    static constexpr int kPlanes = 3;
    static constexpr int kWord[9] = {0, 1, 0, 1, 0, 1, 2, 2, 2};
    static constexpr int kShift[9] = {20, 20, 10, 10, 0, 0, 20, 10, 0};
    static constexpr int kOpposite[9] = {0, 3, 4, 1, 2, 7, 8, 5, 6};
    static constexpr int kCol[9] = {0, 1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int kRow[9] = {0, 0, -1, 0, 1, -1, -1, 1, 1};
    // The pickup noise averages the grain differences of eight neighbours.
    static constexpr float kNoiseShare = 0.125f;
    static float weight(const LBM_Watercolor& e, int d) { return e.m_WeightD2Q9[d]; }
};

} // namespace

bool LBM_Watercolor::FlowOilTiles_D2Q9(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect) {
    return FlowOilTiles<OilD2Q9>(brush, rect);
}
