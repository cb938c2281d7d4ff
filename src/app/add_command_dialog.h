// Window > Custom Palette > Add Command: the dialog that stays open while
// the user picks commands from the menus, each becoming a button on a custom
// palette (the data it shows is workspace/add_command.h).
#pragma once

#include "effects/semi_modal_dialog.h"
#include "workspace/add_command.h"

namespace Zantiq::Orvella::App {

inline constexpr const wchar_t* kAddCommandLayout = L"PaletteAddCommand";

template <class T> class PaletteAddCommandSemiModalDlg final : public Effects::SemiModalDialog {
public:
    PaletteAddCommandSemiModalDlg() : SemiModalDialog(kAddCommandLayout, false) {}
    ~PaletteAddCommandSemiModalDlg() override = default;

    // Shows the dialog and starts capturing menu choices.
    bool open() override {
        if (!SemiModalDialog::open()) return false;
        mOwner.mpDialog = dialog();
        return mOwner.initialize();
    }
    void onOK() override {
        mOwner.on_ok();
        mOwner.mpDialog = nullptr;
        SemiModalDialog::onOK();
    }
    void onCancel() override {
        mOwner.on_cancel();
        mOwner.mpDialog = nullptr;
        SemiModalDialog::onCancel();
    }
    bool needsDocument() override { return false; }

    T& owner() { return mOwner; }

private:
    T mOwner;
};

using AddCommandDialog = PaletteAddCommandSemiModalDlg<Workspace::PaletteAddCommandDlg>;

// Opens the dialog; when it cannot open, it is closed again at once.
void win_add_command();

// Attaches "MenuWindow|Add_Command" and lets the command table's capture
// reach the dialog.
void init_add_command();

} // namespace Zantiq::Orvella::App
