// Create Drop Shadow in the program: the dialog runs through the framework,
// other layers are committed through the canvas edits, the menu item runs
// the command and is remembered as the last effect.
#include "app/drop_shadow_host.h"

#include "app/framework_dialogs.h"
#include "canvasedit/flip_operations.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "layerops/drop_shadow.h"
#include "layerops/drop_shadow_dialog.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramDropShadowHost : public LayerOperations::IDropShadowHost {
public:
    int run_dialog(const std::wstring& layout) override { return RunFrameworkDialog(layout); }
    // The current layer is asked about and committed; the image layer then
    // current stands in its place.
    layer* commit_layer(canvas* c, cruiser* item, bool ask) override {
        if (c == nullptr || item == nullptr || c->selected_cruiser != item) return nullptr;
        if (ask && !CanvasEdit::ask_to_commit(item, L"DropShadow", L"CommitQuestion",
                                              L"The ^0 is turned into an image layer before it gets its shadow. "
                                              L"Commit it?"))
            return nullptr;
        if (!CanvasEdit::commit_for_flip(item)) return nullptr;
        cruiser* now = c->selected_cruiser;
        return now != nullptr && now->kind == kCruiserImage ? dynamic_cast<layer*>(now) : nullptr;
    }
    bool confirm_group_commit(cruiser* group) override { return layers::commit_all_dialog(group); }
};

void CMDCreateDropShadow(const CMDParams&) {
    (void)LayerOperations::do_create_drop_shadow();
    set_last_effect(LayerOperations::kDropShadowItem);
}

} // namespace

void install_drop_shadow_host() {
    static ProgramDropShadowHost host;
    LayerOperations::DropShadowHost::set(&host);
    (void)LayerOperations::drop_shadow_dialog();
    attach_command(LayerOperations::kDropShadowItem, &CMDCreateDropShadow, nullptr);
}

} // namespace Zantiq::Orvella::App
