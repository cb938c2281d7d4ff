#include "brush/engine/be_stroke.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "brush/engine/be_random_data.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pixel_wells.h"
#include "brush/media/airbrush_common.h"
#include "brush/particles/deformable_brush.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/classic/events.h"
#include "platform/classic/fix_math.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Brush {

void PointSmoother::Clear() {
    count_ = 0;
    std::fill(std::begin(samples_), std::end(samples_), 0.0);
}

double PointSmoother::GetSmoothPointParam(double value) {
    if (count_ < kSamples) {
        samples_[count_++] = value;
        return value;
    }
    std::copy(samples_ + 1, samples_ + kSamples, samples_);
    samples_[kSamples - 1] = value;
    double sum = 0;
    for (double s : samples_) sum += s;
    return sum / kSamples;
}

bool GetDoingStrokePreview(const brush_engine& engine) {
    return engine.stroke.preview;
}

void mirror_point(double& x, double& y, double dx, double dy, double angle, const double* centre) {
    // The axis runs along (-sin a, cos a): angle 0 is the vertical line, and
    // a plane at base angle b turned by the offset o (a = b - o) lies where
    // the overlay draws it, along (sin(b + o), cos(b + o)).
    const double ux = -std::sin(angle), uy = std::cos(angle);
    const double px = x + dx - centre[0], py = y + dy - centre[1];
    const double along = px * ux + py * uy;
    x = centre[0] + 2 * along * ux - px - dx;
    y = centre[1] + 2 * along * uy - py - dy;
}

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

int32_t stroke_fixed(double v) {
    return int32_t(std::clamp(std::trunc(v * 65536.0 + 0.5), double(INT32_MIN), double(INT32_MAX)));
}

void bound_entering_point(Utility::BrushSavePnt* point, StrokeParams& params) {
    point->x = bound_stroke_coordinate(point->x);
    point->y = bound_stroke_coordinate(point->y);
    params.ox = bound_stroke_coordinate(params.ox);
    params.oy = bound_stroke_coordinate(params.oy);
}

// The picture and canvas the stroke paints, as the program's context names them.
Picture::picture* drawing_picture(const stroke_context& stroke) { return *stroke.host.main_drawing_picture; }
Picture::canvas* drawing_buffer(const stroke_context& stroke) { return *stroke.host.main_drawing_buffer; }

// Media dabs (dab type 8 and up) are painted by the media tools, not by the
// dab spacing here.
bool classic_dab(const stroke_context& stroke) {
    return stroke.brush().dab_type < 8;
}

// A classic dab brush with the deformable flag paints at the tip of a
// simulated bristle spine; not while a plug-in draws the stroke.
bool use_deformable_bitmap_brush(const stroke_context& stroke) {
    return !stroke.plugin.first_point && !stroke.plugin.next_point && !stroke.plugin.end &&
           classic_dab(stroke) && use_deformable_brush(stroke.brush());
}

// Dab types whose bearing or rotation follows the brush's base angle.
bool angle_follows_base(int dab_type) {
    if (dab_type == 2 || dab_type == 3) return false;
    return dab_type < 8 || dab_type == 48 || dab_type == 49 || dab_type == 50 || dab_type == 52;
}

// Reflects the point's position, bearing and rotation across axis angle a.
void reflect_point(const brush_def_record& b, Utility::BrushSavePnt* p, const StrokeParams& params,
                   double a, const double* centre) {
    double x = p->x / 65536.0, y = p->y / 65536.0;
    const double dx = params.playback ? params.ox / 65536.0 : 0.0;
    const double dy = params.playback ? params.oy / 65536.0 : 0.0;
    mirror_point(x, y, dx, dy, a, centre);
    // A copy reflected far from the axis is held within the bound like the
    // points that enter.
    p->x = bound_stroke_coordinate(stroke_fixed(x));
    p->y = bound_stroke_coordinate(stroke_fixed(y));
    const auto reflect_angle = [&](int32_t& value, int animator) {
        const bool base = angle_follows_base(b.dab_type) && b.angle_animator == animator;
        double theta = value / 65536.0 * kTwoPi;
        if (base) theta += b.base_angle;
        double t = 3 * std::numbers::pi - 2 * a - theta;
        if (t < 0) t += kTwoPi;
        if (t > kTwoPi) t -= kTwoPi;
        if (base) t -= b.base_angle;
        value = int32_t(std::trunc(t / kTwoPi * 65536.0 + 0.5));
    };
    reflect_angle(p->bearing, 7);
    reflect_angle(p->rotation, 8);
}

