// The image plug-ins of other makers in the menus: the filters at the end of
// the Effects menu (each shown as "Category: Name", those without category
// by name), the acquire plug-ins in File > Acquire and the export plug-ins in
// File > Export. A pick runs the plug-in on the current document; a failure
// is shown as an alert and leaves the document as it was.
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

inline constexpr const char* kImageFilterList = "Filter-Plugins-List-Datasource";
inline constexpr const char* kImageAcquireList = "Acquire-Plugins-List-Datasource";
inline constexpr const char* kImageExportList = "Export-Plugins-List-Datasource";
inline constexpr const char* kImageFilterCommand = "MenuFile|ClickFilterEffect_0";
inline constexpr const char* kImageAcquireCommand = "MenuFile|ClickAcquire";
inline constexpr const char* kImageExportCommand = "MenuFile|ClickExport";

// Fills the three lists from the installed image plug-ins and binds their
// item commands (after the image plug-ins were installed).
void attach_image_plugin_menus();
// The text of filter `index` (from 0) of the Effects list; empty past its end.
std::string image_filter_menu_text(int index);

} // namespace Zantiq::Orvella::App
