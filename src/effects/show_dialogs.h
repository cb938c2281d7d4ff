// The effect dialogs' entry points: showEffectDialog<T> runs a dialog modally,
// showEffectDialogModeless<T> opens it semi-modally beside the document, and
// the table of every effect dialog with its layout, its form and the menu item
// that opens it. Menu items of the dialogs that exist are attached from here.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "effects/effects_manager.h"
#include "effects/semi_modal_effects_dialog.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"

namespace Zantiq::Orvella::Effects {

// Warns that a clone reference document is being changed, when the current
// document is one; nothing otherwise.
void showCloneSourceRefModifiedWarning();

// Whether an effect dialog may begin now: no effect run open and no window
// that takes the document's events first.
bool effectDialogMayOpen();

// The modal form: the dialog built first (its sources and handlers exist
// before the layout binds to them), the layout loaded, initialize, the clone
// warning, the modal run, then OK or the preview taken back; releasing the
// layout and destroying the dialog ends the run.
template <class T> void showEffectDialog(const std::wstring& layoutName, Brush::IChosenBrush* brush = nullptr) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!effectDialogMayOpen()) return;
    T effectDialog;
    effectDialog.brush = brush;
    Framework::IDialog* shown = SemiModalHost::get().loadDialog(layoutName);
    if (shown == nullptr) return;
    effectDialog.dialog = shown;
    if (effectDialog.initialize()) {
        showCloneSourceRefModifiedWarning();
        if (shown->run() == 1)
            effectDialog.onOK();
        else
            effectDialog.cancelEffect();
    } else {
        effectDialog.cancelEffect();
    }
    effectDialog.dialog = nullptr;
    shown->release();
}

// The semi-modal form: returns at once; OK or Cancel in the dialog ends the
// run and deletes it later. Refused (another one open, no layout, a refused
// layer): nothing stays open. `made` are handed to the dialog's constructor.
template <class T, class... Made>
void showEffectDialogModeless(const std::wstring& layoutName, bool checkLayer, Made&&... made) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!effectDialogMayOpen()) return;
    showCloneSourceRefModifiedWarning();
    auto* host = new SemiModalEffectsDialog<T>(layoutName, checkLayer, std::forward<Made>(made)...);
    if (!host->open()) host->onCancel();
}
// The same for a menu item's entry: the dialog is handed the brush of the
// command that opened it.
template <class T>
void showHandedEffectDialogModeless(const std::wstring& layoutName, bool checkLayer, Brush::IChosenBrush* brush) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!effectDialogMayOpen()) return;
    showCloneSourceRefModifiedWarning();
    auto* host = new SemiModalEffectsDialog<T>(layoutName, checkLayer);
    host->effect().brush = brush;
    if (!host->open()) host->onCancel();
}

// How an entry point shows its dialog.
enum class EffectDialogForm : unsigned char {
    modal,     // showEffectDialog
    semiModal, // showEffectDialogModeless
    own        // a sequence of the dialog's own
};

// One effect dialog: the menu item that opens it, its layout, its form and,
// for the semi-modal form, whether the host checks the current layer. The
// show functions are set for the dialogs this program has; an entry without
// them stays data and its menu item keeps its row's own answer.
struct EffectDialogEntry {
    const char* command;
    const char* dialogClass;
    const wchar_t* layout;
    EffectDialogForm form;
    bool checkLayer;
    // Each handed the brush of the command that opens the dialog.
    void (*modal)(const std::wstring& layout, Brush::IChosenBrush* brush) = nullptr;
    void (*semiModal)(const std::wstring& layout, bool checkLayer, Brush::IChosenBrush* brush) = nullptr;
};

// The entry of an effect dialog that is not declared (effect_declaration.h)
// in the table, before the declared effects' own: its place among them and
// the entry. The dialog's own file declares it on one line that opens
// `extern const EffectDialogRow k...{<order>,`; the build gathers the rows
// (cmake/OrvellaEffectRows.cmake).
struct EffectDialogRow {
    int order;
    EffectDialogEntry entry;
};

// Every effect dialog entry in table order.
std::span<const EffectDialogEntry> effect_dialog_entries();
// The entry of a menu item's key, or null.
const EffectDialogEntry* find_effect_dialog_entry(const std::string& command);
// Shows the entry's dialog in its own form, or in the other one when
// `otherForm` and the entry has both; false when the entry has no dialog.
bool show_effect_dialog_entry(const EffectDialogEntry& entry, bool otherForm, Brush::IChosenBrush* brush = nullptr);

// Smart Blur, modal unless the other form is asked for.
void showSmartBlurDialog();
// The Ruler Options dialog beside the document (its menu item and an
// option-click on the rulers).
inline constexpr const char* kRulerOptionsCommand = "MenuRulers|Ruler_Options";
void showRulerOptionsDialog();

// Attaches the menu items of the entries that have a dialog; the modifier
// the semi-modal host reports picks the other form.
void attach_effect_dialogs();

} // namespace Zantiq::Orvella::Effects
