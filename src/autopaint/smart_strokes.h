// Smart strokes: the clone source turned into a blurred luminance image,
// and strokes grown from a fixed scatter of start positions at right angles
// to its gradient, so that they run along edges and contours; pass by pass
// as the settings' smart-strokes style describes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "autopaint/autopainting.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::AutoPaint {

// The step between the stroke points handed to the stroke player: every
// `step`-th one. At least 1, also when the sampling makes it 0.
int SmartStrokeStep(int points, double sampling);
// The automatic size of the first automatic pass: the radius at which the
// start positions cover the picture, for a brush of `thinness`. A count or
// thinness of 0 or less counts as 1.
double SmartStrokeBaseSize(int cols, int rows, int samples, double thinness);

// The luminance of `count` words: (30 R + 59 G + 11 B + 50) / 100 of each.
void LuminanceOfWords(const uint32_t* words, int count, uint8_t* out);

// One start position as fractions of the picture's width (u) and height (v).
struct SmartStartPosition {
    double u = 0;
    double v = 0;
};

// One pass's parameters (lengths in units of the brush radius).
struct SmartStrokePass {
    int loops = 1;
    bool detailOnly = false;
    int16_t gradientThreshold = 15;
    double details = 0;
    double radius = 1;
    double avgLen = 5, minLen = 2, maxLen = 8, randLen = 0.25;
    double sampling = 0.25;
};

// One run over one luminance image: made for a run and dropped after it.
class SmartStrokeRun {
public:
    static constexpr int kMaxPoints = 1200;

    // `rows` x `cols` pixels, every luminance 0.
    SmartStrokeRun(int rows, int cols, std::vector<SmartStartPosition> samples);

    // Starts the run's own generator (uniform numbers in (0, 1)).
    void Seed(int start);
    double Uniform();

    int rows() const { return mRows; }
    int cols() const { return mCols; }
    // The luminance bytes, row by row.
    std::vector<uint8_t>& luminance() { return mLuma; }
    // Fills the luminance from the composited clone source:
    // (30 R + 59 G + 11 B + 50) / 100 of each pixel.
    void LoadLuminanceFromClone();
    // The disc mean of `radius` applied four times; false when the user
    // cancelled the progress report (the luminance is then part blurred).
    bool LowPass(float radius);
    // The luminance gradient at (u, v) over `distance` pixels: dx is minus
    // the horizontal difference, dy the vertical one (0 past the top);
    // false when their summed size is below `threshold` or both are 0.
    bool LoadGradient(double u, double v, double& dx, double& dy, int distance,
                      int threshold) const;
    // The first distance from `from` to `to` at which LoadGradient finds a
    // gradient, with its dx and dy; 0 when none does, dx and dy then those at
    // `to` (left alone when `to` is below `from`).
    int FirstGradient(double u, double v, int from, int to, int threshold, double& dx,
                      double& dy) const;
    // Keeps a copy of the luminance column by column, which FirstGradient
    // then reads in place instead of gathering the pixels above down the
    // rows; made again after the luminance changes.
    void KeepColumns();
    // One pass; the number of strokes painted. `cancelled` tells whether the
    // user stopped it.
    int DoStrokes(const SmartStrokePass& pass, bool& cancelled);

    // Paints one stroke: its points and the step; false when the player
    // aborted. The program's plays it through the recorded stroke.
    std::function<bool(const Utility::BrushSavePnt* points, int count, int step)> painter;
    // Asked before each stroke: true stops the pass. The program's asks the
    // auto-painting engine (its speed pause and its cancel test).
    std::function<bool()> stopRequested;

private:
    // LoadLuminanceFromClone straight from the tiles of a source read as its
    // pixels lie; false (the luminance then partly written) when the source
    // is composited, wrapped or transformed, or a tile cannot be had.
    bool LoadLuminanceInPlace();
    int LumaAt(int row, int col) const { return mLuma[size_t(row) * size_t(mCols) + size_t(col)]; }

    int mRows, mCols;
    int mRandom = 1;
    std::vector<SmartStartPosition> mSamples;
    std::vector<uint8_t> mLuma;
    std::vector<uint8_t> mColumns;
    int (*mGradientForm)(const uint8_t*, const uint8_t*, int, int, int) = nullptr;
    std::vector<Utility::BrushSavePnt> mStroke;
};

// The program's smart strokes, registered with the engine at start-up.
class ProgramSmartStrokes final : public ISmartStrokes {
public:
    bool available() override { return true; }
    int DoSmartStrokes(bool smartSettings, int passes) override;
};

// The start positions of the program's table; empty when it is missing.
std::vector<SmartStartPosition> SmartStartPositions();

// Registers the program's smart strokes and takes them away again.
void AttachSmartStrokes();
void DetachSmartStrokes();

} // namespace Zantiq::Orvella::AutoPaint