// Runs `each(copy)` for every symmetry copy of the point: copy 0 as given,
// then each copy the previous one reflected across the next axis.
template <class Each>
void for_each_copy(const stroke_context& stroke, Utility::BrushSavePnt* point,
                   const StrokeParams& params, int mirror_count, const double* mirror_angles,
                   double angle_offset, const double* centre, Each each) {
    const int n = mirror_angles != nullptr && centre != nullptr ? std::clamp(mirror_count, 0, kSymmetryCopies / 2) : 0;
    const Utility::BrushSavePnt saved = *point;
    each(0);
    if (n == 0) return;
    // The centre is in document pixels; a layer's points are in its own.
    double at[2] = {centre[0], centre[1]};
    const Picture::picture* target = drawing_picture(stroke);
    if (target != nullptr && target != static_cast<const Picture::picture*>(drawing_buffer(stroke))) {
        at[0] -= target->h;
        at[1] -= target->v;
    }
    for (int i = 0; i < n; ++i) {
        reflect_point(stroke.brush(), point, params, mirror_angles[i] - angle_offset, at);
        each(i + 1);
    }
    for (int j = 0; j + 1 < n; ++j) {
        reflect_point(stroke.brush(), point, params, mirror_angles[j] - angle_offset, at);
        each(n + 1 + j);
    }
    point->x = saved.x;
    point->y = saved.y;
    point->bearing = saved.bearing;
    point->rotation = saved.rotation;
}

// The brush loses alpha over a tapering stroke (dry-out).
bool qualifies_for_dryout(const brush_def_record& b) {
    static constexpr int kMethods[] = {1, 2, 4, 5, 8, 11, 12, 13, 14, 17, 18, 31, 32, 33, 46};
    const int d = b.dab_type;
    if ((d < 6 || d == 48 || d == 49 || d == 50 || d == 52) &&
        std::find(std::begin(kMethods), std::end(kMethods), b.pen_type) != std::end(kMethods))
        return true;
    return b.pen_type >= 100 || b.stroke_type >= 10 || d == 8 || d == 9 || d == 10 || d == 11 ||
           d == 18 || d == 36 || d == 37 || d == 38;
}

// The media tool selected for a symmetry copy; null when the registry is
// not built or no tool serves the brush (such a copy paints nothing).
CBrush* copy_tool(int copy) {
    if (pfBrushGlobals == nullptr || copy < 0 || copy >= kBrushThreadSlots) return nullptr;
    return pfBrushGlobals->brushes[copy];
}

// The point moved by the playback offset when a stroke plays back.
Utility::BrushSavePnt played_point(const Utility::BrushSavePnt& p, const StrokeParams& params) {
    Utility::BrushSavePnt out = p;
    if (params.playback) {
        out.x = int32_t(std::clamp<int64_t>(int64_t(p.x) + params.ox, INT32_MIN, INT32_MAX));
        out.y = int32_t(std::clamp<int64_t>(int64_t(p.y) + params.oy, INT32_MIN, INT32_MAX));
    }
    return out;
}

// A one-point clone awaiting its destination takes the stroke's first point.
void settle_clone_destination(brush_engine& engine, const brush_def_record& brush,
                              const Utility::BrushSavePnt* point) {
    Point at;
    at.h = int16_t(std::clamp<int64_t>((int64_t(point->x) + 0x8000) >> 16, INT16_MIN, INT16_MAX));
    at.v = int16_t(std::clamp<int64_t>((int64_t(point->y) + 0x8000) >> 16, INT16_MIN, INT16_MAX));
    update_clone_offsets(engine, brush, at, false);
}

