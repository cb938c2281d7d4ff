// The base of a plug-in layer's options dialog. The dialog edits a working
// copy of the layer's settings block, re-renders the layer once for every
// change of its controls (the document is the preview), and ends with OK,
// which hands the copy to the layer, or Cancel, which renders the layer's
// own block again. The layer keeps its block until OK.
//
// The dialog is shown semi-modally beside the document. When another
// semi-modal window is open already, it is shown modally instead: the open
// window stays open and current, and nothing of it is changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/semi_modal_dialog.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"

namespace Zantiq::Orvella::Effects {

// The answer of a cancelled or refused dialog ('STOP').
inline constexpr int32_t kFloaterDialogCancelled = 0x53544F50;
// The answer of a dialog that is still open when the call returns (no event
// loop to wait in): OK or Cancel come later, through the dialog's own calls.
inline constexpr int32_t kFloaterDialogOpen = 1;

inline constexpr const char* kResetPluginDialogName = "onResetPluginDialog";

class FloaterBasedDialog {
public:
    FloaterBasedDialog();
    virtual ~FloaterBasedDialog();
    FloaterBasedDialog(const FloaterBasedDialog&) = delete;
    FloaterBasedDialog& operator=(const FloaterBasedDialog&) = delete;

    // Takes a copy of the layer's block as the working copy and as the block
    // Cancel goes back to, then loads the copy into the controls.
    void setFloater(const std::vector<uint8_t>& live);

    // True when the framework's dialog is loaded; a derived dialog calls
    // this first and fails when it fails.
    virtual bool initialize() { return layoutDialog != nullptr; }
    virtual void onOK() = 0;
    virtual void onCancel() = 0;
    // After the controls went back to their defaults, before the one render.
    virtual void onReset() {}
    // Loads the working copy into the controls.
    virtual void setupDialog(const std::vector<uint8_t>& /*working*/) {}
    // Renders the layer from the working copy; must do nothing while
    // executeEnabled is false.
    virtual void executeEffect() = 0;
    // The document's pointer events while the dialog is open beside it:
    // true takes the event from the document. The base swallows clicks.
    virtual bool onDocumentMouseDown(const Document::DocEvent&) { return true; }
    virtual bool onDocumentMouseMove(const Document::DocEvent&) { return true; }
    virtual bool onDocumentMouseUp(const Document::DocEvent&) { return true; }
    // Draws the dialog's own marks over the document.
    virtual void onDocumentOverlay(Document::IOverlayContext&, Document::EditArea*) {}

