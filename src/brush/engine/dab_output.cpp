#include "brush/engine/dab_output.h"
#include "brush/engine/engine_state.h"

#include "brush/engine/dab_batch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_random_data.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/dab_batch.h"
#include "brush/engine/dynamic_stamps.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/hose_placement.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "platform/classic/quickdraw.h"
#include "utility/fixed.h"
#include "utility/hls.h"

namespace Zantiq::Orvella::Brush {

location_proc locmodifyproc = nullptr;

void clear_stroke_services() {
    StrokeDynamics::set(nullptr);
    RakeStrokes::set(nullptr);
    WetStrokes::set(nullptr);
    locmodifyproc = nullptr;
}

namespace {

int32_t dab_round(double v) { return int32_t(std::trunc(v * 65536.0 + 0.5)); }

// The animation fraction of a property (16.16, 1.0 without an animation).
int32_t fraction_of(const stroke_context& stroke, const brush_def_record& b, int animator,
                    int32_t invert_bit, float direction, int treatment, BrushTrackingState* state,
                    int controller) {
    const bool invert = (b.behavior_flags & invert_bit) != 0;
    return StrokeDynamics::get().animation_fraction(stroke, b, animator, invert, direction,
                                                    treatment, state, controller);
}

// A step of `steps` for a 16.16 fraction, rounded and kept in range.
int step_of(int32_t f, int steps) {
    if (steps <= 1) return 0;
    const int64_t scaled = int64_t(std::trunc(f / 65536.0 * ((steps - 1) * 65536.0)));
    return int(std::clamp<int64_t>((scaled + 0x8000) >> 16, 0, steps - 1));
}

bool pen_table_applies(const brush_def_record& b, const built_pen_set& pens) {
    if (b.stroke_type == 3) return false;
    return pens.pen_vector != nullptr && pens.nvector > 0;
}

// log2 of the sub-pixel steps per axis (1, 2, 4 or 8).
int edge_shift(int steps) {
    switch (steps) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
    }
}

// v modulo s (above 0) rounded toward minus infinity, 0 to s - 1; for the
// usual phase counts, powers of two, without a division.
int floor_mod(int64_t v, int s) {
    if ((s & (s - 1)) == 0) return int(v & (s - 1));
    return int(((v % s) + s) % s);
}

int32_t truncated_product(int32_t m, int32_t component) {
    return int32_t(std::trunc(m / 65536.0 * component));
}

// How long one pixel of travel in the direction is in the dab's own frame
// (`m`: the current dab's backward matrix).
int32_t direction_factor(const int32_t* m, int dir_x, int dir_y) {
    return Utility::FixedVectorLength(truncated_product(m[0], dir_x) + truncated_product(m[2], dir_y),
                             truncated_product(m[3], dir_y) + truncated_product(m[1], dir_x));
}

int32_t advance_of(const stroke_context& stroke, int dir_x, int dir_y) {
    const int32_t n = direction_factor(stroke.engine.backwards, dir_x, dir_y);
    const brush_def_record& b = stroke.brush();
    return int32_t(std::trunc(n / 65536.0 * dab_round(b.advance)));
}

// The spacing for an advance, at least "min-advance". A spacing of 0 (no
// advance and no minimum, or no radius) would never end a segment's walk:
// such dabs are laid one pixel apart.
int32_t spacing_of_advance(const stroke_context& stroke, int32_t a,
                           const IDynamicDab* dab = nullptr) {
    const brush_def_record& b = stroke.brush();
    const int32_t radius = *stroke.host.cur_radius;
    int32_t s;
    if (dab) {
        // A dynamic dab spaces its stamps by its own current radius.
        const float r = dab->GetCurrentRadius(0.5f * b.advance, float(radius / 65536.0));
        s = int32_t(std::trunc(a / 65536.0 * double(dab_round(r))));
    } else {
        s = int32_t(std::trunc(radius / 65536.0 * a));
    }
    const int32_t floored = std::max(s, dab_round(b.min_advance));
    return floored > 0 ? floored : 0x10000;
}

// The pen of a dynamic stamp for `fraction` along the segment, its speckles
// composed into its single dab, or null (no stamp); moves P to the dab's
// stamp centre when the dab places its stamps itself. The caller disposes
// of the pen.
aa_pen* dynamic_stamp_pen(const stroke_context& stroke, const IDynamicDab& dab,
                          BrushTrackingState* state, int32_t fraction, int32_t* P) {
    const brush_def_record& b = stroke.brush();
    const brush_def_extras& extras = stroke.engine.bdef_extras;
    const built_pen_set& pens = stroke.engine.pens;
    const float t = float(fraction / 65536.0);
    if (dab.OffsetDynamicStamp()) {
        float cx = 0, cy = 0;
        dab.GetDynamicStampBoundingBoxCenter(t, cx, cy);
        if (!std::isfinite(cx) || !std::isfinite(cy)) return nullptr;
        P[0] = dab_round(cx);
        P[1] = dab_round(cy);
    }
    float r = 0;
    dab.GetDynamicStampRadius(t, r);
    const double size = fraction_of(stroke, b, b.radius_animator, kBehaviorSizeInvert,
                                    b.direction_size, 0, state, 2) /
                        65536.0;
    double R = r * (b.min_radius_fraction + (1 - b.min_radius_fraction) * size);
    // Room for the speckles at the stamp's rim.
    R += double(b.radius) * dab.GetSpeckleRelativeRadius() * extras.speckle_thickness *
         (1 + extras.speckle_thickness_clumpiness);
    R = std::min(R, 2.0 * double(BrushToolHost::get().max_brush_radius()));
    if (!(R > 0) || !std::isfinite(R)) return nullptr;
    int32_t Ri = int32_t(std::trunc(R * 65536.0 + 0.5));
    if (StrokeDynamics::get().use_pixel_well(b)) {
        // The stamp must fit the pixel well's buffers.
        Ri = std::min(Ri, (pens.clone_buf_height / 2 - 1) * 65536);
        Ri = std::min(Ri, (pens.clone_buf_width / 2 - 1) * 65536);
        if (Ri <= 0) return nullptr;
    }
    int32_t bytes = 0;
    aa_pen* pen = allocate_aa_pen(b, Ri, 0x10000, 0x10000, 1, bytes);
    if (pen == nullptr || pen->dab[0] == nullptr) {
        dispose_aa_pen(pen);
        return nullptr;
    }
    pen->radius = Ri;
    pen->profile = int16_t(b.profile);
    pen->phases = 1;
    // The brush has no speckle thickness expression: the speckles keep
    // their full thickness.
    render_dynamic_stamp(stroke.engine, b, dab, dab_bytes(pen->dab[0]), Ri / 65536.0, size, 1.0, fraction);
    return pen;
}

// The dab's colour: sampled from the clone source when the brush says so
// (false when there is none), the location jitter, then the colour
// variability in HSV or RGB, the dab colour following; `rgb_keeps_hsv`
// recomputes the HSV colour after an RGB change too.
bool vary_dab_colour(const stroke_context& stroke, BrushTrackingState* state, int32_t* P,
                     bool rgb_keeps_hsv) {
    const brush_def_record& b = stroke.brush();
    EngineContext& context = stroke.host;
    brush_state_record& bsr = stroke.state();
    const variability_procs procs = dab_variability(stroke);
    const color_modify_proc colour = procs.colour;
    bool sampled = false;
    if (b.clone_sample) {
        if (*context.clone_source == nullptr ||
            !StrokeDynamics::get().clone_sample_color(stroke, P))
            return false;
        sampled = true;
        if (colour && colour(kCMPIsActive, state, nullptr) && colour(kCMPWorksInHSV, state, nullptr))
            *context.current_hsv = Utility::RGBToHSV(CPixel(*context.current_rgb)).value;
    }
    if (procs.location) procs.location(P, state);
    if (colour && colour(kCMPWorksInHSV, state, nullptr)) {
        uint32_t hsv = *context.current_hsv;
        if (colour(kCMPModify, state, &hsv)) {
            *context.current_hsv = hsv;
            *context.current_rgb = Utility::hsv2rgb(CPixel(hsv)).value;
            bsr.cur_color = *context.current_rgb;
        }
    } else if (colour) {
        uint32_t rgb = *context.current_rgb;
        if (colour(kCMPModify, state, &rgb)) {
            *context.current_rgb = rgb;
            bsr.cur_color = rgb;
            if (rgb_keeps_hsv) *context.current_hsv = Utility::RGBToHSV(CPixel(rgb)).value;
        }
    }
    if (!sampled) EngineColourHost::get().printable_color_check(&bsr);
    return true;
}

// Clips the dab at `at` to the picture and stores it with the stroke's
// method binding: colour through its store, depth through its depth store.
// False when the dab misses the picture.
bool store_dab_at(stroke_context& stroke, Picture::picture* target, Point at, int32_t* position, pen_header* dab,
                  Rect* clipped) {
    if (target == nullptr || dab == nullptr) return false;
    const int top = at.v - dab->hot_spot_v, left = at.h - dab->hot_spot_h;
    const int bottom = top + dab->height, right = left + dab->width;
    if (!(top < target->height && bottom > 0 && left < target->width && right > 0)) return false;
    *clipped = {int16_t(std::max(top, 0)), int16_t(std::max(left, 0)),
                int16_t(std::min<int>(bottom, target->height)),
                int16_t(std::min<int>(right, target->width))};
    const int16_t z_mask = stroke.brush().z_drawing_mask;
    method_binding& binding = stroke.binding;
    const bool depth = binding.depth_span != nullptr && target->depth_db.valid() && (z_mask & 2);
    const bool colour = !depth || (z_mask & 1);
    brush_state_record& s = stroke.state();
    s.dab_x = position[0];
    s.dab_y = position[1];
    StrokeRandomSeeds& seeds = stroke.engine.random_seeds;
    s.stroke_seed = seeds.stroke_seed();
    s.dab_number = seeds.next_dab_number();
    // The dab's colour and depth are one atomic region of the paint surface:
    // a dab that loses any read or write counts once for the stroke.
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    surface.begin_atomic();
    if (colour && binding.store) binding.store(stroke, dab, at, position, target, &s);
    if (depth && binding.depth_store) binding.depth_store(stroke, dab, at, position, target, &s);
    surface.end_atomic();
    return true;
}

void sd_proc(stroke_context& stroke, Picture::picture* target, Point at, int32_t* position, int16_t, pen_header* dab) {
    Rect clipped;
    Rect* const touched = stroke.engine.dab_touched;
    if (!store_dab_at(stroke, target, at, position, dab, &clipped) || touched == nullptr) return;
    Rect& t = *touched;
    t = UnitedRects(t, clipped);
}

} // namespace

