// Speed of Woodcut on one core: a 4000 x 3000 stand-in photograph cut with
// the first settings (edges 40, four erosion passes, 16 colours computed
// from the picture), in milliseconds per megapixel; and the same pass over a
// 1000 x 800 area after a move of the heaviness, the work a preview of it
// does, in milliseconds. Both run the effect's whole pass over an image
// layer: the colour set, the copies, the soften, the black cut and the rows
// written back.
#include <benchmark/benchmark.h>
#include <omp.h>

#include "headless_layer_program.h"
#include "thread_clock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/surface/woodcut_effect.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace woodcut_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kWoodcutWidth = 4000, kWoodcutHeight = 3000;

HeadlessLayerProgram& WoodcutProgram() {
    static HeadlessLayerProgram program(
        kWoodcutWidth, kWoodcutHeight, 2463534242u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kWoodcutWidth, x, y, seed); }, true);
    return program;
}

// Runs the effect over the top left `width` x `height` of the layer each
// iteration, from the photograph again; `move` changes the record between
// runs. Milliseconds per run.
template <class Move>
void WoodcutRuns(benchmark::State& state, int width, int height, Move move) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = WoodcutProgram();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        omp_set_num_threads(before);
        return;
    }
    RIP::IPictureDatabase* picture = program.image()->pixel_db.get();
    Fx::WoodcutEffect effect;
    Fx::WoodcutArguments args;
    args.width = short(kWoodcutWidth);
    args.height = short(kWoodcutHeight);
    args.database = picture;
    args.targetPicture = program.image();
    Rect all{0, 0, short(height), short(width)};
    const std::vector<uint32_t>& source = program.pixels();
    double ms = 0;
    int runs = 0;
    for (auto _ : state) {
        for (int y = 0; y < height; ++y)
            (void)tile_store::put_row(picture, y, 0, width, source.data() + size_t(y) * size_t(kWoodcutWidth));
        move(args, runs);
        const double start = thread_clock::ThreadSeconds();
        if (!effect.execute(&args, &all, false, false, false)) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ms += (thread_clock::ThreadSeconds() - start) * 1e3;
        ++runs;
    }
    // The layer back as it was for the benchmarks after.
    for (int y = 0; y < height; ++y)
        (void)tile_store::put_row(picture, y, 0, width, source.data() + size_t(y) * size_t(kWoodcutWidth));
    if (runs > 0) {
        state.counters["ms_per_run"] = ms / runs;
        state.counters["ms_per_mp"] = ms / runs / (double(width) * height / 1e6);
    }
    omp_set_num_threads(before);
}

void BM_Woodcut4000x3000(benchmark::State& state) {
    WoodcutRuns(state, kWoodcutWidth, kWoodcutHeight, [](Fx::WoodcutArguments&, int) {});
}
BENCHMARK(BM_Woodcut4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WoodcutPass1000x800AfterAHeavinessMove(benchmark::State& state) {
    WoodcutRuns(state, 1000, 800, [](Fx::WoodcutArguments& a, int run) {
        a.heaviness = run % 2 == 0 ? 0.4f : 0.6f;
    });
}
BENCHMARK(BM_WoodcutPass1000x800AfterAHeavinessMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace woodcut_bench
