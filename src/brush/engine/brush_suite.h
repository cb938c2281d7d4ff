// The brush suite: the one table of engine functions that plug-in brushes
// call, since they do not link against the engine. Through it a plug-in
// installs its own span kernel, store, colour, location and stroke
// procedures, walks the spans of a dab, reads the brush parameters and uses
// the paint well, animation, grain and clone services. The plug-in host
// allocates the table once, fills its own three slots (0, 29, 31) and calls
// BrushEngine_xqzBrushInit for the rest; the slot order is fixed.
//
// The engine's own stores and stroke road call the same services directly
// (update_grain_offsets, update_clone_offsets, the pattern symmetries).
#pragma once

#include <algorithm>
#include <cstdint>

#include "brush/engine/brush_tracking.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/store_procs.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;
struct method_binding;
struct pen_header;

// Error status: a four-character code.
constexpr int32_t kSuiteErrorParam = 0x5041524D; // "PARM"

// Which store and tile procedures go with a plug-in's span kernel.
enum BrushOtherProcTypes : int {
    kProcPenRegular = 1,
    kProcPenGrain = 2,
    kProcCloneRegular = 3,
    kProcCloneGrain = 4,
    kProcWetGrain = 5,
    kProcMaskRegular = 6,
    kProcMaskGrain = 7,
    kProcKeep = 8,
};

// The plug-in span walker's callbacks (any may be null).
using suite_rect_proc = void (*)(Rect* clipped, Rect* local, Point corner, short h_origin,
                                 short v_origin, void* td);
using suite_row_proc = void (*)(short row, void* td);
using suite_span_proc = void (*)(uint8_t* coverage, short count, short first_col, short row,
                                 void* td);
using suite_thread_data_proc = void* (*)(void* data);

// Called at every wrap-around copy of a point.
using pattern_symmetry_proc = void (*)(void* picture, Point at, int* position, void* data);
using pattern_symmetry_fixed_proc = void (*)(void* picture, int* position, void* data);

using suite_first_proc = void (*)(Picture::picture*, BrushTrackingState*);
using suite_next_proc = void (*)(BrushTrackingState*);
using suite_end_proc = void (*)();
using suite_location_proc = void (*)(int32_t* position, BrushTrackingState* state);
using suite_update_proc = void (*)(Picture::canvas* target, const Rect* r);
using host_suite_proc = void (*)();

// The brush parameters handed to a plug-in: a packed record of 138 bytes.
// Fixed-point fields are the float x 65536, rounded by adding 0.5 and
// truncated.
#pragma pack(push, 1)
struct BrushParams {
    uint32_t cur_color;
    uint32_t bkg_color;
    uint32_t paper_color;
    int32_t grain;
    int16_t draw_mode;
    int32_t opacity;
    uint8_t no_post_diffuse;
    uint8_t clone_sample;
    uint8_t random_clone;
    uint8_t unused25;
    int32_t radius_log;
    int32_t base_angle;
    int32_t thinness;
    int16_t profile;
    uint8_t clone_type;
    uint8_t clone_flags;
    int32_t delta_angle;
    int32_t min_angle;
    int32_t factor;
    int32_t rand_rad;
    int32_t speckle_scale;
    int32_t scale_size;
    int16_t behavior_flags;
    int32_t advance;
    int32_t min_advance;
    int32_t jitter;
    int32_t h_jitter;
    int32_t s_jitter;
    int32_t v_jitter;
    // radius, jitter, grain, graduation, opacity, angle, bleed, resat,
    // rank 1, rank 2, rank 3
    int8_t animators[11];
    uint8_t unused103;
    int16_t clone_jitter_amount;
    int16_t clone_jitter_time_threshold;
    int16_t njitter;
    uint16_t resat_kept; // the fraction of the well kept, 0xFFFF for none resaturated
    uint16_t bleed;
    uint8_t pressure_radius;
    uint8_t wet;
    int32_t wet_fringe;
    int16_t post_diffuse;
    int16_t tapering_resat;
    int32_t contact_angle;
    int32_t bristle_scale;
    int32_t turn;
    int16_t stroke_type;
};
#pragma pack(pop)
static_assert(sizeof(BrushParams) == 138, "plug-ins read the record by its byte layout");