int32_t dab_spacing(const stroke_context& stroke, int dir_x, int dir_y) {
    return spacing_of_advance(stroke, advance_of(stroke, dir_x, dir_y));
}

void output_next_point(stroke_context& stroke, const IDynamicDab* dab, int copy, StrokeParams& params,
                       StructuredCloneParams& clone, int& remaining, int dir_x, int dir_y, int d_pressure,
                       int d_velocity, int d_tilt, int d_bearing, int d_wheel, int d_rotation) {
    stroke_copy_state& me = stroke.copies[copy];
    const brush_def_record& b = stroke.brush();
    int32_t a = advance_of(stroke, dir_x, dir_y);
    const int32_t s = spacing_of_advance(stroke, a, dab);
    if (!me.phase_init) {
        // The first dab after the first point lies one spacing away.
        me.phase = s;
        me.phase_init = true;
    }
    Utility::BrushSavePnt& p = me.last_point;
    if (remaining == 0 && b.continuous_time_deposition) {
        BrushTrackingState resting = stroke.track(&p, me.last_v, dir_x, dir_y);
        output_point(stroke, dab, copy, &resting, params, clone, 0x10000);
        me.phase = s;
        return;
    }
    if (remaining < me.phase) return;
    // A phase left at or below 0 (a plug-in took over the spacing) restarts
    // at one spacing; the walk must move forward.
    if (me.phase <= 0) me.phase = s;
    const int r0 = remaining;
    // The segment's dabs are painted together per tile when the brush allows
    // and there are several of them (by the spacing at the segment's start).
    DabBatch batch(stroke, int64_t(remaining) - me.phase >= s);
    const built_pen_set& pens = stroke.engine.pens;
    for (;;) {
        const double f = me.phase / 65536.0;
        p.x += int32_t(std::trunc(dir_x * f));
        p.y += int32_t(std::trunc(dir_y * f));
        p.pressure += int32_t(std::trunc(d_pressure * f));
        p.tilt += int32_t(std::trunc(d_tilt * f));
        p.bearing += int32_t(std::trunc(d_bearing * f));
        p.rotation += int32_t(std::trunc(d_rotation * f));
        p.wheel += int32_t(std::trunc(d_wheel * f));
        // Many dabs along a long segment add up past 32 bits.
        me.last_v = int32_t(std::clamp<int64_t>(
            int64_t(me.last_v) + d_velocity, INT32_MIN, INT32_MAX));
        BrushTrackingState state = stroke.track(&p, me.last_v, dir_x, dir_y);
        // Where along the segment this dab lies, its own step included.
        output_point(stroke, dab, copy, &state, params, clone,
                     0x10000 -
                         int32_t(std::trunc(double(remaining - me.phase) /
                                            r0 * 65536.0)));
        int32_t next = s;
        if (pens.n_ang_steps > 1) {
            a = advance_of(stroke, dir_x, dir_y);
            next = spacing_of_advance(stroke, a, dab);
        } else if (pens.n_rad_steps > 1) {
            next = spacing_of_advance(stroke, a, dab);
        }
        remaining -= me.phase;
        me.phase = next;
        if (next > remaining) break;
    }
}

