// The plug-in step of start-up: the registry emptied, the built-in modules
// started, the modules of the folders the user's settings name loaded, and
// the plug-in host that the picture model's undo calls registered.
#pragma once

#include <string>
#include <vector>

namespace Zantiq::Orvella::Prefs::UserPreferences {
class String;
}

namespace Zantiq::Orvella::Plugins::Host {

// The user's plug-in folders: absolute paths separated by ':', kept in the
// preferences as "Plugins/plugin_folders"; empty (the default) loads no
// module from a file.
Prefs::UserPreferences::String& plugin_folders_setting();

// Runs the step; returns the lines to report: one per loaded item, one per
// refused module or item. Nothing when no plug-in is found and nothing failed.
std::vector<std::string> install_plugins();

// Registers the owner of the picture model's plug-in host interface.
void register_plugin_host();

} // namespace Zantiq::Orvella::Plugins::Host
