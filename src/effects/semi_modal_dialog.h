// The base of the dialogs that stay open beside the document while the user
// keeps working on it, taking the document's clicks, keys and drawing first
// while one is open; at most one is open in the whole program.
#pragma once

#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"
#include "platform/services/framework_forward.h"

#include <functional>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Document {
class DocEvent;
class EditArea;
class IOverlayContext;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

// What a semi-modal dialog needs of the program around it. The headless
// default has no dialogs to show (so none ever opens), no windows, no
// events to wait for and no modifier keys.
class ISemiModalHost {
public:
    virtual ~ISemiModalHost() = default;
    // The framework's dialog object of that layout, owned by the caller
    // (given back with release()), or null when the framework has none.
    virtual Framework::IDialog* loadDialog(const std::wstring& /*name*/) { return nullptr; }
    // Enables or disables every document window but the one of `except`.
    virtual void enableOtherDocumentWindows(bool /*enable*/, Document::EditArea* /*except*/) {}
    // Handles the events that come, waiting for at least one; false when
    // there is no event loop to wait on.
    virtual bool processEvents() { return false; }
    // Whether the user holds the modifier that asks an effect's menu item for
    // its other dialog form (semi-modal instead of modal and back).
    virtual bool alternateFormAsked() { return false; }
    // Calls `step` from the event loop, again and again, until it answers
    // false, a mouse button is pressed anywhere or stopRepeating is called;
    // false when there is no event loop (nothing is called then).
    virtual bool repeatUntilPressed(std::function<bool()> /*step*/) { return false; }
    virtual void stopRepeating() {}
};
using SemiModalHost = Registered<ISemiModalHost>;

// Lets the open semi-modal dialog hear of installed library items; called
// once at start-up.
void install_semi_modal_dialogs(EffectsServices& services);

class SemiModalDialog {
public:
    // The layout name of the dialog, and whether initialize checks the
    // current layer as the effect dialogs do.
    SemiModalDialog(const std::wstring& name, bool checkLayer);
    virtual ~SemiModalDialog();
    SemiModalDialog(const SemiModalDialog&) = delete;
    SemiModalDialog& operator=(const SemiModalDialog&) = delete;

    // The open semi-modal dialog, or null.
    static SemiModalDialog* current();
    // Whether any window that takes the document's events first is open (a
    // semi-modal dialog, or another such window of the program).
    static bool anyOpen();

    // Document check, layer check, setupDialog and load; false leaves the
    // dialog unshown.
    virtual bool initialize();
    // Makes the dialog the open one and shows it; false when one is open
    // already or the dialog cannot be set up or shown.
    virtual bool open();
    virtual bool setupDialog() { return true; }
    // Puts the dialog's controls back to their defaults.
    virtual void reset();
    // OK and Cancel of the base close the dialog and delete it: after the
    // call the object is gone. A derived class does its own work first.
    virtual void onOK();
    virtual void onCancel();
    // The installed item of a library changed (its four-character code).
    virtual void onLibraryItemChanged(unsigned int /*libraryCode*/) {}
    // The current colour was set from the colour controls.
    virtual void onColorSelectChanged() {}
    // The document's events while open: true takes the event from the
    // document. The base takes every click and key.
    virtual bool onSemiModalMouseDown(const Document::DocEvent&) { return true; }
    virtual bool onSemiModalMouseUp(const Document::DocEvent&) { return true; }
    virtual bool onSemiModalMouseMove(const Document::DocEvent&) { return true; }
    virtual bool onSemiModalKeyDownOnDocument(const Document::DocEvent&, int /*keyCode*/) { return true; }
    virtual bool onSemiModalKeyUpOnDocument(const Document::DocEvent&, int /*keyCode*/) { return true; }
    // A key pressed in the dialog itself.
    virtual void onSemiModalKeyDownOnDialog(int /*keyCode*/) {}
    virtual bool canNaviateDocument() { return false; }
    virtual void onNavigatedDocument() {}
    // Before the picture is drawn: false leaves it undrawn. Before the
    // overlay: true lets the edit area's own overlay be drawn as well.
    virtual bool onDocumentPreDraw(Document::IOverlayContext&, Document::EditArea*) { return true; }
    virtual bool onOverlayDraw(Document::IOverlayContext&, Document::EditArea*) { return false; }
    // Whether the dialog needs an open document.
    virtual bool needsDocument() { return true; }

    // Loads the framework's dialog of the layout once; whether there is one.
    bool load();
    // Hides and deletes the framework's dialog and, when this dialog is the
    // open one, ends its being open; nothing without a framework dialog.
    void close();
    // Handles events until no semi-modal dialog is open; false when that
    // cannot happen (no event loop).
    static bool processMessages();

    // The handlers the framework's OK, Cancel and key events reach.
    void onOkEvent(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onCancelEvent(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onKeyboardEvent(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    Document::EditArea* editArea() const { return mEditArea; }
    const std::wstring& name() const { return mName; }
    Framework::IDialog* dialog() const { return mDialog; }

    static constexpr const char* kOkHandlerName = "semiModalOkHandler";
    static constexpr const char* kCancelHandlerName = "semiModalCancelHandler";
    static constexpr const char* kKeyboardHandlerName = "semiModalKeyboardHandler";

private:
    class DocumentHooks;

    // Ends being the open dialog: the document's events go back to the
    // tools and the other windows are enabled again.
    void leaveCurrent();
    // Files this dialog's handlers under their names again, over those of a
    // dialog built later.
    void reclaimHandlerNames();
    void deleteDialog();

    Document::EditArea* mEditArea = nullptr;
    std::wstring mName;
    DataBinding::EventHandler<SemiModalDialog> mOkHandler;
    DataBinding::EventHandler<SemiModalDialog> mCancelHandler;
    DataBinding::EventHandler<SemiModalDialog> mKeyboardHandler;
    Framework::IDialog* mDialog = nullptr;
    bool mCheckLayer;
    std::unique_ptr<DocumentHooks> mHooks;
};

} // namespace Zantiq::Orvella::Effects
