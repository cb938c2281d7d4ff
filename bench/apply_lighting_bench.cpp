// Speed of Apply Lighting on one core: a 4000 x 3000 stand-in photograph lit
// through the manager with 1 and with 20 spotlights (processor time per
// megapixel, and the 20 lights' time over the one light's), and the dialog's
// preview of a 1000 x 800 layer relit after its picked light is dragged
// (processor milliseconds a refresh: the list's text written and read back,
// the 375 x 300 copy lit and published).
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"

#include <cstdint>

#include "effects/surface/apply_lighting_effect.h"
#include "effects/effects_manager.h"
#include "effects/surface/apply_lighting_dialog.h"
#include "platform/ui/mouse_event_arguments.h"

namespace apply_lighting_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kLitWidth = 4000, kLitHeight = 3000;
constexpr double kLitMegapixels = double(kLitWidth) * kLitHeight / 1e6;

HeadlessLayerProgram& LitProgram() {
    static HeadlessLayerProgram program(
        kLitWidth, kLitHeight, 2463534242u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kLitWidth, x, y, seed); }, false);
    return program;
}

// `count` lights spread over the picture in a 5-wide grid, of several colours
// and directions.
Fx::ApplyLightingArguments LitArguments(int count) {
    Fx::ApplyLightingArguments args(0.89f, 0.3f, 16777215.0f);
    const uint32_t colours[] = {0xFFFFFFu, 0xFF8040u, 0x4080FFu, 0x80FF80u};
    for (int i = 0; i < count; ++i) {
        const float x = (float(i % 5) + 0.5f) / 5.0f, y = (float(i / 5) + 0.5f) / 4.0f;
        args.lights.add(Fx::FireflyRecord::create(x, y, 0.3f, 0.6f, 0.0f, 0.8f, 0.6f, 1.0f, colours[i % 4]));
    }
    return args;
}

// Processor milliseconds of one run of `args`; negative when it did not run.
double LitRunMilliseconds(Fx::ApplyLightingArguments args) {
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    // No undo step: every run starts from the same pixels.
    if (!manager->createEffect(Fx::kApplyLightingName, &args, false, 0)) return -1;
    const double start = thread_clock::ThreadSeconds();
    const bool applied = manager->executeEffect(&args);
    const double ms = (thread_clock::ThreadSeconds() - start) * 1e3;
    manager->cancelEffect();
    manager->deleteEffect();
    return applied ? ms : -1;
}

void BM_ApplyLighting4000x3000(benchmark::State& state) {
    HeadlessLayerProgram& program = LitProgram();
    if (program.makeCurrent(state) == nullptr) return;
    double one = 0, twenty = 0;
    for (auto _ : state) {
        const double a = LitRunMilliseconds(LitArguments(1)), b = LitRunMilliseconds(LitArguments(20));
        if (a < 0 || b < 0) {
            state.SkipWithError("the effect did not run");
            return;
        }
        one += a;
        twenty += b;
    }
    const double n = double(state.iterations()) * kLitMegapixels;
    state.counters["one_light_ms_per_mp"] = one / n;
    state.counters["twenty_lights_ms_per_mp"] = twenty / n;
    state.counters["twenty_over_one"] = one > 0 ? twenty / one : 0;
}
BENCHMARK(BM_ApplyLighting4000x3000)->Unit(benchmark::kMillisecond)->Iterations(2);

constexpr int kViewWidth = 1000, kViewHeight = 800;

HeadlessLayerProgram& ViewProgram() {
    static HeadlessLayerProgram program(
        kViewWidth, kViewHeight, 88172645u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kViewWidth, x, y, seed); }, false);
    return program;
}

void BM_ApplyLightingPreviewAfterALightMoves(benchmark::State& state) {
    HeadlessLayerProgram& program = ViewProgram();
    if (program.makeCurrent(state) == nullptr) return;
    Fx::ApplyLightingDialog dialog;
    if (!dialog.initialize() || dialog.previewImage().width != 375 || dialog.arguments().lights.size() == 0) {
        state.SkipWithError("the dialog did not open on the view");
        return;
    }
    double total = 0;
    int moves = 0;
    for (auto _ : state) {
        // Back and forth across the preview: each drag really moves the light.
        const Zantiq::Orvella::Framework::MouseEventArguments to(60 + (moves % 2) * 250, 80 + (moves % 2) * 120);
        const double start = thread_clock::ThreadSeconds();
        dialog.onPreviewDrag(nullptr, &to);
        total += (thread_clock::ThreadSeconds() - start) * 1e3;
        ++moves;
    }
    state.counters["ms_per_refresh"] = moves > 0 ? total / moves : 0;
    Fx::EffectsManager::getInstance()->cancelEffect();
}
BENCHMARK(BM_ApplyLightingPreviewAfterALightMoves)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace apply_lighting_bench
