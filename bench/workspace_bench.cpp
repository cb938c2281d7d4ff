// Speed of the workspace's first two start-up steps on the program's own
// content and a user workspace whose stored-item library types (lightings,
// looks, nozzles, both portfolios and patterns) each hold a library of 2,000
// items: every library is opened, made ready and closed again. Reports the
// workspace's items per second.
#include <benchmark/benchmark.h>

#include "app/app_services_impl.h"
#include "app/feature.h"
#include "bench_paths.h"
#include "workspace_stores.h"
#include "content/content_folders.h"
#include "content/db_library_item.h"
#include "content/types/color_set_library.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "prefs/sqlite_wrapper.h"
#include "workspace/workspace_manager.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Content;

// The user folders (XDG) with the workspace's libraries, made once per run
// and removed at exit.
const std::string& Root() {
    static const std::string root = [] {
        const std::string base = bench_user_folders("orvella-workspace-bench");
        if (base.empty()) return base;
        const std::string workspace = base + "/XDG_DATA_HOME/Orvella/Content/Default";
        WriteEveryStore(workspace);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Root(), ignored);
        });
        return base;
    }();
    return root;
}

template <class L> void Close() {
    L::Finalize();
}

// Every library the start-up steps open, closed again (those a program
// started earlier in the run opened too).
void CloseLibraries() {
    Close<LightingLibrary>();
    Close<LookLibrary>();
    Close<NozzleLibrary>();
    Close<PortfolioSelectionLibrary>();
    Close<PortfolioImageLibrary>();
    Close<PatternLibrary>();
    Close<PaperLibrary>();
    Close<FlowMapLibrary>();
    Close<GradientLibrary>();
    Close<WeaveLibrary>();
    Close<ColorSetLibrary>();
}

void BM_WorkspaceFilesAndPrefsSteps(benchmark::State& state) {
    App::InstallAppServices();
    // The default library names come from the program's string tables.
    (void)Platform::String::Table::instance()->load(TKvoStringUTF8(std::string(bench_resources_dir()) + "/en.lproj/StringData.xml"),
                                                   false, false);
    const std::string root = Root();
    if (root.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    App::setFeaturesEnabled({"LightingLibrary", "BrushLooks", "GradientsLibrary", "WeavingsLibrary", "FlowMapLibrary",
                        "NozzleLibrary", "SelectionPortfolio", "ImagePortfolio", "PatternLibrary"});
    ContentsManager* manager = ContentsManager::GetInstance();
    const std::wstring resources = utf8_to_w(bench_resources_dir());
    if (manager->Initialize({resources + L"/../", resources + L"/", utf8_to_w(root + "/XDG_DATA_HOME/")}, kResetNone) !=
        0) {
        state.SkipWithError("content folders could not be made");
        return;
    }
    CloseLibraries();
    for (auto _ : state) {
        const bool files = CWorkspaceManager::InitWorkspaceFiles();
        const bool prefs = CWorkspaceManager::InitWorkspacePrefs();
        if (!files || !prefs) {
            state.SkipWithError("a start-up step failed");
            break;
        }
        state.PauseTiming();
        CloseLibraries();
        state.ResumeTiming();
    }
    state.counters["items/s"] =
        benchmark::Counter(double(6 * kItemsPerLibrary) * double(state.iterations()), benchmark::Counter::kIsRate);
    ContentsManager::finalize();
    App::Feature::Finalize();
}
BENCHMARK(BM_WorkspaceFilesAndPrefsSteps)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
