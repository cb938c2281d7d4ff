// The separation tables of one printing device and the conversions through
// them: trilinear interpolation in the device's RGB to ink grid, and the
// Neugebauer equations from ink coverages back to monitor RGB.
#include "colormgmt/separations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "platform/classic/memory.h"
#include "prefs/record_store.h"
#include "prefs/record_store_locations.h"
#include "resources/alerts.h"
#include "resources/localized_resources.h"
#include "resources/string_lists.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// A device record and its matrix record are turned into lookup tables by setup_seps, and the
// conversions then work from those tables. setupFromStore fetches the two records and calls it,
// while the free functions at the end work on one shared instance. On the way to ink, separate
// interpolates amounts that already carry the transfer curves and ink limits. On the way back,
// unconvert turns ink bytes into coverages through the density tables, and neugebauer mixes the
// overprint colours by area. mReady guards both directions, and the one-entry caches have to be
// reset whenever the tables change.
constexpr short kAlertNoMatrix = 157, kAlertNoDevice = 158;
constexpr short kPrintableDeviceList = 1, kPrintableDeviceIndex = 190;
constexpr int kCurveEntries = 513;

// The default monitor: Y, x, y of red, green, blue and white.
constexpr double kDefaultCalibration[12] = {0.24146, 0.607, 0.348, 0.65814, 0.278, 0.598,
                                            0.11966, 0.144, 0.063, 1.02568, 0.313, 0.329};

// A model value to a 16-bit table entry; what is not a number counts as 0.
int16_t saturated16(double value) {
    // NaN is the one value unequal to itself. It has to go before the cast, as does anything
    // outside the 16-bit range, because converting such a double to an integer is undefined.
    if (!(value == value)) return 0;
    return int16_t(std::clamp(value, -32768.0, 32767.0));
}

// The weight f is a fraction of 32768, so 16384 is halfway: from 0 to 4096 it gives 2048. Table
// weights stop at 32767, so the result comes close to b without reaching it by weight alone.
inline int lerp16(int a, int b, int f) { return a + ((b - a) * f >> 15); }

}  // namespace

// ---- the monitor model ----

void MonitorModel::cie_init(const double* calibration) {
    const double* c = calibration ? calibration : kDefaultCalibration;
    const double xr = c[1], yr = c[2], xg = c[4], yg = c[5], xb = c[7], yb = c[8];
    const double Yw = c[9], xw = c[10], yw = c[11];
    // The three S factors solve for the amounts of the primaries that add up to the white point
    // (Cramer's rule), with k holding the shared divisor and the scale to the white's Y. RGB (1,
    // 1, 1) therefore lands on the calibrated white, and whiteY() returns Yw up to rounding.
    const double k = Yw / ((xr * (yg - yb) + xg * (yb - yr) + xb * (yr - yg)) * yw);
    const double Sr = (yb * xg - yg * xb + (yg - yb) * xw - (xg - xb) * yw) * k;
    const double Sg = ((yb - yr) * xw - yb * xr + yr * xb - (xb - xr) * yw) * k;
    const double Sb = (yg * xr - yr * xg + (yr - yg) * xw - (xr - xg) * yw) * k;
    R2C = {{{xr * Sr, xg * Sg, xb * Sb},
            {yr * Sr, yg * Sg, yb * Sb},
            {(1 - xr - yr) * Sr, (1 - xg - yg) * Sg, (1 - xb - yb) * Sb}}};
    const auto& m = R2C;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A matrix that is (nearly) singular, or not a number, has no inverse.
    if (!(det <= -0.0001 || det >= 0.0001)) return;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Cofactor of the transposed position, over the determinant.
            const int r0 = (col + 1) % 3, r1 = (col + 2) % 3, c0 = (row + 1) % 3, c1 = (row + 2) % 3;
            // The indices wrap around cyclically, which already gives each cofactor its sign, so
            // no alternating plus and minus is needed.
            C2R[row][col] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
}

void MonitorModel::rgbtocie(const double rgb[3], double Yxy[3]) const {
    double XYZ[3];
    for (int i = 0; i < 3; ++i)
        XYZ[i] = R2C[i][0] * rgb[0] + R2C[i][1] * rgb[1] + R2C[i][2] * rgb[2];
    const double sum = XYZ[0] + XYZ[1] + XYZ[2];
    Yxy[0] = XYZ[1];
    // Black has no chromaticity; the test keeps 0 / 0 from putting NaN into x and y.
    Yxy[1] = sum == 0 ? 0 : XYZ[0] / sum;
    Yxy[2] = sum == 0 ? 0 : XYZ[1] / sum;
}

