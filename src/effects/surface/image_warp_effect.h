// Image Warp as an effect of the framework, under the name "ImageWarp": a
// list of circular warps, each pulling the picture along its displacement
// with one of three fall-off profiles, applied to the target in one pass and
// recorded as "image_warp" (token 113) with one "vector_field" line a warp.
// Its declaration (surface/image_warp_declaration.cpp) makes its range check,
// its registration and its menu item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/effect_declaration.h"
#include "imaging/image_warp_field.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kImageWarpName = "ImageWarp";
inline constexpr short kImageWarpToken = 113;
// The most warps a list (and its line) holds.
inline constexpr size_t kImageWarpMostWarps = 255;

using Imaging::ImageWarpFunction;

struct ImageWarpArguments : TypedEffectArguments<ImageWarpArguments> {
    using WarpFunc = Imaging::WarpFunc;

    // Adds a warp from a drag in picture coordinates, from (startH, startV)
    // to (endH, endV), of strength `size`, normalised against the effect
    // rectangle, its values as the script line carries them; false (nothing
    // added) while the record has none or its list is full.
    bool addWarpFunc(ImageWarpFunction kind, short startH, short startV, short endH, short endV, float size);
    // Adds a warp of exactly these values (the kind's low byte kept).
    void importWarpFunc(short kind, double centerX, double centerY, double offsetX, double offsetY, double radius);

    std::vector<WarpFunc> warpFuncs;
    // The rectangle the warps are normalised against: the one the effect last
    // ran over, or the one its dialog attached before the first run.
    Rect effectRect{0, 0, 0, 0};
    bool hasEffectRect = false;
};

template <> const EffectDeclaration<ImageWarpArguments>& declaration<ImageWarpArguments>();
extern template class EffectDeclaration<ImageWarpArguments>;

// Takes and records "image_warp" of a record holding at most 255 warps, each
// of a known profile.
class ImageWarpEffect : public DeclaredEffectKind<ImageWarpArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

} // namespace Zantiq::Orvella::Effects
