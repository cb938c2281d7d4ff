// Camera Motion Blur as an effect of the framework, under the name
// "CameraMotionBlur": the picture averaged along a camera path, recorded as
// "path_blur" (token 259) with the path as hexadecimal bytes. Its dialog
// (camera_motion_blur_dialog.h) takes the path from a drag on the document.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/effects_manager.h"
#include "imaging/camera_motion_blur.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kCameraMotionBlurName = "CameraMotionBlur";
inline constexpr short kCameraMotionBlurToken = 259;

struct CameraMotionBlurArguments : TypedEffectArguments<CameraMotionBlurArguments> {
    // The place along the path that stays sharp: 0 its first point, 1 its last.
    double bias = 0.5;
    // At most Imaging::kMostCameraPoints points; none is the single point (0, 0).
    std::vector<Imaging::CameraPoint> path;
};

class CameraMotionBlurEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool record(IEffectArguments* args) override;
    // A path may reach anywhere in the layer: its whole area is saved.
    int maxGrowLayerWithSelection() override { return 16000; }
    // A bias of 0 to 1, a path of at most 500 points, and no channel target.
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Writes the token of `args` into `channel`, or into every running recording
// when it is null.
void put_camera_motion_blur_token(session_channel* channel, const CameraMotionBlurArguments& args);

// The handler of the line "path_blur" and its token.
bool proc_path_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate);
void attach_camera_motion_blur_script();

// The script line attached (the menu item opens the dialog).
void attach_camera_motion_blur_effect();

} // namespace Zantiq::Orvella::Effects
