// The edge effect layers' items.
#include "app/edge_layer_commands.h"

#include "app/edge_options_dialog.h"
#include "commands/command_table.h"
#include "commands/palette_dispatch.h"
#include "plugins/builtin/edge_settings.h"
#include "plugins/host/plugin_layer_suite.h"

namespace Zantiq::Orvella::App {
namespace {

namespace Edges = Plugins::Builtin::Edges;

// A Plugins item makes a layer of its kind, as a pick in the Layers menu's
// list of kinds does.
template <int Kind>
void CMDMakeEdgeLayer(const CMDParams&) {
    const int position = Plugins::Host::getMenuIdByIdentifier(Edges::kKindIdentifiers[Kind - 1]);
    if (position >= 0) function_dispatcher("Invoke AI Plugin Floater", nullptr, position, 0);
}

} // namespace

void attach_edge_layer_commands() {
    attach_command(Edges::kKindMenuRows[0], &CMDMakeEdgeLayer<1>, nullptr);
    attach_command(Edges::kKindMenuRows[1], &CMDMakeEdgeLayer<2>, nullptr);
    attach_command(Edges::kKindMenuRows[2], &CMDMakeEdgeLayer<3>, nullptr);
    attach_edge_layer_dialogs();
}

} // namespace Zantiq::Orvella::App
