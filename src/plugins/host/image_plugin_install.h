// The start-up step that finds the image plug-ins of the folders the
// settings name, registers them and files each in the acquire, export or
// filter list (filters by category, sorted by menu text) that the menus and
// the filter script line are made from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::PluginHost {

struct sPluginInfo;

// One listed image plug-in.
struct PSPluginEntry {
    uint8_t hosted = 1;
    int16_t in_menu = 1;
    sPluginInfo* plugin = nullptr;
    std::string menu_text; // the name, in a filter's with every "/" as ":"
};

inline constexpr int kFilterGroups = 20;
inline constexpr int16_t kFirstFilterMenuId = 60;
inline constexpr int16_t kLastFilterMenuId = 79;

struct ImagePluginMenus {
    std::vector<PSPluginEntry> plugin_acquires;  // registration order
    std::vector<PSPluginEntry> plugin_exports;   // registration order (hosted ones)
    // Group 0: filters without category (and those whose category did not
    // fit); groups 1 to 19: categories in the order first met. Each sorted by
    // menu text, code point by code point.
    std::array<std::vector<PSPluginEntry>, kFilterGroups> plugin_filters;
    std::array<std::string, kFilterGroups> categories;
    int16_t max_filter_menu_id = kFirstFilterMenuId;
};
ImagePluginMenus& image_plugin_menus();
// Empties the lists (the registrations stay).
void clear_image_plugin_menus();

// Folders are searched this many levels deep, the given folder being level 1.
inline constexpr int kMaxPluginFolderDepth = 8;

// The modules (NAME.oimg with NAME.oimgprops beside it) under the folders,
// sub-folders included, in name order. Symbolic links are not followed;
// what is skipped and why goes to `problems`.
std::vector<std::string> FileEnumerator(const std::vector<std::string>& folders, std::vector<std::string>& problems);

// Files one registered plug-in in its list.
void add_plugin(sPluginInfo* plugin);

// Finds, registers and lists the image plug-ins of `folders`; returns the
// lines to report: one per listed plug-in, one per refusal.
std::vector<std::string> install_image_plugins(const std::vector<std::string>& folders);
// The same for the folders of the settings ("Plugins/plugin_folders").
std::vector<std::string> install_image_plugins_of_settings();

} // namespace Zantiq::Orvella::PluginHost
