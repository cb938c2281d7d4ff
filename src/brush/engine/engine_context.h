// The brush engine's view of the program: the host context (current and
// last-built brush variant, brush state, current store procedure, pen set
// and buffer dimensions, current colours) and the host function table, both
// handed over once by BEInit and kept in glbOrvella and glbFunc.
#pragma once

#include <cstdint>

#include "brush/engine/brush_state.h"
#include "platform/classic/mac_types.h"

class picture;
struct pen_header;
struct aa_pen;

// The fields of the current brush variant that the engine reads or resets.
// The brush definition code keeps it in step with its own record.
struct brush_def_record {
    int32_t version_number = 0;
    unsigned char variant_name[64] = {}; // length-prefixed
    int32_t dab_type = 0;                // 0 "Circular"; 8 and above are media dabs
    int32_t dab_flags = 0;
    int16_t brush_source = 0;            // 0 "Color"
    int16_t stroke_type = 0;             // 0 "Single", 3 "ImageHose"
    int16_t pen_type = 0;                // the method
    int32_t behavior_flags = 0;
    int32_t pen_control_flags = 0;
    float radius = 4.0f;
    float min_radius_fraction = 1.0f;
    float radius_log = 1.01f;
    float base_angle = 0.0f;
    float delta_angle = 0.0f;
    float min_angle = 0.0f;
    float thinness = 1.0f;
    float min_x_squeeze = 1.0f;
    float min_y_squeeze = 1.0f;
    float max_x_squeeze = 1.0f;
    float max_y_squeeze = 1.0f;
    float squeeze_log = 1.0f;
    float feature_size = 0.0f;
    int16_t profile = 0;                 // 1 "Cusp" ... 7 "Pencil"
    float factor = 0.0f;
    float rand_rad = 0.0f;
    float speckle_scale = 0.0f;
    float scale_size = 0.0f;
    float min_grain = 0.0f;
    float max_grain = 1.0f;
    float dab_opacity = 1.0f;
    float hardness = 0.0f;
    float mouse_bearing = 0.0f;
    bool dynamic_stamp_speckle_hard_edge = false;
    int16_t z_drawing_mask = 0;
    float resat = 1.0f;                  // 1.0: clone dabs take the source fully
    float post_diffuse = 0.0f;
};

// A store procedure: stamps one dab with its hot spot at `at` into the
// target picture; `values` are the two 32-bit values the stroke copies into
// the brush state for this dab.
using store_proc = void (*)(pen_header* pen, Point at, const int32_t* values, picture* target,
                            brush_state_record* state);

struct OrvellaGlobalContext {
    brush_def_record bdef;
    brush_def_record built_bdef;
    brush_state_record BSR;
    store_proc storeproc = nullptr;
    aa_pen** pen_vector = nullptr; // nvector pens, (squeeze x n_ang + angle) x n_rad + size
    int32_t nvector = 0;
    int16_t n_rad_steps = 0;
    int16_t n_ang_steps = 0;
    int16_t n_squeeze_steps = 0;
    int16_t clone_buf_height = 0;
    int16_t clone_buf_width = 0;
    Rect wellbuf_rect = {0, 0, 0, 0};
    int16_t main_rsrcid = 0; // the application's open resource file; 0 none
    uint32_t foreground_color = 0;
    uint32_t background_color = 0;
};

// Calls from the engine into the program; every entry may be null (nothing
// is done, and a question answers no).
struct OrvellaGlobalFunctions {
    void (*stop_alert)(short alert) = nullptr;
    void (*try_reuse_dab_from_current_variant)() = nullptr;
    void (*InvalidateMixerWells)() = nullptr;
    bool (*IsDoingStrokePreview)() = nullptr;
};

extern OrvellaGlobalContext glbOrvella;
extern OrvellaGlobalFunctions glbFunc;

// Hands the engine the program's context and functions (copied).
void BEInit(const OrvellaGlobalContext& context, const OrvellaGlobalFunctions& functions);
