// The image plug-in lists of the Effects and File menus and their commands.
#include "app/image_plugin_menus.h"
#include "app/shell_parts.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/file_commands.h"
#include "app/missing_services.h"
#include "commands/command_table.h"
#include "databinding/list_data_source.h"
#include "platform/core/main_thread.h"
#include "plugins/host/image_plugin_host.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_run.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {
namespace {

using Plugins::Host::kFilterGroups;
using Plugins::Host::PSPluginEntry;
using List = DataBinding::ListDataSource<short>;

// The lists live as long as the menus that show them: to the end.
struct Lists {
    List categories{kImageFilterCategoryList, short(-1), false};
    std::vector<std::unique_ptr<List>> groups;
    List acquires{kImageAcquireList, short(0), false};
    List exports{kImageExportList, short(0), false};
    Lists() {
        for (int g = 0; g < kFilterGroups; ++g)
            groups.push_back(std::make_unique<List>(kImageFilterGroupList + std::to_string(g), short(-1), false));
    }
};
Lists& lists() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return TheShellParts().held<Lists>();
}

std::wstring wide_of(const std::string& text) {
    TKvoStringUTF8 utf8;
    utf8.FromUTF8(text.c_str());
    return utf8;
}

// Refills a list with its entries' texts: item k is entry k shown in the menu.
void fill(List& list, const std::vector<PSPluginEntry>& entries, const std::string& command) {
    list.batchChange(true);
    list.clear();
    short key = 0;
    for (const PSPluginEntry& e : entries)
        if (e.in_menu != 0) list.addBack(key++, wide_of(e.menu_text), true);
    list.setSelectedIndex(DataBinding::NoSelection);
    list.setItemCommand(command);
    list.batchChange(false);
}

void report(Plugins::Host::sPluginInfo* ran, int32_t status) {
    if (ran == nullptr) return;
    const std::string text = Plugins::Host::image_run_failure_text(*ran, status);
    if (!text.empty()) error(text.c_str());
}

void run(Plugins::Host::ImagePluginQueue kind, int item, int menu) {
    Plugins::Host::sPluginInfo* ran = nullptr;
    const int32_t status = Plugins::Host::invoke_plugin(int(kind), item, menu, nullptr, &ran);
    report(ran, status);
}

// The item commands: the picked entry's number (from 1) in its list.
template <int Group> void CMDImageFilter(const CMDParams& params) {
    run(Plugins::Host::ImagePluginQueue::kFilter, params.itemIndex, Plugins::Host::kFirstFilterMenuId + Group);
}
void CMDImageAcquire(const CMDParams& params) { run(Plugins::Host::ImagePluginQueue::kAcquire, params.itemIndex, 0); }
void CMDImageExport(const CMDParams& params) { run(Plugins::Host::ImagePluginQueue::kExport, params.itemIndex, 0); }

template <int... Groups> void attach_filter_commands(std::integer_sequence<int, Groups...>) {
    (attach_command(kImageFilterCommand + std::to_string(Groups), &CMDImageFilter<Groups>, nullptr), ...);
}

// The program's names: an acquired document is named as a new one is, and
// an own export format asks for its file in the save panel.
class ProgramNames final : public Plugins::Host::IAcquiredDocumentNames {
public:
    std::string newDocumentName() override {
        return Registered<IDocumentWindowOpener>::get().newDocumentName();
    }
};
class ProgramSavePanel final : public Plugins::Host::IExportSavePanel {
public:
    std::string chooseExportPath(const std::string& suggested) override {
        return FilePanels::get().chooseFileToSave(suggested);
    }
};

} // namespace

void attach_image_plugin_menus() {
    Lists& l = lists();
    Plugins::Host::add_own_export_entries();
    const Plugins::Host::ImagePluginMenus& menus = Plugins::Host::image_plugin_menus();
    for (int g = 0; g < kFilterGroups; ++g)
        fill(*l.groups[size_t(g)], menus.plugin_filters[size_t(g)], kImageFilterCommand + std::to_string(g));
    // A category is listed while it has filters to show.
    l.categories.batchChange(true);
    l.categories.clear();
    for (int g = 1; g < kFilterGroups; ++g)
        if (!menus.categories[size_t(g)].empty() && l.groups[size_t(g)]->count() > 0)
            l.categories.addBack(short(g), wide_of(menus.categories[size_t(g)]), true);
    l.categories.setSelectedIndex(DataBinding::NoSelection);
    l.categories.setItemCommand(kImageFilterGroupList);
    l.categories.batchChange(false);
    fill(l.acquires, menus.plugin_acquires, kImageAcquireCommand);
    fill(l.exports, menus.plugin_exports, kImageExportCommand);
    attach_filter_commands(std::make_integer_sequence<int, kFilterGroups>());
    attach_command(kImageAcquireCommand, &CMDImageAcquire, nullptr);
    attach_command(kImageExportCommand, &CMDImageExport, nullptr);
    ProgramNames& names = TheShellParts().held<ProgramNames>();
    ProgramSavePanel& panel = TheShellParts().held<ProgramSavePanel>();
    Plugins::Host::IAcquiredDocumentNames::set(&names);
    Plugins::Host::IExportSavePanel::set(&panel);
}

} // namespace Zantiq::Orvella::App
