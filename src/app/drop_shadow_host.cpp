// Create Drop Shadow in the program: the dialog runs through the framework,
// the question before a layer that is not plain pixels is committed is the
// program's usual one, the menu item runs the command and is remembered as
// the last effect.
#include "app/drop_shadow_host.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "layerops/drop_shadow.h"
#include "layerops/drop_shadow_dialog.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramDropShadowHost : public LayerOps::IDropShadowHost {
public:
    int run_dialog(const std::wstring& layout) override { return RunFrameworkDialog(layout); }
    // Asked as every other commit asks: while a person works in the windows,
    // not while a script plays.
    bool confirm_commit(Picture::cruiser* item) override { return Layers::commit_all_dialog(item); }
    bool confirm_group_commit(Picture::cruiser* group) override { return Layers::commit_all_dialog(group); }
};

void CMDCreateDropShadow(const CMDParams&) {
    (void)LayerOps::do_create_drop_shadow();
    set_last_effect(LayerOps::kDropShadowItem);
}

} // namespace

void install_drop_shadow_host() {
    LayerOps::DropShadowHost::set(&TheShellParts().held<ProgramDropShadowHost>());
    (void)LayerOps::drop_shadow_dialog();
    attach_command(LayerOps::kDropShadowItem, &CMDCreateDropShadow, nullptr);
}

} // namespace Zantiq::Orvella::App
