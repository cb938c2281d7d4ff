// The weights grid: bilinear lookup in the fitted table, the per-cell fit
// with the optimiser, and the table's text dump.
#include "brush/particles/deformable/weights_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Brush {

namespace {

// Reference spines: the four corners of [-1, 1]^2, then the centre.
constexpr double kSpinePositions[CWeightsGrid::kWeights][4] = {
    {-1.0, -1.0, 0.0, 1.0}, {-1.0, 1.0, 0.0, 1.0}, {1.0, 1.0, 0.0, 1.0}, {1.0, -1.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 1.0}};

// The cell index of a grid coordinate, clamped to the table.
int cell_index(double f, int last) {
    // Compared as doubles before the cast, because converting a value outside the int range is
    // undefined.
    const double cell = std::floor(f);
    if (cell <= 0.0) return 0;
    if (cell >= double(last)) return last;
    return int(cell);
}

} // namespace

CWeightsGrid::CWeightsGrid() = default;
CWeightsGrid::~CWeightsGrid() = default;

void CWeightsGrid::InitSpines() {
    for (int k = 0; k < kWeights; ++k)
        for (int a = 0; a < 4; ++a) m_spines[k][a] = kSpinePositions[k][a];
}

// With c = 10 the range [-1, 1] maps to 0..20: x = 0.25 gives fx = 12.5, so i = 12 and tx = 0.5,
// an even mix of rows 12 and 13.
void CWeightsGrid::GetWeights(double x, double y, double* out) const {
    if (!std::isfinite(x)) x = 0.0;
    if (!std::isfinite(y)) y = 0.0;
    const int c = m_nHalfResolution;
    const int last = 2 * c - 1;
    const double fx = (x + 1.0) * c;
    const double fy = (y + 1.0) * c;
    const int i = cell_index(fx, last);
    const int j = cell_index(fy, last);
    const int i1 = std::min(i + 1, last);
    const int j1 = std::min(j + 1, last);
    // Not clamped: in the last cell both neighbours are the same row, so tx cancels out and the
    // row is held, while below -1 tx goes negative and extrapolates.
    const double tx = fx - i;
    const double ty = fy - j;
    const Table& W = *table_;
    for (int k = 0; k < kWeights; ++k) {
        out[k] = (1.0 - tx) * (1.0 - ty) * W[i][j][k] + tx * (1.0 - ty) * W[i1][j][k] +
                 (1.0 - tx) * ty * W[i][j1][k] + tx * ty * W[i1][j1][k];
    }
}

// Both g values are equalities for the solver, and g[1] folds the three coordinate misses into one
// squared distance. At the all-zero start f is 0, g[0] is -1 and g[1] is the target's squared
// length, so only the constraints pull the weights away from 0.
void CWeightsGrid::ObjectiveFunction(double& f, double* g, const double* w) {
    f = 0.0;
    double sum = 0.0;
    double reproduced[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < m_nWeights; ++k) {
        double distance2 = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double d = m_spines[k][a] - m_target[a];
            distance2 += d * d;
            reproduced[a] += w[k] * m_spines[k][a];
        }
        f += w[k] * w[k] * distance2;
        sum += w[k];
    }
    g[0] = sum - 1.0;
    double miss2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double d = reproduced[a] - m_target[a];
        miss2 += d * d;
    }
    g[1] = miss2;
}

// Spines and problem sizes must be set before the first Sqp, and m_target before each one, since
// ObjectiveFunction reads them from the members.
void CWeightsGrid::Initialize() {
    const int c = m_nHalfResolution;
    std::vector<double> unknowns(m_nWeights);
    InitSpines();
    CSqp::Initialize(uint64_t(m_nWeights), 2, 0, 200, 0.01);
    auto fitted = std::make_unique<FittedTable>();
    for (int i = 0; i < 2 * c; ++i) {
        const double gx = (i - c) * (1.0 / c);
        for (int j = 0; j < 2 * c; ++j) {
            const double gy = (j - c) * (1.0 / c);
            m_target[0] = gx;
            m_target[1] = gy;
            m_target[2] = 0.0;
            m_target[3] = 1.0;
            // Each fit starts from zero, so a cell's result does not depend on the cells before
            // it.
            std::fill(unknowns.begin(), unknowns.end(), 0.0);
            // A cell whose fit stops short keeps the solver's last point.
            Sqp(unknowns.data());
            for (int k = 0; k < m_nWeights; ++k) fitted->weights[i][j][k] = unknowns[k];
        }
    }
    // Only a complete table is put into use. On a repeated call this assignment frees the table
    // that table_ still points to, so the pointer must be reset straight after.
    fitted_ = std::move(fitted);
    table_ = &fitted_->weights;
}

std::string CWeightsGrid::SerializedText() const {
    const int c = m_nHalfResolution;
    const Table& W = *table_;
    std::string text = "{\n";
    char number[64];
    for (int i = 0; i < 2 * c; ++i) {
        text += "{ ";
        for (int j = 0; j < 2 * c; ++j) {
            text += "{ ";
            for (int k = 0; k < m_nWeights; ++k) {
                if (k > 0) text += ", ";
                std::snprintf(number, sizeof number, "%3.8f", W[i][j][k]);
                text += number;
            }
            text += j < 2 * c - 1 ? "}, \n" : " }\n";
        }
        text += i < 2 * c - 1 ? "}, \n" : " }\n";
    }
    text += "}";
    return text;
}

bool CWeightsGrid::Serialize(const std::string& folder) const {
    std::ofstream file(folder + "weightsgrid.txt", std::ios::out | std::ios::trunc);
    if (!file) return false;
    file << SerializedText();
    // Closed before the test so that an error in writing out the buffered text still shows in the
    // result.
    file.close();
    return bool(file);
}

bool CWeightsGrid::Serialize() const {
    const std::wstring folder = _AppServices()->getUserFolderPath();
    if (folder.empty()) return false;
    return Serialize(w_to_utf8(folder));
}

} // namespace Zantiq::Orvella::Brush
