// The sample image filter (the negative of red, green and blue) run end to
// end on a 4000 by 3000 canvas through the plug-in host (its code opened,
// the undo step, the strips in bands of 64 rows, the write-back; each run
// undone untimed, with the tile slots and page faults a run takes), against
// libvips inverting the same three bands in memory; and the start-up search
// and registration of a folder of 200 image plug-ins.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_properties.h"
#include "plugins/host/image_plugin_run.h"
#include "rip/tile_manager.h"
#include "thread_clock.h"
#include "vips_beside.h"
#include "../tests/rip/tile_store_probe.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace image_plugin_run_bench {

using namespace Zantiq::Orvella::Plugins::Host;
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;
const std::string kSamples = ORVELLA_BENCH_IMAGE_PLUGIN_FOLDER;

using thread_clock::ThreadMinorFaults;

Picture::canvas* document() {
    static Picture::canvas* made = [] {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        Picture::canvas* c = Picture::make_picture(kHeight, kWidth, "", 0x00406080u, false, false);
        std::vector<unsigned> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) row[size_t(x)] = 0xFF000000u | unsigned(x & 255) << 16 | unsigned(y & 255) << 8 | 77u;
            (void)tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, row.data());
        }
        Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }();
    return made;
}

void BM_ImageFilterBesideVipsInvert(benchmark::State& state) {
    clear_image_plugins();
    clear_image_plugin_menus();
    (void)install_image_plugins({kSamples});
    sPluginInfo* filter = nullptr;
    if (Get_PluginInfo_Given_Pluginname("Sample Negative", OIP_KIND_FILTER, 0, filter) != 0) {
        state.SkipWithError("the sample filter is not built");
        return;
    }
    Picture::canvas* c = document();
    const std::vector<uint8_t> none{1};
    // Tile slots the pool's arena hands out and page faults taken per run:
    // both stay near 0 while the runs reuse the pool's tiles and blocks.
    RIP::TileArena& arena = RIP::TileStoreProbe(RIP::ITileManager::instance())->TileMemory();
    double ours = 0, newSlots = 0, faults = 0;
    for (auto _ : state) {
        const uint64_t slotsBefore = arena.SlotsHandedOut();
        const long faultsBefore = ThreadMinorFaults();
        const double start = thread_clock::ThreadSeconds();
        if (DoFilter(filter, c, &none) != 0) {
            state.SkipWithError("the filter run failed");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        faults += double(ThreadMinorFaults() - faultsBefore);
        newSlots += double(arena.SlotsHandedOut() - slotsBefore);
        // Undone untimed: every run starts from the same pixels and history,
        // however many undo steps the program keeps (the started program
        // keeps more than the bare picture, and each kept step would hold a
        // picture's worth of tiles fresh from the system).
        state.PauseTiming();
        Picture::undo(true);
        state.ResumeTiming();
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    state.counters["new_slots"] = newSlots / runs;
    state.counters["page_faults"] = faults / runs;
    std::vector<uint32_t> words(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        (void)tile_store::get_row(c->pixel_db.get(), y, 0, kWidth, reinterpret_cast<unsigned*>(words.data()) + size_t(y) * kWidth);
    const double vips = vips_beside::invert_milliseconds(vips_beside::interleaved_bands(words, 3), kWidth, kHeight, 3, 3);
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMegapixels;
        state.counters["vips_ratio"] = ours > 0 ? (vips / kMegapixels) / (ours / n) : 0;
    }
}
BENCHMARK(BM_ImageFilterBesideVipsInvert)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// 200 modules, each with its property file, in a folder of their own.
void BM_ImagePluginScan200(benchmark::State& state) {
    static std::string folder = bench_scratch_folder("image_plugins");
    static const bool filled = [] {
        if (folder.empty()) return false;
        for (int i = 0; i < 200; ++i) {
            const std::string name = folder + "/filter_" + std::to_string(i);
            std::error_code e;
            fs::copy_file(kSamples + "/sample_filter.oimg", name + ".oimg", fs::copy_options::overwrite_existing, e);
            if (e) return false;
            // A name of its own, in one of ten categories.
            PropertyListWriter list;
            list.add_u32(OIP_PROP_KIND, OIP_KIND_FILTER)
                .add_text(OIP_PROP_NAME, "Filter " + std::to_string(i))
                .add_text(OIP_PROP_CATEGORY, "Group " + std::to_string(i % 10))
                .add_text(OIP_PROP_CODE, "PluginMain");
            const std::vector<uint8_t> bytes = write_image_resource_file(
                ORVELLA_IMAGE_PLUGIN_HEADER_VERSION, {{OIP_RESOURCE_PROPERTY_LIST, 16000, list.bytes()}});
            std::ofstream out(name + ".oimgprops", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) return false;
        }
        return true;
    }();
    if (!filled) {
        state.SkipWithError("the folder could not be filled");
        return;
    }
    size_t listed = 0;
    for (auto _ : state) {
        clear_image_plugins();
        clear_image_plugin_menus();
        listed = install_image_plugins({folder}).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["plugins"] = double(registered_image_plugins(kImageFilter).size());
    clear_image_plugins();
    clear_image_plugin_menus();
}
BENCHMARK(BM_ImagePluginScan200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace image_plugin_run_bench
