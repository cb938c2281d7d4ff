// Reshaping the Correct Colours curves and making their transfer tables.
#include "imaging/color_correction_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/classic/fix_math.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// A 16.16 curve value as a level, rounded and held to 0..255.
int16_t CorrectionCurveLevel(int32_t v) {
    // Worked in 64 bits since a drag can leave v outside 0 to 1. The 32768 rounds: v = 32768 gives
    // 8388608 >> 16 = 128.
    const int64_t sum = int64_t(v) * 255 + 32768;
    if (sum < 0) return 0;
    return int16_t(std::min<int64_t>(sum >> 16, 255));
}

int16_t CorrectionOutputLevel(int y) { return int16_t(255 - y); }

int CorrectionInputIndex(int x) { return std::clamp(x, 0, kCurveLevels - 1); }

} // namespace

CorrectionTables CorrectionTables::identity() {
    CorrectionTables t;
    for (auto& table : t.table)
        for (int i = 0; i < kCurveLevels; ++i) table[size_t(i)] = uint8_t(i);
    return t;
}

void set_unit_curve(CorrectionCurve& c) {
    c.brightness = 50;
    c.contrast = 50;
    c.offsets.fill(0);
    for (int i = 0; i < kCurveLevels; ++i) {
        c.levels[size_t(i)] = int16_t(i);
        c.curve[size_t(i)] = FixRatio(int16_t(i), 255);
    }
}

void set_bc_curve(CorrectionCurve& c) {
    // Settings of 0 and 100 give about e^-1.386 and e^1.386, a quarter and 4. Brightness is
    // negated below: above 50 its power falls under 1, which lifts the levels between the ends.
    const double con_exp = (c.contrast - 50) * 0.02772, bri_exp = (c.brightness - 50) * 0.02772;
    if (con_exp == 0 && bri_exp == 0) {
        for (int i = 0; i < kCurveLevels; ++i) {
            c.levels[size_t(i)] = int16_t(i);
            c.curve[size_t(i)] = FixRatio(int16_t(i), 255);
        }
        return;
    }
    const double con = std::exp(con_exp), bri = std::exp(-bri_exp);
    double x = 0.0;
    for (int i = 0; i < kCurveLevels; ++i) {
        const double e = std::pow(x, bri);
        // Two mirrored power curves meeting at 0.5. With contrast 100 (con about 4) e = 0.25 gives
        // 0.5 x 0.5^4 = 0.031 and e = 0.75 gives 0.969.
        const double g = e < 0.5 ? 0.5 * std::pow(2 * e, con) : 1 - 0.5 * std::pow(2 * (1 - e), con);
        c.curve[size_t(i)] = int32_t(g * 65536 + 0.5);
        c.levels[size_t(i)] = int16_t(g * 255 + 0.5);
        x += 0.00392156862745098;
    }
}

void spline_update(CorrectionCurve& c) {
    constexpr int n = kSplineHandles;
    double xs[n], ys[n], s[n] = {}, u[n] = {};
    for (int j = 0; j < n; ++j) {
        xs[j] = j * 0.25;
        ys[j] = xs[j] + c.offsets[size_t(j)] / 100.0;
    }
    // The natural spline's second derivatives (0 at both ends).
    for (int i = 1; i < n - 1; ++i) {
        // Forward sweep of the tridiagonal system: until the loop below replaces them, s holds
        // elimination factors, not second derivatives, and u the reduced right-hand sides.
        const double sig = (xs[i] - xs[i - 1]) / (xs[i + 1] - xs[i - 1]);
        const double p = sig * s[i - 1] + 2.0;
        s[i] = (sig - 1.0) / p;
        u[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) - (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]);
        u[i] = (6.0 * u[i] / (xs[i + 1] - xs[i - 1]) - sig * u[i - 1]) / p;
    }
    s[n - 1] = 0.0;
    // Back substitution has to run right to left, as each s[k] needs the finished s[k + 1].
    for (int k = n - 2; k >= 0; --k) s[k] = s[k] * s[k + 1] + u[k];
    for (int k = 0; k < kCurveLevels; ++k) {
        const double x = k / 255.0;
        int lo = 0, hi = n - 1;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (x < xs[mid]) hi = mid;
            else lo = mid;
        }
        const double h = xs[hi] - xs[lo], a = (xs[hi] - x) / h, b = (x - xs[lo]) / h;
        double v = a * ys[lo] + b * ys[hi] + ((a * a * a - a) * s[lo] + (b * b * b - b) * s[hi]) * h * h / 6.0;
        // The spline can swing past 0 or 1 between handles, and a handle itself can lie there:
        // offset 100 at x = 1 is 2.0.
        v = std::clamp(v, 0.0, 1.0);
        c.curve[size_t(k)] = int32_t(v * 65536 + 0.5);
        c.levels[size_t(k)] = int16_t(v * 255 + 0.5);
    }
}

