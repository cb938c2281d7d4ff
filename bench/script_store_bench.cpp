// Speed of opening a script library of 2,000 scripts and finding one by its
// number (the library's store read, the items made and loaded, every script
// numbered on the way to the last one), beside SQLite alone reading the same
// rows' index and header.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "bench_library_item.h"
#include "content/content_library.h"
#include "content/db_library_item.h"
#include "content/types/script_item.h"
#include "prefs/sqlite_wrapper.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace Zantiq::Orvella::Content;
// The script namespace of the stroke tokens shares the name: the item is named in full.
using ScriptItem = Zantiq::Orvella::Content::Script;

constexpr int kScripts = 2000;

// S/Default.script with kScripts rows, each a header-only script. Made once per run.
const std::string& ScriptFolder() {
    static const std::string base = [] {
        const std::string root = bench_scratch_root() + "/script_store";
        std::filesystem::create_directories(root + "/S");
        bench_content::WriteItemStore(root + "/S/Default.script", "SCRIPT", kScripts, "Script", [](int) {
            ScriptItem block;
            block.MakeNewScriptHeader();
            unsigned long size = 0;
            const unsigned char* data = block.GetData(size);
            return std::string(reinterpret_cast<const char*>(data), size);
        });
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScriptFolder(), ignored);
        });
        return root;
    }();
    return base;
}

void BM_OpenScriptLibraryAndFindByNumber(benchmark::State& state) {
    const std::string& root = ScriptFolder();
    const std::wstring folder(root.begin(), root.end());
    ScriptCollections collections;
    ScriptCollections* before = ContentOfProgram().scriptCollections.lend(&collections);
    for (auto _ : state) {
        auto* library = new ScriptItemLibrary();
        library->SetKey(L"S");
        library->SetWritePath(folder + L"/user/S/");
        library->LoadLibraryFromLocation(folder + L"/S/", L"S");
        ScriptItemLibrary::Collection().Add(L"S", library, false);
        ScriptItem* found = ScriptStore::GetItemByScriptNo(short(kScripts - 1));
        benchmark::DoNotOptimize(found);
        if (!found) state.SkipWithError("the last script was not found by its number");
        delete library;
    }
    ContentOfProgram().scriptCollections.lend(before);
    state.SetItemsProcessed(int64_t(state.iterations()) * kScripts);
}
BENCHMARK(BM_OpenScriptLibraryAndFindByNumber)->Unit(benchmark::kMillisecond);

void BM_SqliteReadsTheScriptRows(benchmark::State& state) {
    const std::string path = ScriptFolder() + "/S/Default.script";
    for (auto _ : state) {
        CppSQLite3DB db;
        db.open(path.c_str());
        CppSQLite3Query rows = db.execQuery("SELECT item_index, header FROM items ORDER BY item_index;");
        std::size_t bytes = 0;
        for (; !rows.eof(); rows.nextRow()) {
            int length = 0;
            rows.getBlobField(1, length);
            bytes += std::size_t(length) + std::size_t(rows.getIntField(0));
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kScripts);
}
BENCHMARK(BM_SqliteReadsTheScriptRows)->Unit(benchmark::kMillisecond);

} // namespace
