// Depth of Field as an effect of the framework, under the name
// "DepthOfField": each pixel blurred by a round lens whose radius between the
// record's minimum and maximum a steering value picks (none, the paper grain,
// the image's or the clone source's luminance, or a channel). Its declaration
// (focus/depth_of_field_declaration.cpp) makes its line
// "variable_blur_concentration" (token 257), its range check, its recorder,
// its registration and its menu item; its dialog is depth_of_field_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "effects/woodcut_depth_arguments.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kDepthOfFieldName = "DepthOfField";
inline constexpr short kDepthOfFieldToken = 257;
// The radii the effect takes, in pixels, and the most steering source.
inline constexpr float kLeastDepthRadius = 1.0f, kMostDepthRadius = 100.0f;
inline constexpr int16_t kMostDepthUsing = 10;

// The steering sources the effect knows. 4 is the list's separator and ends
// the run without a change; 5 to 10 name the channel at list position
// using - 4, and one the list lacks ends the run the same way.
enum DepthOfFieldUsing : int16_t {
    kDepthFromNothing = 0,
    kDepthFromPaper = 1,
    kDepthFromImage = 2,
    kDepthFromCloneSource = 3,
    kDepthSeparator = 4,
};

template <> const EffectDeclaration<DepthOfFieldArguments>& declaration<DepthOfFieldArguments>();
extern template class EffectDeclaration<DepthOfFieldArguments>;

// Both radii 1 to 100, the source 0 to 10.
class DepthOfFieldEffect : public DeclaredEffectKind<DepthOfFieldArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // A transparent layer's blur spreads by the most radius.
    int maxGrowLayerWithSelection() override { return 101; }
    int maxGrowWithSelection() override { return 101; }
};

// Writes the line "variable_blur_concentration" of `args` into every running recording.
inline void rec_depth_of_field(const DepthOfFieldValues& args) { declaration<DepthOfFieldArguments>().record(args); }

} // namespace Zantiq::Orvella::Effects
