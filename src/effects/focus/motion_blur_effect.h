// Motion Blur as an effect of the framework, under the name "MotionBlur": its
// argument record and the effect that averages along a thin tilted ellipse
// through the disc filter; its declaration (motion_blur_declaration.cpp)
// makes its line "motion_blur" (token 9), range check and recorder, and the
// door its played line runs the effect through.
#pragma once

#include "effects/effect_declaration.h"
#include "effects/focus/image_processing_effects.h"
#include "effects/scripted_effect_run.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

inline constexpr const char* kMotionBlurName = "MotionBlur";
inline constexpr short kMotionBlurToken = 9;

// The most radius, angle (just above pi) and thinness the effect takes; a
// thinness must be above 0, as an ellipse of thinness 0 has no pixels.
inline constexpr float kMostMotionBlurRadius = 100.0f;
inline constexpr float kLeastMotionBlurRadius = 1.0f;
inline constexpr float kMostMotionBlurAngle = 3.142f;
inline constexpr float kMostMotionBlurThinness = 1.0f;

// Its dialog (made from the declaration): the layout, the kept radius
// (10 pixels at first), angle (0 radians) and thinness (0.1), and its own
// preview switch; OK applies and records the blur also with that switch off.
inline constexpr const wchar_t* kMotionBlurLayout = L"EffectsManager/FX Motion Blur Dialog";
inline constexpr const char* kMotionBlurRadiusName = "motion-blur-radius";
inline constexpr const char* kMotionBlurAngleName = "motion-blur-angle";
inline constexpr const char* kMotionBlurThinnessName = "motion-blur-thinness";
inline constexpr const char* kMotionBlurPreviewName = "motion-blur-preview";

// The script line's own record: the radius in pixels; the ellipse's long
// axis, radians counter-clockwise from the horizontal; and the thinness, the
// short semi-axis over the long one (above 0, at most 1). The line reads into
// it and records it as it is.
struct MotionBlurValues {
    float radius = 0.0f;
    float angle = 0.0f;
    float thinness = 0.0f;
};

struct MotionBlurArguments : TypedEffectArguments<MotionBlurArguments, BaseImageProcessingArguments>,
                             MotionBlurValues {
    using DeclaredLine = MotionBlurValues;
    // The disc filter's target fields; its radius (`image.amount`) is set from
    // `radius` when the effect runs.
    Imaging::BaseImageProcessingArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
};

// Takes radius 1 to 100, angle 0 to 3.142, thinness above 0 and at most 1.
class MotionBlurEffect : public DeclaredEffectKind<MotionBlurArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool isOpenMPEnabled() override { return true; }
    // A transparent layer's blur spreads by the radius, at most 100 pixels.
    int maxGrowLayerWithSelection() override { return 100; }
    int maxGrowWithSelection() override { return 100; }
};

template <> const EffectDeclaration<MotionBlurArguments>& declaration<MotionBlurArguments>();
extern template class EffectDeclaration<MotionBlurArguments>;

// Writes the "motion_blur" token into every running recording.
inline void rec_motion_blur(const MotionBlurValues& values) { declaration<MotionBlurArguments>().record(values); }

// The door of the played "motion_blur" line: the effect registers it
// (install_motion_blur_door), the line plays through it.
class IMotionBlurScript {
public:
    virtual ~IMotionBlurScript() = default;
    // Runs Motion Blur once through the effects manager with the values.
    virtual ScriptedEffectRun play(const MotionBlurValues&) { return ScriptedEffectRun::unavailable; }
};
using MotionBlurScript = Registered<IMotionBlurScript>;

// Registers the door that runs the effect through the manager.
void install_motion_blur_door(EffectsServices& services);

// The script handler of the "motion_blur" line.
bool proc_motion_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