void MonitorModel::cietorgb(const double Yxy[3], double rgb[3]) const {
    // No light, or a chromaticity with no y, is black.
    if (Yxy[0] == 0 || Yxy[2] == 0) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    const double XYZ[3] = {Yxy[1] * Yxy[0] / Yxy[2], Yxy[0], (1 - Yxy[1] - Yxy[2]) * Yxy[0] / Yxy[2]};
    // The result is not limited to 0 to 1: a colour outside the monitor's gamut gives negative or
    // too large components, which clip_rgb_space deals with.
    for (int i = 0; i < 3; ++i)
        rgb[i] = C2R[i][0] * XYZ[0] + C2R[i][1] * XYZ[1] + C2R[i][2] * XYZ[2];
}

void clip_rgb_space(double rgb[3]) {
    // Negative components are removed by adding the same amount to all three, then the triple is
    // scaled so that its maximum is the earlier one, or 1 if the lifted maximum exceeds 1. For
    // example (-0.1, 0.4, 0.5) is lifted to (0, 0.5, 0.6) and scaled by 0.5 / 0.6 to about (0,
    // 0.42, 0.5). If no component was positive, the earlier maximum counts as 0 and the result is
    // black.
    const double before = std::max({rgb[0], rgb[1], rgb[2], 0.0});
    const double lowest = std::min({rgb[0], rgb[1], rgb[2], 0.0});
    if (lowest < 0)
        for (int i = 0; i < 3; ++i)
            rgb[i] -= lowest;
    const double after = std::max({rgb[0], rgb[1], rgb[2], 0.0});
    double scale = 1;
    if (after > 1)
        scale = 1 / after;
    else if (before < after)
        scale = before / after;
    for (int i = 0; i < 3; ++i)
        rgb[i] *= scale;
}

void MonitorModel::color_set_rgb(const std::array<double, 3>* Yxy, std::array<double, 3>* rgb, size_t count,
                                 bool white, bool black, bool clip) const {
    double largest = -1000, smallest = 1000;
    // Bit n of an index means that ink n is printed, so 0 is bare paper and 7 is cyan, magenta and
    // yellow together. Only entries from 7 on compete for darkest; with eight colours that leaves
    // 7 itself.
    size_t brightest = 0, darkest = count > 7 ? 7 : 0;
    for (size_t i = 0; i < count; ++i) {
        if (Yxy[i][0] > largest) largest = Yxy[i][0], brightest = i;
        if (i >= 7 && Yxy[i][0] < smallest) smallest = Yxy[i][0], darkest = i;
    }
    const double top = whiteY();
    for (size_t i = 0; i < count; ++i) {
        double scaled[3] = {Yxy[i][0], Yxy[i][1], Yxy[i][2]};
        // Only Y is rescaled; x and y stay. Clipping scales in proportion, so the brightest colour
        // gets the monitor's white Y. Without clipping the range is stretched, so that the
        // smallest Y found becomes 0 as well.
        if (clip) {
            if (largest != 0) scaled[0] = scaled[0] * top / largest;
        } else if (largest != smallest) {
            scaled[0] = (scaled[0] - smallest) * top / (largest - smallest);
        }
        cietorgb(scaled, rgb[i].data());
        if (clip) clip_rgb_space(rgb[i].data());
    }
    if (!clip || count == 0) return;
    // The end points are set outright, since paper or ink with a tint of its own would not come
    // out as exact white or black. Without clipping, the white and black flags have no effect.
    if (white) rgb[brightest] = {1, 1, 1};
    if (black) rgb[darkest] = {0, 0, 0};
}