aa_pen* evaluate_pen(const stroke_context& stroke, stroke_copy_state& copy,
                     BrushTrackingState* state) {
    const brush_def_record& b = stroke.brush();
    brush_engine& e = stroke.engine;
    const built_pen_set& pens = e.pens;
    const bool table = pen_table_applies(b, pens);
    int size = 0, angle = 0, squeeze = 0;
    if (!(table && pens.n_rad_steps == 1)) {
        const int32_t f = fraction_of(stroke, b, b.radius_animator, kBehaviorSizeInvert,
                                      b.direction_size, 0, state, 2);
        if (table) {
            size = step_of(f, pens.n_rad_steps);
        } else {
            *stroke.host.cur_radius = dab_round(
                (b.min_radius_fraction + f / 65536.0 * (1 - b.min_radius_fraction)) * b.radius);
        }
    }
    if (table && pens.n_ang_steps > 1) {
        if (b.angle_animator == 3 && state->dir_x == 0 && state->dir_y == 0) return nullptr;
        const int32_t f = fraction_of(stroke, b, b.angle_animator, kBehaviorAngleInvert,
                                      b.direction_angle, 3, state, 3);
        angle = step_of(f, pens.n_ang_steps);
    }
    if (table && pens.n_squeeze_steps > 1) {
        const double tilt =
            copy.smoother.GetSmoothPointParam(state->point->tilt / 65536.0);
        const double mapped = EngineToolHost::get().mapped_tilt(tilt);
        squeeze = std::clamp(int(std::trunc(mapped * (pens.n_squeeze_steps - 1))), 0,
                             pens.n_squeeze_steps - 1);
    }
    if (!table) {
        std::copy(e.pdef_backwards, e.pdef_backwards + 4, e.backwards);
        return nullptr;
    }
    const int64_t index =
        (int64_t(pens.n_ang_steps) * squeeze + angle) * pens.n_rad_steps + size;
    if (index < 0 || index >= pens.nvector) return nullptr;
    aa_pen* pen = pens.pen_vector[index];
    if (pen && pens.n_ang_steps > 1) std::copy(pen->inverse, pen->inverse + 4, e.backwards);
    return pen;
}

