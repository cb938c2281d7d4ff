/*
 * Fills a table of plain function pointers through which plug-ins drive the brush engine, and
 * holds the code behind the larger entries: clone and grain offsets, the walk over a dab's rows,
 * the tour of a pattern's wrap-around copies and the export of brush settings. The pointers carry
 * no context, so each entry that needs some asks suite_stroke or suite_engine, which read the one
 * stroke bound by a SuiteBinding. A binding should therefore be alive around any plug-in call;
 * without one the headless engine's stroke answers. Colour and location procedures of the engine
 * are swapped for wrappers on the way out and swapped back on the way in.
 */
#include "brush/engine/brush_suite.h"

#include <algorithm>
#include <cmath>

#include <omp.h>

#include "brush/engine/aa_pen.h"
#include "brush/engine/animation_fraction.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/paint_well.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pixel_wells.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

namespace {

// The stroke the suite's procedures work with while a binding lives: the
// one slot through which context reaches their context-free forms.
stroke_context* bound_stroke = nullptr;

} // namespace

// Bindings nest: each remembers the stroke bound before it and puts it back when destroyed, so
// they must end in the reverse order of their making, as scoped locals do. The stroke is held by
// address and has to outlive the binding. The slot is shared by all threads, not kept per thread.
SuiteBinding::SuiteBinding(stroke_context& stroke) : mBefore(bound_stroke) {
    bound_stroke = &stroke;
}
SuiteBinding::SuiteBinding(brush_engine& engine) : SuiteBinding(engine.stroke) {}
SuiteBinding::~SuiteBinding() {
    bound_stroke = mBefore;
}

// The result is looked up at each call, so a reference kept past the end of the binding may name a
// stroke that is no longer the bound one.
stroke_context& suite_stroke() {
    return bound_stroke ? *bound_stroke : headless_engine().stroke;
}
brush_engine& suite_engine() {
    return suite_stroke().engine;
}

namespace {

// A plug-in's tracking state holds the leading fields only. The engine's own
// variability procedures reach a plug-in through a door that copies those
// into a whole state, asked for the suite's engine (with no brush: its
// owner's current one), before the procedure reads it; a call without a
// state is asked as a state that names only that engine. Setting a door puts
// its procedure back.
BrushTrackingState whole_tracking_state(const BrushTrackingState* plugin) {
    // Works on a copy, so whatever a procedure changes in its tracking state is not written back
    // to the plug-in's.
    BrushTrackingState whole;
    if (plugin != nullptr) {
        whole.point = plugin->point;
        whole.velocity = plugin->velocity;
        whole.dir_x = plugin->dir_x;
        whole.dir_y = plugin->dir_y;
    } else {
        // With no state given there is no point or direction to read, and this flag tells the
        // procedure so.
        whole.tracked = false;
    }
    // Set in both cases and never taken from the plug-in, whose shorter state must not be read
    // that far.
    whole.engine = &suite_engine();
    return whole;
}

// Each engine procedure gets its own instance and so its own address, which lets colour_behind
// tell from the pointer alone which procedure a door stands for.
template <color_modify_proc Proc>
bool plugin_colour_door(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color) {
    BrushTrackingState whole = whole_tracking_state(state);
    return Proc(message, &whole, color);
}

template <location_proc Proc>
void plugin_location_door(int32_t* position, BrushTrackingState* state) {
    BrushTrackingState whole = whole_tracking_state(state);
    Proc(position, &whole);
}

struct colour_door {
    color_modify_proc proc, door;
};
// A further engine colour procedure handed to plug-ins needs a row here; without one
// colour_door_of returns it bare, and it would read a plug-in's short state as a whole one.
constexpr colour_door kColourDoors[] = {
    {jitter_hsvcolor, plugin_colour_door<jitter_hsvcolor>},
    {jitter_rgbcolor, plugin_colour_door<jitter_rgbcolor>},
    {jitter_gradient, plugin_colour_door<jitter_gradient>},
    {jitter_color_set, plugin_colour_door<jitter_color_set>},
    {gradation_color, plugin_colour_door<gradation_color>},
};
constexpr location_proc kLocationDoor = plugin_location_door<jitter_location>;

// The two lookups are inverses over the table. A pointer that is in neither column, such as a
// plug-in's own procedure or null, passes through unchanged.
color_modify_proc colour_door_of(color_modify_proc proc) {
    for (const colour_door& d : kColourDoors)
        if (d.proc == proc) return d.door;
    return proc;
}
color_modify_proc colour_behind(color_modify_proc proc) {
    for (const colour_door& d : kColourDoors)
        if (d.door == proc) return d.proc;
    return proc;
}

} // namespace

