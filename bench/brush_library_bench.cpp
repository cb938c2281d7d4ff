// Speed of the brush libraries: opening the shipped library as at start-up
// (categories and variants found, the remembered variant read and built) and
// closing it; and switching the current brush between the 100 variants of a
// library of four categories (each switch caches the outgoing variant's
// edits when there are any, reads the incoming file and makes it live).
// Exporting a library of 500 variants as an exchange file and importing it
// back, beside libzip alone packing and unpacking the same staged folder.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "plain_zip.h"
#include "scratch_content_folders.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_exchange.h"
#include "brushlib/brush_paths.h"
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

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using namespace Zantiq::Orvella;

class QuietBrushHost : public BrushLib::IBrushLibraryHost {
public:
    void report(const std::string&) override {}
};

constexpr int kCategories = 4;
constexpr int kVariantsPerCategory = 25;
constexpr int kExchangeCategories = 5;
constexpr int kExchangeVariantsPerCategory = 100;

// A scratch application tree holding the shipped library and a library of
// 100 variants, and a scratch user folder. Made once per run.
const std::string& BrushBenchFolders() {
    // Never destroyed: the folder is removed at exit, after static objects go.
    static const std::string* const root = [] {
        namespace fs = std::filesystem;
        const std::string base = bench_scratch_root() + "/brush_library";
        const std::string brushes = base + "/app/Resources/Brushes/";
        fs::create_directories(brushes);
        fs::copy(std::string(bench_resources_dir()) + "/Brushes/Orvella Brushes", brushes + "Orvella Brushes",
                 fs::copy_options::recursive);
        for (int c = 0; c < kCategories; ++c) {
            const std::string category = brushes + "Bench/Category " + std::to_string(c);
            fs::create_directories(category);
            std::ofstream(category + ".jpg") << "icon";
            for (int v = 0; v < kVariantsPerCategory; ++v) {
                BrushDef::BrushDefinition b = Brush::engine_start_brush();
                b.dab_type = v % 2 ? 13 : 0; // airbrushes and round bitmap dabs
                b.radius = float(4 + v);
                std::ofstream(category + "/Variant " + std::to_string(v) + ".xml")
                    << BrushLib::variant_file_text(b, true);
            }
        }
        // The exchange library: 500 variants, each a definition and a 6 KB dab picture.
        std::string picture(6144, '\0');
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = char((i * 7919u) >> 5);
        for (int c = 0; c < kExchangeCategories; ++c) {
            const std::string category = brushes + "Exchange/Set " + std::to_string(c);
            fs::create_directories(category);
            std::ofstream(category + ".jpg") << picture;
            for (int v = 0; v < kExchangeVariantsPerCategory; ++v) {
                BrushDef::BrushDefinition b = Brush::engine_start_brush();
                b.radius = float(2 + v);
                const std::string stem = category + "/Brush " + std::to_string(v);
                std::ofstream(stem + ".xml") << BrushLib::variant_file_text(b, true);
                std::ofstream(stem + ".jpg") << picture;
            }
        }
        auto* made = new std::string(base);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(BrushBenchFolders(), ignored);
        });
        return made;
    }();
    return *root;
}

// The content folders on the scratch tree, with a quiet host, while it lives.
struct BenchFolders {
    QuietBrushHost host;
    ScratchContentFolders folders{BrushBenchFolders(), host};
};

void BM_OpenShippedBrushLibrary(benchmark::State& state) {
    BenchFolders bench;
    if (!bench.folders.ready()) return state.SkipWithError("the content folders are not on the scratch tree");
    for (auto _ : state) {
        if (!BrushLib::open_brush_library(BrushLib::kDefaultBrushLibrary, false)) {
            state.SkipWithError("the shipped library does not open");
            break;
        }
        BrushLib::close_brush_libraries();
    }
}
BENCHMARK(BM_OpenShippedBrushLibrary)->Unit(benchmark::kMillisecond);