void aa_brush_coerce(const int32_t* position, aa_pen* pen, Point* pixel, pen_header** dab) {
    const int s = std::clamp<int>(pen->phases, 1, kMaxPhases);
    const int64_t X = int64_t(std::floor(position[0] / 65536.0 * s + 0.5));
    const int64_t Y = int64_t(std::floor(position[1] / 65536.0 * s + 0.5));
    const int shift = edge_shift(s);
    pixel->h = int16_t(X >> shift);
    pixel->v = int16_t(Y >> shift);
    // Floor modulo: a position left of or above the origin still picks a phase.
    const int mx = floor_mod(X, s), my = floor_mod(Y, s);
    Handle h = pen->dab[mx + s * my];
    *dab = h ? dab_header(h) : nullptr;
}

void sww_proc(stroke_context& stroke, Picture::picture* target, Point at, int32_t* position, int16_t flag,
              pen_header* dab) {
    Rect clipped;
    if (!store_dab_at(stroke, target, at, position, dab, &clipped)) return;
    // A batched dab is shown once it is painted, after those before it.
    DabBatch* batch = stroke.host.dab_batch;
    if (batch != nullptr && batch->pending())
        batch->defer_update(clipped, flag);
    else
        EngineStrokeHost::get().output_point_update(&clipped, flag, false);
}

void store_with_wrap(stroke_context& stroke, pen_header* dab, int32_t* position, Point pixel, int16_t flag) {
    Picture::picture* target = *stroke.host.main_drawing_picture;
    StrokeDynamics::get().enumerate_pattern_symmetries(stroke, target, pixel, position, flag, dab, sww_proc);
}

