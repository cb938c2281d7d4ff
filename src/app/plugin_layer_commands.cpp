// Plug-in layer kinds in the menus, and the program's side of the suite.
#include "app/plugin_layer_commands.h"
#include "app/shell_parts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "canvasedit/canvas_size.h"
#include "canvasedit/flip_operations.h"
#include "commands/command_table.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "databinding/list_data_source.h"
#include "layerops/layer_controls.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "resources/alerts.h"
#include "selection/float_selection.h"
#include "tools/tool_numbers.h"
#include "platform/strings/string_table.h"

extern "C" int32_t orvella_builtin_sample_main(const char* selector, void* message);

namespace Zantiq::Orvella::App {
namespace {

using Zantiq::Orvella::Commands::ItemNames::command_number;
constexpr short kInvokePluginLayer = command_number("Invoke AI Plugin Floater");
constexpr short kSetPluginLayerCompositeMethod = command_number("Set Plugin Floater Composite Method");
constexpr short kSetPluginLayerOpacity = command_number("Set Plugin Floater Opacity");

struct PluginLayerKinds {
    DataBinding::ListDataSource<short> list{kPluginLayerKindsList, short(0), false};
};
DataBinding::ListDataSource<short>& KindsList() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Lives as long as the menu that shows it: to the end.
    return TheShellParts().held<PluginLayerKinds>().list;
}

// The list's item command: the picked entry's number (from 1) becomes the
// kind's menu position for the invoking action.
void CMDNewPluginLayer(const CMDParams& params) {
    if (params.itemIndex < 1) return;
    function_dispatcher("Invoke AI Plugin Floater", nullptr, params.itemIndex - 1, 0);
}

// Tells the painter that the kind is made from one layer or a selection,
// which the document does not offer (only the canvas, several layers or a
// group picked).
void tell_kind_needs_layer(int index) {
    const Plugins::Host::AI_plugin_instance* kind = Plugins::Host::find_PCP_for_floater(index);
    const std::u32string name = kind != nullptr ? kind->name : std::u32string();
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"PluginLayer", L"NeedsLayer", found);
    if (!found || text.empty())
        text = L"^0 is made from one layer or a selection. Pick one image layer in the Layers panel, or make a "
               L"selection, then choose ^0 again.";
    _ParamText(TKvoStringUTF8(std::wstring(name.begin(), name.end())), TKvoStringUTF8(), TKvoStringUTF8(),
               TKvoStringUTF8());
    (void)note_alert(1, 0, TKvoStringUTF8(text), 0);
}

// Makes a layer of the kind at that menu position; an error the plug-in
// answers is shown (a cancel is not), the want of a layer in words.
void invoke_kind(int index) {
    const int32_t result = Plugins::Host::invoke_AIplugin_floater(static_cast<int16_t>(index));
    if (result == kXqzCannot)
        tell_kind_needs_layer(index);
    else if (result != kXqzNoError && result != kXqzUserCancelled)
        (void)note_alert_plugin(0, result, nullptr);
    rebuild_plugin_layer_kinds();
}

class ProgramLayerSuiteHost final : public Plugins::Host::ILayerSuiteHost {
    // The canvas size of the current document, as the canvas-size item changes it.
public:
    void choose_layer_tool() override { (void)Tools::set_tool(2); }
    // The layer's own document, whether or not a window shows it.
    bool change_canvas_size(Picture::canvas* c, int top, int left, int bottom, int right) override {
        return CanvasEdit::canvas_size_of(c, true, CanvasEdit::Margins{short(top), short(left), short(bottom), short(right)},
                                          false);
    }
    Picture::layer* float_selection(Picture::canvas* c) override { return Selection::float_selection(c, false, true); }
    // The question names the kind being made ("... before Bevel is applied
    // to it"), not another command's.
    bool commit_to_image_layer(Picture::cruiser* item, const std::u32string& kind) override {
        if (!CanvasEdit::ask_to_commit(item, L"PluginLayer", L"CommitQuestion",
                                       L"The ^0 is turned into an image layer before ^1 is applied to it. Commit it?",
                                       std::wstring(kind.begin(), kind.end())))
            return false;
        return CanvasEdit::commit_for_flip(item);
    }
};

// Makes a layer of the current plug-in layer kind, when there is one.
void CMDInvokeCurrentPluginLayer(const CMDParams&) {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    const int current = Plugins::Host::get_current_pfloater();
    if (current != -1) function_dispatcher("Invoke AI Plugin Floater", nullptr, current, 0);
}

} // namespace

void register_builtin_plugins() {
    // Constructing a built-in lists it for every start of the registry.
    static Plugins::Host::AI_Integrated_Plugin sample(&orvella_builtin_sample_main);
}

void rebuild_plugin_layer_kinds() {
    DataBinding::ListDataSource<short>& list = KindsList();
    list.batchChange(true);
    list.clear();
    for (const Plugins::Host::AI_plugin_instance* kind : Plugins::Host::registry().floater_kinds)
        list.addBack(short(0), std::wstring(kind->name.begin(), kind->name.end()), true);
    list.setSelectedIndex(DataBinding::NoSelection);
    list.batchChange(false);
}

void attach_plugin_layer_commands() {
    Plugins::Host::LayerSuiteHost::set(&TheShellParts().held<ProgramLayerSuiteHost>());
    KindsList().setItemCommand(kNewPluginLayerCommand);
    attach_command(kNewPluginLayerCommand, &CMDNewPluginLayer, nullptr);
    attach_command("MenuUnknown|InvokeCurrentPlugin", &CMDInvokeCurrentPluginLayer, nullptr);
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    actions.attach(kInvokePluginLayer, [](const Commands::PaletteCall& call) { invoke_kind(call.params.itemIndex); });
    // The plug-in layer order items do what the layer order items do.
    static const std::pair<short, const char*> kOrder[] = {{207, "MenuLayers|Move_Down_One_Layer"},
                                                           {208, "MenuLayers|Move_Up_One_Layer"},
                                                           {209, "MenuLayers|Move_to_Bottom"},
                                                           {210, "MenuLayers|Move_to_Top"}};
    for (const auto& [number, key] : kOrder)
        actions.attach(number, [key = key](const Commands::PaletteCall& call) {
            CMDParams params;
            params.brush = call.params.brush;
            (void)execute_command(key, params);
        });
    actions.attach(kSetPluginLayerCompositeMethod,
                   [](const Commands::PaletteCall& call) { Plugins::Host::pf_set_composite_method(call.value); });
    // The opacity item's 16.16 fraction, as the layers panel's opacity control
    // (0 to 65,535) shows and applies it.
    actions.attach(kSetPluginLayerOpacity, [](const Commands::PaletteCall& call) {
        const int value = int((int64_t(std::clamp(call.fixed, 0, 0x10000)) * 0xFFFF) >> 16);
        if (LayerOps::Controls().show_opacity(value)) (void)LayerOps::Controls().apply_opacity(value);
    });
    rebuild_plugin_layer_kinds();
}

} // namespace Zantiq::Orvella::App
