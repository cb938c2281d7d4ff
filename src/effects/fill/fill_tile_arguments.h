// The argument records of the Fill and Custom Tile effects: their fields and
// defaults, and the whole-number readings of the Custom Tile sizes.
#pragma once

#include <cstdint>
#include <limits>

#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

// Fill: what the fill uses, how strongly, and its colour (0x00RRGGBB).
struct FillEffectArguments : TypedEffectArguments<FillEffectArguments> {
    int16_t fillSource = 0;
    float amount = 1.0f;
    uint32_t colour = 0x000000u;
};

// Custom Tile: the tile kind, brick and tile sizes, the blur and threshold of
// the tile edges, and the grout. The record is the script line's own: the
// token holds the sizes as 16-bit whole numbers (truncated), the angle and
// scale in 16.16, the tile kind and grout switch (0 or 1) in 16 bits.
struct CustomTileEffectArguments : TypedEffectArguments<CustomTileEffectArguments> {
    int16_t usingSource = 8;
    float brickWidth = 12.0f;
    float brickHeight = 6.0f;
    float angle = 0.0f;
    float scale = 10.0f;
    float blurRadius = 2.0f;
    float blurPasses = 2.0f;
    float threshold = 128.0f;
    float groutThickness = 1.0f;
    int16_t useGrout = 1;
    uint32_t groutColour = 0x000000u;

    // Each truncated toward zero, not rounded; a value beyond the 32-bit range
    // answers its nearest end, one that is not a number 0.
    int32_t getBrickWidthAsInt() const { return Truncated(brickWidth); }
    int32_t getBrickHeightAsInt() const { return Truncated(brickHeight); }
    int32_t getScaleAsInt() const { return Truncated(scale); }
    int32_t getBlurRadiusAsInt() const { return Truncated(blurRadius); }
    int32_t getBlurPassesAsInt() const { return Truncated(blurPasses); }
    int32_t getThresholdAsInt() const { return Truncated(threshold); }
    int32_t getGroutThiknessAsInt() const { return Truncated(groutThickness); }

    // `v` truncated toward zero as the readings above take it.
    static int32_t Truncated(float v) {
        if (!(v == v)) return 0;
        if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
        if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
        return int32_t(v);
    }
};

} // namespace Zantiq::Orvella::Effects
