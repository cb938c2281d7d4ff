// Speed of the brush search: one query over 2,000 metadata files (20
// categories of 100 variants, the files as the program writes them), beside
// `grep -rilF` run as a process on the same files for the same word. Both
// read every file and fold case; the search also folds accents and splits
// words. The figures: ms per search, ms per grep, and grep's time over the
// search's (above 1 where the search is faster), as the other peers' ratios.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "brushdef/brush_definition.h"
#include "brushlib/brush_search_metadata.h"
#include "brushlib/brush_search_query.h"
#include "platform/strings/string_conversions.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Search = Zantiq::Orvella::BrushLib::Search;

extern char** environ;

namespace {

using namespace Zantiq::Orvella;

constexpr int kSearchCategories = 20, kSearchVariants = 100;

const std::string& SearchBenchFolder() {
    static const std::string* const root = [] {
        namespace fs = std::filesystem;
        const std::string base = bench_scratch_root() + "/brush_search";
        for (int c = 0; c < kSearchCategories; ++c) {
            const std::string category = "Category " + std::to_string(c);
            fs::create_directories(base + "/" + category);
            for (int v = 0; v < kSearchVariants; ++v) {
                BrushDef::BrushDefinition b;
                b.radius = 5;
                b.dab_type = v % 3 == 0 ? 13 : 0; // an airbrush every third variant
                b.pen_type = int16_t(1 + v % 30);
                b.radius_animator = int8_t(v % 2 ? 4 : 1);
                const std::string variant = (v % 7 ? "Soft Round " : "Fine Airbrush ") + std::to_string(v);
                std::ofstream(base + "/" + category + "/" + variant + ".txt", std::ios::binary)
                    << BrushLib::BrushMetadata::metadataText(utf8_to_w(category), utf8_to_w(variant), b);
            }
        }
        std::atexit([] { std::filesystem::remove_all(*root); });
        return new std::string(base);
    }();
    return *root;
}

// Runs grep on the folder, its output thrown away; false when it did not run.
bool RunGrep(const std::string& folder, const std::string& word) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string grep = "grep", options = "-rilF";
    std::vector<char*> argv = {grep.data(), options.data(), const_cast<char*>(word.c_str()),
                               const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "grep", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

void BM_BrushSearchBesideGrep(benchmark::State& state) {
    const std::string& folder = SearchBenchFolder();
    const std::vector<std::wstring> scopes = {utf8_to_w(folder)};
    using Clock = std::chrono::steady_clock;
    Clock::duration searching{}, grepping{};
    size_t found = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        found = Search::RunMetadataQuery(scopes, "AIRBRUSH").size();
        const auto middle = Clock::now();
        if (!RunGrep(folder, "AIRBRUSH")) {
            state.SkipWithError("grep did not run");
            return;
        }
        grepping += Clock::now() - middle;
        searching += middle - start;
        benchmark::DoNotOptimize(found);
    }
    const double n = double(state.iterations());
    const double searchMs = std::chrono::duration<double, std::milli>(searching).count() / n;
    const double grepMs = std::chrono::duration<double, std::milli>(grepping).count() / n;
    state.counters["files"] = kSearchCategories * kSearchVariants;
    state.counters["found"] = double(found);
    state.counters["search_ms"] = searchMs;
    state.counters["grep_ms"] = grepMs;
    state.counters["grep_ratio"] = searchMs > 0 ? grepMs / searchMs : 0;
}
BENCHMARK(BM_BrushSearchBesideGrep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Two words, accents in the query: the search's own work beyond grep's.
void BM_BrushSearchTwoWords(benchmark::State& state) {
    const std::vector<std::wstring> scopes = {utf8_to_w(SearchBenchFolder())};
    for (auto _ : state) benchmark::DoNotOptimize(Search::RunMetadataQuery(scopes, "söft prëssure").size());
}
BENCHMARK(BM_BrushSearchTwoWords)->Unit(benchmark::kMillisecond);

} // namespace