void pencil_line(CorrectionCurve& c, int x1, int level1, int x2, int level2) {
    x1 = CorrectionInputIndex(x1);
    x2 = CorrectionInputIndex(x2);
    // Tested after the clamping, so two ends beyond the same edge draw nothing either, and the
    // slope never divides by 0.
    if (x1 == x2) return;
    const int lo = std::min(x1, x2), hi = std::max(x1, x2);
    const int ylo = x1 < x2 ? level1 : level2, yhi = x1 < x2 ? level2 : level1;
    const int32_t slope = FixRatio(int16_t(yhi - ylo), int16_t(hi - lo));
    // The half carried in u makes the shift round; curve takes it off again and divides by 255 x
    // 65536. From (0, 0) to (2, 1) the middle has u = 65536: level 1, curve 128.
    int32_t u = ylo * 65536 + 32768;
    for (int i = lo; i <= hi; ++i) {
        c.levels[size_t(i)] = int16_t(u >> 16);
        c.curve[size_t(i)] = int32_t((u - 32768) / 16711680.0 * 65536);
        u += slope;
    }
}

void freehand_spot(CorrectionCurve& c, int x, int y) {
    x = CorrectionInputIndex(x);
    const int16_t level = CorrectionOutputLevel(y);
    // An unchanged level leaves the finer curve value as it was instead of rounding it to a whole
    // level.
    if (c.levels[size_t(x)] == level) return;
    c.levels[size_t(x)] = level;
    c.curve[size_t(x)] = FixRatio(level, 255);
}

void draw_black_white_points(CorrectionCurves& curves, uint32_t black, uint32_t white) {
    for (int ch = 0; ch < 3; ++ch) {
        const int shift = 16 - 8 * ch;
        const int b = int((black >> shift) & 0xFF), w = int((white >> shift) & 0xFF);
        CorrectionCurve& c = curves[size_t(ch)];
        if (b != 0) pencil_line(c, 0, 0, b, 0);
        // Neighbouring lines share an end column, where the later one wins: with b = w = 100 this
        // one draws nothing and the next sets column 100 to 255, leaving a step.
        pencil_line(c, b, 0, w, 255);
        if (w != 255) pencil_line(c, w, 255, 255, 255);
    }
}

CorrectionTables correction_tables(const CorrectionCurves& curves) {
    CorrectionTables t;
    const auto& master = curves[kCurveMaster].levels;
    const auto through_master = [&](int16_t level) { return uint8_t(master[size_t(uint8_t(level))]); };
    for (int a = 0; a < kCurveLevels; ++a) {
        for (int ch = 0; ch < 3; ++ch) t.table[size_t(ch)][size_t(a)] = through_master(curves[size_t(ch)].levels[size_t(a)]);
        t.table[3][size_t(a)] = uint8_t(master[size_t(a)]);
    }
    return t;
}

void automatic_points(const ChannelHistograms& h, uint32_t& black, uint32_t& white) {
    const int64_t threshold = h.total / 200;
    black = 0;
    white = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const auto& count = h.count[size_t(ch)];
        int w = 255;
        int64_t above = 0; // pixels at levels j + 1 .. 255
        for (int j = 255; j >= 1; --j) {
            if (j < 255) above += count[size_t(j + 1)];
            // The count only grows as j falls, so the last j to pass is the lowest. Of 1000 pixels
            // (threshold 5), 3 at 255 and 4 at 254 give w = 254, since 7 lie above 253.
            if (above < threshold) w = j;
        }
        int b = 0;
        int64_t below = 0; // pixels at levels 0 .. k - 1
        for (int k = 0; k <= 255; ++k) {
            if (k > 0) below += count[size_t(k - 1)];
            if (below < threshold) b = k;
        }
        const int shift = 16 - 8 * ch;
        black |= uint32_t(b) << shift;
        white |= uint32_t(w) << shift;
    }
}

