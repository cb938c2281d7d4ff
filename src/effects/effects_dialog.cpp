// The effect dialog base: checks, preview, reset, OK and the end of the run.
#include "effects/effects_dialog.h"

#include "document/edit_area.h"
#include "effects/effect_layer_check.h"
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/timer/run_loop.h"
#include "platform/services/user_experience_facets.h"

namespace Zantiq::Orvella::Effects {

EffectsDialog::EffectsDialog()
    : preview(kPreviewName, true, false), resetHandler(kResetHandlerName, this, &EffectsDialog::onResetEffect) {}

// The waiting timer's callback holds `this`, so it is invalidated before the members go. The run
// is deleted without being cancelled first, unlike in endEffect, so an effect applied by OK is not
// taken back here.
EffectsDialog::~EffectsDialog() {
    if (mWaitingPreview) mWaitingPreview->invalidate();
    preview.unregisterForChangeNotifications(&previewListener);
    if (mOwnsEffect) EffectsManager::getInstance()->deleteEffect();
    mOwnsEffect = false;
    resetHandler.clear();
}

bool EffectsDialog::createEffect(const std::string& name, IEffectArguments* args, bool dialogFlag, short undoCode) {
    // Refusing here leaves mOwnsEffect as it was, so this dialog's cancel and destructor do not
    // touch a run that another dialog opened.
    EffectsManager* manager = EffectsManager::getInstance();
    // Another run (another dialog's) stays as it is.
    if (manager->runOpen()) return false;
    const bool created = manager->createEffect(name, args, dialogFlag, undoCode);
    // A refused create may have opened and closed parts of a run: it is
    // still this dialog's to end.
    mOwnsEffect = created || manager->runOpen();
    return created;
}

void EffectsDialog::cancelEffect() {
    if (mWaitingPreview) mWaitingPreview->invalidate();
    mWaitingPreview.reset();
    // Ownership is kept after the cancel, so the destructor still deletes the run.
    if (mOwnsEffect) EffectsManager::getInstance()->cancelEffect();
}

void EffectsDialog::endEffect() {
    if (mWaitingPreview) mWaitingPreview->invalidate();
    mWaitingPreview.reset();
    if (!mOwnsEffect) return;
    EffectsManager* manager = EffectsManager::getInstance();
    // The cancel comes first because it needs the run that deleteEffect closes; clearing the flag
    // then keeps the destructor from deleting a later run.
    manager->cancelEffect();
    manager->deleteEffect();
    mOwnsEffect = false;
}

void EffectsDialog::executeEffectSoon() {
    if (!PreviewTiming::get().deferred()) {
        executeEffect();
        return;
    }
    // One valid timer serves every move made before it fires. If a slider passes 10, 20 and 30 in
    // that time, only the first move schedules, and the single run reads 30 through getParams.
    if (mWaitingPreview && mWaitingPreview->isValid()) return;
    mWaitingPreview = Platform::RunLoop::current().scheduleTimer(0.0, false, [this] {
        // Cleared before the run, so that a control moved during it can schedule a new timer.
        mWaitingPreview.reset();
        executeEffect();
    });
}

void EffectsDialog::finishWaitingPreview() {
    if (!mWaitingPreview || !mWaitingPreview->isValid()) return;
    mWaitingPreview->invalidate();
    mWaitingPreview.reset();
    executeEffect();
}

bool EffectsDialog::initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The current edit area's document; a program without document windows
    // has its current document only.
    Document::EditArea* area = Document::EditArea::GetCurrent();
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    if (!check_effect_layer(c)) return false;
    if (!setupEffect()) return false;
    // Bound last, so a dialog that fails a check or its setup never listens to the preview switch.
    previewListener.bind(&preview, this, &EffectsDialog::onPreviewChanged, false);
    return true;
}

void EffectsDialog::executeEffect() {
    // A dialog that is not ready yet holds runs back, while a null dialog does not.
    if (dialog != nullptr && !dialog->isReady()) return;
    if (!preview.getValue() || !executeEnabled || !mOwnsEffect) return;
    (void)EffectsManager::getInstance()->executeEffect(getParams());
}

void EffectsDialog::onPreviewChanged(const DataBinding::IDataSource*) {
    if (preview.getValue())
        executeEffect();
    else if (mOwnsEffect)
        EffectsManager::getInstance()->cancelPreview();
}

void EffectsDialog::onResetEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // Controls that report their change during the reset reach executeEffect, which returns while
    // this is false; OK is ignored meanwhile too.
    executeEnabled = false;
    if (Framework::IDialog* shown = getDialog()) shown->resetControls();
    executeEnabled = true;
    executeEffect();
}

void EffectsDialog::onOK() {
    if (!mOwnsEffect || !executeEnabled) return;
    // Runs the latest control values before wasExecuted is asked. With the preview off this runs
    // nothing, and the test below applies the effect instead.
    finishWaitingPreview();
    EffectsManager* manager = EffectsManager::getInstance();
    // With the preview on, the document holds the last run already; a preview
    // that was switched off, or a first run that never happened, runs now.
    if (!preview.getValue() || !manager->wasExecuted()) (void)manager->executeEffect(getParams());
    (void)manager->recordEffect(getParams());
    if (manager->wasExecuted())
        if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->changes = true;
}

void EffectsDialog::applyAndRecordWhatRan() {
    if (!mOwnsEffect || !executeEnabled) return;
    finishWaitingPreview();
    EffectsManager* manager = EffectsManager::getInstance();
    if (!preview.getValue() || !manager->wasExecuted()) (void)manager->executeEffect(getParams());
    // Unlike onOK, leaves before recording when nothing ran, so neither a record nor the changed
    // mark is made.
    if (!manager->wasExecuted()) return;
    (void)manager->recordEffect(getParams());
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->changes = true;
}

} // namespace Zantiq::Orvella::Effects