struct AIBrushSuite {
    host_suite_proc add_brush;                                                      // 0, host
    int32_t (*get_vector_proc)(vector_proc* out);                                   // 1
    int32_t (*set_vector_proc)(vector_proc proc, int type);                         // 2
    int32_t (*get_store_proc)(store_proc* out);                                     // 3
    int32_t (*set_store_proc)(store_proc proc);                                     // 4
    int32_t (*get_color_modify_proc)(color_modify_proc* out);                       // 5
    int32_t (*set_color_modify_proc)(color_modify_proc proc);                       // 6
    int32_t (*get_loc_modify_proc)(suite_location_proc* out);                       // 7
    int32_t (*set_loc_modify_proc)(suite_location_proc proc);                       // 8
    int32_t (*get_general_procs)(suite_first_proc*, suite_next_proc*, suite_end_proc*); // 9
    int32_t (*set_general_procs)(suite_first_proc, suite_next_proc, suite_end_proc);    // 10
    int32_t (*get_pen_rect)(pen_header* pen, Point at, Rect* r);                    // 11
    int32_t (*set_wet_undo_context)(void* context);                                 // 12
    int32_t (*get_clone_info)(void** source, short* dh, short* dv, bool* wraps);    // 13
    int32_t (*get_brush_buffers)(uint32_t** clone_buffer, short* height, short* width,
                                 uint32_t** composite_buffer, short* composite_width,
                                 short index);                                      // 14
    const unsigned char* (*brush_get_grain)(short h, short v, short count);         // 15
    int32_t (*get_brush_radius)();                                                  // 16
    int32_t (*get_stroke_direction)();                                              // 17
    int32_t (*update_grain_offsets)();                                              // 18
    int32_t (*update_clone_offsets)(Point at, bool per_dab);                        // 19
    int32_t (*for_all_pen_spans)(pen_header* pen, Point at, Rect* clip, void* data,
                                 suite_rect_proc rect, suite_row_proc row, suite_span_proc span,
                                 suite_thread_data_proc thread_data);               // 20
    void (*animation_start)();                                                      // 21
    int32_t (*get_animation_fraction)(int animator, bool invert, float direction, int treatment,
                                      BrushTrackingState* state, int controller);   // 22
    uint32_t (*well_init)(const Zantiq::Orvella::Utility::BrushSavePnt* point, uint32_t color,
                          bool from_clone,
                          bool map_clone); // 23
    long (*well_preproc)(Point at, int radius, uint32_t well, float resat, float well_alpha,
                         BrushTrackingState* state);                                // 24
    uint32_t (*well_postproc)(BrushTrackingState* state, float& well_alpha);        // 25
    long (*clone_sample_color)(const Zantiq::Orvella::Utility::BrushSavePnt* point); // 26
    int32_t (*enumerate_pattern_symmetries)(void* picture, Point at, int* position, void* data,
                                            pattern_symmetry_proc proc);            // 27
    int32_t (*enumerate_pattern_symmetries_fixed)(void* picture, int* position, void* data,
                                                  pattern_symmetry_fixed_proc proc); // 28
    host_suite_proc track;                                                          // 29, host
    int32_t (*xqzGetBrushParams)(BrushParams* out);                                 // 30
    host_suite_proc xqzSetBrushEnables;                                             // 31, host
    int32_t (*xqzGetPictureUpdateProc)(suite_update_proc* out);                     // 32
    int32_t (*xqzSetPictureUpdateProc)(suite_update_proc proc);                     // 33
};
static_assert(sizeof(AIBrushSuite) == 34 * sizeof(void*), "plug-ins call the suite by slot");

// Fills every slot but the host's own (0, 29, 31).
void BrushEngine_xqzBrushInit(AIBrushSuite* suite);