double table_func(const TransferTable& table, double x) {
    const int n = table.count;
    // Far outside the samples the curve is a straight line anyway; the bound
    // keeps the index an int.
    const double u = std::clamp((x - table.origin) / table.step, -1e6, 1e6);
    const int i = int(u);
    const double t = u - i;
    auto sample = [&](int index) {
        // Positions beyond either end continue the line through the last two samples there, so the
        // table needs at least two samples.
        if (index < 0) return table.samples[0] + (0 - index) * (table.samples[0] - table.samples[1]);
        if (index > n - 1)
            return table.samples[n - 1] + (index - (n - 1)) * (table.samples[n - 1] - table.samples[n - 2]);
        return table.samples[size_t(index)];
    };
    // The spline is drawn towards its samples without passing through them: at t = 0 the value is
    // two thirds of g plus a sixth of each neighbour. Neighbours 0 and 0 around a 6 give 4, while
    // the evenly rising 0, 6, 12 gives 6.
    const double e = sample(i - 1), g = sample(i), h = sample(i + 1), l = sample(i + 2);
    return t * ((h - e) * 0.5 + (((g - h) * 0.5 + 0.16666667 * (l - e)) * t - g + (e + h) * 0.5) * t) +
           0.66666667 * g + 0.16666667 * (e + h);
}

// ---- the tables ----

Separations& Separations::instance() {
    static Separations separations;
    return separations;
}

