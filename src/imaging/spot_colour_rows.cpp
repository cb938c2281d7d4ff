// The spot-colour separation's colour distances and its preview blend.
#include "imaging/spot_colour_rows.h"

#include <cmath>

namespace Zantiq::Orvella::Imaging {

namespace {

// Converts packed pixels to L*a*b*, weighs how far they lie from a chosen colour and blends
// separation ink into a source pixel. The matcher converts the match colour once, when it is
// built, so a distance costs one conversion of the pixel. The memo sits in front of the matcher
// and only refers to it, so the matcher must outlive the memo. The blend shares no state with
// either.
constexpr float kSpotTurn = 6.2831855f;

// Near 0 a straight line replaces the cube root, whose slope would run away; both pieces give
// about 0.2069 at 0.008856, so there is no step.
float SpotLabF(float t) { return t > 0.008856f ? std::pow(t, 0.33333331f) : 7.787f * t + 0.13793f; }

// The hue of a colour as a fraction of a turn in [0, 1).
float SpotHue(const SpotLab& lab) {
    float h = std::atan2(lab.b, lab.a);
    if (h < 0.0f) h += kSpotTurn;
    return h / kSpotTurn;
}

} // namespace

SpotLab spot_lab(uint32_t rgb) {
    const float r = float((rgb >> 16) & 0xFFu), g = float((rgb >> 8) & 0xFFu), b = float(rgb & 0xFFu);
    // The closing factors bring white's x and z to about 1, where y already is, so greys get a and
    // b near 0.
    const float x = (0.412453f * r + 0.357580f * g + 0.180423f * b) / 255.0f * 1.05244f;
    const float y = (0.212671f * r + 0.715160f * g + 0.072169f * b) / 255.0f;
    const float z = (0.019334f * r + 0.119193f * g + 0.950227f * b) / 255.0f * 0.919553f;
    const float fy = SpotLabF(y);
    SpotLab lab;
    lab.L = y > 0.008856f ? 116.0f * fy - 16.0f : 903.3f * y;
    lab.a = 500.0f * (SpotLabF(x) - fy);
    lab.b = 200.0f * (fy - SpotLabF(z));
    return lab;
}

// mHue and mChroma are computed from mCentre, so the fields must stay declared in this order.
SpotColourMatcher::SpotColourMatcher(const SpotColourSettings& settings)
    : mSettings(settings), mCentre(spot_lab(settings.match)), mHue(SpotHue(mCentre)),
      mChroma(std::sqrt(mCentre.a * mCentre.a + mCentre.b * mCentre.b)),
      mLimit((settings.distanceWeighting + settings.hueWeighting + settings.satWeighting + settings.lumWeighting) *
             settings.threshold) {}

float SpotColourMatcher::distance(uint32_t rgb) const {
    const SpotLab p = spot_lab(rgb);
    float d = 0.0f;
    // A weighting of 0 leaves its term out.
    if (mSettings.distanceWeighting != 0.0f) {
        const float dl = p.L - mCentre.L, da = p.a - mCentre.a, db = p.b - mCentre.b;
        d += mSettings.distanceWeighting * std::sqrt(dl * dl + da * da + db * db) * 0.01f;
    }
    if (mSettings.hueWeighting != 0.0f) {
        float h = SpotHue(p) - mHue;
        // Takes the shorter way round the circle: hues 0.95 and 0.05 differ by 0.9, which becomes
        // -0.1.
        if (h > 0.5f) h -= 1.0f;
        else if (h < -0.5f) h += 1.0f;
        d += mSettings.hueWeighting * std::fabs(h);
    }
    if (mSettings.satWeighting != 0.0f)
        d += mSettings.satWeighting * std::fabs(std::sqrt(p.a * p.a + p.b * p.b) - mChroma) * 0.01f;
    if (mSettings.lumWeighting != 0.0f) d += mSettings.lumWeighting * std::fabs(mCentre.L - p.L) * 0.01f;
    return d;
}

// Colours that share one of the 262144 slots push each other out, which costs a new calculation
// but gives no wrong value.
SpotDistanceMemo::SpotDistanceMemo(const SpotColourMatcher& matcher)
    : mMatcher(matcher), mKeys(size_t(1) << kSlotBits, 0xFFFFFFFFu), mValues(size_t(1) << kSlotBits, 0.0f) {}

uint32_t spot_colour_over(uint32_t source, uint32_t ink) {
    const uint32_t m = ink >> 24;
    if (m >= 255u) return source;
    uint32_t result = source & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int s = int((source >> shift) & 0xFFu), r = int((ink >> shift) & 0xFFu);
        // S + floor((R - S)(255 - m) / 256), rounding towards minus infinity.
        const int v = s + int(std::floor(float((r - s) * int(255u - m)) / 256.0f));
        // v lies between s and r, so it needs no clamp: 200 towards 100 with m 0 gives 100, and
        // 100 towards 200 gives 199.
        result |= uint32_t(v) << shift;
    }
    return result;
}

} // namespace Zantiq::Orvella::Imaging
