// The Camera Motion Blur dialog.
#include "effects/focus/camera_motion_blur_dialog.h"

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/dialog_memory.h"
#include "effects/dialog_slider_ends.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The cursor shown while a path is dragged.
constexpr int kCameraDragCursor = 2;

} // namespace

// A kept bias is not checked; the slider shows the biases the effect takes, in hundredths.
constexpr FloatSliderFamily<CameraMotionBlurArguments, 1, double>::Rows kCameraBiasSlider{{
    {kCameraMotionBlurBiasName, &CameraMotionBlurArguments::bias, 0.1f, kAnyKeptValue,
     slider_shows_ends(float(kLeastCameraBias), float(kMostCameraBias), 100, 2)},
}};

CameraPathStore& camera_path_store() { return DialogMemoryOfProgram().cameraPath.get(); }

CameraMotionBlurDialog::CameraMotionBlurDialog() : biasSlider(kCameraBiasSlider) {}

CameraMotionBlurDialog::~CameraMotionBlurDialog() {
    biasSlider.disconnect();
    biasSlider.finalize();
}

bool CameraMotionBlurDialog::setupEffect() {
    biasSlider.bind(params, [this] { executeEffectSoon(); });
    if (!createEffect(kCameraMotionBlurName, &params, true, kCameraMotionBlurToken)) return false;
    executeEffect();
    return true;
}

IEffectArguments* CameraMotionBlurDialog::getParams() {
    CameraPathStore& store = camera_path_store();
    store.ensure();
    params.path = store.points();
    return &params;
}

void CameraMotionBlurDialog::onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) {
    if (!executeEnabled) return;
    Document::CCursor::set_cursor(kCameraDragCursor);
    mCapture = std::make_unique<CameraPathCapture>(camera_path_store(), area);
    mCapture->press(event);
}

void CameraMotionBlurDialog::onSemiModalMouseMove(const Document::DocEvent& event) {
    if (mCapture) mCapture->move(event);
}

void CameraMotionBlurDialog::onSemiModalMouseUp(const Document::DocEvent& event, Document::EditArea*) {
    if (!mCapture) return;
    (void)mCapture->release(event);
    mCapture.reset();
    executeEffect();
    Document::CCursor::set_arrow_cursor();
}

void CameraMotionBlurDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                           const DataBinding::IEventArguments* arguments) {
    camera_path_store().clear();
    EffectsDialog::onResetEffect(sender, arguments);
    Document::CCursor::set_arrow_cursor();
}

void CameraMotionBlurDialog::onCancel() {
    camera_path_store().clear();
    mCapture.reset();
    executeEnabled = false;
    biasSlider.disconnect();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kCameraBiasSliderEnds{20, [](const std::string& source) {
    return shown_in(kCameraBiasSlider, source);
}};

} // namespace Zantiq::Orvella::Effects