// Readiness is withdrawn first and restored as the last step, so after a refusal the conversions
// decline to run even though older tables are still in memory. The grid size is checked here
// because separate reads the grid without any bounds check.
bool Separations::setup_seps(const DeviceRecord& device, const MatrixRecord& matrix, bool linearDensity,
                             bool noUndercolor) {
    mReady = false;
    if (matrix.points < kMinGridPoints || matrix.points > kMaxGridPoints ||
        matrix.grid.size() != size_t(matrix.points) * size_t(matrix.points) * size_t(matrix.points) * 4)
        return false;
    mMonitor.cie_init(matrix.calibration.data());
    mInks = (device.flags & kDeviceFourInks) ? 4 : 3;
    mPerInkTables = (device.flags & kDevicePerInkTables) != 0;
    mSeparatePrintStep = (device.flags & kDeviceSeparatePrintStep) != 0;
    mNoUndercolor = noUndercolor;

    // The overprint colours as the monitor shows them.
    const size_t primaries = size_t(1) << mInks;
    std::array<std::array<double, 3>, 16> rgb{};
    mMonitor.color_set_rgb(matrix.primaries.data(), rgb.data(), primaries, (matrix.flags & kMatrixNoWhitePrimary) == 0,
                           true, (matrix.flags & kMatrixClipPrimaries) != 0);
    mMatch = {};
    for (size_t i = 0; i < primaries; ++i)
        for (size_t c = 0; c < 3; ++c)
            mMatch[i][c] = saturated16(rgb[i][c] * 4096);

    if (matrix.flags & kMatrixGammaMap) {
        // The exponent is 1 / gamma with 16 fraction bits: a gamma of 2 gives 32768. The 1025
        // inputs j * 64 run from 0 to 65536, which is 0 to 1 in the same format.
        const int exponent = int(65536 / matrix.gamma + 0.5);
        for (int j = 0; j <= 1024; ++j) {
            const int u = j == 0 ? 0 : Utility::FixedPower(j * 64, exponent);
            mGammaMap[size_t(j)] = uint8_t(std::clamp((255 * int64_t(u) + 0x8000) >> 16, int64_t(0), int64_t(255)));
        }
    } else {
        for (int k = 0; k < 1024; ++k)
            mGammaMap[size_t(k)] = uint8_t((255 * k + 128) / 1024);
        mGammaMap[1024] = 255;
    }

    mPoints = matrix.points;
    const size_t n = size_t(mPoints);
    // Red varies slowest and blue fastest, with the four ink amounts of a node side by side. The
    // grid has four amounts per node even for a three-ink device.
    mRStep = n * n * 4;
    mGStep = n * 4;
    mBStep = 4;
    // Taking off 0.001 keeps component 255 just short of the last node, so the node above it
    // always exists for separate to read. With nine points, 255 maps to 7.999: index 7 and weight
    // 32735, not index 8 with nothing beyond it.
    const double step = ((mPoints - 1) - 0.001) / 255;
    for (size_t j = 0; j < 256; ++j) {
        const double p = double(j) * step;
        const int i = int(p);
        mMatFrac[j] = int16_t(32768 * (p - i));
        mRedIndex[j] = uint32_t(size_t(i) * mRStep);
        mGreenIndex[j] = uint32_t(size_t(i) * mGStep);
        mBlueIndex[j] = uint32_t(size_t(i) * mBStep);
    }

    if (linearDensity) {
        for (auto& table : mDensity)
            for (int k = 0; k < 256; ++k)
                table[size_t(k)] = int16_t(32767 * k / 255);
    } else {
        // Without tables per ink only cyan's is filled, and unconvert then uses it for all inks.
        // With three inks the black table may keep old values; neugebauer does not look at the
        // fourth coverage in that case.
        mDensity[kCyan] = device.density[kCyan];
        if (mPerInkTables) {
            mDensity[kMagenta] = device.density[kMagenta];
            mDensity[kYellow] = device.density[kYellow];
            if (mInks == 4) mDensity[kBlack] = device.density[kBlack];
        }
    }

    // The ink limits hold only when every ink in use has a sound range.
    bool sound = true;
    for (int ink = 0; ink < mInks; ++ink) {
        const int low = device.limits[size_t(ink)][0], high = device.limits[size_t(ink)][1];
        sound = sound && 0 <= low && low < high && high <= 100;
    }
    for (size_t ink = 0; ink < 4; ++ink) {
        // One bad range among the inks in use drops the limits of all four, giving 0 to 100
        // percent instead of a mixture of limited and unlimited inks.
        const int low = sound ? device.limits[ink][0] : 0, high = sound ? device.limits[ink][1] : 100;
        // Percentages become parts of 4096, the lower limit rounded down and the upper to the
        // nearest: 5 gives 204 and 95 gives 3891.
        mLimits[ink] = {int16_t(low * 4096 / 100), int16_t((high * 4096 + 50) / 100)};
    }

    std::array<std::array<int16_t, kCurveEntries>, 4> curves{};
    for (size_t ink = 0; ink < 4; ++ink) {
        // An ink without a curve of its own takes cyan's, which includes black on a three-ink
        // device.
        const bool own = mPerInkTables && (ink != kBlack || mInks == 4);
        const TransferTable& table = device.transfer[own ? ink : size_t(kCyan)];
        for (int k = 0; k < kCurveEntries; ++k) {
            const double v = table_func(table, double(k) / 512);
            const double rounded = std::clamp(0.5 + 512 * v, -1e6, 1e6);
            // Results are multiples of 8 on the scale where 4096 is full ink: a curve value of 0.5
            // gives 256 * 8 = 2048. The limits are applied to the curve itself, so a lower limit
            // above 0 puts that much ink even where the grid asks for none.
            const int w = 8 * int(rounded);
            curves[ink][size_t(k)] = int16_t(std::clamp(w, int(mLimits[ink][0]), int(mLimits[ink][1])));
        }
    }
    mGrid.resize(matrix.grid.size());
    for (size_t i = 0; i < matrix.grid.size(); ++i) {
        const int amount = std::clamp(int(matrix.grid[i]), 0, int(kFullInk));
        // Adding 4 before the shift rounds to the nearest of the 513 curve entries: 100 becomes
        // entry 13 and 4096 the last one, 512. The remainder i % 4 is the ink, because a node's
        // four amounts lie together.
        mGrid[i] = curves[i % 4][size_t((amount + 4) >> 3)];
    }

    // The cached results belong to the previous tables. ~0u can never match, since pixels are
    // masked to 24 bits before the comparison, and -1 is no plate.
    mLastRGB = ~0u;
    mLastCMYK = 0;
    mLastSep = -1;
    mLastComponentRGB = ~0u;
    mLastComponent = 0;
    mReady = true;
    return true;
}

// Only the grid's memory is given up; the fixed-size tables keep their contents, and mReady alone
// keeps them from being used.
void Separations::terminate() {
    mReady = false;
    mGrid.clear();
    mGrid.shrink_to_fit();
    mDeviceName.clear();
    mLastRGB = mLastComponentRGB = ~0u;
    mLastSep = -1;
}

// ---- RGB to inks ----

