// Speed of the menu refreshes that run after every change: the full refresh
// of the update table with a palette button registered for every command
// that takes part (each category's value computed once, every record
// visited), and asking every item of the command table for its state as the
// window's menus do when they open.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/menu_update_manager.h"
#include "databinding/quiet_palette_object.h"
#include "platform/strings/kvo_string.h"

namespace {

// A palette button that keeps only its enabled state.
class Button : public Zantiq::Orvella::DataBinding::QuietPaletteObject<> {
public:
    void Enable(bool on, bool) override { enabled = on; }
    bool enabled = true;
};

void BM_CompleteMenuUpdate(benchmark::State& state) {
    init_menu_update_table();
    std::vector<std::unique_ptr<Button>> buttons;
    for (const auto& entry : Zantiq::Orvella::Commands::ItemNames::CommandNames()) {
        if (!Zantiq::Orvella::Commands::find_command_registration(entry.number)) continue;
        std::string name(entry.name);
        std::vector<unsigned char> pascal(name.size() + 1);
        pascal[0] = static_cast<unsigned char>(name.size());
        std::copy(name.begin(), name.end(), pascal.begin() + 1);
        buttons.push_back(std::make_unique<Button>());
        menu_update_table_manager(kMenuUpdtAdd, nullptr, 0, buttons.back().get(), pascal.data(), nullptr);
    }
    for (auto _ : state) complete_menu_update();
    state.counters["buttons"] = double(buttons.size());
    init_menu_update_table();
}
BENCHMARK(BM_CompleteMenuUpdate);

void BM_EveryItemState(benchmark::State& state) {
    size_t count = 0;
    const UIITEM_DATA* rows = command_table_rows(&count);
    for (auto _ : state)
        for (size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(is_command_enabled(rows[i].guid, ""));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_EveryItemState);

} // namespace
