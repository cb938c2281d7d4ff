// Fractal textures by spectral synthesis: a square spectrum of power-law
// amplitudes and random phases, shaped by a soft band window and a stretched,
// rotated radius, transformed back and turned into height, slope-direction or
// slope pixels, into a preview array or row by row into a picture. Main thread.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>
#include <functional>
#include <vector>

struct fftwf_plan_s;

namespace Zantiq::Orvella::Imaging {

// The least feature size and thinness a pattern is made with: below it the
// band window's lowest frequency and the stretched radius grow without bound.
inline constexpr float kSmallestFractalFraction = 0.015625f;
// The edges a pattern may have.
inline constexpr int kSmallestFractalEdge = 2;
inline constexpr int kLargestFractalEdge = 2048;

// The output kinds: grey height; slope direction in red over the height in
// green and blue; slope direction, horizontal and vertical slope.
enum FractalKind : short { kFractalHeight = 1, kFractalHeightAndDirection = 2, kFractalSlopes = 3 };

struct FractalSettings {
    float power = -1.5f;      // spectral exponent, -3 .. 1
    float featureSize = 1.0f; // 0 .. 1: the lowest frequency kept is 1 / featureSize
    float angle = 0.0f;       // radians, of the stretch
    float thinness = 1.0f;    // 0 .. 1: below 1 vertical frequencies count more
    float softness = 0.0f;    // 0 .. 1: pulls the band's upper edge down to the lowest
    short kind = kFractalHeight;
};

// Whether a pattern can be made from the settings: every number finite and
// in its range (power -3 .. 1, the fractions 0 .. 1, the angle within ±2π),
// the kind 1 to 3.
bool fractal_settings_valid(const FractalSettings& s);

// Makes patterns; keeps the transform's FFTW plans between patterns of one
// edge (each plan made once per edge and memory alignment).
class FractalSynthesis {
public:
    // The columns the transform's column pass holds in its buffer at once
    // (fewer for a smaller edge): few enough that the block stays in the
    // processor's own cache while FFTW transforms it, enough that each row
    // of the spectrum is read and written a few cache lines at a time.
    static constexpr int kColumnsAtOnce = 64;

    FractalSynthesis() = default;
    FractalSynthesis(const FractalSynthesis&) = delete;
    FractalSynthesis& operator=(const FractalSynthesis&) = delete;
    virtual ~FractalSynthesis();

    // Makes an n x n pattern (n a power of two, 2 to 2048), drawing its phases
    // from the program's random stream. In preview mode it goes into
    // `previewPixels` (n * n words) and nothing is reported; otherwise row by
    // row into `target`'s pixels under progress reports the user may cancel.
    // Feature size and thinness below kSmallestFractalFraction count as it.
    // False, with an alert when memory or the picture's store failed, when
    // nothing (or, cancelled, not all) was made; settings that are not valid
    // make nothing.
    bool make(const FractalSettings& settings, int n, Picture::picture* target, bool preview,
              uint32_t* previewPixels);

    // In-place complex transform of n interleaved (re, im) floats, n a power
    // of two, scaled by 1 / sqrt(n); `forward` false takes the positive
    // exponent. False when FFTW could not plan it (nothing done).
    bool four1(float* data, int n, bool forward);
    // The two-dimensional transform back of an n x n spectrum in place, with
    // the positive exponent and scaled by 1 / n: every row, then every column,
    // through a buffer of kColumnsAtOnce columns; `progress` hears the
    // fraction done. False, with the spectrum partly transformed, when the
    // buffer or a plan could not be made. A subclass may put another
    // transform of the same contract in its place.
    virtual bool transformBack(float* spectrum, int n, const std::function<void(double)>& progress);

private:
    struct Plan {
        fftwf_plan_s* plan = nullptr;
        int n = 0, alignment = -1, sign = 0;
    };
    // One transform of n values in place at `data` with the exponent's sign,
    // through the kept plan, made again when that is of another edge, sign or
    // alignment; false when FFTW cannot plan it.
    static bool transformOne(Plan& kept, float* data, int n, int sign);
    Plan mOne, mRows, mColumns;
};

} // namespace Zantiq::Orvella::Imaging
