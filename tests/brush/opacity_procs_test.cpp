// The scalar opacity kernels: pixels painted toward the paint colour or the
// clone source on the plain, canvas and layer paths, the selection and clone
// flags, and the dither tokens of pen_opacity's pixels.
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_mix.h"
#include "span_kernel_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace opacity_procs_test {

using span_kernel_testing::SpanKernelTest;

using OpacityProcs = SpanKernelTest;

struct pixel_case {
    const char* name;
    Brush::vector_proc proc;
    int mode;
    bool canvas;        // modes 2 and 3 read the selection from the pixel itself
    int transparent;    // the state's transparent_target
    int32_t opacity;    // 16.16
    uint8_t clone_flags;
    uint8_t mask;
    uint32_t dst, sel;
    uint32_t source;    // cur_color, or the clone source pixel
    int32_t token;      // every dither token
    uint32_t expected;
};

// One pixel per case; the expected pixels follow from the 15-bit weights of
// each kernel, the over-white conversion of layer pixels and their
// re-encoding through mRecipArrayData.
TEST_F(OpacityProcs, PaintOnePixelOnEveryPath) {
    const pixel_case cases[] = {
        {"full weight toward the colour", Brush::pen_opacity, 1, false, 0, 0x10000, 0, 255, 0x80102030u, 0x00000000u, 0x00FF8000u, 16384, 0x80FF8000u},
        {"half opacity, highest token", Brush::pen_opacity, 1, false, 0, 0x8000, 0, 128, 0x80102030u, 0x00000000u, 0x00FF8000u, 27306, 0x804C3824u},
        {"zero opacity rewrites unchanged", Brush::pen_opacity, 1, false, 0, 0x0, 0, 255, 0x12345678u, 0x00000000u, 0x00FF8000u, 27306, 0x12345678u},
        {"inside, canvas pixel outside", Brush::pen_opacity, 2, true, 0, 0x10000, 0, 255, 0x00102030u, 0x00000000u, 0x00FF8000u, 16384, 0x00102030u},
        {"outside, canvas pixel inside", Brush::pen_opacity, 3, true, 1, 0x10000, 0, 255, 0xFF102030u, 0x00000000u, 0x00FF8000u, 16384, 0xFF102030u},
        {"inside, canvas pixel partly in", Brush::pen_opacity, 2, true, 0, 0x10000, 0, 255, 0xC8102030u, 0x00000000u, 0x00FF8000u, 16384, 0xC8CB6B0Au},
        {"inside, fetched selection row", Brush::pen_opacity, 2, false, 0, 0x10000, 0, 200, 0x00102030u, 0x64000000u, 0x00FF8000u, 16384, 0x005A3E21u},
        {"layer, opaque pixel", Brush::pen_opacity, 1, false, 1, 0xB333, 0, 200, 0x00102030u, 0x00000000u, 0x00FF8000u, 16384, 0x00935516u},
        {"layer, clear pixel", Brush::pen_opacity, 1, false, 1, 0x10000, 0, 128, 0xFFFFFFFFu, 0x00000000u, 0x00FF8000u, 16384, 0x7FFF8000u},
        {"layer, full coverage", Brush::pen_opacity, 1, false, 1, 0x10000, 0, 255, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 16384, 0x00204060u},
        {"layer, partly clear", Brush::pen_opacity, 1, false, 1, 0xB333, 0, 200, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 16384, 0x2D4A6581u},
        {"layer, outside the fetched selection", Brush::pen_opacity, 3, false, 1, 0x10000, 0, 255, 0x64A0B0C0u, 0x1E000000u, 0x00204060u, 16384, 0x0C294867u},
        {"layer, coverage rounds to 0", Brush::pen_opacity, 1, false, 1, 0x8000, 0, 1, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 16384, 0x64A0B0C0u},
        {"layer, coverage exactly 1", Brush::pen_opacity, 1, false, 1, 0x10000, 0, 1, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 16384, 0x649EAEC0u},
        {"clone, plain", Brush::clone_pen_opacity, 1, false, 0, 0x10000, 0, 200, 0x80102030u, 0x00000000u, 0x40AABBCCu, 16384, 0x80899AAAu},
        {"clone obeys source selection, layer", Brush::clone_pen_opacity, 1, false, 1, 0x10000, 1, 255, 0x64A0B0C0u, 0x00000000u, 0x80204060u, 16384, 0x32516B85u},
        {"clone obeys fully selected source", Brush::clone_pen_opacity, 1, false, 1, 0x10000, 1, 255, 0x64A0B0C0u, 0x00000000u, 0xFF204060u, 16384, 0x64A0B0C0u},
        {"clone copies selection, canvas", Brush::clone_pen_opacity, 2, true, 0, 0x10000, 2, 255, 0xC8102030u, 0x00000000u, 0x40AABBCCu, 16384, 0x40899AAAu},
        {"clone copies selection, no layer path", Brush::clone_pen_opacity, 1, false, 1, 0x10000, 2, 255, 0xC8102030u, 0x00000000u, 0x40AABBCCu, 16384, 0x40AABBCCu},
        {"flat, half opacity", Brush::flat_overwrite, 1, false, 0, 0x8000, 0, 3, 0x80102030u, 0x00000000u, 0x00FF8000u, 16384, 0x80885018u},
        {"flat, layer, opacity below 256", Brush::flat_overwrite, 1, false, 1, 0xC8, 0, 255, 0x64A0B0C0u, 0x00000000u, 0x00204060u, 16384, 0x64A0B0C0u},
        {"flat, inside, canvas pixel half in", Brush::flat_overwrite, 2, true, 0, 0x10000, 0, 9, 0x80102030u, 0x00000000u, 0x00FF8000u, 16384, 0x80885018u},
        {"flat, layer, outside", Brush::flat_overwrite, 3, false, 1, 0x10000, 0, 9, 0x64A0B0C0u, 0x1E000000u, 0x00204060u, 16384, 0x0C294867u},
        {"clone flat, source selected", Brush::clone_flat_overwrite, 1, false, 0, 0x10000, 1, 255, 0x80102030u, 0x00000000u, 0x80AABBCCu, 16384, 0x80102030u},
        {"clone flat, source just unselected", Brush::clone_flat_overwrite, 1, false, 0, 0x10000, 1, 255, 0x80102030u, 0x00000000u, 0x7FAABBCCu, 16384, 0x80AABBCCu},
        {"clone flat, copies selection, layer in mode 2", Brush::clone_flat_overwrite, 2, false, 1, 0x10000, 2, 255, 0x64A0B0C0u, 0xFF000000u, 0x10204060u, 16384, 0x00204060u},
        {"clone flat, copies selection, mode 1", Brush::clone_flat_overwrite, 1, false, 1, 0x8000, 2, 255, 0x64A0B0C0u, 0x00000000u, 0x10204060u, 16384, 0x10607890u},
        {"clone flat, outside, canvas", Brush::clone_flat_overwrite, 3, true, 0, 0x10000, 0, 255, 0x40102030u, 0x00000000u, 0x10204060u, 16384, 0x401C3854u},
        // The highest token never overshoots the target: 0 painted toward
        // 255 becomes 255, 255 toward 0 becomes 0, at w = 32766.
        {"highest token, full weight", Brush::pen_opacity, 1, false, 0, 0x10000, 0, 255, 0x0000FF00u, 0u, 0x00FF00FFu, 27306, 0x00FF00FFu},
    };
    for (const pixel_case& k : cases) {
        SCOPED_TRACE(k.name);
        size_rows(1);
        set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), k.opacity);
        state().transparent_target = uint8_t(k.transparent);
        state().clone_flags = k.clone_flags;
        state().cur_color = k.source;
        paint_canvas(k.canvas);
        fix_tokens(k.token);
        dst[0] = k.dst;
        sel[0] = k.sel;
        clone[0] = k.source;
        mask[0] = k.mask;
        run(k.proc, k.mode, 1);
        EXPECT_EQ(dst[0], k.expected) << std::hex << dst[0] << " instead of " << k.expected;
    }
}

