// Speed of a frame switch in a 2000 x 1500 movie of 32-bit frames with two
// onion-skin layers (three frames shown at once, the two earlier ones
// dimmed), on one core: the current frame is read into the canvas and the
// two earlier ones into their sheets with their thumbnails, the frame left
// unchanged (nothing to write) or painted (written back first). Beside it
// the plain read of the same three records from the file into memory.
// Reported in milliseconds with the ratio, the plain read's time over ours
// (the read does less work, so it stays below 1).
#include <benchmark/benchmark.h>

#include <omp.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "fileio/frame_stack_access.h"
#include "fileio/frame_stack_file.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace frame_stack_bench {

constexpr int kWidth = 2000, kHeight = 1500, kFrames = 6, kShown = 3;

struct Movie {
    Picture::canvas* doc = nullptr;
    std::string path;
    Movie() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        std::string name = bench_scratch_root() + "/frame_stack-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        close(fd);
        path = name;
        std::string problem;
        if (!FileIO::make_multiframe_file(path, kHeight, kWidth, 1, 0, problem)) return;
        multiframe_file* file = FileIO::open_multiframe_file(path, true, kShown, kShown - 1, problem);
        Picture::canvas* made = Picture::make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
        if (file == nullptr || made == nullptr) return;
        Picture::canvas::SetCanvasMainBuffer(made);
        FileIO::attach_frame_stack(file, made, false);
        std::vector<unsigned int> row(kWidth);
        for (int k = 0; k < kFrames; ++k) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) row[size_t(x)] = 0xFF000000u | (uint32_t(x * 7 + y * 13 + k * 31) & 0xFFFFFFu);
                (void)tile_store::put_row(made->pixel_db.get(), y, 0, kWidth, row.data());
            }
            made->changes.setSilently(true);
            if (k + 1 < kFrames) (void)FileIO::frame_page_up(false);
        }
        (void)FileIO::frame_goto_start();
        if (!FileIO::is_movie_onion_skinning_enabled()) FileIO::toggle_movie_onion_skinning();
        doc = made;
    }
    ~Movie() {
        if (doc != nullptr) (void)FileIO::end_frame_access(doc);
        if (!path.empty()) std::remove(path.c_str());
    }
};

Movie& movie() {
    static Movie m;
    return m;
}

// Frame switches between frames 3 and 4 (each shows two earlier frames),
// with the canvas painted before each switch when `painted`.
void Switch(benchmark::State& state, bool painted) {
    omp_set_num_threads(1);
    Picture::canvas* c = movie().doc;
    if (c == nullptr) {
        state.SkipWithError("the movie could not be made");
        return;
    }
    multiframe_file* file = c->frame_stack;
    std::vector<uint8_t> plain(size_t(file->header.frame_size) * kShown);
    std::FILE* reader = std::fopen(movie().path.c_str(), "rb");
    double ours = 0, read = 0;
    int target = 3;
    for (auto _ : state) {
        if (painted) c->changes.setSilently(true);
        const auto start = std::chrono::steady_clock::now();
        if (!FileIO::goto_frame(file, target, false)) {
            state.SkipWithError("the frame switch failed");
            break;
        }
        const auto done = std::chrono::steady_clock::now();
        std::fseek(reader, long(file->length_for(target - 2)), SEEK_SET);
        const size_t got = std::fread(plain.data(), 1, plain.size(), reader);
        benchmark::DoNotOptimize(got);
        const auto copied = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(done - start).count();
        read += std::chrono::duration<double, std::milli>(copied - done).count();
        target = target == 3 ? 4 : 3;
    }
    std::fclose(reader);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["plain_read_ms"] = read / n;
    state.counters["ratio"] = ours > 0 ? read / ours : 0;
}

void BM_FrameSwitchTwoOnionLayers(benchmark::State& state) { Switch(state, false); }
BENCHMARK(BM_FrameSwitchTwoOnionLayers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameSwitchTwoOnionLayersPainted(benchmark::State& state) { Switch(state, true); }
BENCHMARK(BM_FrameSwitchTwoOnionLayersPainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace frame_stack_bench
