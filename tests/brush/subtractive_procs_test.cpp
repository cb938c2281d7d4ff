// The subtractive kernels: the paint's optical density added to each channel
// through the colour-mix tables, weighted by coverage, opacity, grain or the
// grain band, on the plain, canvas and layer paths.
#include "brush/engine/brush_engine.h"
#include "span_kernel_fixture.h"

namespace subtractive_procs_test {

using span_kernel_testing::SpanKernelTest;

using SubtractiveProcs = SpanKernelTest;

// One pixel through one kernel: the inputs for the brush state and the span rows, and the exact
// word that must come back. The threshold and band rows pin how grain and strength interact.
struct pixel_case {
    const char* name;
    vector_proc proc;
    // Mode 1 ignores the selection, 2 paints inside it and 3 outside it.
    int mode;
    // When true, the selection comes from the high byte of dst, so the canvas rows leave sel at
    // zero. When false, modes 2 and 3 take it from the high byte of sel.
    bool canvas;
    // Nonzero selects the layer path, where the high byte of dst is transparency: 0xFF is clear, 0
    // opaque. Light paint at coverage 100 leaves 255 - 100 = 0x9B, while dark paint leaves 0x16,
    // more opaque than its coverage. Off the layer path the high byte must come back unchanged.
    int transparent;
    int32_t opacity; // 16.16
    // At 0 the grain pen ignores the paper and gives the full-amount pixel. For the threshold
    // kernel strength scales the comparison: coverage 40 paints against grain 200 at 0x10000, but
    // not against 41 at 0x2000.
    int32_t grain;   // strength, 16.16
    uint8_t mask;
    uint8_t paper;   // the grain byte
    // A partial selection scales the density: sel 0x80 with paint red 0x10 adds 1403 * 128 / 255 =
    // 704 to the 352 of red 0x80, and 1056 maps back to 0x20.
    uint32_t dst, sel, paint;
    uint32_t expected;
};

// Expected pixels from the core library's tables: absorption
// round(512 ln(255.5 / (v + 0.5))), density its inverse.
TEST_F(SubtractiveProcs, PaintOnePixelOnEveryPath) {
    // Half coverage row, green channel: paint 0x20 absorbs 1056, weighted by 128/255 * 0.75 to
    // about 397.5. Added to the 352 of 0x80 that makes about 749.5, which is 0x3B. Red 0xFF
    // absorbs 0, so that channel stays 0x80.
    const pixel_case cases[] = {
        {"white paint adds nothing", pen_subtractive, 1, false, 0, 0x10000, 0x10000, 255, 0, 0x80102030u, 0x00000000u, 0x00FFFFFFu, 0x80102030u},
        {"full amount, yellow", pen_subtractive, 1, false, 0, 0x10000, 0x10000, 255, 0, 0x80C0D0E0u, 0x00000000u, 0x00FFFF00u, 0x80C0D000u},
        {"half coverage, red over grey", pen_subtractive, 1, false, 0, 0xC000, 0x10000, 128, 0, 0x80808080u, 0x00000000u, 0x00FF2010u, 0x80803B2Du},
        {"inside, canvas pixel outside", pen_subtractive, 2, true, 0, 0x10000, 0x10000, 255, 0, 0x00808080u, 0x00000000u, 0x00102030u, 0x00808080u},
        {"inside, fetched selection", pen_subtractive, 2, false, 0, 0x10000, 0x10000, 255, 0, 0x80808080u, 0x80000000u, 0x00102030u, 0x80202D37u},
        {"layer, opaque pixel", pen_subtractive, 1, false, 1, 0x10000, 0x10000, 200, 0, 0x00C0D0E0u, 0x00000000u, 0x004080C0u, 0x004179B4u},
        {"layer, clear pixel, light paint", pen_subtractive, 1, false, 1, 0x10000, 0x10000, 100, 0, 0xFFFFFFFFu, 0x00000000u, 0x00F0F8FFu, 0x9BF0FAFFu},
        {"layer, clear pixel, dark paint", pen_subtractive, 1, false, 1, 0x10000, 0x10000, 100, 0, 0xFFFFFFFFu, 0x00000000u, 0x00100800u, 0x16473100u},
        {"layer, outside, partly clear", pen_subtractive, 3, false, 1, 0x10000, 0x10000, 230, 0, 0x64A0B0C0u, 0x30000000u, 0x00204060u, 0x1B123658u},
        {"grain, full strength", grain_pen_subtractive, 1, false, 0, 0x10000, 0x10000, 255, 90, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x805D809Fu},
        {"grain, no strength", grain_pen_subtractive, 1, false, 0, 0x10000, 0x0, 255, 90, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x80183454u},
        {"grain, inside, canvas", grain_pen_subtractive, 2, true, 0, 0x10000, 0x8000, 255, 30, 0xFFC0D0E0u, 0x00000000u, 0x00204060u, 0xFF3D6082u},
        {"grain, layer, outside", grain_pen_subtractive, 3, false, 1, 0x10000, 0x8000, 255, 30, 0x64A0B0C0u, 0x10000000u, 0x00204060u, 0x30174166u},
        {"bandpass, below the band", grain_bandpass_subtractive, 1, false, 0, 0x10000, 0x2000, 200, 255, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x80C0D0E0u},
        {"bandpass, in the band", grain_bandpass_subtractive, 1, false, 0, 0x10000, 0x10000, 40, 200, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x804D7292u},
        {"bandpass, full band", grain_bandpass_subtractive, 1, false, 0, 0x10000, 0x10000, 255, 0, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x80183454u},
        {"bandpass, layer, inside", grain_bandpass_subtractive, 2, false, 1, 0x8000, 0x10000, 255, 100, 0x64A0B0C0u, 0xFF000000u, 0x00204060u, 0x32194367u},
        {"bandpass without grain", bandpass_subtractive, 1, false, 0, 0x10000, 0x800, 255, 255, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x807A9AB5u},
        {"bandpass without grain, canvas outside", bandpass_subtractive, 3, true, 0, 0x10000, 0x10000, 255, 255, 0x00C0D0E0u, 0x00000000u, 0x00204060u, 0x00183454u},
        {"threshold, painted", grain_threshold_subtractive, 1, false, 0, 0x10000, 0x10000, 40, 200, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x80183454u},
        {"threshold, grain over", grain_threshold_subtractive, 1, false, 0, 0x10000, 0x2000, 40, 41, 0x80C0D0E0u, 0x00000000u, 0x00204060u, 0x80C0D0E0u},
        {"threshold, canvas pixel outside skipped", grain_threshold_subtractive, 2, true, 0, 0x10000, 0x10000, 255, 0, 0x00C0D0E0u, 0x00000000u, 0x00204060u, 0x00C0D0E0u},
        {"threshold, clear layer pixel made opaque", grain_threshold_subtractive, 1, false, 1, 0x8000, 0x10000, 255, 0, 0xFFFFFFFFu, 0x00000000u, 0x00204060u, 0x005B809Du},
        {"threshold, layer, partly clear", grain_threshold_subtractive, 3, false, 1, 0x10000, 0x10000, 255, 10, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 0x00193452u},
    };
    for (const pixel_case& k : cases) {
        SCOPED_TRACE(k.name);
        size_rows(1);
        set_brush_state_opacity(ActiveBrushOwner::get().brush(), k.opacity);
        set_grain(k.grain);
        // Set for each row, since layer and plain rows alternate and share one state.
        state().transparent_target = uint8_t(k.transparent);
        state().cur_color = k.paint;
        paint_canvas(k.canvas);
        dst[0] = k.dst;
        sel[0] = k.sel;
        mask[0] = k.mask;
        grain[0] = k.paper;
        // The grain flag goes to every kernel, also those without grain, whose result must not
        // depend on the paper byte.
        run(k.proc, k.mode, 1, 0, kSpanGrain);
        // The whole word is compared, so a wrong transparency or selection byte fails as well as a
        // wrong colour.
        EXPECT_EQ(dst[0], k.expected) << std::hex << dst[0] << " instead of " << k.expected;
    }
}

// The darkest paint at full amount over the darkest pixel forms the largest
// index any of these kernels looks up; it stays inside the density table
// and gives black.
TEST_F(SubtractiveProcs, DarkestPaintOverDarkestPixel) {
    const vector_proc procs[] = {pen_subtractive, grain_pen_subtractive, grain_bandpass_subtractive,
                                 bandpass_subtractive, grain_threshold_subtractive};
    for (vector_proc proc : procs) {
        size_rows(3);
        set_grain(0x10000);
        // Black absorbs 512 ln 511, rounded to 3193. Black paint at full weight over a black pixel
        // therefore looks up index 6386.
        state().cur_color = 0;
        dst = {0xFF000000u, 0x80000000u, 0x00000000u};
        mask = {255, 255, 255};
        grain = {0, 0, 0};
        run(proc, 1, 3, 0, kSpanGrain);
        // Only the colour is checked; the high bytes differ on purpose.
        for (uint32_t p : dst) EXPECT_EQ(p & 0xFFFFFF, 0u);
    }
}

} // namespace subtractive_procs_test

