/*
 * Runs the life of a dialog that shares the screen with its document: open registers a hooks
 * object with the document's pointer entry, and that registration is the sole record of which
 * dialog is open. Document events then travel from the entry through the hooks to the dialog's
 * virtual methods, while OK, Cancel and key events arrive through three named handlers. Leaving
 * undoes the registration and enables the other document windows again, whether it comes from
 * close, the destructor or a failed open.
 */
#include "effects/semi_modal_dialog.h"

#include "content/content_services.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/effect_layer_check.h"
#include "effects/effects_services.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"
#include "platform/services/user_experience_facets.h"
#include "platform/ui/keyboard_event_arguments.h"

namespace Zantiq::Orvella::Effects {

// While its dialog is open, the document's entry hands it the document's
// events through this object; being registered there is what makes the
// dialog the open one.
class SemiModalDialog::DocumentHooks final : public Document::ISemiModalPointer {
public:
    explicit DocumentHooks(SemiModalDialog& owner) : owner(owner) {}
    bool mouseDown(const Document::DocEvent& event) override { return owner.onSemiModalMouseDown(event); }
    bool mouseMove(const Document::DocEvent& event) override { return owner.onSemiModalMouseMove(event); }
    bool mouseUp(const Document::DocEvent& event) override { return owner.onSemiModalMouseUp(event); }
    bool keyDown(const Document::DocEvent& event, int keyCode) override {
        return owner.onSemiModalKeyDownOnDocument(event, keyCode);
    }
    bool keyUp(const Document::DocEvent& event, int keyCode) override {
        return owner.onSemiModalKeyUpOnDocument(event, keyCode);
    }
    bool preDraw(Document::IOverlayContext& context, Document::EditArea& area) override {
        return owner.onDocumentPreDraw(context, &area);
    }
    bool overlayDraw(Document::IOverlayContext& context, Document::EditArea& area) override {
        return owner.onOverlayDraw(context, &area);
    }

    SemiModalDialog& owner;
};

namespace {

// The open dialog hears of items installed into a library.
class SemiModalContentHost final : public Content::IContentHost {
public:
    void libraryItemChanged(unsigned code) override {
        if (SemiModalDialog* dialog = SemiModalDialog::current()) dialog->onLibraryItemChanged(code);
    }
};

} // namespace

void install_semi_modal_dialogs(EffectsServices& services) {
    Registered<Content::IContentHost>::set(&services.parts.held<SemiModalContentHost>());
}

SemiModalDialog::SemiModalDialog(const std::wstring& name, bool checkLayer)
    : mName(name),
      mOkHandler(kOkHandlerName, this, &SemiModalDialog::onOkEvent),
      mCancelHandler(kCancelHandlerName, this, &SemiModalDialog::onCancelEvent),
      mKeyboardHandler(kKeyboardHandlerName, this, &SemiModalDialog::onKeyboardEvent),
      mCheckLayer(checkLayer),
      mHooks(std::make_unique<DocumentHooks>(*this)) {}

SemiModalDialog::~SemiModalDialog() {
    // Destroyed while open: the document and the other windows are given
    // back as a close would, and the framework's dialog goes.
    if (current() == this) {
        if (mDialog != nullptr) mDialog->closeSemiModal();
        // Must come before the members go: mHooks dies with this object, and the document's entry
        // would otherwise keep a pointer to it.
        leaveCurrent();
    }
    deleteDialog();
    // The handlers leave the event services now, so that the open dialog's
    // handlers (when another one is open) can take their names back.
    mOkHandler.clear();
    mCancelHandler.clear();
    mKeyboardHandler.clear();
    if (SemiModalDialog* open = current()) open->reclaimHandlerNames();
}

// Works back from the registered pointer to its dialog. The cast yields null when the registered
// object belongs to another kind of window, so anyOpen can be true while this answers null.
SemiModalDialog* SemiModalDialog::current() {
    if (!Document::SemiModalPointer::isRegistered()) return nullptr;
    auto* hooks = dynamic_cast<DocumentHooks*>(&Document::SemiModalPointer::get());
    return hooks != nullptr ? &hooks->owner : nullptr;
}

bool SemiModalDialog::anyOpen() {
    return Document::SemiModalPointer::isRegistered();
}

bool SemiModalDialog::initialize() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    if (area == nullptr && needsDocument()) return false;
    // Without an edit area the layer check is skipped, so a dialog whose needsDocument is false
    // can still open with no document.
    if (mCheckLayer && area != nullptr && !Effects::check_effect_layer(area->GetCanvas())) return false;
    if (!setupDialog()) return false;
    return load();
}

