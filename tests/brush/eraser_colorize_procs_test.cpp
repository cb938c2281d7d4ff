// The eraser, colourise, density and marker kernels: chosen pixels in each
// draw mode and target, pinned with small colour-mix tables whose values
// can be worked out by hand (density 1020 - 4x for channel x, channel
// 255 - d/4 for density d), and the marker's darker-only rule over dabs.
#include <string>
#include <vector>

#include "span_kernel_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace eraser_colorize_procs_test {

using span_kernel_testing::SpanKernelTest;

class ToneProcs : public SpanKernelTest {
protected:
    void SetUp() override {
        SpanKernelTest::SetUp();
        for (int x = 0; x < 256; ++x) absorption_[x] = short(1020 - 4 * x);
        for (int d = 0; d < int(density_.size()); ++d) density_[size_t(d)] = uint8_t(255 - std::min(d / 4, 255));
        state().atab = absorption_;
        state().dtab = density_.data();
        // Entry i: red i, green 255 - i, blue 0x40.
        for (int i = 0; i < 256; ++i) ramp_[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | 0x40;
    }

    // One pixel through `proc`: destination, coverage, grain and sel top byte.
    uint32_t paint_one(Brush::vector_proc proc, int mode, uint32_t pixel, uint8_t coverage,
                       uint8_t grain_byte = 0, uint32_t sel_top = 0, uint32_t wet_pixel = 0) {
        size_rows(1);
        dst[0] = pixel;
        mask[0] = coverage;
        grain[0] = grain_byte;
        sel[0] = sel_top << 24;
        wet_row_ = {wet_pixel};
        Brush::VectorBrushMessage m(Brush::current_span_target());
        m.flags = uint16_t(mode | Brush::kSpanGrain);
        m.count = 1;
        m.dst = dst.data();
        m.mask = mask.data();
        m.grain = grain.data();
        m.sel = sel.data();
        m.wet = wet_row_.data();
        proc(&m, &state());
        return dst[0];
    }

    short absorption_[256];
    std::vector<uint8_t> density_ = std::vector<uint8_t>(2600);
    uint32_t ramp_[256];
    std::vector<uint32_t> wet_row_;
};

const Brush::vector_proc kTones[] = {Brush::pen_eraser,           Brush::mask_colorize,
                                     Brush::grain_colorize,       Brush::pen_remove_density,
                                     Brush::pen_increase_density, Brush::grain_marker_opacity};

// No count, no draw mode, no coverage: nothing is written by any of them.
TEST_F(ToneProcs, IdleSpansWriteNothing) {
    state().mask_table = ramp_;
    for (Brush::vector_proc proc : kTones) {
        for (int target = 0; target < 3; ++target) {
            const struct {
                int count, mode;
                uint8_t coverage;
            } idle[] = {{0, 1, 255}, {-1, 1, 255}, {4, 0, 255}, {4, 4, 255}, {4, 15, 255}, {4, 1, 0}, {4, 2, 0}};
            for (const auto& k : idle) {
                SCOPED_TRACE("target " + std::to_string(target) + " count " + std::to_string(k.count) +
                             " mode " + std::to_string(k.mode));
                size_rows(4);
                dst.assign(4, 0x80123456u);
                mask.assign(4, k.coverage);
                sel.assign(4, 0xFF000000u);
                state().transparent_target = uint8_t(target == 2);
                paint_canvas(target == 0);
                run(proc, k.mode, k.count, 0, Brush::kSpanGrain);
                for (uint32_t p : dst) EXPECT_EQ(p, 0x80123456u);
            }
        }
    }
}

TEST_F(ToneProcs, PaintsChosenPixels) {
    state().mask_table = ramp_;
    state().paper_color = 0x00FFFFFF;
    const struct {
        const char* what;
        Brush::vector_proc proc;
        int mode;
        int target; // 0 canvas, 1 plain picture, 2 layer
        uint16_t opacity_16447, opacity_516, opacity_u16;
        uint8_t coverage, grain_byte;
        uint32_t sel_top, pixel, want;
    } cases[] = {
        // Weight 32765: black erased to white paper; the top byte stays.
        {"eraser, full", Brush::pen_eraser, 1, 0, 16447, 516, 0xFFFF, 255, 0, 0, 0x7F000000, 0x7FFFFFFF},
        {"eraser on a layer", Brush::pen_eraser, 1, 2, 16447, 516, 0xFFFF, 255, 0, 0, 0x7F000000, 0x7FFFFFFF},
        // Half selected: weight 16447, 0 toward 255 gives 128.
        {"eraser inside half selection", Brush::pen_eraser, 2, 0, 16447, 516, 0xFFFF, 255, 0, 0, 0x80000000, 0x80808080},
        {"eraser outside, sel row", Brush::pen_eraser, 3, 1, 16447, 516, 0xFFFF, 255, 0, 127, 0x00000000, 0x00808080},
        {"eraser inside, unselected sel row", Brush::pen_eraser, 2, 1, 16447, 516, 0xFFFF, 255, 0, 0, 0xFF000000,
         0xFF000000},
        // The pixel's own top byte picks the ramp colour, and is the
        // selection even off the canvas.
        {"colorize by top byte 0", Brush::mask_colorize, 1, 1, 16447, 516, 0xFFFF, 255, 0, 0, 0x00000000, 0x0000FF40},
        {"colorize by top byte 0x80", Brush::mask_colorize, 1, 1, 16447, 516, 0xFFFF, 255, 0, 0, 0x80000000,
         0x80807F40},
        {"colorize inside, top byte 0", Brush::mask_colorize, 2, 1, 16447, 516, 0xFFFF, 255, 0, 255, 0x00000000,
         0x00000000},
        {"colorize inside, top byte 255", Brush::mask_colorize, 2, 1, 16447, 516, 0xFFFF, 255, 0, 0, 0xFF000000,
         0xFFFF0040},
        // The grain byte picks the colour.
        {"grain colorize, plain", Brush::grain_colorize, 1, 1, 16447, 516, 0xFFFF, 255, 0x20, 0, 0x33000000, 0x3320DF40},
        // Layer: a clear pixel at u = 255 becomes opaque ramp colour.
        {"grain colorize, clear at full", Brush::grain_colorize, 1, 2, 16447, 516, 0xFFFF, 255, 0x20, 0, 0xFF123456,
         0x0020DF40},
        // u = 128: transparency 127, the channels (128, 255, 160 over
        // white) re-encoded through the table.
        {"grain colorize, clear at half", Brush::grain_colorize, 1, 2, 8224, 516, 0xFFFF, 255, 0, 0, 0xFF000000,
         0x7F02FF42},
        // Weight 126, u = 0: the plain path moves the pixel, the layer path
        // leaves it.
        {"grain colorize, weak, plain", Brush::grain_colorize, 1, 1, 63, 516, 0xFFFF, 255, 0xFF, 0, 0x00000000,
         0x00010000},
        {"grain colorize, weak, layer", Brush::grain_colorize, 1, 2, 63, 516, 0xFFFF, 255, 0xFF, 0, 0x00000000,
         0x00000000},
        // On the canvas draw mode 2 lerps whatever transparent_target says.
        {"grain colorize, canvas", Brush::grain_colorize, 2, 0, 16447, 516, 0xFFFF, 255, 0x20, 0, 0xFF000000,
         0xFF20DF40},
        // Density 220 (channel 200) scaled: full removal gives density 0
        // (255); half removal 110 (228); no opacity lowers it by one unit
        // (219: 201).
        {"remove, full", Brush::pen_remove_density, 1, 1, 0, 0, 0xFFFF, 255, 0, 0, 0x11C8C8C8, 0x11FFFFFF},
        {"remove, half", Brush::pen_remove_density, 1, 1, 0, 0, 0x8000, 255, 0, 0, 0x11C8C8C8, 0x11E4E4E4},
        {"remove, no opacity", Brush::pen_remove_density, 1, 1, 0, 0, 0, 255, 0, 0, 0x11C8C8C8, 0x11C9C9C9},
        {"remove outside, unselected", Brush::pen_remove_density, 3, 1, 0, 0, 0xFFFF, 255, 0, 0, 0x11C8C8C8,
         0x11FFFFFF},
        {"remove inside, unselected", Brush::pen_remove_density, 2, 1, 0, 0, 0xFFFF, 255, 0, 0, 0x11C8C8C8, 0x11C8C8C8},
        {"remove outside, selected canvas", Brush::pen_remove_density, 3, 0, 0, 0, 0xFFFF, 255, 0, 0, 0xFFC8C8C8,
         0xFFC8C8C8},
        // Full increase: factor 65535, density 220 to 439 (146).
        {"increase, full", Brush::pen_increase_density, 1, 1, 0, 0, 0xFFFF, 255, 0, 0, 0x22C8C8C8, 0x22929292},
        // No weight: factor 32768, the channel once through both tables.
        {"increase inside, unselected", Brush::pen_increase_density, 2, 1, 0, 0, 0xFFFF, 255, 0, 0, 0x22C8C9CA,
         0x22C8C9CA},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        state().opacity_16447 = k.opacity_16447;
        state().opacity_516 = k.opacity_516;
        state().opacity_u16 = k.opacity_u16;
        state().transparent_target = uint8_t(k.target == 2);
        paint_canvas(k.target == 0);
        const uint32_t got = paint_one(k.proc, k.mode, k.pixel, k.coverage, k.grain_byte, k.sel_top);
        EXPECT_EQ(got, k.want) << std::hex << got;
    }
}

TEST_F(ToneProcs, ColorizeWithoutRampPaintsNothing) {
    state().mask_table = nullptr;
    for (Brush::vector_proc proc : {Brush::mask_colorize, Brush::grain_colorize})
        EXPECT_EQ(paint_one(proc, 1, 0x00000000, 255, 0x80), 0x00000000u);
}

// The marker: strength from coverage, opacity (twice) and grain; the cell's
// top byte keeps the average of what was written.
TEST_F(ToneProcs, MarkerPaintsCells) {
    const struct {
        const char* what;
        uint32_t paint;
        int mode;
        int32_t grain;
        uint8_t grain_byte;
        uint32_t sel_top, cell, want;
    } cases[] = {
        // Strength 65023: densities 508, 764, 1020 scaled to 504, 758, 1012.
        {"full", 0x804000, 1, 0x10000, 255, 0, 0, 0x41814202},
        // Half grain strength over grain byte 0: grain factor 192, strength
        // 48895.
        {"half grain", 0x804000, 1, 0x8000, 0, 0, 0, 0x71A17141},
        {"half selected", 0x804000, 2, 0x10000, 255, 128, 0, 0xA0C0A181},
        {"inside, unselected", 0x804000, 2, 0x10000, 255, 0, 0, 0},
        {"outside, selected", 0x804000, 3, 0x10000, 255, 255, 0, 0},
        // A darker cell stays, a lighter one is painted over; average 0
        // is an empty cell.
        {"over darker", 0xC0C0C0, 1, 0x10000, 255, 0, 0x40404040, 0x40404040},
        {"over lighter", 0x404040, 1, 0x10000, 255, 0, 0xE0E0E0E0, 0x42424242},
        {"over as dark", 0x404040, 1, 0x10000, 255, 0, 0x42000000, 0x42424242},
        {"over empty", 0xC0C0C0, 1, 0x10000, 255, 0, 0x00102030, 0xC1C1C1C1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        state().cur_color = k.paint;
        set_grain(k.grain);
        paint_canvas(false);
        const uint32_t got = paint_one(Brush::grain_marker_opacity, k.mode, k.cell, 255, k.grain_byte, k.sel_top);
        EXPECT_EQ(got, k.want) << std::hex << got;
    }
}

// On a layer whose transparency is not kept, an empty cell over a clear
// picture pixel takes no marker paint; a cell already painted does, and
// so does any cell on the canvas or with the transparency kept.
TEST_F(ToneProcs, MarkerDoesNotStartOnClearLayerPixels) {
    state().cur_color = 0x404040;
    const struct {
        int target;
        uint32_t cell, picture, want;
    } cases[] = {
        {1, 0x00000000, 0xFF000000, 0x00000000},
        {1, 0x00000000, 0xFE000000, 0x42424242},
        {1, 0x80808080, 0xFF000000, 0x42424242},
        {2, 0x00000000, 0xFF000000, 0x42424242},
        {0, 0x00000000, 0xFF000000, 0x42424242},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.target) + " " + std::to_string(k.cell));
        state().transparent_target = uint8_t(k.target == 2);
        paint_canvas(k.target == 0);
        EXPECT_EQ(paint_one(Brush::grain_marker_opacity, 1, k.cell, 255, 255, 0, k.picture), k.want);
    }
}

} // namespace eraser_colorize_procs_test
