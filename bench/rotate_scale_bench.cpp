// Rotate Canvas by 30 degrees, Scale Selection by 1.3 and Distort on a
// 4000 x 3000 document on one core, in the started program, each beside
// pixman drawing the same pixels through the same map: the turn (the canvas
// and its one layer, three linear shears) beside pixman's affine turn of
// both with the bilinear filter, the scale (bicubic) beside pixman's affine
// scale with its separable cubic convolution, the distort (bicubic, plain)
// beside pixman's projective transform of the same four corners with the
// same cubic filter. Each run undoes the step outside the timing; each
// reports milliseconds, the ratio pixman's time over ours (above 1 when ours
// is the faster), and the tile slots the pool's arena handed out
// (`new_slots`, each fresh memory the system must back) and the page faults
// taken per timed step.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"

#include <omp.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "layerops/distort_layer.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "resample/rotate_document.h"
#include "resample/scale_selection.h"
#include "rip/tile_manager.h"
#include "../tests/rip/tile_store_probe.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace rotate_scale_bench {

// Milliseconds of processor time of this thread: the machine is shared.
double ThreadMs() { return thread_clock::ThreadSeconds() * 1e3; }

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kStrip = 128;

HeadlessLayerProgram& Program() {
    static HeadlessLayerProgram program(kWidth, kHeight, 7u, [](int x, int y, uint32_t& seed) {
        seed = seed * 1664525u + 1013904223u;
        return uint32_t(x * 255 / (kWidth - 1)) << 16 | uint32_t(y * 255 / (kHeight - 1)) << 8 |
               ((uint32_t(x ^ y) + (seed >> 28)) & 0xFFu);
    }, true);
    return program;
}

// pixman's words carry alpha where ours carry transparency.
const std::vector<uint32_t>& PixmanSource() {
    static const std::vector<uint32_t> words = [] {
        std::vector<uint32_t> w = Program().pixels();
        for (uint32_t& v : w) v = (v & 0x00FFFFFFu) | (uint32_t(255 - (v >> 24)) << 24);
        return w;
    }();
    return words;
}

enum class PeerFilter { bilinear, cubic };

// pixman drawing the source into a destination of dw x dh through `back`
// (destination to source), in strips of rows; milliseconds.
double PixmanThrough(const pixman_f_transform_t& back, int dw, int dh, PeerFilter filter) {
    pixman_transform_t fixedBack;
    if (!pixman_transform_from_pixman_f_transform(&fixedBack, &back)) return -1;
    const double start = ThreadMs();
    auto* data = const_cast<uint32_t*>(PixmanSource().data());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, data, kWidth * 4);
    pixman_image_set_transform(src, &fixedBack);
    if (filter == PeerFilter::bilinear) {
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    } else {
        int n = 0;
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &n, pixman_int_to_fixed(1), pixman_int_to_fixed(1), PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC,
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 1, 1);
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
        free(params);
    }
    std::vector<uint32_t> strip(size_t(dw) * kStrip);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, kStrip, strip.data(), dw * 4);
    for (int top = 0; top < dh; top += kStrip) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, top, 0, 0, 0, 0, dw,
                                 std::min(kStrip, dh - top));
        benchmark::DoNotOptimize(strip.data());
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    return ThreadMs() - start;
}

// The turn by `degrees` counter-clockwise on screen about the picture's
// centre into its bounding box, destination to source.
double PixmanTurn(double degrees) {
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const int dw = int(kHeight * s + kWidth * c + 0.5), dh = int(kWidth * s + kHeight * c + 0.5);
    pixman_f_transform_t back;
    pixman_f_transform_init_identity(&back);
    pixman_f_transform_translate(&back, nullptr, -dw / 2.0, -dh / 2.0);
    pixman_f_transform_rotate(&back, nullptr, c, s);
    pixman_f_transform_translate(&back, nullptr, kWidth / 2.0, kHeight / 2.0);
    return PixmanThrough(back, dw, dh, PeerFilter::bilinear);
}

double PixmanScale(double factor, PeerFilter filter) {
    pixman_f_transform_t back;
    pixman_f_transform_init_scale(&back, 1.0 / factor, 1.0 / factor);
    return PixmanThrough(back, int(kWidth * factor + 0.5), int(kHeight * factor + 0.5), filter);
}