namespace {

// Bit of "behavior-flags": the grain origin is drawn at random per dab.
constexpr int32_t kBehaviorRandomGrainLookup = 1 << 2;

// Converts to 16.16, adding a half before the cut so that values from 0 up round to the nearest
// step: 1.5 becomes 98304.5 and is cut to 98304.
int32_t bs_fixed(float v) { return int32_t(std::trunc(double(v) * 65536.0 + 0.5)); }

} // namespace

// Binds a span procedure together with the store and tile procedures its type calls for. kProcKeep
// replaces the span alone, and an unknown type is refused before anything in the binding changes.
int32_t set_vector_proc(method_binding& binding, vector_proc proc, int type) {
    store_proc& store = binding.store;
    tile_proc& tile = binding.tile;
    switch (type) {
    case kProcPenRegular: store = pen_store; tile = regular_tile; break;
    case kProcPenGrain: store = pen_store; tile = grain_tile; break;
    case kProcCloneRegular: store = clone_store; tile = regular_clone_tile; break;
    case kProcCloneGrain: store = clone_store; tile = grain_clone_tile; break;
    case kProcWetGrain: store = wet_store; tile = grain_wet_tile; break;
    case kProcMaskRegular: store = pen_mask_store; tile = regular_mask_tile; break;
    case kProcMaskGrain: store = pen_mask_store; tile = grain_mask_tile; break;
    case kProcKeep: break;
    default: return kSuiteErrorParam;
    }
    if (proc == nullptr) return kSuiteErrorParam;
    binding.span = proc;
    return 0;
}

// The random draw is used as a 16.16 fraction of the grain's size: a draw of 32768 with 200
// columns gives offset 100. The product is formed in 64 bits because it can exceed 32. Without the
// flag both offsets return to the grain's origin, which also undoes an earlier random choice.
int32_t update_grain_offsets(const EngineContext& host, const brush_def_record& brush) {
    if (brush.behavior_flags & kBehaviorRandomGrainLookup) {
        *host.grain_x_offset = int32_t((int64_t(Utility::FixRand()) * *host.grain_cols) >> 16);
        *host.grain_y_offset = int32_t((int64_t(Utility::FixRand()) * *host.grain_rows) >> 16);
    } else {
        *host.grain_x_offset = *host.grain_col_org;
        *host.grain_y_offset = *host.grain_row_org;
    }
    return 0;
}

// Does two separate jobs: it settles a clone that still awaits its offset, on any call, and it
// jitters the offset, only when called per dab with a positive jitter amount.
int32_t update_clone_offsets(brush_engine& e, const brush_def_record& b, Point at, bool per_dab) {
    const EngineContext& host = e.context;
    if (*host.clone_awaiting) {
        Point p = at;
        Picture::picture* dp = *host.main_drawing_picture;
        // When the picture painted on is not the canvas itself, the point is relative to that
        // picture; adding the picture's position turns it into a canvas point.
        if (dp != nullptr && dp != static_cast<Picture::picture*>(*host.main_drawing_buffer)) {
            p.h = int16_t(p.h + dp->h);
            p.v = int16_t(p.v + dp->v);
        }
        // Clone type 0 takes no offset, so the current and master deltas are zeroed and the wait
        // ends here. Otherwise, with at most one point pair allowed and one point counted, the
        // dab's place is handed to the host as the clone's destination point.
        if (b.clone_type == 0) {
            *host.clone_delta_h = *host.master_clone_delta_h = 0;
            *host.clone_delta_v = *host.master_clone_delta_v = 0;
            *host.clone_cnt = 0;
            *host.clone_awaiting = false;
        } else if (*host.clone_max <= 1 && *host.clone_cnt == 1) {
            EngineCloneHost::get().add_clone_dest_cp(p);
        }
    }
    if (!per_dab) return 0;
    const int A = b.clone_jitter_amount;
    if (A <= 0) return 0;
    // When the clock refuses, the last offset stays in force and no random numbers are drawn.
    if (!e.clone_jitter_clock.take(b.clone_jitter_time_threshold)) return 0;
    const int r1 = Utility::FixRand();
    (void)Utility::FixRand();
    const int r3 = Utility::FixRand();
    // Centres the jitter on zero. With an amount of 10, a draw of 0 gives 0 - 5 = -5 and a draw of
    // 65535 gives 9 - 5 = 4.
    const int dh = int((int64_t(r1) * A) >> 16) - A / 2;
    const int dv = int((int64_t(r3) * A) >> 16) - A / 2;
    // With several clone points the jitter alone becomes the offset. Otherwise it is added to the
    // master offset, which is left as it is, so jitters do not pile up from dab to dab.
    if (*host.clone_max > 1) {
        *host.clone_delta_h = dh;
        *host.clone_delta_v = dv;
    } else {
        *host.clone_delta_h = *host.master_clone_delta_h + dh;
        *host.clone_delta_v = *host.master_clone_delta_v + dv;
    }
    return 0;
}

