// How long the user waits for another workspace, in the started program
// (headless, as its main starts it): two workspaces whose stored-item
// library types each hold a library of 2,000 items, and a custom palettes
// file of 50 palettes of 100 buttons in each. A switch goes from one to the
// other: the old workspace saved and closed, the new one opened with its
// libraries, palettes and brushes. Also the reading of that palettes file
// alone. Figures in milliseconds: the mean and the slowest of 10 switches
// after two unmeasured ones. The program is made once per process, so the
// measurement runs in a child process of its own (see child_measure.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_services_impl.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "bench_paths.h"
#include "child_measure.h"
#include "platform/strings/string_conversions.h"
#include "workspace/custom_palettes.h"
#include "workspace/workspace_manager.h"
#include "workspace_stores.h"

namespace workspace_switch_bench {

using namespace Zantiq::Orvella;
using Workspace::CustomPalettes;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVariable = "ORVELLA_WORKSPACE_SWITCH_BENCH_CHILD";
constexpr int kPalettes = 50, kButtonsPerPalette = 100, kSwitches = 10;

struct Figures {
    double mean = -1, slowest = -1;
};

Figures Time(int count, const std::function<void(int)>& work) {
    std::vector<double> times;
    for (int i = -2; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        work(i);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (i >= 0) times.push_back(ms);
    }
    double sum = 0;
    for (double t : times) sum += t;
    return Figures{sum / double(times.size()), *std::max_element(times.begin(), times.end())};
}

// The palettes file of kPalettes palettes of kButtonsPerPalette menu buttons.
std::string PalettesFile() {
    CustomPalettes& model = CustomPalettes::instance();
    std::vector<Workspace::CustomPalette*> made;
    for (int p = 0; p < kPalettes; ++p) {
        Workspace::CustomPalette* palette =
            model.Create(Workspace::PaletteRect{10 * p, 10 * p, 400, 200}, -1, L"Palette " + std::to_wstring(p));
        for (int b = 0; b < kButtonsPerPalette; ++b)
            (void)model.AddMenuCommand(palette, new Commands::CCmdMenuCmd(b % 2 ? "MenuEdit|Undo" : "MenuEdit|Redo"));
        made.push_back(palette);
    }
    std::ostringstream out;
    for (Workspace::CustomPalette* palette : made) CustomPalettes::WriteCustomPaletteData(*palette, out, true);
    model.DeleteAllPalettes();
    return out.str();
}

void MeasureHere() {
    const std::string base = bench_user_folders("orvella-wsswitch-bench");
    if (base.empty()) {
        std::printf("error no scratch folder\n");
        return;
    }
    const std::string workspaces = base + "/XDG_DATA_HOME/Orvella/Content";
    for (const char* name : {"First", "Second"}) WriteEveryStore(workspaces + "/" + name);
    std::ofstream(workspaces + "/Workspace.name", std::ios::binary) << "First\r";
    App::PrepareProcess();
    App::InstallAppServices();
    auto shell = std::make_unique<App::Shell>([] {});
    if (!shell->launch({})) {
        std::printf("error the program did not start\n");
        return;
    }
    const std::string palettes = PalettesFile();
    for (const char* name : {"First", "Second"})
        std::ofstream(workspaces + "/" + name + "/CustomPalettes.pal", std::ios::binary) << palettes;

    // Reading the file alone, into an empty model.
    const std::wstring file = utf8_to_w(workspaces + "/First/CustomPalettes.pal");
    CustomPalettes::instance().DeleteAllPalettes();
    const Figures load = Time(kSwitches, [&](int) {
        CustomPalettes::instance().DeleteAllPalettes();
        CustomPalettes::LoadCustomPalettes(file);
    });
    size_t buttons = 0;
    for (const auto& palette : CustomPalettes::instance().palettes()) buttons += palette->items.size();
    std::printf("palettes_buttons_read %zu\n", buttons);
    std::printf("palettes_load_mean_ms %.2f\n", load.mean);
    std::printf("palettes_load_slowest_ms %.2f\n", load.slowest);

    CWorkspaceManager* manager = CWorkspaceManager::GetInstance();
    int failures = 0;
    const Figures switching = Time(kSwitches, [&](int i) {
        const char* to = (i & 1) ? "First" : "Second";
        failures += manager->SelectWorkspaceByName(TKvoStringUTF8(utf8_to_w(to)), true) ? 0 : 1;
    });
    std::printf("switch_failures %d\n", failures);
    std::printf("switch_mean_ms %.2f\n", switching.mean);
    std::printf("switch_slowest_ms %.2f\n", switching.slowest);
    std::fflush(stdout);
    shell.reset();
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

void BM_WorkspaceSwitch(benchmark::State& state) {
    bench_child::RunMeasuredInChild(state, kChildVariable, "^BM_WorkspaceSwitch/", [] { MeasureHere(); });
}
BENCHMARK(BM_WorkspaceSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace workspace_switch_bench
