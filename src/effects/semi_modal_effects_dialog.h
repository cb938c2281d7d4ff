// The semi-modal host of an effect dialog: the effect dialog stays open beside
// the document, previewing on it, while the rest of the program stays live.
// The host hands the dialog the document's clicks, library and colour news
// that its kSemiModalHooks names; OK and Cancel end the run and delete the host.
#pragma once

#include <string>
#include <utility>

#include "effects/effects_dialog.h"
#include "effects/semi_modal_dialog.h"

namespace Zantiq::Orvella::Effects {

template <class T> class SemiModalEffectsDialog : public SemiModalDialog {
public:
    // `made` are handed to the effect dialog's constructor.
    template <class... Made>
    SemiModalEffectsDialog(const std::wstring& name, bool checkLayer, Made&&... made)
        : SemiModalDialog(name, checkLayer), effectDialog(std::forward<Made>(made)...) {}
    T& effect() { return effectDialog; }

    // Loads the framework dialog, lets the effect dialog set up its run, then
    // shows it. False, with nothing shown: the caller's onCancel deletes it.
    bool open() override {
        // Another such window is open: refused before the effect dialog sets
        // up a run or asks about the layer.
        if (SemiModalDialog::anyOpen()) return false;
        if (!load()) return false;
        effectDialog.dialog = dialog();
        if (effectDialog.initialize() && SemiModalDialog::open()) return true;
        effectDialog.dialog = nullptr;
        return false;
    }
    // The effect dialog's OK (apply when not previewed, record), then close
    // and delete, which ends the run.
    void onOK() override {
        effectDialog.onOK();
        effectDialog.dialog = nullptr;
        SemiModalDialog::onOK();
    }
    // The effect dialog's own Cancel, then the preview taken back, close and delete.
    void onCancel() override {
        effectDialog.onCancel();
        effectDialog.cancelEffect();
        effectDialog.dialog = nullptr;
        SemiModalDialog::onCancel();
    }
    void onLibraryItemChanged(unsigned int code) override {
        if constexpr (T::kSemiModalHooks.libraryItem) effectDialog.onLibraryItemChanged(code);
    }
    void onColorSelectChanged() override {
        if constexpr (T::kSemiModalHooks.colour) effectDialog.onColorSelectChanged();
    }
    // Clicks on the document go to the dialog (or nowhere), never to a tool.
    bool onSemiModalMouseDown(const Document::DocEvent& event) override {
        if constexpr (T::kSemiModalHooks.mouseDown) effectDialog.onSemiModalMouseDown(event, editArea());
        return true;
    }
    bool onSemiModalMouseUp(const Document::DocEvent& event) override {
        if constexpr (T::kSemiModalHooks.mouseUp) effectDialog.onSemiModalMouseUp(event, editArea());
        return true;
    }
    bool onSemiModalMouseMove(const Document::DocEvent& event) override {
        if constexpr (T::kSemiModalHooks.mouseMove) effectDialog.onSemiModalMouseMove(event);
        return true;
    }
    // Keys on the document keep their usual meaning.
    bool onSemiModalKeyDownOnDocument(const Document::DocEvent&, int) override { return false; }
    void onSemiModalKeyDownOnDialog(int keyCode) override {
        if constexpr (T::kSemiModalHooks.keyOnDialog) effectDialog.onSemiModalKeyDownOnDialog(keyCode);
    }
    // The dialog may draw first; the edit area's own overlay stays visible.
    bool onOverlayDraw(Document::IOverlayContext& context, Document::EditArea* area) override {
        if constexpr (T::kSemiModalHooks.overlay) effectDialog.onSemiModalOverlayDraw(context, area);
        return true;
    }

    T& hosted() { return effectDialog; }

private:
    T effectDialog;
};

} // namespace Zantiq::Orvella::Effects
