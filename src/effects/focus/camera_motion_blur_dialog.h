// The Camera Motion Blur dialog: while it stays open beside the document, a
// drag on the document records the camera path and the effect previews along
// it; the bias ("CameraMotionBlur-Dialog-Bias", 0.1 at first and after Reset,
// kept from one opening and session to the next) picks the point that stays
// sharp. OK applies and records the blur and keeps the path for the next
// opening; Cancel and Reset forget it.
#pragma once

#include <memory>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/focus/camera_motion_blur_effect.h"
#include "effects/focus/camera_path_capture.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kCameraMotionBlurLayout = L"EffectsManager/FX Camera Motion Blur Dialog";
inline constexpr const char* kCameraMotionBlurBiasName = "CameraMotionBlur-Dialog-Bias";
// The bias slider: its source, field, default, kept range and what it shows.
extern const FloatSliderFamily<CameraMotionBlurArguments, 1, double>::Rows kCameraBiasSlider;

// The program's camera path, which the dialog's drags fill and its runs read.
CameraPathStore& camera_path_store();

class CameraMotionBlurDialog : public EffectsDialog {
public:
    static constexpr SemiModalHooks kSemiModalHooks{false, false, true, true, true, false, false};

    CameraMotionBlurDialog();
    // The bias leaves the registry (storing it) before the base ends the run.
    ~CameraMotionBlurDialog() override;

    // Binds the bias, begins a "CameraMotionBlur" run (undo code 259) and
    // previews along the path kept.
    bool setupEffect() override;
    // The record with the program's path, made (a single point) when there
    // is none, as every run takes it.
    IEffectArguments* getParams() override;
    // The path forgotten, then the bias back and one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // The path forgotten and nothing previewed any more; the host takes the
    // preview back.
    void onCancel() override;

    // A press on the document begins a new path, the moves extend it and the
    // release ends it and previews along it.
    void onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) override;
    void onSemiModalMouseMove(const Document::DocEvent& event) override;
    void onSemiModalMouseUp(const Document::DocEvent& event, Document::EditArea* area) override;

    const CameraMotionBlurArguments& arguments() const { return params; }

private:
    // A change of the bias goes into the record, then one preview.
    FloatSliderFamily<CameraMotionBlurArguments, 1, double> biasSlider;
    CameraMotionBlurArguments params;
    std::unique_ptr<CameraPathCapture> mCapture;
};

} // namespace Zantiq::Orvella::Effects