namespace subtractive_procs_test {

// Without the colour-mix tables (never installed) the kernels paint
// nothing instead of reading through null tables.
TEST_F(SubtractiveProcs, NothingPaintedWithoutTables) {
    const vector_proc procs[] = {pen_subtractive, grain_pen_subtractive, grain_bandpass_subtractive,
                                 bandpass_subtractive, grain_threshold_subtractive};
    // Each table is removed on its own, so a kernel that checks just one of them fails in one of
    // the two passes.
    for (int missing = 0; missing < 2; ++missing) {
        for (vector_proc proc : procs) {
            // Installed again each time, because the previous pass left one pointer null.
            ASSERT_TRUE(install_colormix_tables(state()));
            if (missing == 0)
                state().atab = nullptr;
            else
                state().dtab = nullptr;
            size_rows(4);
            dst = {0x80C0D0E0u, 0x00C0D0E0u, 0xFFFFFFFFu, 0x10203040u};
            // Full coverage, so an unchanged row can't be put down to an empty mask.
            mask = {255, 255, 255, 255};
            // Copied before the run, because the kernel paints dst in place.
            const std::vector<uint32_t> before = dst;
            run(proc, 1, 4, 0, kSpanGrain);
            EXPECT_EQ(dst, before);
        }
    }
}

} // namespace subtractive_procs_test