bool SemiModalDialog::load() {
    // A dialog loaded earlier is used again: after an open that failed at showing, a second try
    // does not load another one over the unreleased first.
    if (mDialog != nullptr) return true;
    mDialog = Effects::SemiModalHost::get().loadDialog(mName);
    return mDialog != nullptr;
}

bool SemiModalDialog::open() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // One window that takes the document's events at a time, of any kind.
    if (anyOpen()) return false;
    // Taken before initialize and kept, because leaveCurrent must pass the same area that was
    // excepted when the other windows were disabled.
    mEditArea = Document::EditArea::GetCurrent();
    if (!initialize()) return false;
    (void)Document::SemiModalPointer::set(mHooks.get());
    // Has to precede showing: a dialog built after this one may hold the shared names, and OK or
    // Cancel would then reach that one.
    reclaimHandlerNames();
    Effects::SemiModalHost::get().enableOtherDocumentWindows(false, mEditArea);
    if (mDialog->openSemiModal(&mOkHandler, &mCancelHandler)) return true;
    // Not shown after all: nothing may stay disabled or waiting for it.
    leaveCurrent();
    return false;
}

void SemiModalDialog::close() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mDialog == nullptr) return;
    mDialog->closeSemiModal();
    // A dialog that was loaded but never became the open one must not clear the registration of
    // another that is.
    if (current() == this) leaveCurrent();
    deleteDialog();
}

void SemiModalDialog::leaveCurrent() {
    (void)Document::SemiModalPointer::set(nullptr);
    Effects::SemiModalHost::get().enableOtherDocumentWindows(true, mEditArea);
}

void SemiModalDialog::deleteDialog() {
    Framework::IDialog* dialog = mDialog;
    // Cleared before the release, so a call that comes back here meanwhile finds null and does not
    // release twice.
    mDialog = nullptr;
    if (dialog != nullptr) dialog->release();
}

void SemiModalDialog::reclaimHandlerNames() {
    Framework::ICombinedServices* services = _AppServices();
    for (DataBinding::EventResponder* handler :
         {static_cast<DataBinding::EventResponder*>(&mOkHandler), static_cast<DataBinding::EventResponder*>(&mCancelHandler),
          static_cast<DataBinding::EventResponder*>(&mKeyboardHandler)})
        if (!handler->getName().empty()) services->registerEvent(handler);
}

void SemiModalDialog::reset() {
    if (mDialog != nullptr) mDialog->resetControls();
}

void SemiModalDialog::onOK() {
    close();
    // Nothing may touch a member after this, which also requires the dialog to have been created
    // with new.
    delete this;
}

void SemiModalDialog::onCancel() {
    close();
    delete this;
}

bool SemiModalDialog::processMessages() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Asks the registration afresh on each turn and holds no dialog pointer, since handling an
    // event may delete the dialog. If the host stops handling events, the answer is still true
    // when the last dialog has closed by then.
    while (current() != nullptr)
        if (!Effects::SemiModalHost::get().processEvents()) return current() == nullptr;
    return true;
}

void SemiModalDialog::onOkEvent(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    onOK();
}

void SemiModalDialog::onCancelEvent(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    onCancel();
}

void SemiModalDialog::onKeyboardEvent(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (const auto* key = dynamic_cast<const Framework::KeyboardEventArguments*>(arguments))
        onSemiModalKeyDownOnDialog(key->keyCode);
}

} // namespace Zantiq::Orvella::Effects
