// The fractal texture generator. Every float step keeps its written order and
// precision, and its transform (fractal_transform.cpp) the same plan on every
// run, so a pattern is the same bit for bit on every run.
#include "imaging/fractal_pattern.h"

#include "imaging/fractal_allocate.h"

#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "utility/fixed.h"
#include "utility/random.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Imaging {

namespace {

using fractal_detail::FractalAllocate;

// A spectrum is filled with amplitudes and random phases, transformed back in place, and reduced
// to moduli that are scaled to 0 to 1 and coloured as pixels. One float array carries all of this,
// so the stages must run in the order make has them: each overwrites what the one before left. The
// settings are checked before the random stream is touched. The band window and the radius shape
// the amplitudes, and the colouring helpers read each modulus with its upper and left neighbours.
// A final pattern reports its progress and can be cancelled while the spectrum or the pixels are
// made, but not during the transform.
constexpr int kFractalPhaseSteps = 4096;
constexpr short kFractalTitleList = 1;
constexpr short kFractalTransformTitle = 400, kFractalSpectrumTitle = 401,
                kFractalPixelsTitle = 402;
constexpr float kFractalTwoPi = 6.2831855f;


// The signed frequency of index i of n (n/2 counts as positive).
int FractalFrequency(int i, int n) {
    // For n = 8 the indices 0 to 4 stay as they are, 5 becomes -3 and 7 becomes -1.
    return i <= n - i ? i : i - n;
}

// A progress report that is ended on every way out.
class FractalReport {
public:
    explicit FractalReport(bool shown) : mShown(shown) {}
    FractalReport(const FractalReport&) = delete;
    FractalReport& operator=(const FractalReport&) = delete;
    ~FractalReport() { end(); }
    void start(short title) {
        if (!mShown) return;
        // Ending the earlier report first keeps each wk_start paired with one wk_done, so stages
        // can follow one another without an explicit end.
        end();
        std::wstring text;
        (void)GetIndexString(text, kFractalTitleList, title);
        wk_start(text);
        mOpen = true;
    }
    // True when the user asked to stop (only where `cancel` allows it); the
    // stop is taken, so the next operation starts afresh.
    bool fraction(double f, bool cancel) {
        if (!mOpen) return false;
        // Held just under 1, since 1.0 * 65536 would not fit an unsigned short; the largest value
        // sent is 65535.
        const double held = std::clamp(f, 0.0, 65535.0 / 65536.0);
        if (!wk_fraction(static_cast<unsigned short>(held * 65536.0), cancel)) return false;
        aborted = false;
        return true;
    }
    void end() {
        if (mOpen) wk_done();
        mOpen = false;
    }

private:
    bool mShown;
    bool mOpen = false;
};

// The soft band of radii a spectrum keeps.
struct FractalBand {
    bool on = false;
    double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
};

// Works out two ramps, each an eighth to either side of its centre. The lower centre is 1 /
// featureSize; the upper one slides from n / 2 at softness 0 down to the lower at softness 1. With
// featureSize 0.5, softness 0 and n = 256 the ramps are 1.75 to 2.25 and 112 to 144. The window
// stays off only for the exact neutral settings; a thinness below 1 turns it on even at feature
// size 1.
FractalBand FractalBandOf(float featureSize, float softness, float thinness, int n) {
    FractalBand b;
    b.on = !((featureSize == 1.0f || featureSize == 0.0f) && softness == 0.0f && thinness == 1.0f);
    if (!b.on) return b;
    const double a = 1.0 / double(featureSize);
    b.lo1 = a - a / 8;
    b.hi1 = a + a / 8;
    const double x = a + (1.0 - double(softness)) * (double(n) / 2 - a);
    b.lo2 = x - x / 8;
    b.hi2 = x + x / 8;
    return b;
}

uint32_t FractalByte(double v) {
    // Written as a negated test so that NaN gives 0 as well as negatives; with the cap at 255 the
    // cast is then in range.
    if (!(v > 0)) return 0;
    return static_cast<uint32_t>(std::min(std::trunc(v), 255.0));
}

// Red of kinds 2 and 3: the direction of the slope towards the upper and left
// neighbours, 0 to 255 around the circle.
uint32_t FractalDirection(float c, float up, float left) {
    float phi = std::atan2(up - c, left - c);
    // atan2 gives -π to π, so the negative half is moved up by a full turn. A point level with its
    // upper neighbour and higher than its left one gives π, which becomes 127; a flat spot gives
    // 0.
    if (phi < 0) phi += kFractalTwoPi;
    return FractalByte(double(phi) * 255.0 / 6.2831854820251465);
}

// Running extremes as the generator keeps them: a value lowers the least or
// else may raise the most.
struct FractalExtremes {
    float least, most;
    void add(float v) {
        // Skipping the test against `most` when the least drops is sound only because both start
        // from one same value, so least never exceeds most.
        if (least > v)
            least = v;
        else
            most = std::max(most, v);
    }
};

} // namespace

