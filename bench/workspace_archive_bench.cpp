// Speed of exporting and importing a workspace as an archive, beside libzip
// alone packing and unpacking the same folder. The workspace holds 2,000
// library items as files (a small header and a 4 KB icon each, in folders of
// 100) and six stored libraries of 2,000 items. Export is the manager's
// ExportWorkspaceTo; import is ImportWorkspaceGetName (checked, unpacked
// beside the workspaces and moved in). The plain forms add every file to a
// new archive and write every entry back out, with no checks.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "plain_zip.h"
#include "workspace/workspace_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace workspace_archive_bench {
namespace {

namespace fs = std::filesystem;

constexpr int kItems = 2000;

TKvoStringUTF8 Text(const std::string& bytes) {
    TKvoStringUTF8 text;
    text.FromUTF8(bytes.c_str());
    return text;
}

// <root>/Workspaces/Bench with the items, made once per run, removed at exit.
const std::string& ArchiveRoot() {
    static const std::string root = [] {
        const std::string base = bench_user_folders("orvella-archive-bench");
        if (base.empty()) return base;
        const std::string workspace = base + "/Workspaces/Bench";
        std::string icon(4096, '\0');
        for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = char((i * 7919u) >> 5);
        for (int i = 0; i < kItems; ++i) {
            const std::string folder = workspace + "/Library " + std::to_string(i / 100);
            fs::create_directories(folder);
            std::ofstream(folder + "/Item " + std::to_string(i) + ".dat", std::ios::binary)
                << "key=Item " << i << "\nvisible=1\n"
                << icon;
        }
        // The stored libraries: one larger file each.
        const std::string rows(kItems * 600, 'r');
        for (const char* name : {"Lightings", "Looks", "Nozzles", "Selections", "Images", "Patterns"}) {
            fs::create_directories(workspace + "/" + name);
            std::ofstream(workspace + "/" + name + "/Bench.db", std::ios::binary) << rows;
        }
        fs::create_directories(base + "/Workspaces Config");
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(ArchiveRoot(), ignored);
        });
        return base;
    }();
    return root;
}

CWorkspaceManager* Manager(benchmark::State& state) {
    if (ArchiveRoot().empty()) {
        state.SkipWithError("no scratch folder");
        return nullptr;
    }
    CWorkspaceManager* manager = CWorkspaceManager::GetInstance();
    // A program started by the benchmarks before keeps its workspaces elsewhere.
    const TKvoStringUTF8 folder = Text(ArchiveRoot() + "/Workspaces");
    if (!(manager->GetWorkspacesFolder() == folder) && !manager->SetWorkspacesFolder(folder)) {
        state.SkipWithError("the workspaces folder could not be set");
        return nullptr;
    }
    if (!manager->IsInitialised()) manager->Initialize();
    return manager;
}

std::string Archive() { return ArchiveRoot() + "/Bench Copy.pws"; }

void BM_WorkspaceExport(benchmark::State& state) {
    CWorkspaceManager* manager = Manager(state);
    if (manager == nullptr) return;
    for (auto _ : state)
        if (!manager->ExportWorkspaceTo(Text("Bench"), Text(Archive()))) state.SkipWithError("export failed");
}
BENCHMARK(BM_WorkspaceExport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibzipPack(benchmark::State& state) {
    if (ArchiveRoot().empty()) return state.SkipWithError("no scratch folder");
    const fs::path folder = ArchiveRoot() + "/Workspaces/Bench";
    const std::string target = ArchiveRoot() + "/plain.zip";
    for (auto _ : state) {
        if (!plain_zip::Pack(folder, target)) state.SkipWithError("libzip could not write");
    }
}
BENCHMARK(BM_LibzipPack)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WorkspaceImport(benchmark::State& state) {
    CWorkspaceManager* manager = Manager(state);
    if (manager == nullptr) return;
    if (!fs::exists(Archive()) && !manager->ExportWorkspaceTo(Text("Bench"), Text(Archive())))
        return state.SkipWithError("export failed");
    for (auto _ : state) {
        TKvoStringUTF8 name;
        if (!manager->ImportWorkspaceGetName(name, Text(Archive()))) state.SkipWithError("import failed");
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(ArchiveRoot() + "/Workspaces/Bench Copy", ignored);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorkspaceImport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibzipUnpack(benchmark::State& state) {
    if (ArchiveRoot().empty()) return state.SkipWithError("no scratch folder");
    CWorkspaceManager* manager = Manager(state);
    if (manager == nullptr) return;
    if (!fs::exists(Archive()) && !manager->ExportWorkspaceTo(Text("Bench"), Text(Archive())))
        return state.SkipWithError("export failed");
    const std::string into = ArchiveRoot() + "/plain";
    for (auto _ : state) {
        if (!plain_zip::Unpack(Archive(), into)) state.SkipWithError("write failed");
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(into, ignored);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibzipUnpack)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace workspace_archive_bench
