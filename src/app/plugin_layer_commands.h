// The plug-in layer kinds in the program: the built-in sample plug-in, the
// Layers menu's list of the registered kinds (a pick makes a layer of that
// kind), the palette action that invokes a kind, and the suite's host.
#pragma once

namespace Zantiq::Orvella::App {

inline constexpr const char* kPluginLayerKindsList = "Plugin-Layer-Kinds-List-Datasource";
inline constexpr const char* kNewPluginLayerCommand = "MenuLayers|New_Plugin_Layer";

// Lists the built-in plug-ins for the registry's start (once); called before
// the plug-ins start.
void register_builtin_plugins();
// Binds the Layers menu's list, its item command, the invoking action and the
// suite's host (once). The list shows the kinds registered at that moment.
void attach_plugin_layer_commands();
// Fills the list again from the registry.
void rebuild_plugin_layer_kinds();

} // namespace Zantiq::Orvella::App