uint32_t Separations::separate(uint32_t rgb) const {
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // This is the lower corner of the cell holding the colour; the other seven corners are one
    // step away along red, green and blue. Callers must have checked mReady, as the grid is empty
    // before set-up and after terminate.
    const int16_t* cell = mGrid.data() + mRedIndex[r] + mGreenIndex[g] + mBlueIndex[b];
    const int fr = mMatFrac[r], fg = mMatFrac[g], fb = mMatFrac[b];
    const int16_t* c000 = cell;
    const int16_t* c100 = cell + mRStep;
    const int16_t* c010 = cell + mGStep;
    const int16_t* c110 = cell + mRStep + mGStep;
    const int16_t* c001 = cell + mBStep;
    const int16_t* c101 = cell + mRStep + mBStep;
    const int16_t* c011 = cell + mGStep + mBStep;
    const int16_t* c111 = cell + mRStep + mGStep + mBStep;
    uint32_t word = 0;
    for (int ink = 0; ink < 4; ++ink) {
        // Four edges are reduced along red, then two along green, then one along blue. Each step
        // drops its fraction, so another order could change the lowest bits.
        const int e00 = lerp16(c000[ink], c100[ink], fr), e10 = lerp16(c010[ink], c110[ink], fr);
        const int e01 = lerp16(c001[ink], c101[ink], fr), e11 = lerp16(c011[ink], c111[ink], fr);
        const int v = lerp16(lerp16(e00, e10, fg), lerp16(e01, e11, fg), fb);
        // Shifting by 4 takes 4096 to 256, which the clamp brings to 255; 2048 gives 128. Cyan is
        // shifted in first and so ends in the top byte.
        word = word << 8 | uint32_t(std::clamp(v >> 4, 0, 255));
    }
    return word;
}

uint32_t Separations::RGB_to_CMYK(uint32_t rgb) const { return mReady ? separate(rgb) : 0; }
uint32_t Separations::RGB_to_CMY(uint32_t rgb) const { return mReady ? separate(rgb) & 0xFFFFFF00u : 0; }

uint8_t Separations::RGB_to_component(uint32_t rgb, int plate) const {
    if (!mReady || plate < 0 || plate > 3) return 0;
    return uint8_t(separate(rgb) >> (24 - 8 * plate));
}

// A run of equal pixels costs one interpolation, because the last colour and its result are kept
// between calls. The result is cached after the mask and the black rule, both of which change only
// at set-up. Each pixel is read before its result is written, so source and destination may be the
// same row.
bool Separations::colorconvert(const uint32_t* source, uint32_t* destination, size_t count) {
    if (!mReady || (count != 0 && (source == nullptr || destination == nullptr))) return false;
    const bool blackInk = mInks == 4 && mNoUndercolor;
    const uint32_t mask = mInks == 4 ? ~0u : 0xFFFFFF00u;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t rgb = source[i] & 0xFFFFFFu;
        if (rgb != mLastRGB) {
            mLastRGB = rgb;
            mLastCMYK = blackInk && rgb == 0 ? 0x000000FFu : separate(rgb) & mask;
        }
        destination[i] = mLastCMYK;
    }
    return true;
}

bool Separations::colorconvertcomponent(const uint32_t* source, uint8_t* destination, size_t count, int plate) {
    if (!mReady || plate < 0 || plate > 3 || (count != 0 && (source == nullptr || destination == nullptr)))
        return false;
    // The cached byte belongs to one plate, so a change of plate discards it even when the next
    // pixel has the same colour.
    if (plate != mLastSep) {
        mLastSep = plate;
        mLastComponentRGB = ~0u;
    }
    const int shift = 24 - 8 * plate;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t rgb = source[i] & 0xFFFFFFu;
        if (rgb != mLastComponentRGB) {
            mLastComponentRGB = rgb;
            if (mNoUndercolor && rgb == 0)
                mLastComponent = plate == kBlack ? 255 : 0;
            else
                mLastComponent = uint8_t(separate(rgb) >> shift);
        }
        destination[i] = mLastComponent;
    }
    return true;
}

// ---- inks to RGB ----