// The comparisons are phrased so that NaN fails them, for power and angle too. The angle is
// accepted up to 7 radians in size, slightly more than a full turn.
bool fractal_settings_valid(const FractalSettings& s) {
    const auto fraction = [](float v) { return v >= 0.0f && v <= 1.0f; }; // NaN fails
    return s.power >= -3.0f && s.power <= 1.0f && fraction(s.featureSize) && fraction(s.softness) &&
           fraction(s.thinness) && std::fabs(s.angle) <= 7.0f && s.kind >= kFractalHeight &&
           s.kind <= kFractalSlopes;
}

bool FractalSynthesis::make(const FractalSettings& settings, int n, Picture::picture* target, bool preview,
                            uint32_t* previewPixels) {
    // The callers check the settings and the target; an edge the transform
    // cannot take is told.
    if (n < kSmallestFractalEdge || n > kLargestFractalEdge || (n & (n - 1)) != 0) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    if (!fractal_settings_valid(settings) ||
        (preview ? previewPixels == nullptr : target == nullptr))
        return false;
    // The null test above must come first, as `target` is read here. The picture may be larger
    // than n; just its top left n x n pixels are written.
    if (!preview && (target->pixel_db == nullptr || target->width < n || target->height < n))
        return false;
    // The preview's floor, for the final pattern too: it is the one previewed,
    // and a feature size or thinness of 0 has no window or radius.
    const float featureSize = std::max(settings.featureSize, kSmallestFractalFraction);
    const float thinness = std::max(settings.thinness, kSmallestFractalFraction);
    const float softness = settings.softness, angle = settings.angle;
    // The exponent applied to the radius: power -1.5 gives -2, and the valid range gives -3.5 to
    // 0.5.
    const float p = settings.power - 0.5f;
    const size_t N = size_t(n);

    std::vector<float> spectrum, phases, powers;
    std::vector<uint32_t> row;
    // The spectrum holds two floats per element, which is 32 MB at n = 2048. Everything is claimed
    // before the first random draw, so running out of memory here leaves the random stream as it
    // was.
    if (!FractalAllocate(spectrum, N * N * 2) || !FractalAllocate(row, N) ||
        !FractalAllocate(phases, size_t(kFractalPhaseSteps) * 2) ||
        !FractalAllocate(powers, 3 * N)) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    // One full turn in 4096 steps, the sine in the even slot and the cosine in the odd one.
    for (int k = 0; k < kFractalPhaseSteps; ++k) {
        const float theta = float(double(k) * 0.0015339807878856412);
        phases[size_t(2 * k)] = float(std::sin(double(theta)));
        phases[size_t(2 * k + 1)] = float(std::cos(double(theta)));
    }
    // Entry k holds the amplitude at radius k / 4. The 3n entries reach just under 0.75n, past the
    // farthest unstretched corner at about 0.707n. Entry 0 is set by hand because a negative power
    // of 0 is infinite.
    powers[0] = 0.0f;
    for (size_t k = 1; k < powers.size(); ++k)
        powers[k] = std::pow(float(k) * 0.25f, p);
    const int powerCount = int(powers.size());

    const FractalBand band = FractalBandOf(featureSize, softness, thinness, n);
    FractalReport report(!preview);
    report.start(kFractalSpectrumTitle);
    const bool stretched = thinness < 1.0f;
    const bool turned = stretched && angle != 0.0f;
    const double s = turned ? std::sin(double(angle)) : 0.0,
                 c = turned ? std::cos(double(angle)) : 1.0;
    for (int j = 0; j < n; ++j) {
        const int fy = FractalFrequency(j, n);
        float* out = spectrum.data() + 2 * N * size_t(j);
        for (int i = 0; i < n; ++i) {
            const int fx = FractalFrequency(i, n);
            float r;
            int L;
            if (stretched) {
                const double u = turned ? fx * c - fy * s : double(fx);
                // The frequency is turned first and then divided, so the stretch follows the
                // angle: at thinness 0.5 a v of 2 counts as 4.
                const double v = (turned ? fx * s + fy * c : double(fy)) / double(thinness);
                r = float(std::sqrt(u * u + v * v));
                // Thinness can be as low as 1/64, which takes the radius past what 16.16 holds in
                // an int; it is capped before the cast.
                L = int(std::min(std::trunc(double(r) * 65536.0 + 0.5),
                                 double(std::numeric_limits<int>::max())));
            } else {
                // Frequencies are at most 1024 in size, so both fit a short.
                L = Utility::quick_length(short(fy), short(fx));
                r = float(L) / 65536.0f;
            }
            float A;
            if (r <= 0.0f)
                A = 0.0f;
            else if (r < 10.0f)
                A = std::pow(r, p);
            else {
                // Rounds the 16.16 radius to the nearest quarter: 10.1 gives k = 40, the entry for
                // 10.0. Radii below 10 are computed exactly above, where a quarter step would be
                // coarse. The 64-bit sum keeps a capped L from overflowing.
                const int k = int((int64_t(L) + 0x2000) >> 14);
                A = k < powerCount ? powers[size_t(k)] : std::pow(r, p);
            }
            if (band.on) {
                const double rr = r;
                // Elements outside the band leave before the random draw, so the band decides how
                // many draws are made and which phase each later element gets. Moving the draw
                // above this test would change the patterns.
                if (rr < band.lo1 || rr > band.hi2) {
                    out[2 * i] = out[2 * i + 1] = 0.0f;
                    continue;
                }
                if (rr < band.hi1) {
                    const float t = float((rr - band.lo1) / (band.hi1 - band.lo1));
                    // A smooth rise from 0 at lo1 to 1 at hi1: a radius midway has t = 0.5 and
                    // keeps half its amplitude. Where the two ramps overlap, this one alone
                    // applies.
                    A *= (3.0f - 2.0f * t) * t * t;
                } else if (rr > band.lo2) {
                    const float t = float((rr - band.lo2) / (band.hi2 - band.lo2));
                    A *= 2.0f * t * t * t - 3.0f * t * t + 1.0f;
                }
            }
            Utility::rnd();
            // The phase comes from bits 16 to 27 of the seed after the call, not from the call's
            // result. The mask gives 0 to 4095, so it must match kFractalPhaseSteps.
            const size_t k = size_t((unsigned(::Zantiq::Orvella::Utility::seed) >> 16) & 0xFFFu);
            out[2 * i] = A * phases[2 * k + 1];
            out[2 * i + 1] = A * phases[2 * k];
        }
        // A cancelled run returns without an alert; the report's destructor closes it.
        if (report.fraction(double(j) / n, true)) return false;
    }
    report.end();
    // The loop leaves the zero frequency at 0, since its radius is 0. Both its parts now get this
    // exact bit pattern, which adds the same complex offset to every point before the moduli are
    // taken.
    uint32_t half = 0x3F3504F2u;
    std::memcpy(&spectrum[0], &half, sizeof half);
    std::memcpy(&spectrum[1], &half, sizeof half);

    // Without the column buffer (or the cosine table) there is no pattern to
    // show.
    report.start(kFractalTransformTitle);
    if (!transformBack(spectrum.data(), n,
                       [&report](double f) { (void)report.fraction(f, false); })) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }

    // Moduli into the real slots, normalised to their own range.
    report.start(kFractalPixelsTitle);
    const auto modulus = [&](size_t e) { return spectrum[2 * e]; };
    const float first = std::sqrt(spectrum[0] * spectrum[0] + spectrum[1] * spectrum[1]);
    FractalExtremes moduli{first, first};
    for (size_t e = 0; e < N * N; ++e) {
        const float re = spectrum[2 * e], im = spectrum[2 * e + 1];
        const float m = std::sqrt(re * re + im * im);
        spectrum[2 * e] = m;
        moduli.add(m);
    }
    const float range = moduli.most - moduli.least;
    for (int k = 0; k < n; ++k) {
        // The least modulus becomes 0 and the most 1; a flat pattern has no range to divide by and
        // becomes all 0. Only the real slots are meaningful from here on.
        for (size_t e = size_t(k) * N; e < size_t(k + 1) * N; ++e)
            spectrum[2 * e] = range > 0.0f ? (spectrum[2 * e] - moduli.least) / range : 0.0f;
        if (report.fraction(double(k) / n / 2.0, true)) return false;
    }
    report.end();

    const auto at = [&](int y, int x) { return modulus(size_t(y) * N + size_t(x)); };
    // Neighbours wrap to the opposite edge, so slopes at the borders are those of the pattern laid
    // side by side with itself.
    const auto up = [n](int y) { return y == 0 ? n - 1 : y - 1; };
    const auto left = [n](int x) { return x == 0 ? n - 1 : x - 1; };
    FractalExtremes dxs{0.0f, 0.0f}, dys{0.0f, 0.0f};
    float scaleX = 0.0f, scaleY = 0.0f;
    if (settings.kind == kFractalSlopes) {
        // The slopes need a full pass of their own, because their scales depend on extremes that
        // must be known before the first pixel. A direction with no slope keeps scale 0.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float m = at(y, x);
                dxs.add(at(y, left(x)) - m);
                dys.add(at(up(y), x) - m);
            }
        if (dxs.most - dxs.least != 0.0f) scaleX = 255.0f / (dxs.most - dxs.least);
        if (dys.most - dys.least != 0.0f) scaleY = 255.0f / (dys.most - dys.least);
    }

    report.start(kFractalPixelsTitle);
    for (int y = 0; y < n; ++y) {
        uint32_t* pixels = preview ? previewPixels + size_t(y) * N : row.data();
        for (int x = 0; x < n; ++x) {
            const float m = at(y, x), u = at(up(y), x), l = at(y, left(x));
            // Rounds to the nearest level: 0.5 gives 128 and 1.0 gives 255.
            const uint32_t v = FractalByte(std::trunc(double(m * 255.0f + 0.5f)));
            switch (settings.kind) {
            case kFractalHeight:
                pixels[x] = 0xFF000000u | v << 16 | v << 8 | v;
                break;
            case kFractalHeightAndDirection:
                pixels[x] = 0xFF000000u | FractalDirection(m, u, l) << 16 | v << 8 | v;
                break;
            default: {
                // With slopes from -0.25 to 0.25 the scale is 510, so a level spot gives 127.
                const uint32_t green = FractalByte(double((l - m - dxs.least) * scaleX));
                const uint32_t blue = FractalByte(double((u - m - dys.least) * scaleY));
                pixels[x] = 0xFF000000u | FractalDirection(m, u, l) << 16 | green << 8 | blue;
                break;
            }
            }
        }
        if (preview) continue;
        if (!tile_store::put_row(target->pixel_db.get(), y, 0, n, row.data())) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
        // This pass reports the second half of the range, the normalising pass the first. Rows
        // already stored stay in the picture after a cancel.
        if (report.fraction(double(y) / n / 2.0 + 0.5, true)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
