// Speed of the brush libraries: opening the shipped library as at start-up
// (categories and variants found, the remembered variant read and built) and
// closing it; and switching the current brush between the 100 variants of a
// library of four categories (each switch caches the outgoing variant's
// edits when there are any, reads the incoming file and makes it live).
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "content/content_folders.h"
#include "platform/strings/string_conversions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace Zantiq::Orvella;

class QuietBrushHost : public BrushLibrary::IBrushLibraryHost {
public:
    void report(const std::string&) override {}
};

constexpr int kCategories = 4;
constexpr int kVariantsPerCategory = 25;

// A scratch application tree holding the shipped library and a library of
// 100 variants, and a scratch user folder, with the content folders on them.
// Made once per run.
const std::string& BrushBenchFolders() {
    // Never destroyed: the folder is removed at exit, after static objects go.
    static const std::string* const root = [] {
        namespace fs = std::filesystem;
        const std::string base = fs::temp_directory_path().string() + "/orvella_brushlib_bench_" +
                                 std::to_string(::getpid());
        const std::string brushes = base + "/app/Resources/Brushes/";
        fs::create_directories(brushes);
        fs::copy(std::string(bench_resources_dir()) + "/Brushes/Orvella Brushes", brushes + "Orvella Brushes",
                 fs::copy_options::recursive);
        for (int c = 0; c < kCategories; ++c) {
            const std::string category = brushes + "Bench/Category " + std::to_string(c);
            fs::create_directories(category);
            std::ofstream(category + ".jpg") << "icon";
            for (int v = 0; v < kVariantsPerCategory; ++v) {
                BrushDefinition b = engine_start_brush();
                b.dab_type = v % 2 ? 13 : 0; // airbrushes and round bitmap dabs
                b.radius = float(4 + v);
                std::ofstream(category + "/Variant " + std::to_string(v) + ".xml")
                    << BrushLibrary::variant_file_text(b, true);
            }
        }
        Content::ContentRoots roots{utf8_to_w(base + "/app/"), utf8_to_w(base + "/app/Resources/"),
                                    utf8_to_w(base + "/data/")};
        if (Content::ContentsManager::GetInstance()->Initialize(roots, Content::kResetNone) != 0) std::abort();
        auto* made = new std::string(base);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(BrushBenchFolders(), ignored);
        });
        return made;
    }();
    return *root;
}

void BM_OpenShippedBrushLibrary(benchmark::State& state) {
    BrushBenchFolders();
    QuietBrushHost host;
    Registered<BrushLibrary::IBrushLibraryHost>::set(&host);
    for (auto _ : state) {
        if (!BrushLibrary::open_brush_library(BrushLibrary::kDefaultBrushLibrary, false)) {
            state.SkipWithError("the shipped library does not open");
            break;
        }
        BrushLibrary::close_brush_libraries();
    }
    dispose_brush();
    Registered<BrushLibrary::IBrushLibraryHost>::set(nullptr);
}
BENCHMARK(BM_OpenShippedBrushLibrary)->Unit(benchmark::kMillisecond);

void BM_SwitchBetween100Variants(benchmark::State& state) {
    BrushBenchFolders();
    QuietBrushHost host;
    Registered<BrushLibrary::IBrushLibraryHost>::set(&host);
    if (!BrushLibrary::open_brush_library(L"Bench", false)) {
        state.SkipWithError("the benchmark library does not open");
        return;
    }
    std::vector<std::pair<std::wstring, std::wstring>> variants;
    for (int v = 0; v < kVariantsPerCategory; ++v)
        for (int c = 0; c < kCategories; ++c)
            variants.emplace_back(L"Category " + std::to_wstring(c), L"Variant " + std::to_wstring(v));
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [category, variant] = variants[next++ % variants.size()];
        if (!BrushLibrary::goto_brush_by_key(category, variant)) {
            state.SkipWithError("a variant does not install");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    BrushLibrary::close_brush_libraries();
    dispose_brush();
    Registered<BrushLibrary::IBrushLibraryHost>::set(nullptr);
}
BENCHMARK(BM_SwitchBetween100Variants)->Unit(benchmark::kMicrosecond);

} // namespace
