// The alpha-blend kernels: the canvas and layer rules on chosen pixels, the
// noise position (its rounding at each call, its stepping per pixel and per
// group, its independence per thread), in every form.
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "span_kernel_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace alpha_blend_procs_test {

using span_kernel_testing::SpanKernelTest;

using AlphaBlendProcs = SpanKernelTest;

struct alpha_form {
    const char* name;
    Brush::vector_proc proc;
    int group;
};

std::vector<alpha_form> alpha_forms() {
    std::vector<alpha_form> forms = {{"scalar", Brush::pen_alpha_blend, 1}, {"SSE", Brush::pen_alpha_blend_SSE, 4}};
    if (simd::detected_level() >= simd::Level::avx2) forms.push_back({"AVX2", Brush::pen_alpha_blend_AVX2, 8});
    return forms;
}

// One pixel painted with a constant noise value n, in every form: a span
// of 9 equal pixels goes through the whole groups and the tail of each.
TEST_F(AlphaBlendProcs, PaintsChosenPixels) {
    const struct {
        const char* what;
        float noise;
        int mode;
        int target; // 0 canvas, 1 plain picture, 2 layer
        uint16_t opacity;
        int32_t grain;
        uint8_t grain_byte, coverage;
        uint32_t sel_top, paint, pixel, want;
    } cases[] = {
        // Full strength and noise near +0.5: a sixteenth past the paint
        // (0 toward 128 gives 136), clamped at 255.
        {"overshoot", 0.49f, 1, 0, 0xFFFF, 0x10000, 255, 255, 0, 0x0080FF00, 0x80000000, 0x8088FF00},
        {"overshoot on a plain picture", 0.49f, 1, 1, 0xFFFF, 0x10000, 255, 255, 0, 0x0080FF00, 0x07000000,
         0x0788FF00},
        // Negative noise paints less: 1 - 0.49/8 of 128.
        {"undershoot", -0.49f, 1, 0, 0xFFFF, 0x10000, 255, 255, 0, 0x00808080, 0x12000000, 0x12787878},
        {"zero opacity", 0.3f, 1, 0, 0, 0x10000, 255, 255, 0, 0x00FFFFFF, 0x5A123456, 0x5A123456},
        // No grain strength: the grain byte does not matter.
        {"half opacity, grain off", 0.0f, 1, 1, 0x8000, 0, 0, 255, 0, 0x00FFFFFF, 0x00000000, 0x00808080},
        // Full grain strength: the grain byte weighs the paint.
        {"grain byte 51", 0.0f, 1, 1, 0xFFFF, 0x10000, 51, 255, 0, 0x00FFFFFF, 0x00000000, 0x00333333},
        // Selection on the canvas: the pixel's own top byte.
        {"inside, outside the canvas selection", 0.0f, 2, 0, 0xFFFF, 0, 0, 255, 255, 0x00FFFFFF, 0x00000000,
         0x00000000},
        {"outside, inside the canvas selection", 0.0f, 3, 0, 0xFFFF, 0, 0, 255, 0, 0x00FFFFFF, 0xFF000000,
         0xFF000000},
        {"inside, half selected canvas", 0.0f, 2, 0, 0xFFFF, 0, 0, 255, 0, 0x00FFFFFF, 0x80000000, 0x80808080},
        // Elsewhere the sel row's top byte; the layer rule stays.
        {"inside on a layer, unselected", 0.0f, 2, 2, 0xFFFF, 0, 0, 255, 0, 0x00FFFFFF, 0x40102030,
         0x40102030},
        {"outside on a layer, unselected", 0.0f, 3, 2, 0xFFFF, 0, 0, 255, 0, 0x00123456, 0xFF000000,
         0x00123456},
        // Layer: a clear pixel takes the paint colour and 1 - v as its
        // transparency; an opaque one stays opaque.
        {"clear layer pixel, half weight", 0.0f, 1, 2, 0x8000, 0, 0, 255, 0, 0x00123456, 0xFFABCDEF, 0x7F123456},
        {"clear layer pixel, full weight", 0.0f, 1, 2, 0xFFFF, 0, 0, 255, 0, 0x00123456, 0xFFABCDEF, 0x00123456},
        {"opaque layer pixel", 0.0f, 1, 2, 0x8000, 0, 0, 255, 0, 0x00FFFFFF, 0x00000000, 0x00808080},
        // Half over half: alpha 3/4, the paint two thirds of the colour.
        {"half clear layer pixel", 0.0f, 1, 2, 0x8000, 0, 0, 255, 0, 0x00FFFFFF, 0x80000000, 0x40AAAAAA},
        // Grain byte 0 at full strength: f is just below 0, nothing changes.
        {"clear layer pixel, no weight", 0.0f, 1, 2, 0xFFFF, 0x10000, 0, 255, 0, 0x00123456, 0xFF654321,
         0xFF654321},
        {"uncovered", 0.4f, 1, 2, 0xFFFF, 0, 0, 0, 0, 0x00123456, 0xFF654321, 0xFF654321},
    };
    for (const alpha_form& form : alpha_forms()) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(form.name) + ": " + k.what);
            set_noise(k.noise);
            constexpr int n = 9;
            size_rows(n);
            for (int i = 0; i < n; ++i) {
                dst[i] = k.pixel;
                mask[i] = k.coverage;
                grain[i] = k.grain_byte;
                sel[i] = k.sel_top << 24;
            }
            state().opacity_u16 = k.opacity;
            state().grain = k.grain;
            state().cur_color = k.paint;
            state().transparent_target = uint8_t(k.target == 2);
            paint_canvas(k.target == 0);
            run(form.proc, k.mode, n, 0, Brush::kSpanGrain);
            for (int i = 0; i < n; ++i) EXPECT_EQ(dst[i], k.want) << "pixel " << i << std::hex << ": " << dst[i];
        }
    }
}