// The first point of a media stroke: what the tools paint, the stroke's
// depth, then the tool's first mark.
void media_first_point(stroke_context& stroke, int copy, Utility::BrushSavePnt* point,
                       StrokeParams& params, StructuredCloneParams& clone, bool option,
                       BrushTrackingState& tracking) {
    const brush_def_record& b = stroke.brush();
    settle_clone_destination(stroke.engine, b, point);
    Picture::picture* target = drawing_picture(stroke);
    stroke.do_depth = target != nullptr && target->depth_db.valid() && (b.z_drawing_mask & 2) != 0;
    stroke.do_color = !stroke.do_depth || (b.z_drawing_mask & 1) != 0;
    // The spray tools run their colour and depth passes by these flags.
    spray_def.draw_color = stroke.do_color;
    spray_def.draw_depth = stroke.do_depth;
    brush_state_record& s = stroke.state();
    const int32_t f = StrokeDynamics::get().animation_fraction(
        stroke, b, b.depth_animator, (b.behavior_flags & kBehaviorDepthInvert) != 0,
        b.direction_depth, 0, &tracking, 12);
    s.depth = int32_t(std::trunc(double(stroke_fixed(b.depth)) * f / 65536.0));
    s.depth_88 = uint16_t((uint32_t(s.depth) >> 8) & 0xFFFF);
    stroke.copies[copy].tool_point = played_point(*point, params);
    stroke.copies[copy].tool_tracking =
        stroke.track(&stroke.copies[copy].tool_point);
    CBrush* tool = copy_tool(copy);
    if (tool == nullptr) return;
    tool->SetUpStroke(stroke, target, drawing_buffer(stroke), *stroke.host.main_drawing_mask);
    PaintVectorArgs args;
    args.stroke_params = &params;
    args.clone_params = &clone;
    tool->PaintVector(copy, nullptr, &stroke.copies[copy].tool_tracking, true, kBlendCover,
                      option, &tracking, args);
}

// A further point of a media stroke: the tool paints the segment from its
// last point once the pen has moved a quarter of the (boosted) radius from
// where it last painted, or at every point with continuous deposition.
void media_next_point(stroke_context& stroke, int copy, Utility::BrushSavePnt* point,
                      StrokeParams& params, StructuredCloneParams& clone, bool option, int32_t len,
                      PaintVectorArgs& args) {
    const int32_t dir_x = args.dir_x, dir_y = args.dir_y;
    const brush_def_record& b = stroke.brush();
    Utility::BrushSavePnt shifted = played_point(*point, params);
    BrushTrackingState tracking = stroke.track(&shifted, len, dir_x, dir_y);
    const Utility::BrushSavePnt& painted = stroke.copies[copy].last_brush_point;
    const double moved = std::hypot((double(point->x) - painted.x) / 65536.0,
                                    (double(point->y) - painted.y) / 65536.0);
    if (moved > double(b.radius) * 0.25 * double(b.boost) || b.continuous_time_deposition) {
        if (CBrush* tool = copy_tool(copy)) {
            args.stroke_params = &params;
            args.clone_params = &clone;
            tool->PaintVector(copy, &stroke.copies[copy].tool_tracking, &tracking, false,
                              kBlendCover, option, nullptr, args);
        }
        stroke.copies[copy].last_brush_point = *point;
    }
    stroke.copies[copy].tool_point = shifted;
    stroke.copies[copy].tool_tracking =
        stroke.track(&stroke.copies[copy].tool_point, len, dir_x, dir_y);
}

} // namespace

