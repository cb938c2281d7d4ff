#include "app/add_command_dialog.h"
#include "app/shell_parts.h"

#include "commands/command_table.h"
#include "commands/menu_state.h"

namespace Zantiq::Orvella::App {
namespace {

// A menu choice made while the dialog captures goes to it.
class AddCommandPick final : public IMenuTearOffPick {
public:
    void SelectMenuCallBack() override { Workspace::fnCallBackForMenuSelectAddCommand(); }
};

void CMDTearOffMenu(const CMDParams&) { win_add_command(); }

} // namespace

void win_add_command() {
    auto* dialog = new AddCommandDialog();
    // A dialog that did not open deletes itself on Cancel, with the capture's
    // state cleared.
    if (!dialog->open()) dialog->onCancel();
}

void init_add_command() {
    MenuTearOffPick::set(&TheShellParts().held<AddCommandPick>());
    (void)attach_command("MenuWindow|Add_Command", &CMDTearOffMenu, nullptr);
}

} // namespace Zantiq::Orvella::App