// A state without a table of its own draws the engine's noise: a span of
// a whole table's length ends where it began, so each pass reads the same
// entries. The engine's table stays as it was built.
TEST_F(AlphaBlendProcs, AStateWithoutATableDrawsTheEnginesNoise) {
    const std::vector<float> engine_before(Brush::engine_noise().values,
                                           Brush::engine_noise().values + Brush::kNoiseEntries);
    const auto paint = [&](bool own_table) {
        size_rows(Brush::kNoiseEntries);
        for (int i = 0; i < Brush::kNoiseEntries; ++i) {
            dst[size_t(i)] = uint32_t(i) * 2654435761u >> 8;
            mask[size_t(i)] = uint8_t(1 + i % 255);
        }
        const float* table = state().noise;
        if (!own_table) state().noise = nullptr;
        run(Brush::pen_alpha_blend, 1, Brush::kNoiseEntries);
        state().noise = table;
        return dst;
    };
    state().opacity_u16 = 0xC000;
    state().grain = 0;
    state().cur_color = 0x00F08040;
    paint_canvas(true);
    set_noise([](int i) { return Brush::engine_noise().values[i]; });
    const std::vector<uint32_t> engines = paint(false);
    EXPECT_EQ(paint(true), engines);
    set_noise(0.49f);
    EXPECT_NE(paint(true), engines);
    EXPECT_EQ(paint(false), engines);
    EXPECT_TRUE(
        std::equal(engine_before.begin(), engine_before.end(), Brush::engine_noise().values));
    EXPECT_EQ(&Brush::engine_noise(), &Brush::engine_noise());
}

// No count, or no draw mode: nothing is painted, but the position still
// moves up to a multiple of 4. A painted pixel draws one value, a group
// one per lane unless its coverage is all 0, and each call starts from the
// next multiple of 4.
TEST_F(AlphaBlendProcs, NoisePositionSteps) {
    // Entries at multiples of 4 paint 0 toward 128 up to 136, the rest down
    // to 120.
    set_noise([](int i) { return i % 4 == 0 ? 0.49f : -0.49f; });
    state().cur_color = 0x00808080;
    state().grain = 0;
    for (const alpha_form& form : alpha_forms()) {
        SCOPED_TRACE(form.name);
        size_rows(32);
        // Two calls of one pixel each: both read an entry at a multiple of 4.
        for (int call = 0; call < 2; ++call) {
            dst[0] = 0;
            mask[0] = 255;
            run(form.proc, 1, 1);
            EXPECT_EQ(dst[0], 0x00888888u) << "call " << call << std::hex << ": " << dst[0];
        }
        const int after_pixel = pen_alpha_blend_noise_position(form.proc);
        EXPECT_EQ(after_pixel % 4, 1);
        const struct {
            int count, mode;
        } idle[] = {{0, 1}, {-3, 1}, {5, 0}, {5, 4}, {5, 15}};
        for (const auto& call : idle) {
            const uint32_t before = 0x11223344;
            dst.assign(32, before);
            mask.assign(32, 255);
            const int from = pen_alpha_blend_noise_position(form.proc);
            run(form.proc, call.mode, call.count);
            for (uint32_t p : dst) EXPECT_EQ(p, before);
            EXPECT_EQ(pen_alpha_blend_noise_position(form.proc),
                      (from + 3) / 4 * 4 % Brush::kNoiseEntries)
                << "count " << call.count << " mode " << call.mode;
        }
        // Two whole groups, the first uncovered, then one pixel: the pixels
        // draw consecutive entries, so only the first of every four lanes
        // overshoots.
        const int g = form.group;
        const int n = 2 * g + 1;
        dst.assign(32, 0);
        mask.assign(32, 0);
        for (int i = g; i < n; ++i) mask[i] = 255;
        const int start = pen_alpha_blend_noise_position(form.proc);
        run(form.proc, 1, n);
        for (int i = 0; i < g; ++i) EXPECT_EQ(dst[i], 0u);
        for (int i = g; i < n; ++i)
            EXPECT_EQ(dst[i], (i - g) % 4 == 0 ? 0x00888888u : 0x00787878u) << "pixel " << i << std::hex << ": "
                                                                            << dst[i];
        EXPECT_EQ(pen_alpha_blend_noise_position(form.proc), start + g + 1);
    }
}

