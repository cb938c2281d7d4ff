// The gradient's ramp: the repeat rule, the colour at a position from evenly
// spaced colours or stops, the sampled table and the RGB and hue mixes.
#include "shapekernel/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "utility/fixed.h"
#include "utility/memory_blocks.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// Returned when there is no colour array or stop list to read, or when a kind or mixing value
// matches no case.
constexpr CPixel kGradientBlack = CPixel(0x00000000u);

// The memory is raw: no constructor runs, so callers fill each element themselves. The cap of 2^24
// elements keeps the byte size within an int for elements smaller than 128 bytes. A count below 1
// gives null, which the setters report as failure.
template <class T>
T* GradientAllocate(int count) {
    if (count < 1 || count > (1 << 24)) return nullptr;
    return reinterpret_cast<T*>(Utility::SMmalloc(int(sizeof(T)) * count));
}

uint32_t GradientChannel(int v) { return uint32_t(std::clamp(v, 0, 255)); }

// Clamping comes before packing because a channel of 256 would otherwise carry into its neighbour:
// 256 << 8 sets the lowest bit of red. The top byte is left 0.
CPixel GradientRGB(int r, int g, int b) {
    return CPixel(GradientChannel(r) << 16 | GradientChannel(g) << 8 | GradientChannel(b));
}

// x run over the ramp by the repeat rule.
float GradientRepeat(int32_t repeat, float x) {
    const float d = 2.0f * x;
    // Up and back down: 0.25 and 0.75 both read the ramp at 0.5.
    const float mirrored = d < 1.0f ? d : 2.0f - d;
    // The ramp runs twice, restarting at the middle: 0.25 and 0.75 read 0.5, while 0.5 itself
    // reads 0.
    const float doubled = d < 1.0f ? d : d - 1.0f;
    switch (repeat) {
    case CGradient::kMirrored: return mirrored;
    case CGradient::kDoubled: return doubled;
    case CGradient::kReversed: return 1.0f - x;
    case CGradient::kReversedMirror: return 1.0f - mirrored;
    case CGradient::kReversedDoubled: return 1.0f - doubled;
    default: return x;
    }
}

} // namespace

CGradient::CGradient() {
    colours = GradientAllocate<CPixel>(2);
    if (colours != nullptr) {
        colours[0] = CPixel(0x00000000u);
        colours[1] = CPixel(0x00FFFFFFu);
    }
}

CGradient::~CGradient() {
    DropTable();
    Utility::SMmfree(reinterpret_cast<char*>(colours));
    Utility::SMmfree(reinterpret_cast<char*>(stops));
}

// The table is a derived copy of the ramp, so each change of colours or stops must drop it; the
// next Lookup builds it again.
void CGradient::DropTable() {
    Utility::SMmfree(reinterpret_cast<char*>(table));
    table = nullptr;
}

// The new array is allocated and filled before the old ones are freed, so a failed call leaves the
// gradient as it was, and values may point into the current colours.
bool CGradient::SetColours(const CPixel* values, int n) {
    CPixel* copy = values != nullptr ? GradientAllocate<CPixel>(n) : nullptr;
    if (copy == nullptr) return false;
    std::memcpy(copy, values, sizeof(CPixel) * size_t(n));
    Utility::SMmfree(reinterpret_cast<char*>(colours));
    Utility::SMmfree(reinterpret_cast<char*>(stops));
    colours = copy;
    stops = nullptr;
    kind = kEvenColours;
    count = n;
    DropTable();
    return true;
}

bool CGradient::SetStops(const Stop* values, int n) {
    Stop* copy = values != nullptr ? GradientAllocate<Stop>(n) : nullptr;
    if (copy == nullptr) return false;
    std::memcpy(copy, values, sizeof(Stop) * size_t(n));
    Utility::SMmfree(reinterpret_cast<char*>(colours));
    Utility::SMmfree(reinterpret_cast<char*>(stops));
    stops = copy;
    colours = nullptr;
    kind = kColourStops;
    count = n;
    DropTable();
    return true;
}

