// Speed of the workspace's first two start-up steps on the program's own
// content and a user workspace whose stored-item library types (lightings,
// looks, nozzles, both portfolios and patterns) each hold a library of 2,000
// items: every library is opened, made ready and closed again. Reports the
// workspace's items per second.
#include <benchmark/benchmark.h>

#include "app/app_services_impl.h"
#include "app/feature.h"
#include "bench_paths.h"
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

constexpr int kItemsPerLibrary = 2000;

// One type's library in the workspace, under its start-up default name:
// <workspace>/<folder>/<default key>/Bench.<ext> with kItemsPerLibrary rows.
void WriteStore(const std::string& workspace, const std::string& folder, const std::string& key,
                const std::string& extension, const std::string& type) {
    const std::string library = workspace + "/" + folder + "/" + key;
    std::filesystem::create_directories(library);
    CppSQLite3DB db;
    db.open((library + "/Bench." + extension).c_str());
    db.execDML(DBLibraryItem::kCreateTable);
    CppSQLite3Transaction transaction(db);
    CppSQLite3Statement insert = db.compileStatement(("INSERT INTO items VALUES(?,0,'" + type + "',?,?,?);").c_str());
    const std::string icon(512, '\x7f');
    for (int i = 1; i <= kItemsPerLibrary; ++i) {
        std::string header;
        LibraryItem::MakeHeader({{"key", "Item " + std::to_string(i)}, {"wsm-visible", "1"}}, header);
        insert.bind(1, i);
        insert.bind(2, reinterpret_cast<const unsigned char*>(header.data()), int(header.size()));
        insert.bind(3, reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
        insert.bind(4, reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
        insert.execDML();
    }
    insert.finalize();
    transaction.commit();
}

std::string Narrow(const std::wstring& text) { return w_to_utf8(text); }

template <class Traits> void WriteStoreOf(const std::string& workspace) {
    WriteStore(workspace, Narrow(Traits::kFolder), Narrow(StartupDefaultKey<Traits>()), Narrow(Traits::kExtension),
               Traits::kItemType);
}

// The user folders (XDG) with the workspace's libraries, made once per run
// and removed at exit.
const std::string& Root() {
    static const std::string root = [] {
        const std::string base = bench_user_folders("orvella-workspace-bench");
        if (base.empty()) return base;
        const std::string workspace = base + "/XDG_DATA_HOME/Orvella/Content/Default";
        WriteStoreOf<LightingLibraryTraits>(workspace);
        WriteStoreOf<LookLibraryTraits>(workspace);
        WriteStoreOf<NozzleLibraryTraits>(workspace);
        WriteStoreOf<PortfolioSelectionLibraryTraits>(workspace);
        WriteStoreOf<PortfolioImageLibraryTraits>(workspace);
        WriteStoreOf<PatternLibraryTraits>(workspace);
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

void BM_WorkspaceFilesAndPrefsSteps(benchmark::State& state) {
    App::InstallAppServices();
    // The default library names come from the program's string tables.
    (void)Utility::String::Table::instance()->load(TKvoStringUTF8(std::string(bench_resources_dir()) + "/en.lproj/StringData.xml"),
                                                   false, false);
    const std::string root = Root();
    if (root.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    setFeaturesEnabled({"LightingLibrary", "BrushLooks", "GradientsLibrary", "WeavingsLibrary", "FlowMapLibrary",
                        "NozzleLibrary", "SelectionPortfolio", "ImagePortfolio", "PatternLibrary"});
    ContentsManager* manager = ContentsManager::GetInstance();
    const std::wstring resources = utf8_to_w(bench_resources_dir());
    if (manager->Initialize({resources + L"/../", resources + L"/", utf8_to_w(root + "/XDG_DATA_HOME/")}, kResetNone) !=
        0) {
        state.SkipWithError("content folders could not be made");
        return;
    }
    for (auto _ : state) {
        const bool files = CWorkspaceManager::InitWorkspaceFiles();
        const bool prefs = CWorkspaceManager::InitWorkspacePrefs();
        if (!files || !prefs) {
            state.SkipWithError("a start-up step failed");
            break;
        }
        state.PauseTiming();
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
        state.ResumeTiming();
    }
    state.counters["items/s"] =
        benchmark::Counter(double(6 * kItemsPerLibrary) * double(state.iterations()), benchmark::Counter::kIsRate);
    ContentsManager::finalize();
    Feature::Finalize();
}
BENCHMARK(BM_WorkspaceFilesAndPrefsSteps)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
