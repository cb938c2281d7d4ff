// Opening the Customize Keys window's rows with every command of the command
// table listed (grouped into one menu per command prefix, as the menus
// group them), and writing the shortcut list of those rows as HTML. One
// iteration each; milliseconds per opening and per export.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "commands/command_table.h"
#include "prefs/record_store_locations.h"
#include "support/test_support.h"
#include "workspace/customize_keys.h"
#include "workspace/shortcut_html.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace Zantiq::Orvella::Workspace;

struct ScratchSettings : Zantiq::Orvella::Prefs::IWorkspaceContent {
    explicit ScratchSettings(std::string folder) : folder(std::move(folder)) {}
    TKvoStringUTF8 GetUserFolderPath() override { return TKvoStringUTF8(folder.c_str()); }
    TKvoStringUTF8 GetDefaultFileName(int, int) override { return TKvoStringUTF8("Settings.sqlite"); }
    std::string folder;
};

// Every row of the command table, each under the menu of its prefix; every
// fourth command has a shortcut.
struct EveryCommand : IShortcutMenus {
    EveryCommand() {
        size_t count = 0;
        const UIITEM_DATA* rows = command_table_rows(&count);
        MenuBarRecord& main = bars["MainOrvellaMenuBar"];
        for (size_t i = 0; i < count; ++i) {
            const std::string guid = rows[i].guid;
            const std::string menu = guid.substr(0, guid.find('|'));
            if (!bars.count(menu)) {
                main.items.push_back(menu);
                items[menu] = {menu, menu};
            }
            bars[menu].items.push_back(guid);
            items[guid] = {guid, {}};
            if (i % 4 == 0) defaults[guid] = kShortcutCommand | uint32_t(i + 1) << 8 | 0x41;
        }
    }
    std::map<std::string, MenuBarRecord> menuBars() override { return bars; }
    std::optional<MenuItemRecord> itemForGuid(const std::string& guid) override {
        const auto found = items.find(guid);
        if (found == items.end()) return std::nullopt;
        return found->second;
    }
    std::map<std::string, ShortcutKeyCode> defaultShortcuts() override { return defaults; }
    std::map<std::string, MenuBarRecord> bars;
    std::map<std::string, MenuItemRecord> items;
    std::map<std::string, ShortcutKeyCode> defaults;
};

// A settings store of its own in a fresh scratch folder.
std::string ScratchWorkspace() {
    const std::string folder = bench_scratch_folder("customize_keys");
    return folder.empty() ? bench_scratch_root() + "/" : folder + "/";
}

struct Setting {
    std::string folder = ScratchWorkspace();
    ScratchSettings settings{folder};
    orvella_test::ScopedSlot<Zantiq::Orvella::Prefs::WorkspaceContentSlot> settingsSlot{&settings};
    EveryCommand menus;
    orvella_test::ScopedSlot<ShortcutMenus> menusSlot{&menus};
    Setting() { ShortcutService::instance().unload(); }
    ~Setting() {
        ShortcutService::instance().unload();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_CustomizeKeysOpen(benchmark::State& state) {
    Setting setting;
    size_t rows = 0;
    for (auto _ : state) {
        CustomizeKeysController window;
        rows = 0;
        for (const auto& menu : window.page(CustomizeKeysController::kApplicationMenus)) rows += 1 + menu->children.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_ShortcutListHtmlExport(benchmark::State& state) {
    Setting setting;
    CustomizeKeysController window;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string html = ShortcutListHtml(window.pages(), false);
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["bytes"] = double(bytes);
}

BENCHMARK(BM_CustomizeKeysOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortcutListHtmlExport)->Unit(benchmark::kMillisecond);

} // namespace