CPixel CGradient::InternalLookup(float x) const {
    // A position that is not a number reads as 0.
    if (x != x) x = 0.0f;
    x = GradientRepeat(repeat, x);
    if (kind == kEvenColours) {
        if (colours == nullptr || count < 1) return kGradientBlack;
        const int16_t last = int16_t(count - 1);
        // Three colours at x = 0.75 give y = 1.5, halfway between colours 1 and 2.
        const float y = x * float(last);
        const int16_t i = Utility::truefloor(y);
        // Positions outside 0 to 1 (asked directly) hold at the end colours.
        if (i < 0) return colours[0];
        // Also covers a single colour, where last is 0, and keeps i + 1 inside the array below.
        if (i >= last) return colours[last];
        return Blend(colours[i], colours[i + 1], y - float(i));
    }
    if (kind == kColourStops) {
        if (stops == nullptr || count < 1) return kGradientBlack;
        // The search expects positions in ascending order. Of stops sharing a position the last
        // wins, which makes a hard edge: with 0, 0.5, 0.5, 1 a lookup at 0.5 takes the third stop.
        int i = 0;
        while (i < count - 1 && x >= stops[i + 1].position) ++i;
        if (x <= stops[i].position || i == count - 1) return stops[i].colour;
        const Stop& s = stops[i];
        const Stop& n = stops[i + 1];
        // The divisor is above zero here: the search ended with x below the next position, and x
        // is past this one.
        float t = (x - s.position) / (n.position - s.position);
        // A cubic from 0 to 1 that leaves with slope a and arrives with slope b. Slopes of 1 and 1
        // give back u; slopes of 0 and 0 turn 0.25 into 0.15625.
        if (s.easing == 1) {
            const double a = s.tangent, b = n.tangent, u = t;
            t = float(u * a + u * u * (3.0 - 2.0 * a - b) + u * u * u * (a + b - 2.0));
        }
        if (t >= 1.0f) return n.colour;
        switch (s.mixing) {
        case kMixRGB: return Blend(s.colour, n.colour, t);
        case kMixHueUp: return MixHSVColors(s.colour, n.colour, t, false);
        case kMixHueDown: return MixHSVColors(s.colour, n.colour, t, true);
        default: return kGradientBlack;
        }
    }
    return kGradientBlack;
}

// Samples have the repeat rule already applied, so a changed repeat shows in the table only once
// it is filled again. An existing table is refilled in place.
void CGradient::Prep() {
    if (table == nullptr) table = GradientAllocate<CPixel>(kTableSize);
    if (table == nullptr) return;
    for (int j = 0; j < kTableSize; ++j) table[j] = InternalLookup(float(j) * (1.0f / 8192.0f));
}

CPixel CGradient::Lookup(float x) {
    if (table == nullptr) Prep();
    // Without memory for the table the colour is computed directly, and the next call tries the
    // allocation again.
    if (table == nullptr) return InternalLookup(x);
    if (x <= 0.0f || x != x) return table[0];
    if (x >= 1.0f) return table[kTableSize - 1];
    const float scaled = 8192.0f * x;
    const int16_t i = Utility::truefloor(scaled);
    if (i >= kTableSize - 1) return table[kTableSize - 1];
    return Blend(table[i], table[i + 1], scaled - float(i));
}

