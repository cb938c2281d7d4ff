// The Add Command dialog's data: while it is open, a command chosen from the
// menus does not run; its item name is captured and shown instead, and Add
// (or OK) puts it as a button on the chosen custom palette, a new one or an
// existing one. The dialog window around it lives in the application layer
// (app/add_command_dialog.h).
#pragma once

#include "databinding/data_source.h"
#include "platform/binding/data_binding_events.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/services/framework_forward.h"

#include <string>

namespace Zantiq::Orvella::Workspace {

class PaletteAddCommandDlg {
public:
    static constexpr const char* kPaletteNameSource = "AddCommandDlg-CustomPaletteName";
    static constexpr const char* kMenuItemSource = "AddCommandDlg-MenuItem";
    static constexpr const char* kAddEnabledSource = "PaletteAddCommandDlgAddBtn";
    static constexpr const char* kAddEvent = "onAddBtnClick";
    static constexpr const char* kTargetsSource = "AddCommandDlg-SelectCustomPalette";

    PaletteAddCommandDlg();
    PaletteAddCommandDlg(const PaletteAddCommandDlg&) = delete;
    PaletteAddCommandDlg& operator=(const PaletteAddCommandDlg&) = delete;

    // False when there is no dialog object; else fills the target list and
    // starts the capture.
    bool initialize();
    void initCallbackForMenuSelect();
    void clearCallbackForMenuSelect();
    // Takes the captured choice (the item name in tear_off_menu_guid).
    void processSelectedItem();
    void reBuildCustomPaletteUnit();
    void onCustomPaletteUnitIDChanged(const DataBinding::IDataSource* source);
    void onAddBtn(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // Puts the pending command on the chosen palette and clears it.
    void addCommand();
    void on_ok();
    void on_cancel();

    // The dialog capturing menu choices, or null.
    static PaletteAddCommandDlg* capturing();

    short mUnitID = 0;
    std::string mMenuItemName;
    Framework::IDialog* mpDialog = nullptr;
    DataBinding::DataSource<std::wstring> mCustomPaletteName{kPaletteNameSource, std::wstring(), false};
    DataBinding::DataSource<std::wstring> mMenuItem{kMenuItemSource, std::wstring(), false};
    DataBinding::DataSource<bool> mAddBtnEnabled{kAddEnabledSource, true, false};
    DataBinding::EventHandler<PaletteAddCommandDlg> mAddBtnHandler;
    DataBinding::ListDataSource<short> mCustomPaletteUnits{kTargetsSource, 0, false};
    DataBinding::ReflectBinding<PaletteAddCommandDlg> mUnitBinding;

private:
    bool mRefilling = false;
};

// The capture's callback: the capturing dialog takes the choice.
void fnCallBackForMenuSelectAddCommand();

} // namespace Zantiq::Orvella::Workspace