// Clips a dab to a rectangle and hands its rows to the caller's procedures: rect first, then for
// each row the row procedure and the span procedure. Each of the three may be null and is then
// skipped. A null pen or clip is a quiet no-op that returns 0.
int32_t suite_for_all_pen_spans(const brush_def_record& brush, pen_header* pen, Point at,
                                Rect* clip, void* data, suite_rect_proc rect, suite_row_proc row,
                                suite_span_proc span, suite_thread_data_proc thread_data) {
    if (pen == nullptr || clip == nullptr) return 0;
    const int top = at.v - pen->hot_spot_v, left = at.h - pen->hot_spot_h;
    const int bottom = top + pen->height, right = left + pen->width;
    // The same area is kept twice, in picture coordinates here and in the dab's own below. A dab
    // 20 wide with its hot spot at 10, placed at column 5, starts at -5; a clip from column 0
    // gives clipped.left 0, local.left 5 and, with nothing cut on the right, spans of 15 pixels.
    Rect clipped{int16_t(std::max<int>(top, clip->top)), int16_t(std::max<int>(left, clip->left)),
                 int16_t(std::min<int>(bottom, clip->bottom)), int16_t(std::min<int>(right, clip->right))};
    Rect local{int16_t(clipped.top - top), int16_t(clipped.left - left), int16_t(clipped.bottom - top),
               int16_t(clipped.right - left)};
    const Point corner{int16_t(top), int16_t(left)};
    // Coverage follows the header directly, one byte per pixel and pen->width bytes per row with
    // no padding, which is what walk_row's address sum relies on.
    auto* coverage = reinterpret_cast<uint8_t*>(pen) + sizeof(pen_header);
    // Zero or negative when dab and clip share no column. When they share no row, the row loops
    // run no turns.
    const int count = local.right - local.left;
    // Rows that share no column with the clip hand no span.
    const auto walk_row = [&](int r, void* td) {
        if (row) row(short(r), td);
        if (span && count > 0) span(coverage + size_t(r) * size_t(pen->width) + size_t(local.left), short(count),
                                    local.left, short(r), td);
    };
    // Threads are used only if the caller can supply data per thread and the brush allows it. The
    // engine is looked up here, before any worker starts.
    const bool multicore = thread_data != nullptr && well_multicore_allowed(suite_engine().context, brush);
    if (thread_data == nullptr || !multicore) {
        // On a single thread a given thread_data is still called, once, so the callbacks see the
        // same kind of data on both roads. Without it they get the caller's pointer itself.
        void* td = thread_data ? thread_data(data) : data;
        if (rect) {
            // The procedure gets copies, so changing the rectangles does not change which rows and
            // columns are walked.
            Rect c = clipped, l = local;
            rect(&c, &l, corner, pen->hot_spot_h, pen->hot_spot_v, td);
        }
        for (int r = local.top; r < local.bottom; ++r) walk_row(r, td);
        return 0;
    }
    // The workers read the dab's coverage, the clip and the caller's
    // procedures and data (each thread its own from thread_data).
#pragma omp parallel
    {
        // Runs once in each worker, and so does rect below: both must bear being called at the
        // same time by several threads, and rect cannot be counted on to run just once per dab.
        void* td = thread_data(data);
        if (rect) {
            Rect c = clipped, l = local;
            rect(&c, &l, corner, pen->hot_spot_h, pen->hot_spot_v, td);
        }
#pragma omp for schedule(static)
        // Each row goes to exactly one thread, with no set order between threads, so a procedure
        // may not lean on the row above being finished. The loop ends with a barrier, so all rows
        // are done before the function returns.
        for (int r = local.top; r < local.bottom; ++r) walk_row(r, td);
    }
    return 0;
}