// The suite's slots have fixed forms with no context: they work with the
// stroke bound while a plug-in's procedure runs. The engine binds the stroke
// whose point it paints around each point call (the plug-in's stroke
// procedures, its store, span, colour and location procedures all run
// inside one); the plug-in host binds the owner's engine around its own
// calls into a plug-in outside a stroke. Bindings nest: each puts back the
// one before it when it ends. Strokes are painted on the main thread; the
// workers a plug-in's span walk shares rows with read the binding it made.
class SuiteBinding {
public:
    explicit SuiteBinding(stroke_context& stroke);
    explicit SuiteBinding(brush_engine& engine);
    ~SuiteBinding();
    SuiteBinding(const SuiteBinding&) = delete;
    SuiteBinding& operator=(const SuiteBinding&) = delete;

private:
    stroke_context* mBefore;
};
// The bound stroke and its engine; with nothing bound (tests and tools
// without an owner), the engine's headless stand-in and its stroke.
stroke_context& suite_stroke();
brush_engine& suite_engine();

// ---- the engine's services, also called directly
// These take what they work on from their caller.
//
// Installs `proc` into `binding` as the span kernel with the store and tile
// procedures of `type`; kSuiteErrorParam for an unknown type (nothing
// changed) or a null proc (the procedures switched, the kernel kept).
int32_t set_vector_proc(method_binding& binding, vector_proc proc, int type);
// A new grain origin for the next dab, in the program's variables `host`:
// random inside the paper when the brush looks its grain up at random, else
// the paper's own origin.
int32_t update_grain_offsets(const EngineContext& host, const brush_def_record& brush);
// Settles a clone waiting for its destination and, per dab, jitters the
// clone offset at most once per "clone-jitter-time-threshold" ticks of the
// stroke's own clock (the engine's); the clone type and jitter are the
// variant's.
int32_t update_clone_offsets(brush_engine& engine, const brush_def_record& brush, Point at,
                             bool per_dab);

// When the clone offset last jittered, on the stroke's own clock: the time
// stamps (ticks) its points carry, which scripts record and replay. The same
// points jitter at the same dabs however long the painting itself takes.
class CloneJitterClock {
public:
    // A stroke starts at `time`: its first jittering dab jitters.
    void begin_stroke(int32_t time) {
        mNow = uint32_t(time);
        mJittered = false;
    }
    // The stroke has reached the point stamped `time`.
    void at_point(int32_t time) { mNow = uint32_t(time); }
    // Whether a dab now takes a new jitter: the first of the stroke, or one
    // more than `threshold` ticks after the last; noted when it does.
    bool take(int threshold) {
        if (mJittered && mNow - mLast <= uint32_t(std::max(0, threshold))) return false;
        mJittered = true;
        mLast = mNow;
        return true;
    }
    // The stroke time of the last jitter, and whether the stroke has had one.
    uint32_t last_jitter_time() const { return mLast; }
    bool jittered() const { return mJittered; }

private:
    uint32_t mNow = 0, mLast = 0;
    bool mJittered = false;
};
// The plug-in span walker: rect proc once (per thread), then row and span
// procs for every dab row inside `clip`; the rows are shared among threads
// when a thread data procedure is given and `brush` allows it.
int32_t suite_for_all_pen_spans(const brush_def_record& brush, pen_header* pen, Point at,
                                Rect* clip, void* data, suite_rect_proc rect, suite_row_proc row,
                                suite_span_proc span, suite_thread_data_proc thread_data);
// Calls `proc` at `at` and, when the pattern picture wraps around, at the
// eight copies of the point in the neighbouring pattern tiles (the drawing
// picture and canvas are those of `host`).
int32_t enumerate_pattern_symmetries(const EngineContext& host, void* picture, Point at,
                                     int* position, void* data, pattern_symmetry_proc proc);
int32_t enumerate_pattern_symmetries_fixed(const EngineContext& host, void* picture, int* position,
                                           void* data, pattern_symmetry_fixed_proc proc);
// `brush` (the one the engine's stroke paints with) as plug-ins read it.
int32_t xqzGetBrushParams(const ActiveBrush& brush, BrushParams* out);
// The offsets (v, h) from a point to its wrap-around visits on `picture`
// (the canvas when it is the drawing layer of `host`): 9 when the pattern
// picture wraps around, else 1 (the point itself).
int wrap_around_visits(const EngineContext& host, void* picture, Point offsets[9]);

} // namespace Zantiq::Orvella::Brush
