// Plug-in layer kinds in the menus, and the program's side of the suite.
#include "app/plugin_layer_commands.h"

#include <cstdint>
#include <string>

#include "canvasedit/canvas_size.h"
#include "commands/command_table.h"
#include "commands/palette_dispatch.h"
#include "databinding/list_data_source.h"
#include "platform/core/main_thread.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_registry.h"
#include "resources/alerts.h"
#include "tools/tool_numbers.h"

extern "C" int32_t orvella_builtin_sample_main(const char* selector, void* message);

namespace Zantiq::Orvella::App {
namespace {

constexpr short kInvokePluginLayer = 168;

DataBinding::ListDataSource<short>& KindsList() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Lives as long as the menu that shows it: to the end.
    static auto* const list = new DataBinding::ListDataSource<short>(kPluginLayerKindsList, short(0), false);
    return *list;
}

// The list's item command: the picked entry's number (from 1) becomes the
// kind's menu position for the invoking action.
void CMDNewPluginLayer(const CMDParams& params) {
    if (params.itemIndex < 1) return;
    function_dispatcher("Invoke AI Plugin Floater", nullptr, params.itemIndex - 1, 0);
}

// Makes a layer of the kind at that menu position; an error the plug-in
// answers is shown (a cancel is not).
void invoke_kind(int index) {
    const int32_t result = PluginHost::invoke_AIplugin_floater(static_cast<int16_t>(index));
    if (result != kXqzNoError && result != kXqzUserCancelled) (void)note_alert_plugin(0, result, nullptr);
    rebuild_plugin_layer_kinds();
}

class ProgramLayerSuiteHost final : public PluginHost::ILayerSuiteHost {
    // The canvas size of the current document, as the canvas-size item changes it.
public:
    void choose_layer_tool() override { (void)Tools::set_tool(2); }
    bool change_canvas_size(canvas*, int top, int left, int bottom, int right) override {
        return CanvasEdit::canvas_size(true, short(top), short(left), short(bottom), short(right), false);
    }
};

} // namespace

void register_builtin_plugins() {
    // Constructing a built-in lists it for every start of the registry.
    static PluginHost::AI_Integrated_Plugin sample(&orvella_builtin_sample_main);
}

void rebuild_plugin_layer_kinds() {
    DataBinding::ListDataSource<short>& list = KindsList();
    list.batchChange(true);
    list.clear();
    for (const PluginHost::AI_plugin_instance* kind : PluginHost::registry().floater_kinds)
        list.addBack(short(0), std::wstring(kind->name.begin(), kind->name.end()), true);
    list.setSelectedIndex(DataBinding::NoSelection);
    list.batchChange(false);
}

void attach_plugin_layer_commands() {
    static ProgramLayerSuiteHost host;
    PluginHost::LayerSuiteHost::set(&host);
    KindsList().setItemCommand(kNewPluginLayerCommand);
    attach_command(kNewPluginLayerCommand, &CMDNewPluginLayer, nullptr);
    Commands::PaletteActions::instance().attach(
        kInvokePluginLayer, [](const Commands::PaletteCall& call) { invoke_kind(call.params.itemIndex); });
    rebuild_plugin_layer_kinds();
}

} // namespace Zantiq::Orvella::App