// Writes the offsets at which a dab must be repeated so that it wraps around a pattern's edges,
// and returns how many are valid: 9 for pattern kinds 1 to 3, else 1. The first is always the
// point itself; after a result of 1 the other eight entries are not set.
int wrap_around_visits(const EngineContext& host, void* target, Point offsets[9]) {
    offsets[0] = Point{0, 0};
    Picture::picture* p = static_cast<Picture::picture*>(target);
    if (p == nullptr) return 1;
    Picture::picture* dp = *host.main_drawing_picture;
    Picture::canvas* cv = *host.main_drawing_buffer;
    // A layer being painted takes its pattern settings and size from the canvas it belongs to.
    // Other targets are judged by their own.
    if (p == dp && cv != nullptr && p != static_cast<Picture::picture*>(cv)) p = cv;
    if (!p->is_pattern) return 1;
    const int W = p->width, H = p->height, s = p->pattern_shift;
    // (horizontal, vertical) offsets of the nine visits by pattern kind.
    int hv[9][2];
    switch (p->pattern_type) {
    case 1: {
        // Kind 1 is a straight grid: the point and its eight neighbours, one width or height away.
        const int t[9][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}, {-W, H}, {-W, 0}, {-W, -H}, {0, -H}, {W, -H}};
        std::copy(&t[0][0], &t[0][0] + 18, &hv[0][0]);
        break;
    }
    case 2: {
        // Kind 2 slides each row of copies sideways by the shift. With W 100, H 80 and s 30, the
        // copy below lies at (30, 80), the one above at (-30, -80), and those left and right stay
        // level at (-100, 0) and (100, 0).
        const int t[9][2] = {{0, 0}, {W, 0}, {W + s, H}, {s, H}, {-W + s, H}, {-W, 0}, {-W - s, -H}, {-s, -H},
                             {W - s, -H}};
        std::copy(&t[0][0], &t[0][0] + 18, &hv[0][0]);
        break;
    }
    case 3: {
        // Kind 3 slides columns instead: the copies to the right sit s lower and those to the left
        // s higher, while the ones straight above and below are not shifted.
        const int t[9][2] = {{0, 0}, {0, H}, {W, H + s}, {W, s}, {W, -H + s}, {0, -H}, {-W, -H - s}, {-W, -s},
                             {-W, H - s}};
        std::copy(&t[0][0], &t[0][0] + 18, &hv[0][0]);
        break;
    }
    default:
        // Other pattern kinds have no tour: the point alone.
        return 1;
    }
    // The tables list horizontal before vertical, but Point takes vertical first, hence the
    // swapped indexes.
    for (int i = 0; i < 9; ++i) offsets[i] = Point{int16_t(hv[i][1]), int16_t(hv[i][0])};
    return 9;
}

// Calls proc for each wrap-around copy in turn, with the moved point and, if the caller gave one,
// the moved 16.16 position (horizontal first). A null position is allowed and passed on as null.
int32_t enumerate_pattern_symmetries(const EngineContext& host, void* target, Point at,
                                     int* position, void* data, pattern_symmetry_proc proc) {
    if (proc == nullptr) return 0;
    Point offsets[9];
    const int n = wrap_around_visits(host, target, offsets);
    const int saved[2] = {position ? position[0] : 0, position ? position[1] : 0};
    for (int i = 0; i < n; ++i) {
        const Point p{int16_t(at.v + offsets[i].v), int16_t(at.h + offsets[i].h)};
        if (position) {
            // Counted from the saved values, not the last visit's, so neither earlier offsets nor
            // a change made by proc carries over. The factor lifts whole pixels to 16.16: an
            // offset of 100 adds 6553600.
            position[0] = saved[0] + offsets[i].h * 65536;
            position[1] = saved[1] + offsets[i].v * 65536;
        }
        proc(target, p, position, data);
    }
    // The caller's position comes back as it was.
    if (position) {
        position[0] = saved[0];
        position[1] = saved[1];
    }
    return 0;
}

