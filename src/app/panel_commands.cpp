// The layout, panel and list-menu commands of the Window menu and the other
// menus' list picks.
#include "app/panel_commands.h"

#include "app/palette_layout_files.h"
#include "app/palette_layouts.h"
#include "commands/command_table.h"
#include "workspace/menu_datasource.h"

#include <string>

namespace Zantiq::Orvella::App {
namespace {

void CMDSavePaletteLayout(const CMDParams&) { save_palette_layout(std::wstring()); }
void CMDRemovePaletteLayout(const CMDParams&) { show_palette_delete_layout(); }
void CMDQuickSwitchToggle(const CMDParams&) { quick_switch_toggle_layouts(false, false); }
// Delete Layout: enabled while the user has a layout of their own.
bool removeLayoutUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && !PaletteLayouts().userLayouts().empty();
}

// The list menus: each click item hands its pick to the list it shows.
struct ListMenu {
    const char* item;
    const char* list;
};
constexpr ListMenu kListMenus[] = {
    {"MenuWindow|Layout_Click", kLayoutsList},
    {"MenuWindow|QuickSwitch_Tablet_Click", kTabletSwitchList},
    {"MenuWindow|QuickSwitch_Workst_Click", kWorkstationSwitchList},
};

// A pick arrives with the menu's number and the entry's number; run by name
// (a custom palette, a shortcut) it has neither and does nothing.
void CMDListMenuClick(const CMDParams& params) {
    if (params.menuId == 0) return;
    for (const ListMenu& menu : kListMenus)
        if (params.guid == menu.item) MenuHandleDatasource::onCommand(menu.list, int32_t(params.itemIndex));
}

// Binds a row whose area has not bound it yet.
void attachFree(const char* key, CMDHandler handler, CMDUpdate update = nullptr) {
    if (!command_available(key)) (void)attach_command(key, handler, update);
}

} // namespace

void attach_panel_layout_commands() {
    attachFree("MenuWindow|Save_Layout", &CMDSavePaletteLayout);
    attachFree("MenuWindow|Delete_Layout", &CMDRemovePaletteLayout, &removeLayoutUpdate);
    attachFree("MenuWindow|QuickSwitch_Toggle", &CMDQuickSwitchToggle);
    for (const ListMenu& menu : kListMenus) attachFree(menu.item, &CMDListMenuClick);
}

} // namespace Zantiq::Orvella::App
