// The pixel rule of a spot-colour separation: how far each pixel's colour
// lies from a chosen colour in L*a*b* (weighted overall, hue, chroma and
// lightness terms), and how an ink pixel of the separation shows over the
// picture in a preview.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::Imaging {

struct SpotColourSettings {
    float smoothing = 1.0f; // radius of the softening of the distances, pixels
    float threshold = 0.28f;
    float distanceWeighting = 1.0f;
    float hueWeighting = 0.0f;
    float satWeighting = 0.0f;
    float lumWeighting = 0.0f;
    uint32_t match = 0; // 0x00RRGGBB
    uint32_t fill = 0;  // 0x00RRGGBB
};

struct SpotLab {
    float L = 0.0f, a = 0.0f, b = 0.0f;
};

// L*a*b* of a pixel's red, green and blue (the top byte is ignored).
SpotLab spot_lab(uint32_t rgb);

// The distance of colours from the settings' match colour.
class SpotColourMatcher {
public:
    explicit SpotColourMatcher(const SpotColourSettings& settings);
    // The weighted distance; 0 for the match colour itself.
    float distance(uint32_t rgb) const;
    // The distance beyond which a pixel takes no ink: the threshold times the
    // sum of the weightings.
    float inkLimit() const { return mLimit; }

private:
    SpotColourSettings mSettings;
    SpotLab mCentre;
    float mHue = 0.0f; // a fraction of a turn in [0, 1)
    float mChroma = 0.0f;
    float mLimit = 0.0f;
};

// The matcher's distances kept for the colours met last: a picture's pixels
// repeat their colours, and each distance costs cube roots and an arctangent.
// Gives exactly the matcher's values.
class SpotDistanceMemo {
public:
    explicit SpotDistanceMemo(const SpotColourMatcher& matcher);
    float distance(uint32_t rgb) {
        const uint32_t key = rgb & 0x00FFFFFFu;
        const std::size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
        if (mKeys[slot] != key) {
            mKeys[slot] = key;
            mValues[slot] = mMatcher.distance(key);
        }
        return mValues[slot];
    }

private:
    static constexpr int kSlotBits = 18;
    const SpotColourMatcher& mMatcher;
    std::vector<uint32_t> mKeys;  // 0xFFFFFFFF: empty (no colour has a top byte)
    std::vector<float> mValues;
};

// An ink pixel of the separation laid over the source pixel as the preview
// shows it; the source's mask byte stays.
uint32_t spot_colour_over(uint32_t source, uint32_t ink);

} // namespace Zantiq::Orvella::Imaging