// The same tour for callers that have only a fixed-point position. Here the position is required,
// and without it proc is not called at all. It too is restored at the end.
int32_t enumerate_pattern_symmetries_fixed(const EngineContext& host, void* target, int* position,
                                           void* data, pattern_symmetry_fixed_proc proc) {
    if (proc == nullptr || position == nullptr) return 0;
    Point offsets[9];
    const int n = wrap_around_visits(host, target, offsets);
    const int saved[2] = {position[0], position[1]};
    for (int i = 0; i < n; ++i) {
        position[0] = saved[0] + offsets[i].h * 65536;
        position[1] = saved[1] + offsets[i].v * 65536;
        proc(target, position, data);
    }
    position[0] = saved[0];
    position[1] = saved[1];
    return 0;
}

int32_t xqzGetBrushParams(const ActiveBrush& brush, BrushParams* out) {
    if (out == nullptr) return 0;
    const brush_state_record& s = brush.BSR;
    const brush_def_record& b = brush.bdef;
    const brush_def_record& d = b;
    out->cur_color = s.cur_color;
    out->bkg_color = s.bkg_color;
    out->paper_color = s.paper_color;
    out->grain = s.grain;
    out->draw_mode = int16_t(int8_t(s.span_mode));
    out->opacity = s.opacity;
    out->no_post_diffuse = s.post_diffuse_mode;
    // Read from the definition, whereas random_clone on the next line comes from the stroke's
    // state.
    out->clone_sample = b.clone_sample ? 1 : 0;
    out->random_clone = s.random_clone_source;
    out->radius_log = bs_fixed(b.radius_log);
    out->base_angle = bs_fixed(b.base_angle);
    out->thinness = bs_fixed(b.thinness);
    out->profile = b.profile;
    out->clone_type = b.clone_type;
    out->clone_flags = b.clone_flags;
    out->delta_angle = bs_fixed(b.delta_angle);
    out->min_angle = bs_fixed(b.min_angle);
    out->factor = bs_fixed(b.factor);
    out->rand_rad = bs_fixed(b.rand_rad);
    out->speckle_scale = bs_fixed(b.speckle_scale);
    out->scale_size = bs_fixed(b.scale_size);
    // Only the low 16 flag bits fit the field; higher ones do not reach the plug-in.
    out->behavior_flags = int16_t(b.behavior_flags & 0xFFFF);
    out->advance = bs_fixed(b.advance);
    out->min_advance = bs_fixed(b.min_advance);
    out->jitter = bs_fixed(b.jitter);
    out->h_jitter = bs_fixed(d.h_jitter);
    out->s_jitter = bs_fixed(d.s_jitter);
    out->v_jitter = bs_fixed(d.v_jitter);
    // The order is part of the contract: plug-ins find an animator by its index alone, so a new
    // one cannot be slipped in between.
    const int8_t animators[11] = {int8_t(b.radius_animator), d.jitter_animator, int8_t(b.grain_animator),
                                  int8_t(b.graduation_animator), int8_t(b.opacity_animator),
                                  int8_t(b.angle_animator), d.bleed_animator, d.resat_animator,
                                  int8_t(b.rank1_animator), int8_t(b.rank2_animator), int8_t(b.rank3_animator)};
    std::copy(animators, animators + 11, out->animators);
    out->clone_jitter_amount = b.clone_jitter_amount;
    out->clone_jitter_time_threshold = b.clone_jitter_time_threshold;
    out->njitter = b.njitter;
    // Stores what is left after resat as a 16-bit fraction: 0.25 gives 0.75 x 65536 = 49152. A
    // resat of 0 would give 65536, which 16 bits would wrap to 0, so it is set to 0xFFFF instead.
    out->resat_kept = b.resat <= 0.0f ? 0xFFFF : uint16_t(int32_t((1.0 - double(b.resat)) * 65536.0 + 0.5) & 0xFFFF);
    // Capped for the same reason: a bleed of 1 would need 65536, while 0.5 gives 32768.
    out->bleed = d.bleed >= 1.0f ? 0xFFFF : uint16_t(int32_t(double(d.bleed) * 65536.0 + 0.5));
    out->pressure_radius = b.pressure_radius ? 1 : 0;
    out->wet = b.wet ? 1 : 0;
    out->wet_fringe = bs_fixed(b.wet_fringe);
    out->post_diffuse = int16_t(b.post_diffuse);
    out->tapering_resat = b.tapering_resat ? 1 : 0;
    out->contact_angle = bs_fixed(b.contact_angle);
    out->bristle_scale = bs_fixed(b.bristle_scale);
    out->turn = bs_fixed(b.turn);
    out->stroke_type = b.stroke_type;
    return 0;
}