void dab_max_rect(const built_pen_set& pens, const brush_def_record& brush, Rect* r, int16_t right,
                  int16_t bottom) {
    if (brush.stroke_type == 3 || pens.nvector < 1 || !pens.pen_vector) {
        *r = {0, 0, bottom, right};
        return;
    }
    bool any = false;
    Rect u = {0, 0, 0, 0};
    for (int i = 0; i < pens.nvector; ++i) {
        const aa_pen* pen = pens.pen_vector[i];
        if (!pen) continue;
        const int n = std::clamp<int>(pen->phases, 1, kMaxPhases);
        for (int k = 0; k < n * n; ++k) {
            if (!pen->dab[k]) continue;
            const pen_header& h = *dab_header(pen->dab[k]);
            const Rect d = {int16_t(-h.hot_spot_v), int16_t(-h.hot_spot_h),
                            int16_t(h.height - h.hot_spot_v), int16_t(h.width - h.hot_spot_h)};
            if (!any) {
                u = d;
                any = true;
            } else {
                u = UnitedRects(u, d);
            }
        }
    }
    *r = u;
}

namespace {

constexpr int kImageHoseStroke = 3;
constexpr int kSequentialAnimator = 11;

// A rank's value for the placement: the sequential marker, or its
// animator's fraction (an exact 1.0 lowered to 65535).
int32_t hose_rank_value(const stroke_context& stroke, const brush_def_record& b, int animator,
                        int32_t invert_bit, BrushTrackingState* state) {
    if (animator == kSequentialAnimator) return kSequentialRank;
    return std::min<int32_t>(
        fraction_of(stroke, b, animator, invert_bit, b.direction_rank, 0, state, 0), 65535);
}

// One image-hose dab: the current nozzle's item for the dab's ranks, sized
// by the brush's radius against the item's and turned by its angle, stamped
// at P and queued for redraw.
void hose_output_point(const stroke_context& stroke, BrushTrackingState* state,
                       StructuredCloneParams& clone, const int32_t* P) {
    const brush_def_record& b = stroke.brush();
    if (clone.source == nullptr) return;
    const int32_t r1 = hose_rank_value(stroke, b, b.rank1_animator, 0x00020000, state);
    const int32_t r2 = hose_rank_value(stroke, b, b.rank2_animator, 0x00040000, state);
    const int32_t r3 = hose_rank_value(stroke, b, b.rank3_animator, 0x00080000, state);
    const double f = fraction_of(stroke, b, b.radius_animator, kBehaviorSizeInvert,
                                 b.direction_size, 0, state, 2) /
                     65536.0;
    const int divisor = (clone.item_width + clone.item_height) / 2;
    int32_t scale = 65536;
    if (divisor >= 1) {
        const double s = 2.0 * b.radius * (b.min_radius_fraction + (1.0 - b.min_radius_fraction) * f) / divisor;
        if (std::isfinite(s)) scale = int32_t(std::clamp(s * 65536.0, 1.0, 2147483647.0));
    }
    const double af =
        fraction_of(stroke, b, b.angle_animator, 0x00000800, b.direction_angle, 0, state, 3) /
        65536.0;
    double radians = double(b.base_angle) + double(b.delta_angle) * af;
    if (std::fabs(b.min_angle) > 1e-4) radians = std::round(radians / b.min_angle) * b.min_angle;
    const double turns = radians / (2.0 * 3.14159265358979323846);
    const int angle = int(int64_t(std::floor(turns * 65536.0 + 0.5)) & 0xFFFF);
    Picture::picture* target = *stroke.host.main_drawing_picture;
    // On a wrap-around pattern the item is stamped at each of its copies in
    // the neighbouring tiles too; the copies show the dab's own item, so only
    // the first visit steps a sequence.
    Point offsets[9];
    const int visits = wrap_around_visits(stroke.host, target, offsets);
    for (int i = 0; i < visits; ++i) {
        const int32_t at[2] = {
            int32_t(std::clamp<int64_t>(int64_t(P[0]) + int64_t(offsets[i].h) * 65536, INT32_MIN, INT32_MAX)),
            int32_t(std::clamp<int64_t>(int64_t(P[1]) + int64_t(offsets[i].v) * 65536, INT32_MIN, INT32_MAX))};
        Rect out = {0, 0, 0, 0};
        if (structured_clone_store(stroke.engine, *stroke.painting, target, at, r1, r2, r3, angle, scale, &out,
                                   i == 0, clone) &&
            out.bottom > out.top)
            EngineStrokeHost::get().output_point_update(&out, 1, false);
    }
}

// The colour words a dab's variability works on, put back when the dab is
// done, whichever way it ends.
class DabColoursKept {
public:
    DabColoursKept(brush_state_record& bsr, EngineContext& context)
        : bsr_(bsr), context_(context), colour_(bsr.cur_color), hsv_(*context_.current_hsv),
          rgb_(*context_.current_rgb) {}
    ~DabColoursKept() {
        bsr_.cur_color = colour_;
        *context_.current_hsv = hsv_;
        *context_.current_rgb = rgb_;
    }
    DabColoursKept(const DabColoursKept&) = delete;
    DabColoursKept& operator=(const DabColoursKept&) = delete;

private:
    brush_state_record& bsr_;
    EngineContext& context_;
    const uint32_t colour_, hsv_, rgb_;
};

} // namespace