CPixel CGradient::Blend(CPixel a, CPixel b, float t) {
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    // Channels stay within a byte even for a t outside 0 to 1 (an eased
    // transition can overshoot).
    auto mix = [t](uint32_t p, uint32_t q) { return int(p) + Utility::trueround((float(int(q) - int(p))) * t); };
    return GradientRGB(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// The third value is lightness, the mean of the smallest and largest channel. Hue puts blue at 0,
// red at 1/3 and green at 2/3; a blue leaning to cyan comes out negative, and greys get hue 0 and
// saturation 0.
void CGradient::RGBToHSV(CPixel pixel, float* hsl) {
    const float k = 1.0f / 255.0f;
    const float r = float(pixel.red()) * k, g = float(pixel.green()) * k, b = float(pixel.blue()) * k;
    float mn = r, mx = g;
    if (r > g) {
        mn = g;
        mx = r;
    }
    if (b < mn)
        mn = b;
    else
        mx = std::max(b, mx);
    const float lightness = 0.5f * (mn + mx);
    const float delta = mx - mn;
    float hue = 0.0f, saturation = 0.0f;
    if (delta != 0.0f) {
        saturation = std::min(1.0f, delta / (lightness > 0.5f ? 2.0f - (mn + mx) : mn + mx));
        const float six = 6.0f * delta;
        if (r == mx)
            hue = (g - b + 2.0f * delta) / six;
        else if (g == mx)
            hue = (4.0f * delta - r + b) / six;
        else
            hue = (r - g) / six;
    }
    hsl[0] = hue;
    hsl[1] = saturation;
    hsl[2] = lightness;
}

CPixel CGradient::HSVToRGB(const float* hsl) {
    float h = hsl[0];
    const float s = hsl[1], l = hsl[2];
    // A hue outside 0 to 1 (blue towards cyan reads below 0) is brought
    // round the circle first.
    if (!(h >= 0.0f && h < 1.0f)) h = h == h && std::isfinite(h) ? h - std::floor(h) : 0.0f;
    // A tiny negative hue such as -1e-9 rounds to exactly 1 when wrapped, which is the same point
    // as 0.
    if (!(h < 1.0f)) h = 0.0f;
    // m2 and m1 are the highest and lowest channel levels. Full saturation at lightness 0.5 gives
    // 1 and 0; zero saturation makes them equal, so the hue no longer matters.
    const float m2 = l <= 0.5f ? (s + 1.0f) * l : s + l - s * l;
    const float m1 = float(2.0 * double(l) - double(m2));
    const float q = std::min(1.0f, m1), big = std::min(1.0f, m2), d = m2 - m1;
    // Every channel is formed in single precision but the one that is not
    // clamped, which subtracts a double constant.
    float red, green = 0.0f, blue;
    double green_double = 0.0;
    bool green_in_double = false;
    const double hd = h;
    // Each sixth of the circle holds one channel high, one low and ramps the third, passing blue,
    // magenta, red, yellow, green and cyan in turn.
    if (h < 0.5f) {
        if (hd < 0.1666666667) {
            red = std::min(1.0f, q + 6.0f * d * h);
            green = q;
            blue = big;
        } else if (hd < 0.3333333333) {
            red = big;
            green = q;
            blue = std::min(1.0f, q + 2.0f * d - 6.0f * d * h);
        } else {
            red = big;
            green_in_double = true;
            green_double = double(q) + 6.0 * double(d) * (hd - 0.3333333333);
            blue = q;
        }
    } else if (hd < 0.6666666667) {
        red = std::min(1.0f, q + 4.0f * d - 6.0f * d * h);
        green = big;
        blue = q;
    } else if (hd < 0.8333333333) {
        red = q;
        green = big;
        blue = std::min(1.0f, q + 6.0f * d * h - 4.0f * d);
    } else {
        red = q;
        green = std::min(1.0f, q + 6.0f * d - 6.0f * d * h);
        blue = big;
    }
    auto channel = [](float v) { return int(Utility::trueround(v * 255.0f)); };
    const int g = green_in_double ? int(Utility::trueround(green_double * 255.0)) : channel(green);
    return GradientRGB(channel(red), g, channel(blue));
}

CPixel CGradient::MixHSVColors(CPixel a, CPixel b, float t, bool downward) {
    float ha[3], hb[3];
    RGBToHSV(a, ha);
    RGBToHSV(b, hb);
    // Shifting the end hue by a whole turn forces the direction. From green (2/3) to red (1/3),
    // upward aims at 4/3 and is blue halfway; downward goes straight to 1/3 and is yellow halfway.
    if (!downward && hb[0] < ha[0]) hb[0] += 1.0f;
    if (downward && hb[0] > ha[0]) hb[0] -= 1.0f;
    float hsl[3] = {ha[0] + (hb[0] - ha[0]) * t, ha[1] + (hb[1] - ha[1]) * t, ha[2] + (hb[2] - ha[2]) * t};
    hsl[0] -= float(Utility::truefloor(hsl[0]));
    return HSVToRGB(hsl);
}

} // namespace Zantiq::Orvella::ShapeKernel
