// Camera Motion Blur as an effect of the framework, under the name
// "CameraMotionBlur": the picture averaged along a camera path, recorded as
// "path_blur" (token 259) with the path as hexadecimal bytes. Its declaration
// (focus/camera_motion_blur_declaration.cpp) makes its range check, its
// registration and its menu item; its dialog (camera_motion_blur_dialog.h)
// takes the path from a drag on the document.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/effect_declaration.h"
#include "imaging/camera_motion_blur.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kCameraMotionBlurName = "CameraMotionBlur";
inline constexpr short kCameraMotionBlurToken = 259;
// The biases the effect takes.
inline constexpr double kLeastCameraBias = 0.0, kMostCameraBias = 1.0;

struct CameraMotionBlurArguments : TypedEffectArguments<CameraMotionBlurArguments> {
    // The place along the path that stays sharp: 0 its first point, 1 its last.
    double bias = 0.5;
    // At most Imaging::kMostCameraPoints points; none is the single point (0, 0).
    std::vector<Imaging::CameraPoint> path;
};

template <> const EffectDeclaration<CameraMotionBlurArguments>& declaration<CameraMotionBlurArguments>();
extern template class EffectDeclaration<CameraMotionBlurArguments>;

// Takes and records a bias of 0 to 1, a path of at most 500 points, and no
// channel target.
class CameraMotionBlurEffect : public DeclaredEffectKind<CameraMotionBlurArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // A path may reach anywhere in the layer: its whole area is saved.
    int maxGrowLayerWithSelection() override { return 16000; }
};

// Writes the token of `args` into `channel`, or into every running recording
// when it is null.
void put_camera_motion_blur_token(session_channel* channel, const CameraMotionBlurArguments& args);

// The handler of the line "path_blur" and its token.
bool proc_path_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
