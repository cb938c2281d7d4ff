// Glass Distortion as an effect of the framework, under the name
// "GlassDistortion": each pixel of the target (the canvas, a layer, or the
// channel or layer mask being edited) is fetched from a position displaced by
// a height map made from the paper grain, the brush strokes (the difference
// from the clone source), the image's or the clone source's luminance,
// optionally softened first. Its script line is "glass_distortion"; its
// declaration (focus/glass_distortion_declaration.cpp) makes its range check,
// its registration and its menu item; its dialog is glass_distortion_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "picture/picture_forward.h"

struct user_mask;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kGlassDistortionName = "GlassDistortion";
inline constexpr short kGlassDistortionToken = 63;

// Map sources: 1 the paper, 2 the brush strokes, 3 the image's luminance,
// 4 the clone source's luminance.
inline constexpr int16_t kGlassFromPaper = 1, kGlassFromBrushStrokes = 2, kGlassFromImage = 3,
                         kGlassFromCloneSource = 4;
// Qualities: 1 the nearest pixel, 2 bilinear samples.
inline constexpr int16_t kGlassFast = 1, kGlassGood = 2;

struct GlassDistortionArgs : TypedEffectArguments<GlassDistortionArgs> {
    int16_t usingSource = kGlassFromPaper;
    int32_t softness = 0; // 16.16 pixels, 0 to 50
    int16_t map = 1;      // Imaging::GlassMap: 1 refraction, 2 vector, 3 angle
    int16_t quality = kGlassGood;
    float amount = 1.0f;   // 0.5 to 16
    int16_t variance = 1;  // samples averaged along the displacement, 1 to 20
    int32_t direction = 0; // 16.16 radians, 0 to a full turn
    int16_t inverted = 0;  // the map's complement: 0 or 1
    // A flag of the plug-in layer's variant of the record: carried with the
    // rest, not acted on here.
    bool pluginFlag = false;

    // Derived from the target and the current channel by every init: a
    // layer's masking is inverted; the current channel is a channel or layer
    // mask (kinds 2 to 4); it is the transparency (kind 1); the layer's
    // transparency is protected and not preserved program-wide, so its mask
    // bytes move with its colours.
    bool layerMaskInverted = false;
    bool channelTarget = false;
    bool typeOneChannel = false;
    bool useLayerMasking = false;
    // The picture init was given (the canvas for a channel).
    Picture::picture* target = nullptr;

    void init(Picture::picture* p) override;
    void init(Picture::canvas* c, user_mask* m) override;
    // The derived flags and the target alone.
    void initInternal(Picture::picture* p);
};

// The playback's settings that outlast the line: the normaliser to use
// instead of measuring one (0: measure) and whether a layer's samples come
// from the canvas below it.
struct GlassPlayedSettings {
    float normaliser = 0.0f;
    bool fromBehind = false;
};

template <> const EffectDeclaration<GlassDistortionArgs>& declaration<GlassDistortionArgs>();
extern template class EffectDeclaration<GlassDistortionArgs>;

// Takes what its declaration takes: sources 1 to 4, map 1 to 3, quality 1 or
// 2, softness 0 to 50, amount 0.5 to 16, 1 to 20 samples, a direction within
// a turn.
class GlassDistortionEffect : public DeclaredEffectKind<GlassDistortionArgs> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection,
                 bool dialogFlag) override;
    // Records "glass_distortion" of a record it takes, with the played settings.
    bool record(IEffectArguments* args) override;
    // An image layer without a selection is distorted over its whole
    // rectangle, past the canvas's edges too.
    bool canUseWholeLayer() override { return true; }

    // Set by the playback of a line; they stay for later runs.
    GlassPlayedSettings played;

    // How far past the rectangle the displaced pixels of a protected layer or
    // of the transparency may land.
    static constexpr int kGlassLayerGrowth = 50;
};

// The effect in the manager's registry, or null.
GlassDistortionEffect* glass_distortion_effect();

// Distorts the current document (the channel or mask being edited, its
// selected image layer, or the canvas) in one run of its own: one undo step,
// redrawn and recorded; false when nothing was changed.
bool run_glass_distortion(const GlassDistortionArgs& args);

} // namespace Zantiq::Orvella::Effects