void output_point(stroke_context& stroke, const IDynamicDab* dynamic, int copy, BrushTrackingState* state,
                  StrokeParams& params, StructuredCloneParams& clone, int fraction) {
    const brush_def_record& b = stroke.brush();
    brush_state_record& bsr = stroke.state();
    Utility::BrushSavePnt* point = state->point;
    EngineContext& context = stroke.host;
    const bool shifted = params.replaying && params.playback;
    if (shifted) {
        point->x += params.ox;
        point->y += params.oy;
    }
    // Variability works on copies: the colours come back after the dab.
    const DabColoursKept colours(bsr, context);

    int32_t P[2] = {point->x, point->y};
    aa_pen* pen = dynamic ? dynamic_stamp_pen(stroke, *dynamic, state, fraction, P)
                          : evaluate_pen(stroke, stroke.copies[copy], state);
    // An image-hose dab stamps a nozzle item: it needs no pen.
    bool paint = pen != nullptr || b.stroke_type == kImageHoseStroke;
    if (paint && b.stroke_type != kImageHoseStroke) *context.cur_radius = pen->radius;

    if (paint) {
        if (params.replaying && (!params.playback || b.stroke_type == 1)) {
            const color_modify_proc colour = dab_variability(stroke).colour;
            P[0] += int32_t(std::trunc(double(*context.cur_radius) * params.px / 65536.0));
            P[1] += int32_t(std::trunc(double(*context.cur_radius) * params.py / 65536.0));
            if ((colour && colour(kCMPIsActive, state, nullptr)) || b.clone_sample) bsr.cur_color = params.color;
        } else {
            paint = vary_dab_colour(stroke, state, P, false);
        }
    }

    if (paint) {
        const int32_t g = fraction_of(stroke, b, b.grain_animator, kBehaviorGrainInvert,
                                      b.direction_grain, 0, state, 8);
        set_brush_state_grain(b, bsr,
                              int32_t(std::trunc(double(g) * dab_round(b.grain) / 65536.0)));
        const int32_t o = fraction_of(stroke, b, b.opacity_animator, kBehaviorOpacityInvert,
                                      b.direction_opacity, 0, state, 7);
        set_brush_state_opacity(bsr,
                                int32_t(std::trunc(double(o) * dab_round(b.opacity) / 65536.0)));
        const int32_t d = fraction_of(stroke, b, b.depth_animator, kBehaviorDepthInvert,
                                      b.direction_depth, 0, state, 12);
        bsr.depth = int32_t(std::trunc(double(d) * dab_round(b.depth) / 65536.0));
        bsr.depth_88 = uint16_t((uint32_t(bsr.depth) >> 8) & 0xFFFF);
    }

    if (paint && b.stroke_type == kImageHoseStroke) hose_output_point(stroke, state, clone, P);
    if (paint && b.stroke_type != kImageHoseStroke) {
        Point at;
        pen_header* dab = nullptr;
        aa_brush_coerce(P, pen, &at, &dab);
        IStrokeDynamics& dynamics = StrokeDynamics::get();
        const bool pixel_well = dynamics.use_pixel_well(b);
        const bool depth_well = dynamics.use_pixel_well_depth(stroke.host, b);
        if (pixel_well) {
            dynamics.pixel_well_preproc(stroke, copy, at, dab);
        } else {
            dynamics.well_preproc(stroke, at, *context.cur_radius,
                                  *context.last_dab_color, stroke.copies[copy].resat,
                                  stroke.copies[copy].resat_alpha, state);
        }
        if (depth_well) dynamics.pixel_well_depth_preproc(stroke, copy, at, dab);
        store_with_wrap(stroke, dab, P, at, 1);
        if (pixel_well) {
            dynamics.pixel_well_postproc(stroke, copy, at, dab);
        } else {
            *context.last_dab_color = dynamics.well_postproc(
                stroke, state, stroke.copies[copy].resat_alpha, *context.last_dab_color);
        }
        if (depth_well) dynamics.pixel_well_depth_postproc(stroke, copy, at, dab);
    }
    if (dynamic) dispose_aa_pen(pen);

    if (shifted) {
        point->x -= params.ox;
        point->y -= params.oy;
    }
}

