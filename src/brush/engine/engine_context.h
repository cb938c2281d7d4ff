// The brush engine's view of the program's state: the engine context, handed
// over once by BEInit and kept by the engine (`brush_engine::context`, which
// a stroke carries as `stroke_context::host`), and the brush being painted
// with, which its owner above the engine registers (active_brush.h). The program's services reach the engine as the host
// interfaces of engine_host.h.
//
// The context holds two kinds of fields. The first block is the engine's own
// settings. The second block is the addresses of the program's own
// variables, in the order the program lays them out; until the program fills
// them they point at the picture code's globals where those exist and at
// engine-held stand-ins otherwise, so an engine started without a program
// (tests, tools) still has somewhere to read and write.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"
#include "platform/classic/mac_types.h"

struct mask_entry;

// The picture code's own globals, where the drawing picture, the drawing
// canvas and the clone source are kept: the context points at them unless
// the program says otherwise.
namespace Zantiq::Orvella::Picture {
class canvas;
class picture;
extern picture* main_drawing_picture;
extern canvas* main_drawing_buffer;
extern picture* clone_source;
} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::Brush {

class DabBatch;
struct brush_engine;
struct aa_pen;
struct pen_header;

// The number of properties (controllers) that ask for animation fractions.
constexpr int kBrushControllerCount = 26;

// Bits of brush_def_record::behavior_flags the stroke road reads.
enum : int32_t {
    kBehaviorSizeInvert = 1 << 3,
    kBehaviorOpacityInvert = 1 << 8,
    kBehaviorGrainInvert = 1 << 9,
    kBehaviorAngleInvert = 1 << 11,
    kBehaviorRandomCloneLookup = 1 << 4,
    kBehaviorDepthInvert = 1 << 16,
};

// A store procedure: stamps one dab (a pen_header) of `stroke` with its hot
// spot at `at` into the target picture; `position` is the dab's 16.16
// position. The tile and span procedures come from the stroke's binding.
struct stroke_context;
using store_proc = void (*)(stroke_context& stroke, pen_header* pen, Point at, int* position,
                            Picture::picture* target, brush_state_record* state);

// What a colour procedure (colour variability) is asked.
enum BrushCMPMessage : int {
    kCMPWorksInHSV = 1, // does it vary the HSV form of the colour?
    kCMPIsActive = 2,   // does the brush use this variability?
    kCMPModify = 3,     // vary *color for this dab; true when it produced one
};

// A colour procedure: varies `color` (0xHHSSVV00 for the HSV procedure,
// 0x00RRGGBB for the others) in place for the dab of `state` (null outside a
// stroke) and answers whether it changed it.
struct BrushTrackingState;
using color_modify_proc = bool (*)(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color);

// The engine-held stand-ins of the program's variables (see the context).
struct host_variables {
    Picture::picture* clone_src = nullptr;
    Picture::picture* clone_dest = nullptr;
    bool clone_awaiting = false;
    int32_t clone_delta_h = 0, clone_delta_v = 0;
    int32_t clone_org_h = 0, clone_org_v = 0;
    int32_t clone_dest_h = 0, clone_dest_v = 0;
    int32_t master_clone_delta_h = 0, master_clone_delta_v = 0;
    int16_t clone_cnt = 0, clone_max = 0;
    bool clone_following = false;
    int32_t grain_x_offset = 0, grain_y_offset = 0;
    int32_t grain_cols = 0, grain_rows = 0, grain_tiled_cols = 0;
    int32_t grain_row_org = 0, grain_col_org = 0;
    uint8_t grain_min = 0, grain_max = 255, grain_median = 128;
    int16_t pen_picture_height = 0, pen_picture_width = 0;
    uint32_t current_hsv = 0, current_rgb = 0, current_background_rgb = 0;
    uint32_t draw_extents_timestamp = 0;
    int16_t application_rsrcid = 0;
    uint8_t preserve_transparency = 0;
    uint8_t pick_up_underlying = 0;
    int32_t cur_radius = 0;
    uint32_t last_dab_color = 0;
    int32_t stroke_direc = 0;
    uint32_t* sample_ramp = nullptr;
    color_modify_proc standard_colormodifyproc = nullptr;
    color_modify_proc colormodifyproc = nullptr;
    unsigned char* grain_body = nullptr;
    Picture::canvas* canvas_main_buffer = nullptr;
    mask_entry* main_drawing_mask = nullptr;
    bool main_drawing_undo = true;
    bool replaying_stroke = false;
    float vpower = 1.0f;
    float vscale = 1.0f;
    bool multicore_enabled = true;
    // The brush an engine without an owner above it paints with.
    ActiveBrush brush;
};
extern host_variables g_host_standins;

struct EngineContext {
    // ---- the engine's settings
    // Dabs of a segment are batched per tile when the brush allows it (off:
    // every dab is painted as it is stored); the open batch, if any.
    bool batch_dabs = true;
    // A dab whose pen covers this many pixels starts a batch (as a piece this
    // large shares its rows among the threads); smaller dabs are queued only
    // behind one.
    int32_t batch_dab_pixels = 32768;
    DabBatch* dab_batch = nullptr;
    int16_t main_rsrcid = 0; // the application's open resource file; 0 none

    // ---- addresses of the program's variables, in the program's order
    Picture::picture** clone_src = &g_host_standins.clone_src;
    Picture::picture** clone_dest = &g_host_standins.clone_dest;
    bool* clone_awaiting = &g_host_standins.clone_awaiting;
    int32_t* clone_delta_h = &g_host_standins.clone_delta_h;
    int32_t* clone_delta_v = &g_host_standins.clone_delta_v;
    int32_t* clone_org_h = &g_host_standins.clone_org_h;
    int32_t* clone_org_v = &g_host_standins.clone_org_v;
    int32_t* clone_dest_h = &g_host_standins.clone_dest_h;
    int32_t* clone_dest_v = &g_host_standins.clone_dest_v;
    int32_t* master_clone_delta_h = &g_host_standins.master_clone_delta_h;
    int32_t* master_clone_delta_v = &g_host_standins.master_clone_delta_v;
    int16_t* clone_cnt = &g_host_standins.clone_cnt;
    int16_t* clone_max = &g_host_standins.clone_max;
    bool* clone_following = &g_host_standins.clone_following;
    int32_t* grain_x_offset = &g_host_standins.grain_x_offset;
    int32_t* grain_y_offset = &g_host_standins.grain_y_offset;
    int32_t* grain_cols = &g_host_standins.grain_cols;             // the paper's grain size
    int32_t* grain_rows = &g_host_standins.grain_rows;
    int32_t* grain_tiled_cols = &g_host_standins.grain_tiled_cols;
    int32_t* grain_row_org = &g_host_standins.grain_row_org;
    int32_t* grain_col_org = &g_host_standins.grain_col_org;
    uint8_t* grain_min = &g_host_standins.grain_min;
    uint8_t* grain_max = &g_host_standins.grain_max;
    uint8_t* grain_median = &g_host_standins.grain_median;
    int16_t* pen_picture_height = &g_host_standins.pen_picture_height;
    int16_t* pen_picture_width = &g_host_standins.pen_picture_width;
    uint32_t* current_hsv = &g_host_standins.current_hsv;          // the current colour
    uint32_t* current_rgb = &g_host_standins.current_rgb;
    uint32_t* current_background_rgb = &g_host_standins.current_background_rgb;
    uint32_t* draw_extents_timestamp = &g_host_standins.draw_extents_timestamp;
    int16_t* application_rsrcid = &g_host_standins.application_rsrcid;
    uint8_t* preserve_transparency = &g_host_standins.preserve_transparency; // preference bytes
    uint8_t* pick_up_underlying = &g_host_standins.pick_up_underlying;
    int32_t* cur_radius = &g_host_standins.cur_radius;             // 16.16
    uint32_t* last_dab_color = &g_host_standins.last_dab_color;
    int32_t* stroke_direc = &g_host_standins.stroke_direc;         // 16.16 radians
    uint32_t** sample_ramp = &g_host_standins.sample_ramp;         // 4,097 colours or null
    color_modify_proc* standard_colormodifyproc = &g_host_standins.standard_colormodifyproc;
    color_modify_proc* colormodifyproc = &g_host_standins.colormodifyproc;
    unsigned char** grain_body = &g_host_standins.grain_body;
    Picture::picture** clone_source = &Picture::clone_source;
    Picture::picture** main_drawing_picture = &Picture::main_drawing_picture;
    Picture::canvas** main_drawing_buffer = &Picture::main_drawing_buffer;
    Picture::canvas** canvas_main_buffer = &g_host_standins.canvas_main_buffer;
    mask_entry** main_drawing_mask = &g_host_standins.main_drawing_mask;
    bool* main_drawing_undo = &g_host_standins.main_drawing_undo;
    bool* replaying_stroke = &g_host_standins.replaying_stroke;
    float* vpower = &g_host_standins.vpower;
    float* vscale = &g_host_standins.vscale;
    bool* multicore_enabled = &g_host_standins.multicore_enabled;
};

// The engine's headless stand-in, built over the stand-in brush: what the
// owner's default answers, and what answers where nothing names an engine.
brush_engine& headless_engine();

// Hands the engine of `owner` the program's context (copied) and starts the
// owner's brush as `start` (the mixing tables it has loaded are kept when
// `start` has none). The program's functions reach the engine as the host
// interfaces of engine_host.h.
void BEInit(IActiveBrushOwner& owner, const EngineContext& context,
            const ActiveBrush& start = ActiveBrush{});

// The brush's own dab transforms from its "base-angle" and "thinness"
// (16.16 matrices a, b, c, d; a direction (x, y) maps to (a x + c y,
// b x + d y)): forwards into the dab, backwards out of it.
using pen_matrix = int32_t[4];
// Sets both of engine `e` from the variant's base angle and thinness.
void update_transform(brush_engine& e, const brush_def_record& brush);

// Bilinear sample (8 bits) of the pen picture, an 8-bit image of
// `width` x `height` bytes at *image (the context's pen_picture_width and
// pen_picture_height), at a 16.16 position; positions beyond the image read
// its edge.
int penpic_get_tmap(unsigned char** image, int width, int height, int x, int y);

} // namespace Zantiq::Orvella::Brush
