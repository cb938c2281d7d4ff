// The image plug-ins of other makers in the menus. At the end of the Effects
// menu the filters without category come first, then one submenu per
// category holding its filters; File > Acquire lists the acquire plug-ins,
// and File > Export the export plug-ins followed by the program's own
// export formats. A pick runs the plug-in on the current document; a
// failure is shown as an alert and leaves the document as it was.
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

// The categories list: one item per category, its key the filter group;
// its item command is the prefix of the groups' list names.
inline constexpr const char* kImageFilterCategoryList = "Filter-Plugins-List-Datasource";
// Group g's filters are the list kImageFilterGroupList + g, whose item
// command is kImageFilterCommand + g (group 0: the filters without category).
inline constexpr const char* kImageFilterGroupList = "Filter-Plugins-List-Datasource-";
inline constexpr const char* kImageFilterCommand = "MenuFile|ClickFilterEffect_";
inline constexpr const char* kImageAcquireList = "Acquire-Plugins-List-Datasource";
inline constexpr const char* kImageExportList = "Export-Plugins-List-Datasource";
inline constexpr const char* kImageAcquireCommand = "MenuFile|ClickAcquire";
inline constexpr const char* kImageExportCommand = "MenuFile|ClickExport";

// Fills the lists from the installed image plug-ins and the program's own
// export formats and binds their item commands (after both were installed).
void attach_image_plugin_menus();

} // namespace Zantiq::Orvella::App
