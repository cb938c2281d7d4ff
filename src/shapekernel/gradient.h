// A colour ramp over positions 0 to 1: evenly spaced colours or colour stops,
// six ways of running over the ramp, linear or eased transitions and three
// ways of mixing two colours (RGB, or around the hue circle either way). The
// ramp is sampled once into a table of 8193 colours that lookups read.
#pragma once

#include <cstdint>

#include "platform/core/pixel_word.h"

namespace Zantiq::Orvella::ShapeKernel {

class CGradient {
public:
    // How x runs over the ramp.
    enum Repeat : int32_t {
        kPlain = 0,
        kMirrored = 1,
        kDoubled = 2,
        kReversed = 3,
        kReversedMirror = 4,
        kReversedDoubled = 5,
    };
    // The two kinds of ramp; any other kind gives black (mask 0) everywhere.
    enum Kind : int32_t { kEvenColours = 0, kColourStops = 1 };
    enum Mixing : int32_t { kMixRGB = 0, kMixHueUp = 1, kMixHueDown = 2 };

    // A stop's easing and mixing govern the transition to the next stop.
    struct Stop {
        float position; // increasing from stop to stop
        CPixel colour;
        float tangent;  // the end slope of an eased transition at this stop
        int32_t easing; // 1 eases the transition; any other value is linear
        int32_t mixing; // a Mixing; any other value gives black, mask 0
    };

    static constexpr int kTableSize = 8193;

    // Two evenly spaced colours, black (0x00000000) to white (0x00FFFFFF).
    CGradient();
    ~CGradient();
    CGradient(const CGradient&) = delete;
    CGradient& operator=(const CGradient&) = delete;

    // Sets the ramp: evenly spaced colours or stops (kind 0 or 1), copied.
    // False, with the ramp unchanged, for a count below 1 or no memory.
    // Every change of the ramp drops the table; the next Lookup makes it
    // again, so no lookup reads a table of an earlier ramp.
    bool SetColours(const CPixel* colours, int count);
    bool SetStops(const Stop* stops, int count);
    void SetKind(int32_t value) {
        kind = value;
        DropTable();
    }
    void SetRepeat(int32_t value) {
        repeat = value;
        DropTable();
    }

    int32_t Kind() const { return kind; }
    int32_t Count() const { return count; }
    int32_t RepeatMode() const { return repeat; }
    bool HasTable() const { return table != nullptr; }

    // The colour at x from the table, made first when there is none (and
    // computed from the ramp when no table can be made).
    CPixel Lookup(float x);
    // Makes the table, or makes it again after the ramp changed.
    void Prep();
    // The sampled table (kTableSize colours), made first when there is none;
    // null when it cannot be made.
    const CPixel* Table() {
        if (table == nullptr) Prep();
        return table;
    }
    // The colour at x computed from the ramp itself.
    CPixel InternalLookup(float x) const;

    // RGB mix: a at t = 0 and b at t = 1, whole; otherwise mask byte 0.
    static CPixel Blend(CPixel a, CPixel b, float t);
    // Hue (blue 0, red 1/3, green 2/3), saturation and lightness.
    static void RGBToHSV(CPixel pixel, float* hsl);
    static CPixel HSVToRGB(const float* hsl);
    // Mixes around the hue circle, upward or downward.
    static CPixel MixHSVColors(CPixel a, CPixel b, float t, bool downward);

private:
    void DropTable();

    int32_t kind = kEvenColours;
    int32_t count = 2;
    Stop* stops = nullptr;
    CPixel* colours = nullptr;
    int32_t repeat = kPlain;
    CPixel* table = nullptr;
};

} // namespace Zantiq::Orvella::ShapeKernel
