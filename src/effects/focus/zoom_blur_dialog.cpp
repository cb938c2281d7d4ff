// The Zoom Blur dialog.
#include "effects/focus/zoom_blur_dialog.h"

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The cursor shown over the document while the dialog waits for a centre.
constexpr int kZoomCentreCursor = 2;

// A kept strength is not checked.
constexpr FloatSliderFamily<ZoomBlurArguments, 1, double>::Rows kZoomAmountSlider{{
    {ZoomBlurDialog::kAmountName, &ZoomBlurArguments::amount, ZoomBlurDialog::kDefaultAmount, kAnyKeptValue},
}};

} // namespace

ZoomBlurDialog::ZoomBlurDialog()
    : amountSlider(kZoomAmountSlider), zoomInSource(kZoomInName, false, true) {
    applyChanges = true;
}

ZoomBlurDialog::~ZoomBlurDialog() {
    disconnect();
    amountSlider.finalize();
    zoomInSource.finalize();
}

void ZoomBlurDialog::disconnect() {
    amountSlider.disconnect();
    zoomInSource.unregisterForChangeNotifications(&zoomInListener);
}

bool ZoomBlurDialog::setupEffect() {
    amountSlider.bind(params, [this] {
        if (applyChanges) executeEffectSoon();
    });
    zoomInListener.bind(&zoomInSource, this, &ZoomBlurDialog::onZoomInChanged, false);
    params.in = zoomInSource.getValue();
    params.centreX = params.centreY = kZoomBlurNoCentre;
    if (!createEffect(kZoomBlurName, &params, false, kZoomBlurToken)) return false;
    executeEffect();
    return true;
}

void ZoomBlurDialog::onZoomInChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
    if (typed == nullptr || !applyChanges) return;
    params.in = typed->getValue();
    executeEffectSoon();
}

void ZoomBlurDialog::onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) {
    Document::CCursor::set_cursor(kZoomCentreCursor);
    if (area == nullptr || !executeEnabled) return;
    Point window = event.windowPoint.toPoint();
    int fixed[2] = {0, 0};
    area->window_point_to_picture_fixed(&window, fixed);
    params.centreX = fixed[0];
    params.centreY = fixed[1];
    executeEffectSoon();
}

void ZoomBlurDialog::onSemiModalMouseMove(const Document::DocEvent&) {
    Document::CCursor::set_cursor(kZoomCentreCursor);
}

void ZoomBlurDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                   const DataBinding::IEventArguments* arguments) {
    applyChanges = false;
    amountSlider.reset();
    zoomInSource.reset();
    amountSlider.take(params);
    params.in = zoomInSource.getValue();
    params.centreX = params.centreY = kZoomBlurNoCentre;
    applyChanges = true;
    // The framework's reset puts the preview switch back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void ZoomBlurDialog::onCancel() {
    executeEnabled = false;
    disconnect();
}

void ZoomBlurDialog::onOK() {
    applyAndRecordWhatRan();
}

} // namespace Zantiq::Orvella::Effects
