// The brush state of a stroke: colours, grain and opacity scales set when the
// stroke starts, and the fields the pen store and the span kernels read while
// dabs are stamped. The stroke road and the state setters keep it up to date;
// the kernels only read it.
#pragma once

#include <cstdint>

#include "utility/brush_state.h"

namespace Zantiq::Orvella::Brush {

// A field reachable under two names: the kernels' name first, then the name
// the engine's setters and store procedures have used so far. Both name the
// same storage.
#define ORVELLA_STATE_FIELD(type, name, older, init) \
    union {                                          \
        type name = init;                            \
        type older;                                  \
    }

// The core library's BrushStateRec holds the colour-mix tables (atab, dtab);
// the stroke's state extends it with what the engine sets and the store and
// kernels read. The initial values are those of a fresh engine: full grain
// and opacity, draw mode 1.
struct brush_state_record : Zantiq::Orvella::Utility::BrushStateRec {
    uint32_t cur_color = 0;          // paint colour 0x00RRGGBB
    uint32_t bkg_color = 0xFFFFFF;   // second colour
    uint32_t paper_color = 0xFFFFFF; // the canvas paper colour, copied per dab

    // Grain strength, 16.16 (0x10000 = 1.0), mapped into the variant's range,
    // and its scaled forms: grain x 16447, x 516, x 258 and x 257, each
    // / 65536 rounded half up; grain_u16 is the grain clamped to 0xFFFF.
    int32_t grain = 0x10000;
    ORVELLA_STATE_FIELD(uint16_t, grain_16447, grain_scale_16447, 16447);
    ORVELLA_STATE_FIELD(uint16_t, grain_516, grain_scale_516, 516);
    ORVELLA_STATE_FIELD(uint16_t, grain_258, grain_scale_258, 258);
    ORVELLA_STATE_FIELD(uint16_t, grain_u16, grain_word, 0xFFFF);
    ORVELLA_STATE_FIELD(uint16_t, grain_257, grain_scale_257, 257);
    // The dab opacity's scaled forms, made as the grain's are.
    ORVELLA_STATE_FIELD(uint16_t, opacity_16447, opacity_scale_16447, 16447);
    ORVELLA_STATE_FIELD(uint16_t, opacity_516, opacity_scale_516, 516);
    ORVELLA_STATE_FIELD(uint16_t, opacity_258, opacity_scale_258, 258);
    ORVELLA_STATE_FIELD(uint16_t, opacity_u16, opacity_word, 0xFFFF);
    ORVELLA_STATE_FIELD(uint16_t, opacity_257, opacity_scale_257, 257);
    int32_t opacity = 0x10000; // 16.16

    // Impasto depth and smoothing, 16.16, and their 8.8 forms (bits 8-23).
    ORVELLA_STATE_FIELD(int32_t, depth, depth_amount, 0x10000);
    ORVELLA_STATE_FIELD(int32_t, smoothing, depth_pull, 0x10000);
    ORVELLA_STATE_FIELD(uint16_t, depth_88, depth_step, 0x100);
    ORVELLA_STATE_FIELD(uint16_t, smoothing_88, depth_pull_scale, 0x100);
    // The low bytes of the variant's "z-drawing-type" and "z-drawing-mask"
    // (1 DrawColor, 2 DrawDepth, 4 Invert, 8 Subtract).
    uint8_t draw_type = 1;
    ORVELLA_STATE_FIELD(uint8_t, draw_to_mask, z_drawing_mask, 1);

    // 256 colours from bkg_color (entry 0) to cur_color (entry 255), built by
    // build_mask_table for the colourising methods; null until then.
    ORVELLA_STATE_FIELD(const void*, mask_table, color_ramp, nullptr);

    // 1 paint anywhere, 2 inside the selection, 3 outside it.
    ORVELLA_STATE_FIELD(uint8_t, draw_mode, span_mode, 1);
    // Set by the wet, digital-wet and eraser stores: 2 when the variant does
    // not diffuse after the stroke, else 0.
    ORVELLA_STATE_FIELD(uint8_t, no_post_diffuse, post_diffuse_mode, 2);
    // Painting a layer with the pick-up-underlying-colour preference on.
    uint8_t pick_up_underlying = 0;
    // The variant's "clone-sample" and "RandomCloneLookup" settings.
    ORVELLA_STATE_FIELD(uint8_t, clone_sample, sample_composited, 0);
    ORVELLA_STATE_FIELD(uint8_t, random_clone, random_clone_source, 0);
    // 1 when the target is a layer whose top byte is transparency and the
    // kernels keep it up to date.
    uint8_t transparent_target = 0;
    // 1 when the span's `sel` row is a row fetched per thread (the canvas
    // beneath a layer) rather than the destination row itself.
    ORVELLA_STATE_FIELD(uint8_t, sel_row_fetched, canvas_beneath, 0);
    uint8_t use_second_grain_buffer = 0;
    // The variant's "clone-flags": bit 0 the clone obeys the source's
    // selection, bit 1 it copies the source's selection.
    uint8_t clone_flags = 0;

    // The dab position, copied from the store call before each dab.
    int32_t dab_x = 0;
    int32_t dab_y = 0;

    // Geometry of the 8-bit plane the masked kernels write: bytes from one
    // value to the next (4 for pixels, 1 for 8-bit mask values) and the byte
    // of a value that holds it (3: the top byte of a 32-bit pixel).
    ORVELLA_STATE_FIELD(int16_t, mask_step, pixel_stride, 4);
    ORVELLA_STATE_FIELD(int16_t, mask_offset, channel_offset, 0);

    // The average depth under the current depth dab, set by the depth stores
    // before they walk it: the depth kernels' smoothing pulls toward it.
    int32_t depth_average = 0;

    // The noise table the alpha-blend kernels draw from, with its zero
    // padding (rand_table.h); null: the engine's own table.
    const float* noise = nullptr;

    // The running stroke's seed and the dab's number in it (1 for the first
    // dab the stroke stores), set before each dab: procedures that draw
    // random values derive them from these and the pixel.
    int32_t stroke_seed = 0;
    uint32_t dab_number = 0;
};

#undef ORVELLA_STATE_FIELD

// The clone-flags bits.
constexpr uint8_t kCloneObeySourceSelection = 1;
constexpr uint8_t kCloneCopySourceSelection = 2;

} // namespace Zantiq::Orvella::Brush
