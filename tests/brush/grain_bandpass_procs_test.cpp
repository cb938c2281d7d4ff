// The grain bandpass kernels: the band's edges and slope, the paths and the
// clone settings on chosen pixels, in every form (a span of 9 equal pixels
// goes through the whole groups and the tail of each vector form).
#include <string>
#include <vector>

#include "span_kernel_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace grain_bandpass_procs_test {

using span_kernel_testing::SpanKernelTest;

using GrainBandpassProcs = SpanKernelTest;

struct bandpass_form {
    std::string name;
    Brush::vector_proc paint, clone;
};

std::vector<bandpass_form> bandpass_forms() {
    std::vector<bandpass_form> forms = {
        {"scalar", Brush::grain_bandpass_opacity, Brush::grain_clone_bandpass_opacity},
        {"SSE", Brush::grain_bandpass_opacity_SSE, Brush::grain_clone_bandpass_opacity_SSE},
    };
    if (simd::detected_level() >= simd::Level::avx2)
        forms.push_back({"AVX2", Brush::grain_bandpass_opacity_AVX2, Brush::grain_clone_bandpass_opacity_AVX2});
    return forms;
}

// Black painted toward white at full opacity: each channel comes out as
// the band factor b (w = b * 257 / 2 rounds back to b).
TEST_F(GrainBandpassProcs, PaintsChosenPixels) {
    const struct {
        const char* what;
        bool clone;
        int mode;
        int target; // 0 canvas, 1 plain picture, 2 layer
        int32_t grain;
        uint16_t opacity_257;
        uint8_t coverage, grain_byte, clone_flags;
        uint32_t sel_top, paint, pixel, want;
    } cases[] = {
        // Half grain strength: T = m / 2. At m = 255 (T = 127) every grain
        // byte is under the band.
        {"half strength, full dab", false, 1, 1, 0x8000, 257, 255, 255, 0, 0, 0xFFFFFF, 0x44000000,
         0x44FFFFFF},
        // m = 60, T = 30: grain 0 is 30 levels under (240), grain 232 one
        // level (8), grain 240 at the threshold (untouched).
        {"grain 0 under T 30", false, 1, 1, 0x8000, 257, 60, 0, 0, 0, 0xFFFFFF, 0x44000000,
         0x44F0F0F0},
        {"grain 232 under T 30", false, 1, 1, 0x8000, 257, 60, 232, 0, 0, 0xFFFFFF, 0x44000000,
         0x44080808},
        {"grain 240 at T 30", false, 1, 1, 0x8000, 257, 60, 240, 0, 0, 0xFFFFFF, 0x44000000,
         0x44000000},
        // Full strength: T = m - 1. Level 10 against T 10, 11, 41, 42.
        {"T = L", false, 1, 1, 0x10000, 257, 11, 80, 0, 0, 0xFFFFFF, 0x00000000, 0x00000000},
        {"T = L + 1", false, 1, 1, 0x10000, 257, 12, 87, 0, 0, 0xFFFFFF, 0x00000000, 0x00080808},
        {"T = L + 31", false, 1, 1, 0x10000, 257, 42, 80, 0, 0, 0xFFFFFF, 0x00000000, 0x00F8F8F8},
        {"T = L + 32", false, 1, 1, 0x10000, 257, 43, 80, 0, 0, 0xFFFFFF, 0x00000000, 0x00FFFFFF},
        {"m 64 at full strength", false, 1, 1, 0x10000, 257, 64, 255, 0, 0, 0xFFFFFF, 0x00000000,
         0x00FFFFFF},
        {"m 1 at full strength", false, 1, 1, 0x10000, 257, 1, 0, 0, 0, 0xFFFFFF, 0x00000000,
         0x00000000},
        {"no grain strength", false, 1, 1, 0, 257, 255, 0, 0, 0, 0xFFFFFF, 0x00000000, 0x00000000},
        {"no grain strength, inside", false, 2, 1, 0, 257, 255, 0, 0, 255, 0xFFFFFF, 0x00000000,
         0x00000000},
        // Half opacity: w = 255 * 128 / 2 = 16320, 0 toward 255 gives 127.
        {"half opacity", false, 1, 1, 0x10000, 128, 255, 0, 0, 0, 0xFFFFFF, 0x21000000, 0x217F7F7F},
        {"no opacity, plain", false, 1, 1, 0x10000, 0, 255, 0, 0, 0, 0xFFFFFF, 0x21000000,
         0x21000000},
        {"no opacity, layer", false, 1, 2, 0x10000, 0, 255, 0, 0, 0, 0xFFFFFF, 0x80000000,
         0x80000000},
        // Layer: full paint makes a clear pixel opaque paint; an opaque
        // pixel stays opaque and blends plainly.
        {"layer, clear, full", false, 1, 2, 0x10000, 257, 255, 0, 0, 0, 0x123456, 0xFFABCDEF,
         0x00123456},
        {"layer, opaque, half", false, 1, 2, 0x10000, 128, 255, 0, 0, 0, 0xFFFFFF, 0x00000000,
         0x007F7F7F},
        // Black at opacity 20 over black at transparency 200: t' = 185 but
        // the blended channels are 184, which becomes the transparency.
        {"layer, channel below t'", false, 1, 2, 0x10000, 20, 255, 0, 0, 0, 0x000000, 0xC8000000,
         0xB8000000},
        // Selection: the canvas pixel's own top byte, else the sel row.
        {"inside, unselected canvas", false, 2, 0, 0x10000, 257, 255, 0, 0, 255, 0xFFFFFF,
         0x00000000, 0x00000000},
        {"outside, selected canvas", false, 3, 0, 0x10000, 257, 255, 0, 0, 0, 0xFFFFFF, 0xFF000000,
         0xFF000000},
        // T = (255 * 128 * 257) >> 16 = 127 inside a half selection.
        {"inside half selected sel row", false, 2, 1, 0x10000, 257, 255, 255, 0, 128, 0xFFFFFF,
         0x00000000, 0x00FFFFFF},
        {"inside, sel row unselected", false, 2, 2, 0x10000, 257, 255, 0, 0, 0, 0xFFFFFF,
         0x00000000, 0x00000000},
        // Clone: the source colour as it is; obeying a fully unselected
        // source paints nothing, copying its selection takes the smaller
        // top byte and never the layer path.
        {"clone", true, 1, 1, 0x10000, 257, 255, 0, 0, 0, 0x80123456, 0x11000000, 0x11123456},
        {"clone, layer", true, 1, 2, 0x10000, 257, 255, 0, 0, 0, 0x80123456, 0xFF000000,
         0x00123456},
        {"clone obeys, plain", true, 1, 1, 0x10000, 257, 255, 0, Brush::kCloneObeySourceSelection,
         0, 0xFF123456, 0x11000000, 0x11000000},
        {"clone obeys, layer", true, 1, 2, 0x10000, 257, 255, 0, Brush::kCloneObeySourceSelection,
         0, 0xFF123456, 0xFF000000, 0xFF000000},
        {"clone copies, layer", true, 1, 2, 0x10000, 257, 255, 0, Brush::kCloneCopySourceSelection,
         0, 0x40123456, 0x80000000, 0x40123456},
        {"clone copies, lower top kept", true, 1, 2, 0x10000, 257, 255, 0,
         Brush::kCloneCopySourceSelection, 0, 0x40123456, 0x20000000, 0x20123456},
        {"clone copies, untouched", true, 1, 2, 0x10000, 257, 1, 0,
         Brush::kCloneCopySourceSelection, 0, 0x40123456, 0x80000000, 0x80000000},
    };
    for (const bandpass_form& form : bandpass_forms()) {
        for (const auto& k : cases) {
            SCOPED_TRACE(form.name + ": " + k.what);
            constexpr int n = 9;
            size_rows(n);
            for (int i = 0; i < n; ++i) {
                dst[i] = k.pixel;
                mask[i] = k.coverage;
                grain[i] = k.grain_byte;
                sel[i] = k.sel_top << 24;
                clone[i] = k.paint;
            }
            set_grain(k.grain);
            state().opacity_257 = k.opacity_257;
            state().cur_color = k.paint;
            state().clone_flags = k.clone_flags;
            state().transparent_target = uint8_t(k.target == 2);
            paint_canvas(k.target == 0);
            run(k.clone ? form.clone : form.paint, k.mode, n, 0,
                Brush::kSpanGrain | (k.clone ? Brush::kSpanClone : 0));
            for (int i = 0; i < n; ++i) EXPECT_EQ(dst[i], k.want) << "pixel " << i << std::hex << ": " << dst[i];
        }
    }
}

// No count, no draw mode, no coverage: nothing is written.
TEST_F(GrainBandpassProcs, IdleSpansWriteNothing) {
    for (const bandpass_form& form : bandpass_forms()) {
        for (Brush::vector_proc proc : {form.paint, form.clone}) {
            const struct {
                int count, mode;
                uint8_t coverage;
            } idle[] = {{0, 1, 255}, {-4, 1, 255}, {16, 0, 255}, {16, 4, 255}, {16, 1, 0}, {16, 3, 0}};
            for (const auto& k : idle) {
                SCOPED_TRACE(form.name + " count " + std::to_string(k.count) + " mode " + std::to_string(k.mode));
                size_rows(16);
                dst.assign(16, 0x80123456u);
                mask.assign(16, k.coverage);
                clone.assign(16, 0x00FFFFFFu);
                state().cur_color = 0xFFFFFF;
                run(proc, k.mode, k.count, 0, Brush::kSpanGrain | Brush::kSpanClone);
                for (uint32_t p : dst) EXPECT_EQ(p, 0x80123456u);
            }
        }
    }
}

} // namespace grain_bandpass_procs_test
