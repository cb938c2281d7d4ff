// The scalar grain opacity kernels: the grain byte weighs the paint with the
// grain strength (pen and clone), alone (flat), or as a threshold the dab
// must outweigh (threshold overwrite), on the plain, canvas and layer paths.
#include "brush/engine/brush_engine.h"
#include "span_kernel_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace grain_procs_test {

using span_kernel_testing::SpanKernelTest;

using GrainProcs = SpanKernelTest;

// One pixel through one kernel. The settings are spelled out in full so that a row reads alone and
// can be added or dropped without touching the others.
struct pixel_case {
    const char* name;
    Brush::vector_proc proc;
    // Mode 2 weighs the paint by the selection and mode 3 by its complement: a selection byte of
    // 0x40 leaves mode 3 about 191/255 of the weight.
    int mode;
    // True takes the selection from the top byte of the pixel itself, false from `sel`, so canvas
    // rows leave `sel` at 0.
    bool canvas;
    // Nonzero makes the top byte of `dst` a transparency (0 opaque, 0xFF clear) that the paint
    // lowers; on the other paths that byte comes back unchanged.
    int transparent;
    int32_t opacity; // 16.16
    int32_t grain;   // strength, 16.16
    // With 1 the source's top byte takes weight away: 0x80 leaves about half and 0xFF leaves the
    // pixel untouched. With 2 on a layer, the source's 0x10 replaces the pixel's higher 0x64.
    uint8_t clone_flags;
    // The flat rows use 1 here and still get the full weight of their grain byte, which shows that
    // the coverage does not scale it.
    uint8_t mask;
    uint8_t paper;   // the grain byte
    uint32_t dst, sel;
    uint32_t source; // cur_color, or the clone source pixel
    uint32_t expected;
};

