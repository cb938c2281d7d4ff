// Speed of exporting and importing a workspace as an archive, beside libzip
// alone packing and unpacking the same folder. The workspace holds 2,000
// library items as files (a small header and a 4 KB icon each, in folders of
// 100) and six stored libraries of 2,000 items. Export is the manager's
// ExportWorkspaceTo; import is ImportWorkspaceGetName (checked, unpacked
// beside the workspaces and moved in). The plain forms add every file to a
// new archive and write every entry back out, with no checks.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "workspace/workspace_manager.h"

#include <zip.h>

#include <fcntl.h>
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
    if (!manager->IsInitialised()) {
        (void)manager->SetWorkspacesFolder(Text(ArchiveRoot() + "/Workspaces"));
        manager->Initialize();
    }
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
        int code = 0;
        zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().lexically_relative(folder).generic_string();
            if (entry.is_directory()) {
                zip_dir_add(archive, (name + "/").c_str(), 0);
            } else {
                zip_source_t* source = zip_source_file(archive, entry.path().c_str(), 0, -1);
                zip_file_add(archive, name.c_str(), source, 0);
            }
        }
        if (zip_close(archive) != 0) state.SkipWithError("libzip could not write");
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
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        zip_t* archive = zip_open(Archive().c_str(), ZIP_RDONLY, nullptr);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        fs::create_directories(into);
        for (zip_int64_t i = 0; i < count; ++i) {
            const std::string name = zip_get_name(archive, zip_uint64_t(i), 0);
            const std::string path = into + "/" + name;
            if (name.back() == '/') {
                fs::create_directories(path);
                continue;
            }
            fs::create_directories(fs::path(path).parent_path());
            zip_file_t* in = zip_fopen_index(archive, zip_uint64_t(i), 0);
            const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (zip_int64_t n; (n = zip_fread(in, buffer.data(), buffer.size())) > 0;)
                if (::write(out, buffer.data(), std::size_t(n)) != n) state.SkipWithError("write failed");
            ::close(out);
            zip_fclose(in);
        }
        zip_discard(archive);
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(into, ignored);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibzipUnpack)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace workspace_archive_bench