void set_stroke_state(const stroke_context& stroke) {
    brush_state_record& s = stroke.state();
    const brush_def_record& b = stroke.brush();
    IBrushHost& host = BrushHost::get();
    const drawing_mask mask = host.main_drawing_mask();
    s.span_mode = uint8_t(std::clamp(host.selection_draw_mode(), 1, 3));
    const bool channel = mask.present && mask.kind >= 2 && mask.kind <= 4;
    s.sel_row_fetched =
        s.span_mode == 1 || (drawing_picture(stroke) == drawing_buffer(stroke) && !channel) ? 0 : 1;
    s.z_drawing_mask = channel ? 1 : uint8_t(b.z_drawing_mask & 0xFF);
    s.draw_type = uint8_t(b.z_drawing_type & 0xFF);
    const Picture::canvas* document = drawing_buffer(stroke);
    s.paper_color = document ? document->paper_color : 0;
    s.clone_sample = b.clone_sample ? 1 : 0;
    s.random_clone_source = (b.behavior_flags & kBehaviorRandomCloneLookup) ? 1 : 0;
    s.smoothing = stroke_fixed(b.smoothing);
    s.smoothing_88 = uint16_t((uint32_t(s.smoothing) >> 8) & 0xFFFF);
}

void brush_first_point(stroke_context& stroke, int copy, Utility::BrushSavePnt* point,
                       StrokeParams& params, StructuredCloneParams& clone, bool option) {
    const brush_def_record& b = stroke.brush();
    stroke.copies[copy].deformable.reset();
    if (use_deformable_bitmap_brush(stroke)) {
        // The point itself moves to the spine's tip; what follows uses it.
        auto spine = std::make_shared<CDeformableBitmapBrush>();
        spine->InitializeDeformableMedia(stroke.engine, b, b.dab_type, b.oil_profile, b.dm_fanness, b.dm_roundness, b.dm_profile,
                                         b.dm_length, b.dm_rigidity, b.dm_friction, b.dm_height_min);
        BrushTrackingState at = stroke.track(point);
        spine->UpdateDeformableMedia(&at, true);
        stroke.copies[copy].deformable = std::move(spine);
    }
    if (params.direc) *params.direc = 0x640000;
    *stroke.host.stroke_direc = 0x640000;
    stroke.direction = 100.0f;
    stroke.pressure = point->pressure;
    set_stroke_state(stroke);
    if (b.pen_type >= 41 && b.pen_type <= 45 && b.stroke_type != 3)
        WetStrokes::get().prepare_wet_database(drawing_picture(stroke), b.pen_type);
    if (b.stroke_type == 2) {
        RakeStrokes::get().rake_first_point(stroke, copy, point, params);
        stroke.copies[copy].last_point = *point;
        return;
    }
    if (b.stroke_type != 1 && !params.stroking_selections && copy == 0)
        EngineStrokeHost::get().start_undo_stroke_start();
    stroke.copies[copy].resat = b.resat;
    stroke.copies[copy].resat_alpha = 1.0f;
    if (b.tapering_resat) stroke.copies[copy].total_dist = 0;
    StrokeDynamics::get().animation_start(stroke);
    BrushTrackingState tracking = stroke.track(point);
    stroke.copies[copy].last_v = 0;
    if (stroke.plugin.first_point) {
        stroke.plugin.first_point(drawing_picture(stroke), &tracking);
    } else if (classic_dab(stroke)) {
        // The first point always gets one dab.
        settle_clone_destination(stroke.engine, b, point);
        output_point(stroke, nullptr, copy, &tracking, params, clone, 0x10000);
    } else {
        media_first_point(stroke, copy, point, params, clone, option, tracking);
    }
    stroke.copies[copy].last_point = *point;
    stroke.copies[copy].phase_init = false;
    stroke.copies[copy].phase = 0;
    stroke.copies[copy].last_brush_point = *point;
    std::copy(std::begin(stroke.engine.pdef_backwards), std::end(stroke.engine.pdef_backwards), stroke.engine.backwards);
}

