// Speed of the workspace's first two start-up steps on a workspace whose
// stored-item library types (lightings, looks, nozzles, both portfolios and
// patterns) each hold one library of 2,000 items: every library is opened,
// made ready and closed again. Reports items per second.
#include <benchmark/benchmark.h>

#include "app/app_services_impl.h"
#include "app/feature.h"
#include "content/content_folders.h"
#include "content/db_library_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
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

// One type's library: <resources>/<folder>/Shipped/Default.<ext> with kItemsPerLibrary rows.
void WriteStore(const std::string& resources, const std::string& folder, const std::string& extension,
                const std::string& type) {
    const std::string library = resources + "/" + folder + "/Shipped";
    std::filesystem::create_directories(library);
    CppSQLite3DB db;
    db.open((library + "/Default." + extension).c_str());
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

template <class Traits> void WriteStoreOf(const std::string& resources) {
    const std::wstring folder(Traits::kFolder), extension(Traits::kExtension);
    WriteStore(resources, std::string(folder.begin(), folder.end()), std::string(extension.begin(), extension.end()),
               Traits::kItemType);
}

// The fixture folders, made once per run and removed at exit.
const std::string& Root() {
    static const std::string root = [] {
        const std::string base =
            std::filesystem::temp_directory_path().string() + "/orvella_workspace_bench_" + std::to_string(::getpid());
        const std::string resources = base + "/app/Resources";
        WriteStoreOf<LightingLibraryTraits>(resources);
        WriteStoreOf<LookLibraryTraits>(resources);
        WriteStoreOf<NozzleLibraryTraits>(resources);
        WriteStoreOf<PortfolioSelectionLibraryTraits>(resources);
        WriteStoreOf<PortfolioImageLibraryTraits>(resources);
        WriteStoreOf<PatternLibraryTraits>(resources);
        std::filesystem::create_directories(base + "/data");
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
    const std::string root = Root();
    App::InstallAppServices();
    setFeaturesEnabled({"LightingLibrary", "BrushLooks", "NozzleLibrary", "SelectionPortfolio", "ImagePortfolio",
                        "PatternLibrary"});
    ContentsManager* manager = ContentsManager::GetInstance();
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    if (manager->Initialize({wide(root + "/app/"), wide(root + "/app/Resources/"), wide(root + "/data/")}, kResetNone) !=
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
        state.ResumeTiming();
    }
    state.counters["items/s"] =
        benchmark::Counter(double(6 * kItemsPerLibrary) * double(state.iterations()), benchmark::Counter::kIsRate);
    ContentsManager::finalize();
    Feature::Finalize();
}
BENCHMARK(BM_WorkspaceFilesAndPrefsSteps)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