TEST_F(GrainProcs, PaintOnePixelOnEveryPath) {
    // In the first row the weight is 100/255, so red goes from 16 toward 255 by about 94 and ends
    // at 110 (0x6E). In "layer, partly clear" the weight is 200/255 * 0.7 * (0.625 + 0.375 *
    // 120/255), about 0.44, and the transparency drops from 100 to 56 (0x38). In "layer, coverage
    // 0" the product 100 * 1/255 rounds down to nothing, so the pixel must stay as it was. The
    // threshold rows at strength 0x2000 pin the comparison: coverage 40 paints over grain 40 but
    // not over 41.
    const pixel_case cases[] = {
        {"full strength, grain is the weight", Brush::grain_pen_opacity, 1, false, 0, 0x10000, 0x10000, 0, 255, 100, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x806E461Du},
        {"no strength, grain has no effect", Brush::grain_pen_opacity, 1, false, 0, 0x10000, 0x0, 0, 255, 100, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x80FF8000u},
        {"half strength", Brush::grain_pen_opacity, 1, false, 0, 0xC000, 0x8000, 0, 200, 40, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x80624120u},
        {"inside, full selection", Brush::grain_pen_opacity, 2, true, 0, 0x10000, 0x10000, 0, 255, 255, 0xFF000000u, 0x00000000u, 0x00FFFFFFu, 0xFFFDFDFDu},
        {"inside, canvas pixel outside", Brush::grain_pen_opacity, 2, true, 0, 0x10000, 0x10000, 0, 255, 255, 0x00102030u, 0x00000000u, 0x00FF8000u, 0x00102030u},
        {"outside, fetched selection", Brush::grain_pen_opacity, 3, false, 0, 0x10000, 0x8000, 0, 255, 90, 0x80102030u, 0x40000000u, 0x00FF8000u, 0x80885018u},
        {"layer, opaque pixel", Brush::grain_pen_opacity, 1, false, 1, 0x10000, 0x10000, 0, 180, 200, 0x00102030u, 0x00000000u, 0x00FF8000u, 0x00945515u},
        {"layer, clear pixel, full coverage", Brush::grain_pen_opacity, 1, false, 1, 0x10000, 0x0, 0, 255, 0, 0xFFFFFFFFu, 0x00000000u, 0x00FF8000u, 0x00FF8000u},
        {"layer, partly clear", Brush::grain_pen_opacity, 1, false, 1, 0xB333, 0x6000, 0, 200, 120, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 0x3857718Au},
        {"layer, inside, partly clear", Brush::grain_pen_opacity, 2, false, 1, 0x10000, 0x10000, 0, 230, 210, 0x64A0B0C0u, 0xC0000000u, 0x00204060u, 0x2C4A6680u},
        {"layer, coverage 0", Brush::grain_pen_opacity, 1, false, 1, 0x10000, 0x10000, 0, 100, 1, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 0x64A0B0C0u},
        {"flat, grain alone weighs", Brush::grain_flat_opacity, 1, false, 0, 0x10000, 0x10000, 0, 1, 128, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x80885018u},
        {"flat, inside", Brush::grain_flat_opacity, 2, true, 0, 0x8000, 0x0, 0, 1, 200, 0xA0102030u, 0x00000000u, 0x00FF8000u, 0xA04B3824u},
        {"flat, layer, outside", Brush::grain_flat_opacity, 3, false, 1, 0x10000, 0x3000, 0, 1, 255, 0x64A0B0C0u, 0x20000000u, 0x00204060u, 0x0D2A4967u},
        {"clone, plain", Brush::grain_clone_opacity, 1, false, 0, 0x10000, 0x10000, 0, 255, 160, 0x80102030u, 0x00000000u, 0x40AABBCCu, 0x80718192u},
        {"clone obeys source selection", Brush::grain_clone_opacity, 2, false, 0, 0x10000, 0x10000, 1, 255, 255, 0x80102030u, 0xFF000000u, 0x80AABBCCu, 0x805C6D7Du},
        {"clone obeys fully selected source, layer", Brush::grain_clone_opacity, 1, false, 1, 0x10000, 0x10000, 1, 255, 255, 0x64A0B0C0u, 0x00000000u, 0xFF204060u, 0x64A0B0C0u},
        {"clone copies selection on a layer", Brush::grain_clone_opacity, 1, false, 1, 0x10000, 0x10000, 2, 255, 255, 0x64A0B0C0u, 0x00000000u, 0x10204060u, 0x10204060u},
        {"threshold, grain under", Brush::grain_threshold_overwrite, 1, false, 0, 0x10000, 0x10000, 0, 40, 250, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x80FF8000u},
        {"threshold, grain over", Brush::grain_threshold_overwrite, 1, false, 0, 0x10000, 0x2000, 0, 40, 41, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x80102030u},
        {"threshold, grain level with it", Brush::grain_threshold_overwrite, 1, false, 0, 0x10000, 0x2000, 0, 40, 40, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x80FF8000u},
        {"threshold, grain 0 paints at threshold 0", Brush::grain_threshold_overwrite, 1, false, 0, 0x10000, 0x0, 0, 1, 0, 0x80102030u, 0x00000000u, 0x00FF8000u, 0x80FF8000u},
        {"threshold, layer becomes opaque paint", Brush::grain_threshold_overwrite, 1, false, 1, 0x10000, 0x10000, 0, 255, 100, 0xFFFFFFFFu, 0x00000000u, 0x00FF8000u, 0x00FF8000u},
        {"threshold, inside, canvas pixel outside", Brush::grain_threshold_overwrite, 2, true, 0, 0x10000, 0x10000, 0, 255, 0, 0x00102030u, 0x00000000u, 0x00FF8000u, 0x00102030u},
        {"threshold, outside, fetched selection", Brush::grain_threshold_overwrite, 3, false, 0, 0x10000, 0x10000, 0, 200, 50, 0x80102030u, 0x80000000u, 0x00FF8000u, 0x80FF8000u},
    };
    for (const pixel_case& k : cases) {
        SCOPED_TRACE(k.name);
        size_rows(1);
        // Each setting is written again for every row, so no result depends on the row before it.
        set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), k.opacity);
        set_grain(k.grain);
        state().transparent_target = uint8_t(k.transparent);
        state().clone_flags = k.clone_flags;
        state().cur_color = k.source;
        paint_canvas(k.canvas);
        dst[0] = k.dst;
        sel[0] = k.sel;
        // The same colour goes here and into `cur_color`, so one field serves both the painting
        // and the cloning kernels.
        clone[0] = k.source;
        mask[0] = k.mask;
        grain[0] = k.paper;
        run(k.proc, k.mode, 1, 0, Brush::kSpanGrain);
        // The match is exact, so a change in a kernel's rounding fails here too.
        EXPECT_EQ(dst[0], k.expected) << std::hex << dst[0] << " instead of " << k.expected;
    }
}

// The flat kernel's weight is the grain byte and the opacity: the grain
// strength changes nothing, on any path.
TEST_F(GrainProcs, FlatOpacityIgnoresTheGrainStrength) {
    for (int transparent : {0, 1}) {
        // Declared inside the loop because the plain and layer paths give different pixels, so
        // each needs its own reference.
        std::vector<uint32_t> first;
        for (int32_t g : {0, 0x4000, 0x10000}) {
            size_rows(64);
            // The kernel paints `dst` in place, so the rows are filled afresh for each strength.
            for (int i = 0; i < 64; ++i) {
                // The top byte cycles through 0, 0x40, 0x80 and 0xC0, which gives the layer pass
                // four transparencies.
                dst[i] = 0x40000000u * uint32_t(i % 4) + 0x00A0B0C0u;
                // Runs from 1 to 253, so no pixel has zero coverage.
                mask[i] = uint8_t(1 + i * 4);
                grain[i] = uint8_t(i * 37);
            }
            set_grain(g);
            set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), 0xC000);
            state().cur_color = 0x00204060;
            state().transparent_target = uint8_t(transparent);
            run(Brush::grain_flat_opacity, 1, 64, 0, Brush::kSpanGrain);
            // Strength 0 sets the reference, and 0x4000 and 0x10000 must then reproduce it
            // exactly.
            if (first.empty()) first = dst;
            EXPECT_EQ(dst, first) << "grain " << g;
        }
    }
}

} // namespace grain_procs_test