namespace {

// (new - last) / len x 65536 in double, truncated toward zero; a jump over
// a segment of a few 16.16 units saturates instead of overflowing.
int32_t per_length(double difference, int32_t len) {
    const double v = std::trunc(difference / double(len) * 65536.0);
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// The length of a segment (16.16 pixels). Sides below 2^30 keep the
// classic fixed-point length bit for bit; longer ones, which only points
// near opposite bounds make, are measured in double and held below 2^31.
int32_t segment_length(int64_t dx, int64_t dy) {
    constexpr int64_t kClassic = int64_t(1) << 30;
    if (dx > -kClassic && dx < kClassic && dy > -kClassic && dy < kClassic)
        return Utility::FixedVectorLength(int(dx), int(dy));
    return int32_t(std::min(std::hypot(double(dx), double(dy)), double(INT32_MAX)));
}

// The direction of a segment; sides too wide for the 32-bit arctangent are
// halved together, which keeps the angle.
int32_t segment_direction(int64_t dx, int64_t dy) {
    while (dx > INT32_MAX || dx < -INT32_MAX || dy > INT32_MAX || dy < -INT32_MAX) {
        dx /= 2;
        dy /= 2;
    }
    return FixATan2(int32_t(dx), int32_t(dy));
}

// The turn-valued angle `last` moved by whole turns so that the step to
// `now` is the short way round.
void unwrap_turn(int32_t& last, int32_t now) {
    const int64_t d = int64_t(now) - last;
    if (d > 0x8000) last += 0x10000;
    else if (d < -0x8000) last -= 0x10000;
}

} // namespace

void brush_next_point(stroke_context& stroke, int copy, Utility::BrushSavePnt* point,
                      StrokeParams& params, StructuredCloneParams& clone, bool option) {
    const brush_def_record& b = stroke.brush();
    if (point != nullptr && stroke.copies[copy].deformable && use_deformable_bitmap_brush(stroke)) {
        BrushTrackingState at = stroke.track(point);
        stroke.copies[copy].deformable->UpdateDeformableMedia(&at, false);
    }
    Utility::BrushSavePnt& last = stroke.copies[copy].last_point;
    // 64-bit sides: the points of a segment may lie at opposite bounds.
    const int64_t dx = int64_t(point->x) - last.x, dy = int64_t(point->y) - last.y;
    const int32_t len = segment_length(dx, dy);
    if (len == 0 && !b.continuous_time_deposition) {
        // The pen rests: let the screen catch up now and then.
        if (TickCount() - *stroke.host.draw_extents_timestamp > 5)
            EngineStrokeHost::get().finish_batch_draw();
        return;
    }
    const int32_t direction = segment_direction(dx, dy);
    if (params.direc) *params.direc = direction;
    *stroke.host.stroke_direc = direction;
    stroke.direction = float(direction / 65536.0 + (direction < 0 ? kTwoPi : 0.0));
    stroke.pressure = point->pressure;
    if (b.stroke_type == 2) {
        last = *point;
        RakeStrokes::get().rake_next_point(stroke, copy, point, params);
        return;
    }
    if (b.tapering_resat) {
        const double D = b.resat_taper_dist;
        stroke.copies[copy].total_dist += len / 65536.0;
        stroke.copies[copy].resat =
            stroke.copies[copy].total_dist < D
                ? float((D - stroke.copies[copy].total_dist) / D * b.resat)
                : 0.0f;
        if (b.use_alpha_dryout && qualifies_for_dryout(b) && D > 0)
            stroke.copies[copy].resat_alpha = std::max(
                0.0f, float(stroke.copies[copy].resat_alpha - (len / 65536.0) / D));
    }
    int32_t d_pressure = 0, d_tilt = 0, d_wheel = 0, d_bearing = 0, d_rotation = 0;
    int32_t d_velocity = 0, dir_x = 0, dir_y = 0;
    if (len != 0) {
        d_pressure = per_length(double(point->pressure) - last.pressure, len);
        d_tilt = per_length(double(point->tilt) - last.tilt, len);
        d_wheel = per_length(double(point->wheel) - last.wheel, len);
        unwrap_turn(last.bearing, point->bearing);
        d_bearing = per_length(double(point->bearing) - last.bearing, len);
        unwrap_turn(last.rotation, point->rotation);
        d_rotation = per_length(double(point->rotation) - last.rotation, len);
        d_velocity = per_length(double(len) - stroke.copies[copy].last_v, len);
        dir_x = per_length(double(dx), len);
        dir_y = per_length(double(dy), len);
    }
    int remaining = len;
    if (stroke.plugin.next_point) {
        BrushTrackingState tracking = stroke.track(point, len, dir_x, dir_y);
        stroke.plugin.next_point(&tracking);
    } else if (classic_dab(stroke)) {
        output_next_point(stroke, nullptr, copy, params, clone, remaining, dir_x, dir_y, d_pressure, d_velocity,
                          d_tilt, d_bearing, d_wheel, d_rotation);
    } else {
        PaintVectorArgs args;
        args.remaining = &remaining;
        args.dir_x = dir_x;
        args.dir_y = dir_y;
        args.d_pressure = d_pressure;
        args.d_velocity = d_velocity;
        args.d_tilt = d_tilt;
        args.d_bearing = d_bearing;
        args.d_wheel = d_wheel;
        args.d_rotation = d_rotation;
        media_next_point(stroke, copy, point, params, clone, option, len, args);
    }
    // The distance still to go: a plug-in's or media walk leaves the whole
    // length, which may exceed what remains of the phase by nearly 2^31.
    stroke.copies[copy].phase = int32_t(std::clamp<int64_t>(
        int64_t(stroke.copies[copy].phase) - remaining, INT32_MIN, INT32_MAX));
    last = *point;
    stroke.copies[copy].last_v = len;
}

void BrushEngine_brush_first_point(stroke_context& stroke, Utility::BrushSavePnt* point,
                                   StrokeParams& params, StructuredCloneParams& clone, bool option,
                                   int mirror_count, const double* mirror_angles,
                                   double angle_offset, const double* centre) {
    const SuiteBinding bound(stroke);
    bound_entering_point(point, params);
    capture_engine_grain(stroke.engine);
    const Picture::picture* target = drawing_picture(stroke);
    stroke.engine.random_seeds.begin_stroke(target ? target->width : 0, target ? target->height : 0, point->x, point->y);
    stroke.engine.clone_jitter_clock.begin_stroke(point->time);
    for_each_copy(stroke, point, params, mirror_count, mirror_angles, angle_offset, centre,
                  [&](int copy) { brush_first_point(stroke, copy, point, params, clone, option); });
}

void BrushEngine_brush_next_point(stroke_context& stroke, Utility::BrushSavePnt* point,
                                  StrokeParams& params, StructuredCloneParams& clone, bool option,
                                  int mirror_count, const double* mirror_angles,
                                  double angle_offset, const double* centre) {
    const SuiteBinding bound(stroke);
    bound_entering_point(point, params);
    stroke.engine.clone_jitter_clock.at_point(point->time);
    for_each_copy(stroke, point, params, mirror_count, mirror_angles, angle_offset, centre,
                  [&](int copy) { brush_next_point(stroke, copy, point, params, clone, option); });
}

void EndStroke(const stroke_context& stroke) {
    Picture::picture* p = drawing_picture(stroke);
    const int method = stroke.brush().pen_type;
    if (p && p->digital_wet && (method == 44 || method == 45)) WetStrokes::get().dry_marker(p);
}

void BrushEngine_brush_draw_end(stroke_context& stroke, int mirror_count) {
    const SuiteBinding bound(stroke);
    const int copies = mirror_count > 0 ? std::min(2 * mirror_count, kSymmetryCopies) : 1;
    for (int c = 0; c < kSymmetryCopies; ++c) {
        if (!stroke.copies[c].deformable) continue;
        stroke.copies[c].deformable->TerminateDeformableMedia();
        stroke.copies[c].deformable.reset();
    }
    for (int c = 0; c < copies; ++c)
        stroke.copies[c].smoother.Clear();
    if (stroke.plugin.end) {
        stroke.plugin.end();
        return;
    }
    if (!classic_dab(stroke)) {
        // One rectangle goes through every copy's tool in turn.
        Utility::CRect changed;
        for (int c = 0; c < copies; ++c) {
            CBrush* tool = copy_tool(c);
            if (tool == nullptr) continue;
            tool->EndStroke(changed);
            tool->Update(changed, true);
        }
    }
    EndStroke(stroke);
}

} // namespace Zantiq::Orvella::Brush