void BM_SwitchBetween100Variants(benchmark::State& state) {
    BenchFolders bench;
    if (!bench.folders.ready() || !BrushLib::open_brush_library(L"Bench", false)) {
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
        if (!BrushLib::goto_brush_by_key(category, variant)) {
            state.SkipWithError("a variant does not install");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitchBetween100Variants)->Unit(benchmark::kMicrosecond);

// ---- exchange files

std::string ExchangeArchive() { return BrushBenchFolders() + "/Exchange.brushlibrary"; }

// The exchange library opened over the scratch tree; false, with the
// benchmark told, when it does not open.
bool OpenExchangeLibrary(benchmark::State& state, const BenchFolders& bench) {
    if (bench.folders.ready() && BrushLib::open_brush_library(L"Exchange", false)) return true;
    state.SkipWithError("the exchange library does not open");
    return false;
}

void BM_ExportBrushLibrary500(benchmark::State& state) {
    BenchFolders bench;
    if (!OpenExchangeLibrary(state, bench)) return;
    std::string error;
    for (auto _ : state)
        if (!BrushLib::ExportBrushLibrary(L"Exchange", utf8_to_w(ExchangeArchive()), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    state.SetItemsProcessed(state.iterations() * kExchangeCategories * kExchangeVariantsPerCategory);
}
BENCHMARK(BM_ExportBrushLibrary500)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportBrushLibrary500(benchmark::State& state) {
    namespace fs = std::filesystem;
    BenchFolders bench;
    if (!OpenExchangeLibrary(state, bench)) return;
    std::string error;
    if (!fs::exists(ExchangeArchive()) &&
        !BrushLib::ExportBrushLibrary(L"Exchange", utf8_to_w(ExchangeArchive()), error))
        return state.SkipWithError(error.c_str());
    std::wstring brushes;
    BrushLib::compute_brushes_path(brushes, BrushLib::kUserDomain);
    for (auto _ : state) {
        if (!BrushLib::ImportBrushLibrary(utf8_to_w(ExchangeArchive()), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        (void)BrushLib::open_brush_library(L"Exchange", false);
        std::error_code ignored;
        fs::remove_all(fs::path(w_to_utf8(brushes)) / "Exchange 1", ignored);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kExchangeCategories * kExchangeVariantsPerCategory);
}
BENCHMARK(BM_ImportBrushLibrary500)->Unit(benchmark::kMillisecond)->Iterations(5);

// The staged folder of the export, as the archive holds it.
std::string StagedExchangeFolder(benchmark::State& state) {
    namespace fs = std::filesystem;
    const std::string folder = BrushBenchFolders() + "/staged";
    if (fs::exists(folder)) return folder;
    BenchFolders bench;
    if (!OpenExchangeLibrary(state, bench)) return std::string();
    std::string error;
    BrushLib::ExchangeContent content;
    if ((!fs::exists(ExchangeArchive()) &&
         !BrushLib::ExportBrushLibrary(L"Exchange", utf8_to_w(ExchangeArchive()), error)) ||
        !BrushLib::ReadExchangeFile(utf8_to_w(ExchangeArchive()), BrushLib::ExchangeKind::Library,
                                        utf8_to_w(folder), content, error)) {
        state.SkipWithError(error.c_str());
        return std::string();
    }
    return folder;
}

void BM_LibzipPackStaged500(benchmark::State& state) {
    namespace fs = std::filesystem;
    const std::string folder = StagedExchangeFolder(state);
    if (folder.empty()) return;
    const std::string target = BrushBenchFolders() + "/plain.zip";
    for (auto _ : state) {
        if (!plain_zip::Pack(folder, target)) state.SkipWithError("libzip could not write");
    }
}
BENCHMARK(BM_LibzipPackStaged500)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibzipUnpackStaged500(benchmark::State& state) {
    namespace fs = std::filesystem;
    if (StagedExchangeFolder(state).empty()) return;
    const std::string into = BrushBenchFolders() + "/plain";
    for (auto _ : state) {
        if (!plain_zip::Unpack(ExchangeArchive(), into)) state.SkipWithError("write failed");
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(into, ignored);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibzipUnpackStaged500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
