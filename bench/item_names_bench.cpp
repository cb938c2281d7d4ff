// Speed of the item-name lookups that run on every palette click, custom
// palette command and menu registration: every name of a table in turn, and
// names that miss (another case, a trailing space, an unknown first letter).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "commands/item_names.h"

namespace {

std::vector<std::string> namesOf(std::span<const Zantiq::Orvella::Commands::ItemNames::NameNumber> table) {
    std::vector<std::string> names;
    for (const auto& entry : table) names.emplace_back(entry.name);
    return names;
}

void lookUpEach(benchmark::State& state, const std::vector<std::string>& names, int (*lookup)(const char*)) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(names[i].c_str()));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_NameToCommandHits(benchmark::State& state) {
    static const auto names = namesOf(Zantiq::Orvella::Commands::ItemNames::CommandNames());
    lookUpEach(state, names, &NameToCommand);
}
BENCHMARK(BM_NameToCommandHits);

void BM_NameToCommandMisses(benchmark::State& state) {
    static const std::vector<std::string> names = {"zoom in", "Zoom In ", "Set Brush", "~tilde",
                                                   "Toolbox|Brush", "Set Brush Opacityx"};
    lookUpEach(state, names, &NameToCommand);
}
BENCHMARK(BM_NameToCommandMisses);

void BM_NameToCategoryHits(benchmark::State& state) {
    static const auto names = namesOf(Zantiq::Orvella::Commands::ItemNames::CategoryNames());
    lookUpEach(state, names, &NameToCategory);
}
BENCHMARK(BM_NameToCategoryHits);

} // namespace
