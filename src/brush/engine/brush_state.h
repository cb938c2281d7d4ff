// The brush state of a stroke: colours, grain and opacity scales set when the
// stroke starts, and the fields the pen store reads and writes while dabs are
// stamped (which byte of a target value is painted, and how far apart values
// lie).
#pragma once

#include <cstdint>

#include "utility/brush_state.h"

// The core library's BrushStateRec holds only the colour-mix tables; the
// stroke's state extends it with what the engine sets and the store reads.
struct brush_state_record : BrushStateRec {
    uint32_t cur_color = 0;
    uint32_t bkg_color = 0;
    uint32_t unused = 0;
    int32_t grain = 0; // 16.16
    uint16_t grain_scale_16447 = 0;
    uint16_t grain_scale_516 = 0;
    uint16_t grain_scale_258 = 0;
    uint16_t grain_word = 0;
    uint16_t grain_scale_257 = 0;
    uint16_t opacity_scale_16447 = 0;
    uint16_t opacity_scale_516 = 0;
    uint16_t opacity_scale_258 = 0;
    uint16_t opacity_word = 0;
    uint16_t opacity_scale_257 = 0;
    int32_t opacity = 0; // 16.16
    int32_t depth_amount = 0;
    int32_t depth_pull = 0; // 16.16
    uint16_t depth_step = 0;
    uint16_t depth_pull_scale = 0;
    uint8_t z_drawing_mask = 0;
    uint8_t span_mode = 0; // 1 flat, 2 weighted by the mask byte, 3 by its inverse
    uint8_t transparent_target = 0;
    uint8_t canvas_beneath = 0;
    uint8_t random_clone_source = 0;
    uint8_t sample_composited = 0;
    uint8_t post_diffuse_mode = 0;
    uint8_t use_second_grain_buffer = 0;
    // Bytes from one target value to the next (4 for pixels, 1 for 8-bit
    // mask values) and the byte offset of the painted channel in a value
    // (3: the mask byte of a 32-bit pixel).
    int16_t pixel_stride = 4;
    int16_t channel_offset = 0;
    const void* color_ramp = nullptr;

    // ---- set by the stroke for each stroke and dab
    uint8_t sel_row_fetched = 0;  // spans read the selection row fetched per tile
    uint8_t z_draw_type = 0;      // the depth mode's draw type (low byte of "z-drawing-type")
    uint8_t clone_sample = 0;     // dab colours are sampled from the clone source
    uint32_t paper_color = 0;     // the drawing canvas's paper colour
    int32_t smoothing = 0;        // 16.16
    uint16_t smoothing_8_8 = 0;
    int32_t dab_depth = 0;        // 16.16
    uint16_t dab_depth_8_8 = 0;
    int32_t dab_origin[2] = {0, 0}; // the dab's 16.16 position
    uint8_t pick_up_underlying = 0; // a layer's dabs pick up the colour beneath
};