    // The reset event: every control back to its default with one render.
    void onResetEvent(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    // Holds renders back while it lives; the outermost guard renders once at
    // its end when rendering was allowed at its start.
    class EffectExecuteGuard {
    public:
        explicit EffectExecuteGuard(FloaterBasedDialog& dialog);
        ~EffectExecuteGuard();
        EffectExecuteGuard(const EffectExecuteGuard&) = delete;
        EffectExecuteGuard& operator=(const EffectExecuteGuard&) = delete;

    private:
        FloaterBasedDialog& dialog;
        bool saved;
    };

    Framework::IDialog* layoutDialog = nullptr;
    // The document window the dialog is open beside; null when shown
    // modally or without windows.
    Document::EditArea* documentArea = nullptr;
    bool executeEnabled = true;
    std::vector<uint8_t> working;
    // The layer's block as the dialog found it.
    std::vector<uint8_t> original;

private:
    DataBinding::EventHandler<FloaterBasedDialog> resetHandler;
};

// The semi-modal shell of a plug-in dialog T. Its OK and Cancel close the
// window and leave the object to its owner.
template <class T> class SemiModalFloaterBasedPluginDialog final : public SemiModalDialog {
public:
    explicit SemiModalFloaterBasedPluginDialog(const std::wstring& layout) : SemiModalDialog(layout, false) {}

    T& getPluginDialog() { return plugin; }

    // Loads and initialises the plug-in dialog, then shows the window.
    bool open() override {
        if (SemiModalDialog::anyOpen() || !load()) return false;
        plugin.layoutDialog = dialog();
        if (!plugin.initialize()) {
            plugin.layoutDialog = nullptr;
            close();
            return false;
        }
        if (!SemiModalDialog::open()) return false;
        plugin.documentArea = editArea();
        return true;
    }
    void onOK() override { finish(false); }
    void onCancel() override { finish(true); }
    // The layer is given: no current document is needed to show it.
    bool needsDocument() override { return false; }
    // Document clicks go to the plug-in dialog; keys keep their meaning.
    bool onSemiModalMouseDown(const Document::DocEvent& event) override { return plugin.onDocumentMouseDown(event); }
    bool onSemiModalMouseMove(const Document::DocEvent& event) override { return plugin.onDocumentMouseMove(event); }
    bool onSemiModalMouseUp(const Document::DocEvent& event) override { return plugin.onDocumentMouseUp(event); }
    bool onSemiModalKeyDownOnDocument(const Document::DocEvent&, int) override { return false; }
    bool onOverlayDraw(Document::IOverlayContext& context, Document::EditArea* area) override {
        plugin.onDocumentOverlay(context, area);
        return true;
    }

    bool cancelled = false;
    bool finished = false;
    // Set when the call that opened the window returned first: the window
    // then deletes itself when it ends.
    bool ownsItself = false;

private:
    void finish(bool cancel) {
        if (cancel)
            plugin.onCancel();
        else
            plugin.onOK();
        plugin.layoutDialog = nullptr;
        plugin.documentArea = nullptr;
        close();
        cancelled = cancel;
        finished = true;
        if (ownsItself) delete this;
    }

    T plugin;
};

// Shows T on a copy of `live` semi-modally and waits for it to end: 0 after
// OK, kFloaterDialogCancelled after Cancel or when it cannot be shown,
// kFloaterDialogOpen when there is no event loop to wait in. `prepare`
// (may be null) sets up the plug-in dialog before the copy is taken.
template <class T, class Prepare>
int32_t createAndShowSemiModal(const std::wstring& layout, const std::vector<uint8_t>& live, Prepare prepare);

// Shows T on a copy of `live` modally: 0 after OK, kFloaterDialogCancelled
// otherwise. An open semi-modal window is left as it is.
template <class T, class Prepare>
int32_t createAndShowModal(const std::wstring& layout, const std::vector<uint8_t>& live, Prepare prepare) {
    T plugin;
    prepare(plugin);
    plugin.setFloater(live);
    plugin.layoutDialog = SemiModalHost::get().loadDialog(layout);
    Framework::IDialog* shown = plugin.layoutDialog;
    const bool ok = shown != nullptr && plugin.initialize() && shown->run() == 1;
    if (ok)
        plugin.onOK();
    else
        plugin.onCancel();
    plugin.layoutDialog = nullptr;
    if (shown != nullptr) shown->release();
    return ok ? 0 : kFloaterDialogCancelled;
}

template <class T, class Prepare>
int32_t createAndShowSemiModal(const std::wstring& layout, const std::vector<uint8_t>& live, Prepare prepare) {
    // Another window takes the document's events: this one is asked modally
    // and the other stays open and current.
    if (SemiModalDialog::anyOpen()) return createAndShowModal<T>(layout, live, prepare);
    auto shell = std::make_unique<SemiModalFloaterBasedPluginDialog<T>>(layout);
    prepare(shell->getPluginDialog());
    shell->getPluginDialog().setFloater(live);
    if (!shell->open()) {
        shell->onCancel();
        return kFloaterDialogCancelled;
    }
    (void)SemiModalDialog::processMessages();
    if (!shell->finished) {
        shell.release()->ownsItself = true;
        return kFloaterDialogOpen;
    }
    return shell->cancelled ? kFloaterDialogCancelled : 0;
}

} // namespace Zantiq::Orvella::Effects
