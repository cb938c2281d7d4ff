// The four tone curves of Correct Colours (red, green, blue and a master
// applied after them) and the ways the user reshapes them: a smooth drag of
// one point, freehand drawing, five spline handles, brightness and contrast,
// and black and white points; and the transfer tables the curves make.
// Main thread.
#pragma once

#include <array>
#include <cstdint>

namespace Zantiq::Orvella::Imaging {

inline constexpr int kCurveLevels = 256;
inline constexpr int kSplineHandles = 5;

// One channel's curve. `levels` drives the tables; `curve` keeps the finer
// 16.16 value (1.0 = 65536) that a drag starts from and may leave 0..1.
struct CorrectionCurve {
    int16_t brightness = 50; // 0..100, 50 neutral
    int16_t contrast = 50;   // 0..100, 50 neutral
    std::array<int16_t, kSplineHandles> offsets{}; // percent, -100..100, at 0, 1/4, 1/2, 3/4, 1
    int16_t reserved = 0;
    std::array<int32_t, kCurveLevels> curve{};
    std::array<int16_t, kCurveLevels> levels{};
};

enum CurveChannel : int16_t { kCurveRed = 0, kCurveGreen = 1, kCurveBlue = 2, kCurveMaster = 3 };
using CorrectionCurves = std::array<CorrectionCurve, 4>;

// The four 256-entry transfer tables, in the order red, green, blue, alpha.
struct CorrectionTables {
    std::array<std::array<uint8_t, kCurveLevels>, 4> table{};
    static CorrectionTables identity();
    bool operator==(const CorrectionTables&) const = default;
};

// The identity: levels[i] = i, curve[i] = i/255 in 16.16, both settings 50,
// every offset 0.
void set_unit_curve(CorrectionCurve& c);
// Rebuilds the curve from its brightness and contrast.
void set_bc_curve(CorrectionCurve& c);
// Rebuilds the curve as the natural cubic spline through its five handles.
void spline_update(CorrectionCurve& c);
// A straight segment from (x1, level1) to (x2, level2); nothing when x1 = x2.
// The ends are input levels 0..255 and output levels.
void pencil_line(CorrectionCurve& c, int x1, int level1, int x2, int level2);
// Sets one input level's output to 255 - y (y counted from the top).
void freehand_spot(CorrectionCurve& c, int x, int y);
// Draws the black and white points (0RGB words) into the red, green and blue
// curves.
void draw_black_white_points(CorrectionCurves& curves, uint32_t black, uint32_t white);
// The transfer tables of four curves: each colour through its own curve and
// then the master; alpha through the master alone.
CorrectionTables correction_tables(const CorrectionCurves& curves);

// Per-channel counts of the red, green and blue bytes of a region.
struct ChannelHistograms {
    std::array<std::array<int32_t, kCurveLevels>, 3> count{};
    int64_t total = 0;
};
// The automatic black and white points (0RGB words) of the counts: per
// channel the levels that leave fewer than one pixel in 200 beyond them.
// Fewer than 200 pixels give black 0 and white 255.
void automatic_points(const ChannelHistograms& h, uint32_t& black, uint32_t& white);

// The state of editing the curves with the mouse: the curve being dragged
// and where the drag started, the last freehand point, the black and white
// points. One lives as long as the curves are edited.
class CurveEditor {
public:
    enum Phase : int16_t { kDown = 0, kDrag = 1, kUp = 2 };

    // Drag a point with a smooth fall-off of `radius` levels (at least 1).
    // On mouse down it answers the curve's level at x (the start level).
    int16_t drag(CorrectionCurve& c, int16_t phase, int x, int y, int radius);
    // Freehand: a spot, or a straight segment from the last point (with
    // Shift on mouse down).
    void freehand(CorrectionCurve& c, int16_t phase, int x, int y, bool shift);
    // Spline handles. On mouse down it picks the handle within 3 levels of
    // x and answers it, or -1 when none is hit; later steps move `handle`.
    int16_t spline(CorrectionCurve& c, int16_t phase, int x, int y, int16_t handle);
    // Ends a drag of method 1.
    void end_drag() { mMoving = nullptr; }

    uint32_t blackPoint = 0;
    uint32_t whitePoint = 0x00FFFFFF;

private:
    std::array<int32_t, kCurveLevels> mSaved{};
    CorrectionCurve* mMoving = nullptr;
    int16_t mMovingX = 0, mMinIndex = 0, mMaxIndex = 0, mRadius = 128, mStartLevel = 0;
    int16_t mLastLevel = 0;
    int16_t mLastFreehandX = -1, mLastFreehandY = -1;
};

} // namespace Zantiq::Orvella::Imaging