void dab_of_paint(stroke_context& stroke, int32_t* position, Rect* touched, int size, int angle,
                  int grain, int opacity, int /*rank1*/, int /*rank2*/, int /*rank3*/,
                  bool /*keep_angle*/, StructuredCloneParams& /*clone*/) {
    // A single dab (the auto-painters' and the effects' entry) is a stroke of
    // its own: it paints with the brush of the stroke it is handed, which is
    // bound for the brush suite while it paints, as a stroke's points are.
    const SuiteBinding bound(stroke);
    const brush_def_record& b = stroke.brush();
    brush_state_record& bsr = stroke.state();
    brush_engine& e = stroke.engine;
    const built_pen_set& pens = e.pens;
    EngineContext& context = stroke.host;
    // The colours the dab's variability changes come back after it.
    const DabColoursKept colours(bsr, context);
    const int16_t px = int16_t(std::floor(position[0] / 65536.0 + 0.5));
    const int16_t py = int16_t(std::floor(position[1] / 65536.0 + 0.5));
    *touched = {py, px, py, px};

    aa_pen* pen = nullptr;
    if (pen_table_applies(b, pens)) {
        const int s = step_of(size, pens.n_rad_steps), a = step_of(angle, pens.n_ang_steps);
        const int64_t index = int64_t(s) + int64_t(pens.n_rad_steps) * a;
        if (index < pens.nvector) pen = pens.pen_vector[index];
        if (pen) *context.cur_radius = pen->radius;
    } else {
        *context.cur_radius =
            dab_round(b.radius * (b.min_radius_fraction + (1 - b.min_radius_fraction) * size / 65536.0));
    }
    int32_t P[2] = {position[0], position[1]};
    bool paint = vary_dab_colour(stroke, nullptr, P, true);

    set_stroke_state(stroke);
    Picture::picture* target = *context.main_drawing_picture;
    const bool layer = target != nullptr && target != *context.main_drawing_buffer;
    bsr.transparent_target = layer && !*context.preserve_transparency;
    bsr.pick_up_underlying = layer && *context.pick_up_underlying;
    store_brush_state_grain(bsr, int32_t(std::trunc(double(dab_round(b.grain)) * grain / 65536.0)));
    set_brush_state_opacity(bsr,
                            int32_t(std::trunc(double(dab_round(b.opacity)) * opacity / 65536.0)));
    bsr.depth = dab_round(b.depth);
    bsr.depth_88 = uint16_t((uint32_t(bsr.depth) >> 8) & 0xFFFF);
    if (b.pen_type >= 41 && b.pen_type <= 45 && b.stroke_type != 3)
        WetStrokes::get().prepare_wet_database(target, b.pen_type);

    if (paint && pen != nullptr && b.stroke_type != 3) {
        Point at;
        pen_header* dab = nullptr;
        aa_brush_coerce(P, pen, &at, &dab);
        if (dab) get_pen_rect(dab, at, touched);
        *context.replaying_stroke = true;
        IStrokeDynamics& w = StrokeDynamics::get();
        const bool pixel_well = w.use_pixel_well(b);
        const bool depth_well = w.use_pixel_well_depth(context, b);
        if (pixel_well) {
            w.pixel_well_init(stroke, at, 0, 0);
            w.pixel_well_preproc(stroke, 0, at, dab);
        }
        if (depth_well) {
            w.pixel_well_depth_init(stroke, at, 0, 0);
            w.pixel_well_depth_preproc(stroke, 0, at, dab);
        }
        e.dab_touched = touched;
        w.enumerate_pattern_symmetries(stroke, target, at, P, 1, dab, sd_proc);
        e.dab_touched = nullptr;
        if (pixel_well) w.pixel_well_postproc(stroke, 0, at, dab);
        if (depth_well) w.pixel_well_depth_postproc(stroke, 0, at, dab);
        *context.replaying_stroke = false;
    }
}