int16_t CurveEditor::drag(CorrectionCurve& c, int16_t phase, int x, int y, int radius) {
    if (phase == kDown) {
        const int xv = CorrectionInputIndex(x);
        mStartLevel = c.levels[size_t(xv)];
        mMoving = &c;
        mMovingX = int16_t(xv);
        mRadius = int16_t(std::max(radius, 1));
        mMinIndex = int16_t(std::max(xv - mRadius, 0));
        mMaxIndex = int16_t(std::min(xv + mRadius, 255));
        // Every later step adds to this copy, not to the curve it has just changed, so moves do
        // not pile up.
        mSaved = c.curve;
        return mStartLevel;
    }
    // Later steps work on the curve taken at mouse down and ignore c, so that curve must stay in
    // place until end_drag.
    if (!mMoving) return mStartLevel;
    const int16_t level = CorrectionOutputLevel(y);
    if (level == mLastLevel) return mStartLevel;
    mLastLevel = level;
    const int32_t ydelta = FixRatio(int16_t(level - mStartLevel), 255);
    for (int i = mMinIndex; i <= mMaxIndex; ++i) {
        const double t = std::abs(i - mMovingX) / double(mRadius);
        // Falls smoothly from 1 at the dragged level to 0 at the radius. With radius 10 and a move
        // of 20 levels, the point 5 away has t = 0.5, w = 0.5 and moves 10.
        const double w = 2 * t * t * t - 3 * t * t + 1;
        const int32_t v = mSaved[size_t(i)] + int32_t(std::trunc(w * (ydelta / 65536.0) * 65536 + 0.5));
        mMoving->curve[size_t(i)] = v;
        mMoving->levels[size_t(i)] = CorrectionCurveLevel(v);
    }
    return mStartLevel;
}

void CurveEditor::freehand(CorrectionCurve& c, int16_t phase, int x, int y, bool shift) {
    x = CorrectionInputIndex(x);
    // While dragging, a step to another column joins to the last point, which closes the gaps a
    // fast mouse leaves; a step within one column is a spot. The last point outlives mouse up, so
    // a later Shift click can join to it.
    const bool segment = phase == kDown
                             ? shift && mLastFreehandX != -1 && mLastFreehandY != -1 && x != mLastFreehandX
                             : x != mLastFreehandX && mLastFreehandX != -1;
    if (segment) pencil_line(c, mLastFreehandX, CorrectionOutputLevel(mLastFreehandY), x, CorrectionOutputLevel(y));
    else freehand_spot(c, x, y);
    mLastFreehandX = int16_t(x);
    mLastFreehandY = int16_t(y);
}

int16_t CurveEditor::spline(CorrectionCurve& c, int16_t phase, int x, int y, int16_t handle) {
    if (phase == kDown) {
        for (int16_t i = 0; i < kSplineHandles; ++i)
            if (64 * i - 3 <= x && x <= 64 * i + 3) return i;
        return -1;
    }
    if (handle < 0 || handle >= kSplineHandles) return handle;
    static constexpr int kHandleX[kSplineHandles] = {0, 64, 128, 192, 255};
    const int16_t level = CorrectionOutputLevel(y);
    if (level == mLastLevel) return handle;
    // 64 levels are a quarter of the range, hence 25 percent. Handle 2 at level 160 gives 32 x 25
    // / 64 = 12, the fraction dropped.
    const int16_t v = int16_t(std::clamp(int16_t((level - kHandleX[handle]) * 25 / 64), int16_t(-100), int16_t(100)));
    if (v != c.offsets[size_t(handle)]) {
        c.offsets[size_t(handle)] = v;
        spline_update(c);
    }
    mLastLevel = level;
    return handle;
}

} // namespace Zantiq::Orvella::Imaging