// The position wraps at the end of the table; the AVX2 lanes past its end
// find no noise.
TEST_F(AlphaBlendProcs, NoisePositionWraps) {
    set_noise([](int i) { return i < 8 ? 0.49f : -0.49f; });
    state().cur_color = 0x00808080;
    state().grain = 0;
    for (const alpha_form& form : alpha_forms()) {
        SCOPED_TRACE(form.name);
        const int g = std::max(form.group, 4);
        size_rows(size_t(g));
        // Walk the position to the table's last group of 4.
        while (pen_alpha_blend_noise_position(form.proc) != Brush::kNoiseEntries - 4) {
            mask.assign(size_t(g), 255);
            run(form.proc, 1, 1);
            run(form.proc, 1, 0);
        }
        dst.assign(size_t(g), 0);
        mask.assign(size_t(g), 255);
        run(form.proc, 1, g);
        for (int i = 0; i < g; ++i) {
            // Entries 65532 to 65535, then the padding (no noise).
            const uint32_t want = i < 4 ? 0x00787878u : 0x00808080u;
            EXPECT_EQ(dst[i], want) << "pixel " << i << std::hex << ": " << dst[i];
        }
        EXPECT_EQ(pen_alpha_blend_noise_position(form.proc), g - 4);
    }
}

// Each thread keeps its own position, starting at 0: two threads painting
// at the same time each draw entries 0, 4, 8, ... in turn.
TEST_F(AlphaBlendProcs, NoisePositionIsPerThread) {
    state().cur_color = 0x00808080;
    state().grain = 0;
    // Three noise levels, entries 4c read by call c: level c mod 3.
    const float levels[3] = {-0.45f, 0.0f, 0.45f};
    constexpr int kCalls = 12000; // within one pass of the table
    for (const alpha_form& form : alpha_forms()) {
        SCOPED_TRACE(form.name);
        const auto paint_pixel = [&] {
            uint32_t pixel = 0;
            uint8_t coverage = 255;
            Brush::VectorBrushMessage m(Brush::current_span_target());
            m.flags = 1;
            m.count = 1;
            m.dst = &pixel;
            m.mask = &coverage;
            m.grain = &coverage;
            form.proc(&m, &state());
            return pixel;
        };
        uint32_t want[3];
        for (int l = 0; l < 3; ++l) {
            set_noise(levels[l]);
            want[l] = paint_pixel();
        }
        ASSERT_NE(want[0], want[1]);
        ASSERT_NE(want[1], want[2]);
        set_noise([&](int i) { return levels[(i / 4) % 3]; });
        std::atomic<int> started{0};
        const auto paint = [&](std::vector<uint32_t>& out) {
            started.fetch_add(1);
            while (started.load() < 2) std::this_thread::yield();
            out.resize(kCalls);
            for (int c = 0; c < kCalls; ++c) out[size_t(c)] = paint_pixel();
        };
        std::vector<uint32_t> first, second;
        std::thread a(paint, std::ref(first));
        std::thread b(paint, std::ref(second));
        a.join();
        b.join();
        for (int c = 0; c < kCalls; ++c) {
            ASSERT_EQ(first[size_t(c)], want[c % 3]) << "call " << c;
            ASSERT_EQ(second[size_t(c)], want[c % 3]) << "call " << c;
        }
    }
}

} // namespace alpha_blend_procs_test
