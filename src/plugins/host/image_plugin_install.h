// The start-up step that finds the image plug-ins of the folders the
// settings name, registers them and files each in the acquire, export or
// filter list (filters by category, sorted by menu text) that the menus and
// the filter script line are made from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/host/image_plugin_host.h"

namespace Zantiq::Orvella::Plugins::Host {

struct AI_plugin_instance;

// One listed plug-in: an image plug-in of the host, or (in the export list)
// an export format of the program's own plug-ins.
struct PSPluginEntry {
    uint8_t hosted = 1;
    int16_t in_menu = 1;
    TPSPlugin* plugin = nullptr;        // hosted entries
    AI_plugin_instance* own = nullptr;  // the program's own entries
    std::string menu_text; // the name, in a filter's with every "/" as ":"
};

inline constexpr int kFilterGroups = 20;
inline constexpr int16_t kFirstFilterMenuId = 60;
inline constexpr int16_t kLastFilterMenuId = 79;

struct ImagePluginMenus {
    std::vector<PSPluginEntry> plugin_acquires;  // registration order
    // Registration order: the hosted ones, then the program's own formats.
    std::vector<PSPluginEntry> plugin_exports;
    // Group 0: filters without category (and those whose category did not
    // fit); groups 1 to 19: categories in the order first met. Each sorted by
    // menu text, code point by code point.
    std::array<std::vector<PSPluginEntry>, kFilterGroups> plugin_filters;
    std::array<std::string, kFilterGroups> categories;
    int16_t max_filter_menu_id = kFirstFilterMenuId;
    // The plug-in objects the entries point to, kept to the end.
    std::vector<std::unique_ptr<TPSPlugin>> plugins;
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

// Files one plug-in object in its list (by its kind, name and category);
// the lists keep it. Other kinds are kept but listed nowhere.
void add_plugin(std::unique_ptr<TPSPlugin> plugin);
// Puts the program's own export formats (those listed in the Export menu)
// behind the hosted export plug-ins, replacing any put there before.
void add_own_export_entries();

// The image plug-in host, made by the first installation; null before.
TPSPluginHost* image_plugin_host();

// Finds, registers and lists the image plug-ins of `folders`; returns the
// lines to report: one per listed plug-in, one per refusal.
std::vector<std::string> install_image_plugins(const std::vector<std::string>& folders);
// The same for the folders of the settings ("Plugins/plugin_folders").
std::vector<std::string> install_image_plugins_of_settings();

} // namespace Zantiq::Orvella::Plugins::Host
