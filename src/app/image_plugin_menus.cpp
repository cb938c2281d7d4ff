// The image plug-in lists of the Effects and File menus and their commands.
#include "app/image_plugin_menus.h"

#include <vector>

#include "commands/command_table.h"
#include "databinding/list_data_source.h"
#include "platform/core/main_thread.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_run.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {
namespace {

using PluginHost::PSPluginEntry;

DataBinding::ListDataSource<short>& List(const char* name) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The lists live as long as the menus that show them: to the end.
    static auto* const filters = new DataBinding::ListDataSource<short>(kImageFilterList, short(0), false);
    static auto* const acquires = new DataBinding::ListDataSource<short>(kImageAcquireList, short(0), false);
    static auto* const exports = new DataBinding::ListDataSource<short>(kImageExportList, short(0), false);
    const std::string n = name;
    return n == kImageFilterList ? *filters : n == kImageAcquireList ? *acquires : *exports;
}

// The Effects list in order: group 0 first, then the categories.
struct FilterItem {
    int group = 0;
    int item = 0; // from 1 within the group
    std::string text;
};
std::vector<FilterItem> filter_items() {
    std::vector<FilterItem> items;
    const PluginHost::ImagePluginMenus& menus = PluginHost::image_plugin_menus();
    for (int g = 0; g < PluginHost::kFilterGroups; ++g) {
        int n = 0;
        for (const PSPluginEntry& e : menus.plugin_filters[size_t(g)]) {
            if (e.in_menu == 0) continue;
            const std::string& category = menus.categories[size_t(g)];
            items.push_back({g, ++n, g == 0 || category.empty() ? e.menu_text : category + ": " + e.menu_text});
        }
    }
    return items;
}

void fill(const char* name, const std::vector<std::string>& texts) {
    DataBinding::ListDataSource<short>& list = List(name);
    list.batchChange(true);
    list.clear();
    for (const std::string& t : texts) {
        TKvoStringUTF8 utf8;
        utf8.FromUTF8(t.c_str());
        const std::wstring wide = utf8;
        list.addBack(short(0), wide, true);
    }
    list.setSelectedIndex(DataBinding::NoSelection);
    list.batchChange(false);
}

void report(PluginHost::sPluginInfo* ran, int32_t status) {
    if (ran == nullptr) return;
    const std::string text = PluginHost::image_run_failure_text(*ran, status);
    if (!text.empty()) error(text.c_str());
}

void run(int kind, int item, int menu) {
    PluginHost::sPluginInfo* ran = nullptr;
    const int32_t status = PluginHost::invoke_plugin(kind, item, menu, nullptr, &ran);
    report(ran, status);
}

// The item commands: the picked entry's number (from 1).
void CMDImageFilter(const CMDParams& params) {
    const std::vector<FilterItem> items = filter_items();
    if (params.itemIndex < 1 || size_t(params.itemIndex) > items.size()) return;
    const FilterItem& f = items[size_t(params.itemIndex - 1)];
    run(int(PluginHost::ImagePluginQueue::kFilter), f.item, PluginHost::kFirstFilterMenuId + f.group);
}
void CMDImageAcquire(const CMDParams& params) {
    run(int(PluginHost::ImagePluginQueue::kAcquire), params.itemIndex, 0);
}
void CMDImageExport(const CMDParams& params) {
    run(int(PluginHost::ImagePluginQueue::kExport), params.itemIndex, 0);
}

std::vector<std::string> texts_of(const std::vector<PSPluginEntry>& entries) {
    std::vector<std::string> texts;
    for (const PSPluginEntry& e : entries)
        if (e.in_menu != 0) texts.push_back(e.menu_text);
    return texts;
}

} // namespace

std::string image_filter_menu_text(int index) {
    const std::vector<FilterItem> items = filter_items();
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)].text : std::string();
}

void attach_image_plugin_menus() {
    std::vector<std::string> filters;
    for (const FilterItem& f : filter_items()) filters.push_back(f.text);
    fill(kImageFilterList, filters);
    fill(kImageAcquireList, texts_of(PluginHost::image_plugin_menus().plugin_acquires));
    fill(kImageExportList, texts_of(PluginHost::image_plugin_menus().plugin_exports));
    List(kImageFilterList).setItemCommand(kImageFilterCommand);
    List(kImageAcquireList).setItemCommand(kImageAcquireCommand);
    List(kImageExportList).setItemCommand(kImageExportCommand);
    attach_command(kImageFilterCommand, &CMDImageFilter, nullptr);
    attach_command(kImageAcquireCommand, &CMDImageAcquire, nullptr);
    attach_command(kImageExportCommand, &CMDImageExport, nullptr);
}

} // namespace Zantiq::Orvella::App
