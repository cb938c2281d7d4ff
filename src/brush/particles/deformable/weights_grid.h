// The weights grid of the deformable bristle media: for a bristle's
// normalised position in the brush footprint, blend weights over five
// reference spines (the corners of [-1, 1]^2 and the centre), read from a
// table fitted once with the constrained optimiser.
#pragma once

#include <memory>
#include <string>

#include "brush/particles/deformable/sqp.h"

namespace Zantiq::Orvella::Brush {

class CWeightsGrid : public CSqp {
public:
    // Strides of the table: [2c][2c][weights] with c = 10 and 5 weights.
    static constexpr int kCells = 20;
    static constexpr int kWeights = 5;
    using Table = double[kCells][kCells][kWeights];

    // The shipped table: cell (i, j) holds the weights of the position
    // ((i - 10) / 10, (j - 10) / 10), the output of Initialize.
    static const Table m_dWeights;

    CWeightsGrid();
    ~CWeightsGrid() override;

    // Five weights for the normalised position (x, y), bilinear between the
    // four nearest cells (the last row held beyond 0.9, the first two
    // extrapolated below -1). A non-finite coordinate reads as 0 (the
    // centre) so no index leaves the table.
    void GetWeights(double x, double y, double* out) const;
    // Fits the whole table with the optimiser into this grid's own copy
    // (the shipped table stays as it is); GetWeights reads the fit after.
    void Initialize();
    // Nothing to do: the shipped table is static data.
    void FastInitialize() {}
    // Sets the five reference positions.
    void InitSpines();
    // One cell's fit: the weights w must sum to 1 and reproduce the target
    // point; a spine far from the target costs its squared distance.
    void ObjectiveFunction(double& f, double* g, const double* w) override;
    // Writes the table in use as the text "weightsgrid.txt" (an initialiser
    // of the table) into the user's folder; false when there is none or the
    // file cannot be written.
    bool Serialize() const;
    // The same into the given folder (ending with "/").
    bool Serialize(const std::string& folder) const;
    // The table text Serialize writes.
    std::string SerializedText() const;

    // The table GetWeights reads (the shipped one until Initialize).
    const Table& Weights() const { return *table_; }
    int WeightCount() const { return m_nWeights; }
    int HalfResolution() const { return m_nHalfResolution; }

private:
    int m_nWeights = kWeights;
    int m_nHalfResolution = kCells / 2;
    double m_target[4] = {0.0, 0.0, 0.0, 1.0};
    double m_spines[kWeights][4] = {};
    struct FittedTable {
        Table weights;
    };
    std::unique_ptr<FittedTable> fitted_;
    const Table* table_ = &m_dWeights;
};

} // namespace Zantiq::Orvella::Brush
