// Building a colour set from a 4000 by 3000 picture: every row read from the
// tile store into the popularity histogram, then cut to 256 colours by
// median cut (the whole of "New Colour Set from Image" but the dialog); and
// writing and reading a colour-set file of 4,095 colours.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "color/color_sets.h"
#include "color/quantize.h"
#include "content/types/color_set_library.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr short kSetHeight = 3000, kSetWidth = 4000;

// A picture of many colours: smooth gradients in all three channels.
Picture::canvas* GradientPicture() {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kSetHeight, kSetWidth, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) return nullptr;
    std::vector<unsigned int> row(kSetWidth);
    for (int y = 0; y < kSetHeight; ++y) {
        for (int x = 0; x < kSetWidth; ++x)
            row[size_t(x)] = 0xFF000000u | uint32_t(x * 255 / kSetWidth) << 16 |
                             uint32_t(y * 255 / kSetHeight) << 8 |
                             uint32_t((x + y) * 255 / (kSetWidth + kSetHeight));
        if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kSetWidth, row.data())) {
            dispose_picture(doc);
            return nullptr;
        }
    }
    return doc;
}

void BM_ColorSetFromPicture(benchmark::State& state) {
    Picture::canvas* doc = GradientPicture();
    if (doc == nullptr) {
        state.SkipWithError("picture not made");
        return;
    }
    const Rect whole{0, 0, kSetHeight, kSetWidth};
    std::vector<uint32_t> colours(size_t(state.range(0)));
    for (auto _ : state) {
        if (!compute_color_set_database(doc->pixel_db.get(), &whole, int(colours.size()),
                                        colours.data())) {
            state.SkipWithError("colours not read");
            break;
        }
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSetWidth) * kSetHeight);
    dispose_picture(doc);
}
BENCHMARK(BM_ColorSetFromPicture)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

// Turning the found colours into a new set: the set, its colour-set
// library and its list, for 256 and 4,095 distinct colours.
void BM_ColorSetFromColours(benchmark::State& state) {
    std::vector<uint32_t> colours(size_t(state.range(0)));
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = uint32_t(i * 4099u) & 0xFFFFFFu;
    for (auto _ : state) {
        add_colors_to_set(colours.data(), int(colours.size()), L"Bench");
        state.PauseTiming();
        Zantiq::Orvella::Color::ColorSets& sets = Zantiq::Orvella::Color::ColorSets::instance();
        sets.sets.resize(1);
        sets.current = 0;
        sets.publish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColorSetFromColours)->Arg(256)->Arg(4095)->Unit(benchmark::kMillisecond);

// The median cut alone, over a histogram with every cell occupied.
void BM_MedianCutFullHistogram(benchmark::State& state) {
    Zantiq::Orvella::Color::PopularityHistogram histogram(5);
    std::vector<uint32_t> row(1u << 15);
    for (uint32_t i = 0; i < row.size(); ++i)
        row[i] = (i >> 10) << 19 | ((i >> 5) & 31) << 11 | (i & 31) << 3;
    histogram.add(row.data(), int(row.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(histogram.medianCut(int(state.range(0))));
}
BENCHMARK(BM_MedianCutFullHistogram)->Arg(256)->Arg(4095)->Unit(benchmark::kMillisecond);

// A set of 4,095 named colours with variances, as a picture's set is.
void FillSet(Zantiq::Orvella::Content::ColorSetLibrary& set) {
    for (int i = 0; i < Zantiq::Orvella::Color::kMostSetColours; ++i) {
        auto* item = new Zantiq::Orvella::Content::ColorSetItem(L"Colour " + std::to_wstring(i));
        item->colour = uint32_t(i) * 4099u & 0xFFFFFFu;
        item->hv = i % 7 * 6553;
        set.AddAndIndex(item, false);
    }
}

std::wstring BenchSetPath() {
    return std::filesystem::path(bench_scratch_root() + "/4095.colors").wstring();
}

// Writing the 4,095 colour lines and the name line of a set.
void BM_ColorSetFileWrite(benchmark::State& state) {
    Zantiq::Orvella::Content::ColorSetLibrary set;
    set.SetKey(L"Bench");
    set.SetLibraryName_forsave(L"Bench colours");
    FillSet(set);
    const std::wstring path = BenchSetPath();
    for (auto _ : state)
        if (set.SaveToTextFile(path) != Zantiq::Orvella::Color::kMostSetColours) {
            state.SkipWithError("set not written");
            break;
        }
    state.SetItemsProcessed(state.iterations() * Zantiq::Orvella::Color::kMostSetColours);
    std::filesystem::remove(std::filesystem::path(path));
}
BENCHMARK(BM_ColorSetFileWrite)->Unit(benchmark::kMillisecond);

// Reading that file into an empty set: its colours, unique keys and list.
void BM_ColorSetFileRead(benchmark::State& state) {
    const std::wstring path = BenchSetPath();
    {
        Zantiq::Orvella::Content::ColorSetLibrary set;
        set.SetKey(L"Bench");
        FillSet(set);
        if (set.SaveToTextFile(path) != Zantiq::Orvella::Color::kMostSetColours) {
            state.SkipWithError("set not written");
            return;
        }
    }
    for (auto _ : state) {
        Zantiq::Orvella::Content::ColorSetLibrary set;
        set.SetKey(L"Bench");
        if (set.LoadFromTextFile(path) != Zantiq::Orvella::Color::kMostSetColours) {
            state.SkipWithError("set not read");
            break;
        }
        state.PauseTiming(); // the set is deleted outside the measure
        set.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Zantiq::Orvella::Color::kMostSetColours);
    std::filesystem::remove(std::filesystem::path(path));
}
BENCHMARK(BM_ColorSetFileRead)->Unit(benchmark::kMillisecond);

} // namespace