// The lambdas capture nothing, which is what lets them become plain function pointers. They look
// up the bound stroke when called, not now, so the table can be filled once, before any stroke
// exists, and serve every later one. The getters skip a null result pointer and still return 0.
void BrushEngine_xqzBrushInit(AIBrushSuite* suite) {
    if (suite == nullptr) return;
    AIBrushSuite& s = *suite;
    s.get_vector_proc = [](vector_proc* out) -> int32_t {
        if (out) *out = suite_stroke().binding.span;
        return 0;
    };
    s.set_vector_proc = [](vector_proc proc, int type) {
        return set_vector_proc(suite_stroke().binding, proc, type);
    };
    s.get_store_proc = [](store_proc* out) -> int32_t {
        if (out) *out = suite_stroke().binding.store;
        return 0;
    };
    // Replaces the store alone and leaves span and tile. A later set_vector_proc of any type but
    // kProcKeep overwrites it, so a plug-in wanting its own store sets it afterwards.
    s.set_store_proc = [](store_proc proc) -> int32_t {
        suite_stroke().binding.store = proc;
        return 0;
    };
    // Hands out the door in place of an engine procedure, since the plug-in may call it with its
    // own short tracking state.
    s.get_color_modify_proc = [](color_modify_proc* out) -> int32_t {
        if (out) *out = colour_door_of(*suite_engine().context.colormodifyproc);
        return 0;
    };
    // Undoes the door, so a plug-in that saves the current procedure and later restores it gives
    // the engine back its own, which then sees the full tracking state again.
    s.set_color_modify_proc = [](color_modify_proc proc) -> int32_t {
        *suite_engine().context.colormodifyproc = colour_behind(proc);
        return 0;
    };
    // The same exchange for the single location procedure; it is kept in locmodifyproc directly,
    // not reached through the engine's context.
    s.get_loc_modify_proc = [](suite_location_proc* out) -> int32_t {
        if (out) *out = locmodifyproc == jitter_location ? kLocationDoor : locmodifyproc;
        return 0;
    };
    s.set_loc_modify_proc = [](suite_location_proc proc) -> int32_t {
        locmodifyproc = proc == kLocationDoor ? jitter_location : proc;
        return 0;
    };
    s.get_general_procs = [](suite_first_proc* first, suite_next_proc* next,
                             suite_end_proc* end) -> int32_t {
        const stroke_context::plugin_procs& procs = suite_stroke().plugin;
        if (first) *first = procs.first_point;
        if (next) *next = procs.next_point;
        if (end) *end = procs.end;
        return 0;
    };
    // Replaces all three procedures at once; to change just one, a caller reads the others first
    // and passes them back.
    s.set_general_procs = [](suite_first_proc first, suite_next_proc next,
                             suite_end_proc end) -> int32_t {
        suite_stroke().plugin = {first, next, end};
        return 0;
    };
    s.get_pen_rect = [](pen_header* pen, Point at, Rect* r) -> int32_t {
        if (pen && r) get_pen_rect(pen, at, r);
        return 0;
    };
    s.set_wet_undo_context = [](void*) -> int32_t { return 0; };
    // The source may be null when nothing is being cloned from, and wraps is then false. The
    // deltas are cut to 16 bits on the way out.
    s.get_clone_info = [](void** source, short* dh, short* dv, bool* wraps) -> int32_t {
        const EngineContext& host = suite_engine().context;
        Picture::picture* src = *host.clone_source;
        if (source) *source = src;
        if (dh) *dh = short(*host.clone_delta_h);
        if (dv) *dv = short(*host.clone_delta_v);
        if (wraps) *wraps = src != nullptr && src->is_pattern;
        return 0;
    };
    // Answers the buffers of one thread slot. The sizes are written even when the index is out of
    // range, so a caller has to test the pointers, not the sizes.
    s.get_brush_buffers = [](uint32_t** clone_buffer, short* height, short* width,
                             uint32_t** composite, short* composite_width, short index) -> int32_t {
        const brush_engine& e = suite_engine();
        const brush_buffers& buffers = e.buffers;
        // A slot the engine has no buffer for answers null.
        const bool valid = index >= 0 && index < buffers.threads;
        if (clone_buffer)
            *clone_buffer = valid && buffers.clone_buffers ? buffers.clone_buffers[index] : nullptr;
        if (composite)
            *composite = valid && buffers.clone_composite_buffers
                             ? reinterpret_cast<uint32_t*>(buffers.clone_composite_buffers[index])
                             : nullptr;
        if (height) *height = e.pens.clone_buf_height;
        if (width) *width = e.pens.clone_buf_width;
        if (composite_width) *composite_width = e.pens.clone_buf_width;
        return 0;
    };
    // Returns null when the engine has no grain sampler at present, which the caller must check
    // before reading.
    s.brush_get_grain = [](short h, short v, short count) -> const unsigned char* {
        const grain_sampler grain = current_grain(suite_engine());
        return grain ? grain(h, v, count) : nullptr;
    };
    s.get_brush_radius = []() -> int32_t { return *suite_engine().context.cur_radius; };
    s.get_stroke_direction = []() -> int32_t { return *suite_engine().context.stroke_direc; };
    // Context and brush are taken from the same stroke, so the offsets written belong to the brush
    // that is painting.
    s.update_grain_offsets = [] {
        const stroke_context& stroke = suite_stroke();
        return update_grain_offsets(stroke.host, stroke.brush());
    };
    s.update_clone_offsets = [](Point at, bool per_dab) {
        const stroke_context& stroke = suite_stroke();
        return update_clone_offsets(stroke.engine, stroke.brush(), at, per_dab);
    };
    s.for_all_pen_spans = [](pen_header* pen, Point at, Rect* clip, void* data,
                             suite_rect_proc rect, suite_row_proc row, suite_span_proc span,
                             suite_thread_data_proc thread_data) {
        return suite_for_all_pen_spans(suite_stroke().brush(), pen, at, clip, data, rect, row, span,
                                       thread_data);
    };
    s.animation_start = [] { animation_start(suite_engine()); };
    s.get_animation_fraction = [](int animator, bool invert, float direction, int treatment,
                                  BrushTrackingState* state, int controller) -> int32_t {
        // A plug-in's state holds the leading fields only: the suite's engine,
        // not one the state would name.
        return get_animation_fraction(suite_engine(), suite_stroke().brush(), animator, invert,
                                      direction, treatment, state, controller);
    };
    // This entry and the other two well entries dereference the stroke's painting brush, so they
    // may be called only while the bound stroke has one.
    s.well_init = [](const Utility::BrushSavePnt* point, uint32_t colour, bool from_clone,
                     bool map_clone) {
        return well_init(*suite_stroke().painting, point, colour, from_clone, map_clone);
    };
    s.well_preproc = [](Point at, int radius, uint32_t well, float resat, float well_alpha,
                        BrushTrackingState* state) {
        stroke_context& stroke = suite_stroke();
        return well_preproc(stroke.engine, *stroke.painting, at, radius, well, resat, well_alpha, state);
    };
    // The alpha is passed by reference: the caller's own variable goes through to the engine's
    // procedure, which may change it.
    s.well_postproc = [](BrushTrackingState* state, float& well_alpha) {
        stroke_context& stroke = suite_stroke();
        return well_postproc(stroke.engine, *stroke.painting, state, well_alpha);
    };
    s.clone_sample_color = [](const Utility::BrushSavePnt* point) {
        return clone_sample_color(suite_stroke().state(), point);
    };
    s.enumerate_pattern_symmetries = [](void* picture, Point at, int* position, void* data,
                                        pattern_symmetry_proc proc) {
        return enumerate_pattern_symmetries(suite_engine().context, picture, at, position, data,
                                            proc);
    };
    s.enumerate_pattern_symmetries_fixed = [](void* picture, int* position, void* data,
                                              pattern_symmetry_fixed_proc proc) {
        return enumerate_pattern_symmetries_fixed(suite_engine().context, picture, position, data,
                                                  proc);
    };
    // Also needs a painting brush on the bound stroke, because its state and definition are read
    // straight from it.
    s.xqzGetBrushParams = [](BrushParams* out) {
        return xqzGetBrushParams(*suite_stroke().painting, out);
    };
    s.xqzGetPictureUpdateProc = [](suite_update_proc* out) -> int32_t {
        if (out) *out = suite_engine().slots.updateproc;
        return 0;
    };
    // The update procedure lives in the engine's slots, not in the stroke, so it stays set after
    // the stroke's binding ends; a plug-in that replaces it should first fetch the old one and put
    // it back.
    s.xqzSetPictureUpdateProc = [](suite_update_proc proc) -> int32_t {
        suite_engine().slots.updateproc = proc;
        return 0;
    };
}

} // namespace Zantiq::Orvella::Brush