// The unit square onto four corners, as a projective matrix.
void SquareToQuad(const double (&q)[8], pixman_f_transform_t& m) {
    const double dx1 = q[2] - q[4], dx2 = q[6] - q[4], dx3 = q[0] - q[2] + q[4] - q[6];
    const double dy1 = q[3] - q[5], dy2 = q[7] - q[5], dy3 = q[1] - q[3] + q[5] - q[7];
    double g = 0, h = 0;
    if (dx3 != 0 || dy3 != 0) {
        const double det = dx1 * dy2 - dx2 * dy1;
        g = (dx3 * dy2 - dx2 * dy3) / det;
        h = (dx1 * dy3 - dx3 * dy1) / det;
    }
    const double r[3][3] = {{q[2] - q[0] + g * q[2], q[6] - q[0] + h * q[6], q[0]},
                            {q[3] - q[1] + g * q[3], q[7] - q[1] + h * q[7], q[1]},
                            {g, h, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
}

double PixmanProjective(const double (&corners)[8]) {
    pixman_f_transform_t forward, unit, toQuad, back;
    SquareToQuad(corners, forward);
    pixman_f_transform_init_scale(&unit, 1.0 / kWidth, 1.0 / kHeight);
    pixman_f_transform_multiply(&toQuad, &forward, &unit);
    if (!pixman_f_transform_invert(&back, &toQuad)) return -1;
    double maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        maxX = std::max(maxX, corners[2 * i]);
        maxY = std::max(maxY, corners[2 * i + 1]);
    }
    return PixmanThrough(back, int(maxX) + 1, int(maxY) + 1, PeerFilter::cubic);
}

// Runs `ours` once per iteration on the document's layer (made current
// first), undoes it outside the timing, and times `theirs` beside it.
template <class Ours, class Theirs> void Beside(benchmark::State& state, Ours ours, Theirs theirs) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    RIP::TileArena& arena = RIP::TileStoreProbe(RIP::ITileManager::instance())->TileMemory();
    double oursMs = 0, theirsMs = 0, newSlots = 0, faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)program.makeCurrent(state);
        const int steps = countqueue(&c->undo_queue);
        state.ResumeTiming();
        const uint64_t slotsBefore = arena.SlotsHandedOut();
        const long faultsBefore = thread_clock::ThreadMinorFaults();
        const double start = ThreadMs();
        ours(c);
        oursMs += ThreadMs() - start;
        faults += double(thread_clock::ThreadMinorFaults() - faultsBefore);
        newSlots += double(arena.SlotsHandedOut() - slotsBefore);
        state.PauseTiming();
        if (countqueue(&c->undo_queue) != steps + 1) {
            state.SkipWithError("the step did not complete");
            return;
        }
        Picture::undo(true);
        state.ResumeTiming();
        theirsMs += theirs();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["theirs_ms"] = theirsMs / n;
    state.counters["new_slots"] = newSlots / n;
    state.counters["page_faults"] = faults / n;
    state.counters["ratio"] = oursMs > 0 ? theirsMs / oursMs : 0;
}

// The canvas and its layer, both 4000 x 3000, turn: pixman turns the
// picture twice.
void BM_RotateCanvas30(benchmark::State& state) {
    Beside(
        state, [](Picture::canvas*) { (void)Resample::do_rotate_document(30.0, false); },
        [] { return PixmanTurn(30) + PixmanTurn(30); });
}
BENCHMARK(BM_RotateCanvas30)->Unit(benchmark::kMillisecond)->Iterations(3);

// pixman's cubic convolution sums all 4 x 4 taps at each pixel; its
// bilinear scale is reported beside as "bilinear_ms" for scale.
void BM_ScaleSelection130(benchmark::State& state) {
    Beside(
        state, [](Picture::canvas*) { Resample::scale_selection(130.0, 130.0); },
        [] { return PixmanScale(1.3, PeerFilter::cubic); });
    if (!state.error_occurred()) state.counters["bilinear_ms"] = PixmanScale(1.3, PeerFilter::bilinear);
}
BENCHMARK(BM_ScaleSelection130)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DistortPerspective(benchmark::State& state) {
    static const double kCorners[8] = {600, 0, 3400, 0, 4000, 3000, 0, 3000};
    Beside(
        state,
        [](Picture::canvas* c) {
            Zantiq::Orvella::LayerOps::DistortQuad q;
            std::copy(kCorners, kCorners + 8, q.corner);
            (void)Zantiq::Orvella::LayerOps::distort_current_layer(c, q, false);
        },
        [] { return PixmanProjective(kCorners); });
}
BENCHMARK(BM_DistortPerspective)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace rotate_scale_bench