uint32_t Separations::neugebauer(const int* coverages, int inks) const {
    std::array<int, 16> areas{};
    areas[0] = kFullCoverage;
    // The third ink, then the second, the first and (four inks) the fourth
    // split every area made so far into its covered and uncovered parts.
    static constexpr int kOrder[4] = {2, 1, 0, 3};
    for (int step = 0; step < inks; ++step) {
        const int ink = kOrder[step];
        const int a = std::clamp(coverages[ink], 0, int(kFullCoverage));
        const size_t bit = size_t(1) << ink;
        // The areas made in this step have the ink's bit set and are skipped when the loop reaches
        // them, so no area is split twice by the same ink.
        for (size_t index = 0; index < 16; ++index) {
            if (index & bit) continue;
            const int area = areas[index];
            if (area == 0) continue;
            const int covered = a == 0 ? 0 : a >= kFullCoverage ? area : (a * area) >> 15;
            areas[index | bit] = covered;
            // Taking the remainder instead of computing it separately keeps the sum of all areas
            // constant despite the rounding in the covered part. Three coverages of 16384 leave
            // about an eighth of the paper to each of the eight combinations.
            areas[index] = area - covered;
        }
    }
    uint32_t word = 0;
    for (size_t c = 0; c < 3; ++c) {
        int64_t sum = 0;
        for (size_t i = 0; i < (size_t(1) << inks); ++i)
            if (areas[i] != 0) sum += (int64_t(areas[i]) * mMatch[i][c]) >> 15;
        // With 4096 standing for 1.0, a sum of 2048 gives 2048 * 255 >> 10 = 510. Primaries that
        // were not clipped can make the sum negative or too large, and either would index outside
        // the gamma table.
        const int64_t index = sum < 0 ? 0 : std::min<int64_t>((sum * 255) >> 10, 1023);
        word = word << 8 | mGammaMap[size_t(index)];
    }
    return word;
}

uint32_t Separations::Neugebauer3(int a1, int a2, int a3) const {
    const int coverages[4] = {a1, a2, a3, 0};
    return mReady ? neugebauer(coverages, 3) : 0;
}

uint32_t Separations::Neugebauer4(int a1, int a2, int a3, int a4) const {
    const int coverages[4] = {a1, a2, a3, a4};
    return mReady ? neugebauer(coverages, 4) : 0;
}

uint32_t Separations::unconvert(uint32_t separated) const {
    int coverages[4];
    for (size_t ink = 0; ink < 4; ++ink) {
        // This has no readiness check of its own; colorunconvert and printable make it before
        // calling.
        const size_t table = mPerInkTables ? ink : size_t(kCyan);
        coverages[ink] = mDensity[table][(separated >> (24 - 8 * ink)) & 0xFF];
    }
    return neugebauer(coverages, mInks);
}

bool Separations::colorunconvert(const uint32_t* source, uint32_t* destination, size_t count) {
    if (!mReady || (count != 0 && (source == nullptr || destination == nullptr))) return false;
    for (size_t i = 0; i < count; ++i)
        destination[i] = unconvert(source[i]);
    return true;
}

bool Separations::printable(uint32_t& rgb) {
    uint32_t separated;
    // Going through colorconvert applies the same black rule and three-ink mask as for image
    // pixels, and it also replaces the cached pixel.
    if (!colorconvert(&rgb, &separated, 1)) return false;
    rgb = unconvert(separated);
    return true;
}

// ---- the device store ----

std::string separationStorePath() {
    const TKvoStringUTF8 name =
        Zantiq::Orvella::Prefs::WorkspaceContentSlot::get().GetDefaultFileName(Zantiq::Orvella::Prefs::kSeparationsContentType, 0);
    TKvoStringUTF8 path;
    if (name.IsEmpty() || !getLocalizedResource(name, path, false)) return {};
    return path.GetUTF8() ? std::string(path.GetUTF8()) : std::string();
}

namespace {

// A record's bytes; empty when there is none.
std::vector<uint8_t> recordBytes(SQLiteHelper& store, uint32_t type, const std::string& name) {
    TKvoStringUTF8 key;
    key.FromUTF8(name.c_str());
    Handle handle = store.GetByOstAndName(type, key);
    std::vector<uint8_t> bytes;
    if (handle == nullptr) return bytes;
    const Size size = GetHandleSize(handle);
    // The bytes are copied out before the handle is disposed of. A record of zero length gives the
    // same empty result as a missing one, so callers report both as missing.
    if (size > 0 && *handle != nullptr) bytes.assign(reinterpret_cast<const uint8_t*>(*handle),
                                                     reinterpret_cast<const uint8_t*>(*handle) + size);
    DisposeHandle(handle);
    return bytes;
}

}  // namespace

