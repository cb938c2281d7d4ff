// The rake passes of Apply Marbling: one pass (a step) as the dialog edits it
// and a recipe stores it, the tables a run builds from it, the mapping of a
// destination position back through the steps, and the resampling of a
// rectangle's rows from a copy of the picture held in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/displacement_sampling.h"

namespace Zantiq::Orvella::Effects {

// One rake pass. The default values are the dialog's starting step.
struct MarbleStep {
    std::array<uint8_t, 8> reservedHead{}; // carried, never read
    uint8_t horizontal = 1;                // 1: pulls along rows; 0: along columns
    uint8_t padding = 0;
    float waviness = 0.5f;   // tine path amplitude, in tine spacings, 0 to 10
    float wavelength = 0.25f; // of the tine paths, share of the pull extent, 0 to 1
    float phase = 0.0f;      // in whole wave periods
    float spacing = 0.17f;   // between tines, share of the extent across the pull, 0 to 1
    float pull = 0.5f;       // in tine spacings, signed, -10 to 10
    float offset = 0.0f;     // of the comb, share of the spacing, 0 to 1
    std::array<uint8_t, 14> reservedTail{}; // carried, never read

    bool operator==(const MarbleStep&) const = default;
};

// The bytes of a step a recipe keeps, little-endian floats at even offsets.
inline constexpr size_t kMarbleStoredStepBytes = 42;
void pack_marble_step(const MarbleStep& step, uint8_t* out);
// The step of 42 stored bytes; the rest of its tail is zero.
MarbleStep unpack_marble_step(const uint8_t* in);

// Whether a step's values lie in what a run takes: spacing, offset and
// wavelength 0 to 1, waviness 0 to 10, pull -10 to 10, a finite phase (NaN
// fails everything).
bool marble_step_in_range(const MarbleStep& step);
// The same and drawable: a spacing of at least kMarbleLeastSpacing and a
// wavelength above zero.
inline constexpr float kMarbleLeastSpacing = 0.0001f;
bool marble_step_runnable(const MarbleStep& step);

// The steps of a list a run applies: a single step, else all but element 0
// (the dialog's placeholder).
std::vector<MarbleStep> applied_marble_steps(const std::vector<MarbleStep>& steps);

// A step made ready for a run: its values scaled as the mapping uses them and
// its two tables.
struct PreparedMarbleStep {
    bool horizontal = true;
    float waviness = 0, pull = 0, offset = 0, inverseSpacing = 0;
    std::vector<double> rake; // 1024 entries of the pull profile
    std::vector<double> wave; // 8192 entries of the tine path
};
inline constexpr int kMarbleRakeEntries = 1024, kMarbleWaveEntries = 8192;

// False when a table cannot be had (out holds nothing then).
bool prepare_marble_steps(const std::vector<MarbleStep>& applied, std::vector<PreparedMarbleStep>& out);

// One prepared step's mapping of (x, y), in its own axes: x along the pull.
void marble_func(const PreparedMarbleStep& step, double x, double y, double& xOut, double& yOut);
// The normalised position (u across, v down) taken through every step in order.
void marble_through(const std::vector<PreparedMarbleStep>& steps, double& u, double& v);
// The same for `count` points at once (u[i], v[i]), step by step across them
// so that one point's lookups need not wait for another's (a vector form maps
// sixteen side by side); each point's answer is exactly the one-point form's.
// Any count: the run hands it a whole row, kMarbleBatch is the least that suits.
void marble_through(const std::vector<PreparedMarbleStep>& steps, int count, double* u, double* v);
inline constexpr int kMarbleBatch = 8;

// Sampling modes of a run.
inline constexpr int16_t kMarbleNearest = 1, kMarbleBilinear = 2, kMarbleAdaptiveNearest = 3,
                         kMarbleAdaptiveBilinear = 4;

// The rows of a rectangle (left, top, width, height in picture pixels)
// resampled through prepared steps from a plane of the whole picture. Rows
// may be asked in any order; the adaptive modes' stretch is measured against
// the row above, computed again when that row was not the last one made.
class MarbleRowPass {
public:
    MarbleRowPass(const std::vector<PreparedMarbleStep>& steps, const Imaging::SamplePlane& source, int16_t quality,
                  int left, int top, int width, int height);
    // Row `row` (picture coordinates, top to top + height - 1) into out[0 .. width).
    void row(int row, uint32_t* out);

private:
    void sourcePosition(double cu, double cv, double& sx, double& sy) const;
    uint32_t sample(double sx, double sy, bool bilinear) const;
    uint32_t supersample(double cu, double cv, int nx, int ny, bool bilinear) const;
    void positionsOf(int row, std::vector<double>& xs, std::vector<double>& ys) const;
    // The row's bilinear samples at mRowX, mRowY through the row sampler;
    // false (nothing made) when a position lies beyond 32-bit 16.16.
    bool bilinearRow(uint32_t* out);

    const std::vector<PreparedMarbleStep>& mSteps;
    Imaging::SamplePlane mSource;
    int16_t mQuality;
    int mLeft, mTop, mWidth, mHeight;
    std::array<double, 9> mStartH{}, mStepH{}, mStartV{}, mStepV{};
    std::vector<double> mAboveX, mAboveY, mRowX, mRowY;
    std::vector<int32_t> mSampleX, mSampleY;
    int mLastRow;
};

} // namespace Zantiq::Orvella::Effects
