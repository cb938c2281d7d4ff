// The video-legal tables and the per-pixel limiter: integer work over 16-bit
// table lookups, one table-seeded square root and one power per changed pixel.
#include "imaging/video_legal_colors.h"

#include <cmath>

#include "utility/fixed.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// The coefficients are three rows of red, green and blue weights. The luma row sums to nearly 1
// and the chroma rows to about 0, so a grey pixel has almost no chroma.
struct VideoSystemConstants {
    double gamma;
    double setup; // IRE
    double coefficients[9]; // Y·R, Y·G, Y·B, C1·R, ..., C2·B
};

constexpr VideoSystemConstants kNTSCConstants{
    2.2, 7.5, {0.2989, 0.5866, 0.1144, 0.5959, -0.2741, -0.3218, 0.2113, -0.5227, 0.3113}};
constexpr VideoSystemConstants kPALConstants{
    2.8, 0.0, {0.2989, 0.5866, 0.1144, -0.1473, -0.2891, 0.4364, 0.6149, -0.5145, -0.1004}};

// A sum of three table entries, taken modulo 2^16 as the tables' own width.
int16_t VideoTableSum(int a, int b, int c) { return static_cast<int16_t>(static_cast<uint16_t>(a + b + c)); }

} // namespace

void VideoLegalTables::build(short system) {
    const VideoSystemConstants& s = system == kVideoSystemPAL ? kPALConstants : kNTSCConstants;
    mFixGamma = static_cast<int32_t>(65536.0 * s.gamma + 0.5);
    for (int i = 0; i < 256; ++i) {
        // Levels count as linear light here: the power 1/gamma gives the signal, with level 255 at
        // 8192. The casts drop the fraction toward zero, so NTSC Y·G at 255 is 0.5866 * 8192 =
        // 4805.4, stored as 4805.
        const double x = std::pow(i / 255.0, 1.0 / s.gamma) * 8192.0;
        for (std::size_t k = 0; k < 9; ++k)
            mTables[k][std::size_t(i)] = static_cast<int16_t>(static_cast<int32_t>(s.coefficients[k] * x));
    }
    // 50 and 120 IRE in table units, measured above setup: NTSC gives 4428 and 9963, PAL 4096 and
    // 9830.
    mChromaLimit = static_cast<int16_t>(static_cast<int32_t>(409600.0 / (100.0 - s.setup)));
    mChromaLimitSquared = int32_t(mChromaLimit) * int32_t(mChromaLimit);
    mCompositeLimit = static_cast<int16_t>(static_cast<int32_t>(8192.0 * (120.0 - s.setup) / (100.0 - s.setup)));
    mBuilt = true;
}

// Each pixel is read whole before its word is written, which lets dst be src; legal pixels are
// copied too, so a separate dst is filled completely.
void VideoLegalTables::enforce(const uint32_t* src, uint32_t* dst, int count) const {
    if (!mBuilt || count <= 0 || src == nullptr || dst == nullptr) return;
    const auto& t = mTables;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        const std::size_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        const int16_t y = VideoTableSum(t[0][r], t[1][g], t[2][b]);
        const int16_t c1 = VideoTableSum(t[3][r], t[4][g], t[5][b]);
        const int16_t c2 = VideoTableSum(t[6][r], t[7][g], t[8][b]);
        const int32_t chroma2 = int32_t(c1) * c1 + int32_t(c2) * c2;
        const int32_t headroom = int32_t(mCompositeLimit) - y;
        const int32_t headroom2 = headroom * headroom;
        int16_t numerator = 0, denominator = 0;
        // Squares are compared first, so a root is taken only for pixels that seem over a limit.
        // For NTSC this branch needs luma above 9963 - 4428 = 5535.
        if (headroom2 < mChromaLimitSquared) {
            // The composite limit binds first.
            if (chroma2 <= headroom2) {
                dst[i] = p;
                continue;
            }
            const int16_t peak = static_cast<int16_t>(static_cast<uint16_t>(y + Utility::isqrt(chroma2)));
            // The integer root can bring a slight excess back onto the limit; passing it here
            // keeps the ratio below 1.
            if (peak <= mCompositeLimit) {
                dst[i] = p;
                continue;
            }
            // Luma and chroma shrink by the same factor, so limit / peak brings their sum down to
            // the limit.
            numerator = mCompositeLimit;
            denominator = peak;
        } else {
            if (chroma2 <= mChromaLimitSquared) {
                dst[i] = p;
                continue;
            }
            const int16_t amplitude = Utility::isqrt(chroma2);
            if (amplitude <= mChromaLimit) {
                dst[i] = p;
                continue;
            }
            numerator = mChromaLimit;
            denominator = amplitude;
        }
        // Scaling the linear components by k^gamma scales the gamma-corrected
        // signal by k.
        const int64_t m = Utility::FixedPower(Utility::ZFixRatio(numerator, denominator), mFixGamma);
        // Rounds to nearest: level 200 with m = 32768 (one half) gives 100.
        const auto scaled = [m](std::size_t v) { return uint32_t((int64_t(v) * m + 32768) >> 16) & 0xFF; };
        dst[i] = (p & 0xFF000000u) | scaled(r) << 16 | scaled(g) << 8 | scaled(b);
    }
}

} // namespace Zantiq::Orvella::Imaging
