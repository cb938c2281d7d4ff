// The Effects and Select menus as they open with twenty documents open: the
// time to ask every item of the menu for its enabled state, check mark and
// caption, beside the same menu with the update rules switched off (the
// ratio, the rules-off time over the whole opening's, is below 1 by what the
// rules cost); and the arrow-key nudge of a 4000 x 3000 layer, from the key's
// command to the redraw of a 1920 x 1080 view of the document, in
// milliseconds.
#include "headless_layer_program.h"
#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/headless_documents.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "tools/tool_numbers.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

// The items under a menu, by the key prefixes of its submenus.
std::vector<std::string> MenuItems(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> items;
    size_t count = 0;
    const UIITEM_DATA* rows = command_table_rows(&count);
    for (size_t i = 0; i < count; ++i)
        for (const char* prefix : prefixes)
            if (std::string(rows[i].guid).rfind(prefix, 0) == 0) items.emplace_back(rows[i].guid);
    return items;
}

const std::vector<std::string>& EffectsMenu() {
    static const std::vector<std::string> items =
        MenuItems({"MenuEffects|", "MenuOrientation|", "MenuTonalControl|", "MenuSurfaceControl|", "MenuFocus|",
                   "MenuEsoterica|", "MenuObjects|", "AlignSubMenu|"});
    return items;
}
const std::vector<std::string>& SelectMenu() {
    static const std::vector<std::string> items = MenuItems({"MenuSelect|", "MenuModify|", "MenuDrawingMode|"});
    return items;
}

// The program with twenty documents, the last one in front with a layer.
HeadlessLayerProgram& TwentyDocuments() {
    static HeadlessLayerProgram* program = [] {
        auto* p = new HeadlessLayerProgram(640, 480, 1u, &noise_pixel, false);
        for (int i = 1; i < 20; ++i) (void)Zantiq::Orvella::App::NewHeadlessDocument(320, 240);
        return p;
    }();
    return program[0];
}

// What the window asks of each item as the menu opens.
void OpenMenu(const std::vector<std::string>& items) {
    for (const std::string& key : items) {
        benchmark::DoNotOptimize(is_command_enabled(key, ""));
        benchmark::DoNotOptimize(is_command_checked(key, ""));
        benchmark::DoNotOptimize(get_command_caption(key, ""));
    }
}

// Runs the menu's opening with its rules, then with every row's update
// function taken out; the counter "rules_ratio" is the second over the first.
void TimeMenuOpen(benchmark::State& state, const std::vector<std::string>& items) {
    if (TwentyDocuments().makeCurrent(state) == nullptr) return;
    size_t count = 0;
    UIITEM_DATA* rows = command_table_rows(&count);
    const std::vector<UIITEM_DATA> saved(rows, rows + count);
    double withRules = 0, without = 0;
    for (auto _ : state) {
        double start = thread_clock::ThreadSeconds();
        OpenMenu(items);
        withRules += thread_clock::ThreadSeconds() - start;
        state.PauseTiming();
        for (size_t i = 0; i < count; ++i) rows[i].update = nullptr;
        state.ResumeTiming();
        start = thread_clock::ThreadSeconds();
        OpenMenu(items);
        without += thread_clock::ThreadSeconds() - start;
        state.PauseTiming();
        std::copy(saved.begin(), saved.end(), rows);
        state.ResumeTiming();
    }
    state.counters["items"] = double(items.size());
    state.counters["us_with_rules"] = state.iterations() ? withRules * 1e6 / double(state.iterations()) : 0;
    state.counters["rules_ratio"] = withRules > 0 ? without / withRules : 0;
}

void BM_EffectsMenuOpen(benchmark::State& state) { TimeMenuOpen(state, EffectsMenu()); }
BENCHMARK(BM_EffectsMenuOpen);
void BM_SelectMenuOpen(benchmark::State& state) { TimeMenuOpen(state, SelectMenu()); }
BENCHMARK(BM_SelectMenuOpen);

// The nudge right and back, each followed by the composite of a screen-sized
// view, as the window redraws after the key.
void BM_NudgeLargeLayer(benchmark::State& state) {
    static HeadlessLayerProgram program(4000, 3000, 7u, &noise_pixel, false);
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    // The layer adjuster is current, as after Float: the arrows move the layer.
    (void)Zantiq::Orvella::Tools::set_tool(2);
    const int16_t left = program.image()->bounds.left;
    constexpr int kViewWidth = 1920, kViewHeight = 1080;
    std::vector<unsigned int> row(kViewWidth);
    double ms = 0;
    int64_t nudges = 0;
    bool right = true;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (!execute_command(right ? "MenuOther|Nudge_Selection_Right" : "MenuOther|Nudge_Selection_Left",
                             CMDParams())) {
            state.SkipWithError("the nudge did not run");
            return;
        }
        for (int y = 0; y < kViewHeight; ++y)
            (void)Registered<Picture::ILayersModel>::get().pb_get_composited(c, y, 0, kViewWidth,
                                                                    row.data());
        ms += (thread_clock::ThreadSeconds() - start) * 1e3;
        if (program.image()->bounds.left != (right ? left + 1 : left)) {
            state.SkipWithError("the nudge did not move the layer");
            return;
        }
        right = !right;
        ++nudges;
    }
    state.counters["ms_per_nudge"] = nudges ? ms / double(nudges) : 0;
}
BENCHMARK(BM_NudgeLargeLayer)->Unit(benchmark::kMillisecond);

} // namespace