namespace {

struct named_variability_procs {
    color_modify_proc hsv = nullptr, rgb = nullptr, gradient = nullptr, color_set = nullptr;
    color_modify_proc gradation = nullptr;
    location_proc jitter_location = nullptr;
};
named_variability_procs g_variability_procs;

} // namespace

void register_color_proc(const char* name, color_modify_proc proc) {
    const std::string_view n(name);
    named_variability_procs& v = g_variability_procs;
    if (n == "jitter_hsvcolor") v.hsv = proc;
    else if (n == "jitter_rgbcolor") v.rgb = proc;
    else if (n == "jitter_gradient") v.gradient = proc;
    else if (n == "jitter_color_set") v.color_set = proc;
    else if (n == "gradation_color") v.gradation = proc;
}

void register_location_proc(const char* name, location_proc proc) {
    if (std::string_view(name) == "jitter_location") g_variability_procs.jitter_location = proc;
}

namespace {

// The standard colour procedure for brush `b` (`standard`, its variability
// type's) and the one its dabs run (`colour`: the gradation along an
// expression when the type's is not active), starting from `current`, kept
// for a type without a procedure of its own. `probe` is the state the type's
// procedure is asked with (null: the owner's brush).
struct standard_colour_choice {
    color_modify_proc standard, colour;
};
standard_colour_choice choose_standard_colour(const brush_def_record& b, color_modify_proc current,
                                              BrushTrackingState* probe) {
    const named_variability_procs& v = g_variability_procs;
    color_modify_proc colour = current;
    switch (b.color_variability_type) {
    case 0: colour = v.hsv; break;
    case 1: colour = v.rgb; break;
    case 2: colour = v.gradient; break;
    case 3: colour = v.color_set; break;
    default: break;
    }
    const color_modify_proc standard = colour;
    if (colour == nullptr || !colour(kCMPIsActive, probe, nullptr)) {
        const bool grades = b.graduation_animator != 1 ||
                            b.audio.color.isOn() ||
                            b.graduation_jitter > 0;
        colour = grades ? v.gradation : nullptr;
    }
    return {standard, colour};
}

} // namespace

bool is_standard_colour(color_modify_proc proc) {
    const named_variability_procs& v = g_variability_procs;
    return proc == nullptr || proc == v.hsv || proc == v.rgb || proc == v.gradient ||
           proc == v.color_set || proc == v.gradation;
}

void set_standard_store_level_procs(brush_engine& e, const ActiveBrush& owners_brush) {
    // The brush panels call this when a colour or placement setting of the
    // owner's current brush changed.
    const brush_def_record& b = owners_brush.bdef;
    locmodifyproc = b.jitter > 0 ? g_variability_procs.jitter_location : nullptr;
    color_modify_proc& colour = *e.context.colormodifyproc;
    // Whether the standard procedure varies is asked of `e` and that brush.
    BrushTrackingState probe = brush_only_state(e, owners_brush);
    const standard_colour_choice chosen = choose_standard_colour(b, colour, &probe);
    *e.context.standard_colormodifyproc = chosen.standard;
    colour = chosen.colour;
    e.slots.updateproc = engine_draw_picture;
    EngineColourHost::get().color_variability_changed();
}

variability_procs dab_variability(const EngineContext& host, const ActiveBrush& brush,
                                  bool handed) {
    variability_procs procs{*host.colormodifyproc, locmodifyproc};
    // The slots hold what was chosen for the owner's brush; a procedure a
    // plug-in installed there stays for every brush. The jitter follows the
    // painting brush's own setting, however its variant was chosen.
    const brush_def_record& b = brush.bdef;
    const location_proc jitter = g_variability_procs.jitter_location;
    if (procs.location == nullptr || procs.location == jitter)
        procs.location = b.jitter > 0 ? jitter : nullptr;
    if (!handed) return procs;
    if (is_standard_colour(procs.colour)) {
        BrushTrackingState probe;
        probe.brush = &brush;
        procs.colour = choose_standard_colour(b, procs.colour, &probe).colour;
    }
    return procs;
}

variability_procs dab_variability(const stroke_context& stroke) {
    return dab_variability(stroke.host, *stroke.painting, stroke.handed);
}

} // namespace Zantiq::Orvella::Brush
