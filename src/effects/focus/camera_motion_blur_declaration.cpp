// Camera Motion Blur declared: the effect "CameraMotionBlur", its line
// "path_blur" (token 259, its own handler: the bias and the byte count, then
// the camera path's bytes in hexadecimal lines), and Effects > Focus > Camera
// Motion Blur opening its dialog beside the document (its controls are its
// own).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/focus/camera_motion_blur_dialog.h"
#include "effects/focus/camera_motion_blur_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A bias of 0 to 1 (not a number fails), a path of at most 500 points, and
// no channel target.
bool CameraMotionBlurTaken(const CameraMotionBlurArguments& a) {
    return !a.isMask && a.bias >= kLeastCameraBias && a.bias <= kMostCameraBias &&
           a.path.size() <= size_t(Imaging::kMostCameraPoints);
}

void RecordCameraMotionBlur(const CameraMotionBlurArguments& a) { put_camera_motion_blur_token(nullptr, a); }

const EffectDeclaration<CameraMotionBlurArguments> kCameraMotionBlur{{
    .name = kCameraMotionBlurName,
    .handler = "proc_path_blur",
    .line = {kCameraMotionBlurToken, "path_blur", {}},
    .menu = DialogMenuEntry<CameraMotionBlurDialog>("MenuEffects|Focus", "MenuFocus|Camera_Motion_Blur",
                                                    "Camera Motion Blur", "CameraMotionBlurDialog",
                                                    kCameraMotionBlurLayout, EffectDialogForm::semiModal, true)
                .placed("MenuFocus|Smart_Blur",
                        {37, &CMDEffectType1Update, Commands::Rule::EffectsType3, "Camera Motion Blur"}),
    .alsoTakes = &CameraMotionBlurTaken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<CameraMotionBlurEffect>,
    .vocabulary = {.subsystem = 40},
    .handledBy = &proc_path_blur,
    .writtenBy = &RecordCameraMotionBlur,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<CameraMotionBlurArguments>;
template <> const EffectDeclaration<CameraMotionBlurArguments>& declaration<CameraMotionBlurArguments>() {
    return kCameraMotionBlur;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kCameraMotionBlurRow{&declared<CameraMotionBlurArguments>};

} // namespace Zantiq::Orvella::Effects