// pen_opacity rounds every pixel with the token of its own place: the
// pixels of a row take the ring's tokens one after the other (after token
// 190 comes token 0), however the row is cut into spans and whatever the
// thread's cursor holds.
TEST_F(OpacityProcs, DitherTokensBelongToThePixels) {
    // A half weight toward 255 from 0 lands on 127 with a low token and on
    // 128 with a high one, so each pixel shows which token it took.
    set_tokens([](int i) { return i == 0 || i == 189 ? 27306 : 5461; });
    state().cur_color = 0x00FFFFFF;
    state().opacity_516 = 258; // w = (255 * 258 * 255 + 512) >> 10 = 16383
    state().dab_x = 0x123456;
    state().dab_y = 0x9876;
    span_v = 17;
    dither_from(189);
    const uint8_t coverage[5] = {255, 0, 255, 255, 0};
    auto paint = [&](std::initializer_list<std::pair<int, int>> spans, int cursor_at) {
        size_rows(5);
        for (int i = 0; i < 5; ++i) {
            mask[i] = coverage[i];
            dst[i] = 0xFF000000u;
        }
        set_cursor(cursor_at);
        for (auto [at, count] : spans) run(Brush::pen_opacity, 2, count, at);
        EXPECT_EQ(cursor(), cursor_at) << "the thread's cursor is not the dither's";
        return dst;
    };
    const std::vector<uint32_t> whole = paint({{0, 5}}, 0);
    EXPECT_EQ(whole[0], 0xFF808080u); // token 189
    EXPECT_EQ(whole[1], 0xFF000000u); // no coverage
    EXPECT_EQ(whole[2], 0xFF808080u); // token 0
    EXPECT_EQ(whole[3], 0xFF7F7F7Fu); // token 1
    EXPECT_EQ(whole[4], 0xFF000000u);
    EXPECT_EQ(paint({{0, 2}, {2, 3}}, 50), whole);
    EXPECT_EQ(paint({{3, 2}, {0, 1}, {1, 2}}, 120), whole);
    // Another dab over the same pixels starts elsewhere on the ring.
    state().dab_x += 0x10000;
    EXPECT_NE(paint({{0, 5}}, 0), whole);
}

// A layer pixel left alone (coverage rounding to 0) stays as it was.
TEST_F(OpacityProcs, UnpaintedLayerPixelsStay) {
    size_rows(3);
    set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), 0x8000);
    state().transparent_target = 1;
    mask = {1, 1, 255};
    dst = {0x64A0B0C0u, 0x64A0B0C0u, 0x64A0B0C0u};
    run(Brush::pen_opacity, 1, 3);
    EXPECT_EQ(dst[0], 0x64A0B0C0u);
    EXPECT_EQ(dst[1], 0x64A0B0C0u);
    EXPECT_NE(dst[2], 0x64A0B0C0u);
}

// Row t of the re-encoding table maps t to 0 and 255 to 255; rows 0 and
// 255 are the identity.
TEST(RecipArray, EndsOfEveryRow) {
    for (int t = 1; t <= 254; ++t) {
        EXPECT_EQ(Brush::mRecipArrayData[t][t], 0) << t;
        EXPECT_EQ(Brush::mRecipArrayData[t][255], 255) << t;
    }
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(Brush::mRecipArrayData[0][x], x);
        EXPECT_EQ(Brush::mRecipArrayData[255][x], x);
    }
}

} // namespace opacity_procs_test
