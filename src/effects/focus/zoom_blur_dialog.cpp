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

} // namespace

ZoomBlurDialog::ZoomBlurDialog()
    : controls(declaration<ZoomBlurArguments>().line, declaration<ZoomBlurArguments>().dialog) {
    applyChanges = true;
}

ZoomBlurDialog::~ZoomBlurDialog() {
    disconnect();
    controls.finalize();
}

void ZoomBlurDialog::disconnect() { controls.disconnect(); }

bool ZoomBlurDialog::setupEffect() {
    controls.bind(params, [this] {
        // Tested at the moment of a change, so onResetEffect can silence the controls by lowering
        // the flag without unbinding them.
        if (applyChanges) executeEffectSoon();
    });
    // Both fields must be set before createEffect and the first preview: the effect takes the
    // middle of the target when the two hold this value together. One set alone would be read as a
    // real coordinate.
    params.centreX = params.centreY = kZoomBlurNoCentre;
    if (!createEffect(kZoomBlurName, &params, false, kZoomBlurToken)) return false;
    executeEffect();
    return true;
}

void ZoomBlurDialog::onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) {
    Document::CCursor::set_cursor(kZoomCentreCursor);
    // The cursor is set even for a click that is then ignored. onCancel clears executeEnabled, so
    // a late click starts no new preview.
    if (area == nullptr || !executeEnabled) return;
    Point window = event.windowPoint.toPoint();
    // Receives the point in 16.16 document pixels, the form the record keeps: 100.5 becomes
    // 6586368.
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
    // Lowered before the sources move, because the callback bound in setupEffect tests it.
    applyChanges = false;
    controls.reset();
    controls.take(params);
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