bool setupFromStore(Separations& separations, const std::string& storePath, const std::string& name,
                    std::string* error, short* alert) {
    if (alert) *alert = 0;
    auto refuse = [&](const std::string& why, short which) {
        if (error) *error = why;
        if (alert) *alert = which;
        return false;
    };
    if (storePath.empty()) return refuse("there is no device store", 0);
    DeviceRecord device;
    MatrixRecord matrix;
    try {
        TKvoStringUTF8 path;
        path.FromUTF8(storePath.c_str());
        SQLiteHelper store(path, true);
        if (!store.IsOpen()) return refuse("the device store \"" + storePath + "\" does not open", 0);
        const std::vector<uint8_t> deviceBytes = recordBytes(store, kDeviceRecordType, name);
        if (deviceBytes.empty()) return refuse("there is no device \"" + name + "\"", kAlertNoDevice);
        std::string why;
        if (!readDeviceRecord(deviceBytes.data(), deviceBytes.size(), device, &why))
            return refuse("the device \"" + name + "\" is damaged: " + why, 0);
        // The device record names its matrix, so it has to be read and decoded first.
        const std::vector<uint8_t> matrixBytes = recordBytes(store, kMatrixRecordType, device.matrixName);
        if (matrixBytes.empty())
            return refuse("there is no matrix \"" + device.matrixName + "\" for the device \"" + name + "\"",
                          kAlertNoMatrix);
        if (!readMatrixRecord(matrixBytes.data(), matrixBytes.size(), matrix, &why))
            return refuse("the matrix \"" + device.matrixName + "\" is damaged: " + why, 0);
    } catch (const std::exception& failure) {
        return refuse("the device store \"" + storePath + "\" could not be read: " + failure.what(), 0);
    }
    // A failure before this call leaves the separations as they were, with any earlier device
    // still in use; a failure inside it leaves them not ready. The name is stored only after
    // success.
    if (!separations.setup_seps(device, matrix)) return refuse("the device \"" + name + "\" has no sound grid", 0);
    separations.setDeviceName(name);
    return true;
}

// ---- the program's doors ----

bool separation_setup(const unsigned char* name) {
    // The first byte is the length and the text follows without a terminator. A null name becomes
    // an empty one and is looked up like any other.
    const std::string device = name ? std::string(reinterpret_cast<const char*>(name) + 1, name[0]) : std::string();
    Separations& separations = Separations::instance();
    std::string error;
    short alert = 0;
    if (setupFromStore(separations, separationStorePath(), device, &error, &alert)) return true;
    // A failed lookup may have left an earlier device ready, and terminate makes sure that nothing
    // goes on converting for the wrong one.
    separations.terminate();
    if (alert != 0)
        stop_alert(alert);
    else
        ::error(("The printing device cannot be used: " + error + ".").c_str());
    return false;
}

bool temp_separation_setup(const unsigned char* name, bool* started) {
    // A device already set up is kept whatever name was asked for. The started flag tells
    // temp_separation_terminate whether to end the set-up, and it is true even when the set-up
    // fails.
    if (seps_going()) {
        if (started) *started = false;
        return true;
    }
    if (started) *started = true;
    return separation_setup(name);
}

void temp_separation_terminate(bool started) {
    if (started) separation_terminate();
}

void separation_terminate() { Separations::instance().terminate(); }

bool seps_going() { return Separations::instance().ready(); }

std::string printableDeviceName() {
    TKvoStringUTF8 name;
    if (!GetIndexString(name, kPrintableDeviceList, kPrintableDeviceIndex) || name.GetUTF8() == nullptr) return {};
    return name.GetUTF8();
}

bool printable_separation_setup() {
    const std::string device = printableDeviceName();
    unsigned char name[256];
    // The length must fit in one byte, so a longer name is cut to 255 bytes, which with the length
    // byte fills the buffer exactly.
    name[0] = uint8_t(std::min<size_t>(device.size(), 255));
    std::memcpy(name + 1, device.data(), name[0]);
    return separation_setup(name);
}

uint32_t printable_separation_color(uint32_t rgb) {
    uint32_t colour = rgb & 0xFFFFFFu;
    // With no device the argument comes back whole, including its top byte; a converted colour has
    // a top byte of 0.
    return Separations::instance().printable(colour) ? colour : rgb;
}

}  // namespace Zantiq::Orvella::ColorMgmt
