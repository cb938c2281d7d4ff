/*
 * Keeps one recorded stroke as an array of points and replays it through the brush engine, whole,
 * in part or as several randomly shifted copies. Points are gathered first, then center_stroke
 * moves them around the middle of their box and stores the shifts that uncenter_stroke and
 * unoffset_stroke work with, so it must run before those two. The replay functions hand over
 * points through one common helper and steer the engine by flags in the shared driver state, which
 * they set before the first point. Coordinates are 16.16 fixed point.
 */
#include "script/recorded_stroke.h"
#include "script/script_state.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/image_hose.h"
#include "brush/engine/engine_state.h"

#include <algorithm>

#include "brush/engine/be_stroke.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/depth_wells.h"
#include "brush/engine/paint_well.h"
#include "brush/engine/pixel_wells.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "platform/classic/fix_math.h"
#include "resources/alerts.h"
#include "script/script_out.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "script/stroke_tokens.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

recorded_stroke_state& recorded_stroke() { return script_state().stroke; }

namespace {

// The bounds lie in the order left, top, right, bottom, so indices 0 and 2 move with x, and 1 and
// 3 with y.
void recordedMoveAll(recorded_stroke_state& recorded, int32_t dx, int32_t dy) {
    for (int i = 0; i < recorded.nstroke; ++i) {
        // Added as unsigned numbers, so a sum past the range wraps, where signed overflow would be
        // undefined.
        recorded.stroke_array[i].x = int32_t(uint32_t(recorded.stroke_array[i].x) + uint32_t(dx));
        recorded.stroke_array[i].y = int32_t(uint32_t(recorded.stroke_array[i].y) + uint32_t(dy));
    }
    recorded.stroke_bounds[0] += dx;
    recorded.stroke_bounds[2] += dx;
    recorded.stroke_bounds[1] += dy;
    recorded.stroke_bounds[3] += dy;
}

// Hands recorded point i to the engine's stroke.
void recordedPoint(Brush::stroke_context& stroke, const recorded_stroke_state& recorded, int i,
                   bool first) {
    // The engine moves a replayed point by the offsets it is handed.
    Utility::BrushSavePnt p = recorded.stroke_array[i];
    Brush::StrokeParams params = stroke_params_from_state();
    Brush::StructuredCloneParams clone = stroke.engine.hose.params();
    const stroke_symmetry_args sym = stroke_symmetry();
    if (first)
        BrushEngine_brush_first_point(stroke, &p, params, clone, false, sym.count, sym.angles, sym.offset, sym.centre);
    else
        BrushEngine_brush_next_point(stroke, &p, params, clone, false, sym.count, sym.angles, sym.offset, sym.centre);
}

bool recordedCancelled(stroke_driver_state& state) {
    // The flag is set as well as the result, because the replay loop and the last point test
    // stroke_aborted.
    if (!stroke_user_cancelled()) return false;
    state.stroke_aborted = true;
    return true;
}

// A replay is a stroke of the owner's current brush, handed to the engine
// from its first point to its end.
Brush::stroke_context& recordedStartStroke() {
    return Brush::ChosenBrush::get().start_stroke();
}

bool recordedReplay(stroke_driver& driver, Brush::stroke_context& stroke, int32_t ox, int32_t oy,
                    int32_t px, int32_t py, uint32_t colour, bool check_cancel, int16_t step,
                    int16_t duration);
void recordedReplayMulti(stroke_driver& driver, Brush::stroke_context& stroke, int32_t ox,
                         int32_t oy, bool check_cancel);

} // namespace

bool init_stroke() {
    // Only the count is reset; the old points stay in the array until they are overwritten.
    recorded_stroke().nstroke = 0;
    return true;
}

void start_stroke() { recorded_stroke().nstroke = 0; }

int16_t save_stroke(const Utility::BrushSavePnt* p) {
    recorded_stroke_state& recorded = recorded_stroke();
    // Once the array is full, further points are dropped and the returned count stays at
    // kRecordedStrokeMax. A null point just asks for the count.
    if (p != nullptr && recorded.nstroke < kRecordedStrokeMax)
        recorded.stroke_array[recorded.nstroke++] = *p;
    return recorded.nstroke;
}

// With x values of 10 and 30 the centre is 20, the points become -10 and 10, the bounds run from
// -10 to 10, and stroke_center_x becomes 10. An empty recording changes nothing.
void center_stroke() {
    recorded_stroke_state& recorded = recorded_stroke();
    const int n = recorded.nstroke;
    if (n <= 0) return;
    Utility::BrushSavePnt* points = recorded.stroke_array;
    recorded.stroke_original_start[0] = points[0].x;
    recorded.stroke_original_start[1] = points[0].y;
    int32_t min_x = points[0].x, max_x = min_x, min_y = points[0].y, max_y = min_y;
    for (int i = 1; i < n; ++i) {
        min_x = std::min(min_x, points[i].x);
        max_x = std::max(max_x, points[i].x);
        min_y = std::min(min_y, points[i].y);
        max_y = std::max(max_y, points[i].y);
    }
    // Summed in 64 bits, since two large coordinates could overflow 32.
    const int32_t cx = int32_t((int64_t(min_x) + max_x) / 2);
    const int32_t cy = int32_t((int64_t(min_y) + max_y) / 2);
    recorded.stroke_original_center[0] = cx;
    recorded.stroke_original_center[1] = cy;
    for (int i = 0; i < n; ++i) {
        points[i].x -= cx;
        points[i].y -= cy;
    }
    recorded.stroke_bounds[0] = min_x - cx;
    recorded.stroke_bounds[1] = min_y - cy;
    recorded.stroke_bounds[2] = max_x - cx;
    recorded.stroke_bounds[3] = max_y - cy;
    // Taken after the shift above, so adding it to the centred points brings the first one to the
    // origin.
    recorded.stroke_center_x = -points[0].x;
    recorded.stroke_center_y = -points[0].y;
}

// True moves a centred stroke so that its first point lies at the origin; false takes that back.
// The stored shift does not change, so a true and a false call cancel out.
void uncenter_stroke(bool add) {
    recorded_stroke_state& recorded = recorded_stroke();
    const int32_t x = recorded.stroke_center_x, y = recorded.stroke_center_y;
    recordedMoveAll(recorded, add ? x : -x, add ? y : -y);
}

// True puts a centred stroke back where it was drawn by adding its original centre: with a centre
// of 20, -10 returns to 10.
void unoffset_stroke(bool add) {
    recorded_stroke_state& recorded = recorded_stroke();
    const int32_t x = recorded.stroke_original_center[0], y = recorded.stroke_original_center[1];
    recordedMoveAll(recorded, add ? x : -x, add ? y : -y);
}

void stroke_max_rect(Rect* r) {
    recorded_stroke_state& recorded = recorded_stroke();
    if (r == nullptr) return;
    r->top = int16_t(((recorded.stroke_bounds[1] + 0x8000) >> 16) - 1);
    r->left = int16_t(((recorded.stroke_bounds[0] + 0x8000) >> 16) - 1);
    r->bottom = int16_t(((recorded.stroke_bounds[3] + 0x8000) >> 16) + 1);
    r->right = int16_t(((recorded.stroke_bounds[2] + 0x8000) >> 16) + 1);
}

// Leaves stroke_playback as the caller set it, and that flag decides whether the engine's stroke
// is ended here.
bool replay_stroke(int32_t ox, int32_t oy, int32_t px, int32_t py, uint32_t colour, bool check_cancel,
                   int16_t step, int16_t duration) {
    stroke_driver& driver = script_state().driver;
    return recordedReplay(driver, recordedStartStroke(), ox, oy, px, py, colour, check_cancel, step, duration);
}

namespace {

bool recordedReplay(stroke_driver& driver, Brush::stroke_context& stroke, int32_t ox, int32_t oy,
                    int32_t px, int32_t py, uint32_t colour, bool check_cancel, int16_t step,
                    int16_t duration) {
    stroke_driver_state& state = driver.state;
    // The offsets come from scripts: held within the engine's bound.
    state.stroke_ox = Brush::bound_stroke_coordinate(ox);
    state.stroke_oy = Brush::bound_stroke_coordinate(oy);
    state.stroke_px = px;
    state.stroke_py = py;
    state.stroke_color = colour;
    const recorded_stroke_state& recorded = recorded_stroke();
    const Brush::ActiveBrush& brush = *stroke.painting;
    const bool multi = brush.bdef.stroke_type == 1;
    if (recorded.nstroke <= 0) return false;
    // A cloning brush without a clone source has nothing to take its colour from, so it is refused
    // before a stroke begins.
    if (!multi && brush.bdef.clone_sample && *stroke.host.clone_source == nullptr) return false;
    // For stroke type 1 the caller has already chosen the colour, so the well is not told to
    // sample one.
    const bool clone_sample = multi ? false : brush.bdef.clone_sample;
    state.last_dab_color = well_init(brush, &recorded.stroke_array[0], colour, clone_sample, true);
    reset_stroke_extents(true);
    state.stroke_running = true;
    recordedPoint(stroke, recorded, 0, true);
    const uint32_t start = stroke_ticks();
    bool result = true;
    bool draw_last = true;
    if (step < 1) step = 1;
    // The loop covers only the points between the first and the last, which are handed over on
    // their own. With step 3, 10 points and no duration it plays 1, 4 and 7, so the stroke runs 0,
    // 1, 4, 7, 9. A single point is handed over twice, as first and as last.
    if (recorded.nstroke >= 3) {
        int s = step;
        for (int i = 1; i < recorded.nstroke - 1; i += s) {
            if (!state.stroke_aborted) {
                if (check_cancel && recordedCancelled(state)) return false;
                recordedPoint(stroke, recorded, i, false);
            }
            if (duration > 0) {
                const uint32_t elapsed = stroke_ticks() - start;
                const uint32_t periods = elapsed / uint32_t(duration);
                // The stride grows when the full periods elapsed exceed the share of points done.
                // With 100 points, i = 49, step and s 1, duration 60 and 90 ticks gone, 1 exceeds
                // 0.5 and s grows by 90 - 30 to 61. Otherwise a raised stride shrinks by one each
                // round.
                const float progress = float(i + s) / float(recorded.nstroke);
                if (float(periods) > progress)
                    s += int((double(elapsed) - double(int(progress * duration))) * step);
                else if (s > step)
                    --s;
                // A stride above a third of the stroke ends the middle part. If less than a tenth
                // was done by then, the replay fails and leaves out the last point. In the example
                // above 100 is below 183 but not above 490, so the last point is still drawn.
                if (recorded.nstroke < 3 * s) {
                    if (recorded.nstroke > 10 * i) {
                        result = false;
                        draw_last = false;
                    }
                    break;
                }
            }
        }
    }
    if (draw_last && !state.stroke_aborted) {
        if (check_cancel && recordedCancelled(state)) {
            // the replay ends normally, its result unchanged
        } else {
            recordedPoint(stroke, recorded, recorded.nstroke - 1, false);
        }
    }
    state.replaying_stroke = false;
    // Copies of a multi stroke run with draw_in_output_point off, so they are not ended here but
    // by recordedReplayMulti.
    if (state.stroke_playback && state.draw_in_output_point) {
        BrushEngine_brush_draw_end(stroke, stroke_symmetry().count);
        redraw_pending_extents();
    }
    return result;
}

void recordedReplayMulti(stroke_driver& driver, Brush::stroke_context& stroke, int32_t ox,
                         int32_t oy, bool check_cancel) {
    stroke_driver_state& state = driver.state;
    // Called once before the loop, not once for each copy.
    start_undo_stroke_start();
    const Brush::ActiveBrush& brush = *stroke.painting;
    const uint32_t colour = brush.bdef.clone_sample ? state.jitter_color : brush.BSR.cur_color;
    // The jitter as a 16.16 distance, the farthest a copy can be shifted: 2.5 becomes 163840.
    const int32_t reach = int32_t(brush.bdef.jitter * 65536.0f + 0.5f);
    for (int copy = 0; copy < recorded_stroke().multi_stroke_copies; ++copy) {
        // The random number scales a full turn in 16.16 radians: 32768 gives 205888, about 3.1416
        // or half a turn.
        const Fixed angle = Fixed(double(Utility::FixRand()) * 6.283203125);
        const int32_t distance = int32_t(int64_t(reach) * Utility::FixRand() / 65536);
        // FracCos gives a 2.30 number, and the shift by 14 makes it 16.16. For a cosine of 1 that
        // is 65536, so dx equals the distance. The product is formed in 64 bits, since two 16.16
        // numbers can overflow 32.
        const int32_t dx = int32_t(int64_t(FracCos(angle) >> 14) * distance / 65536);
        const int32_t dy = int32_t(int64_t(FracSin(angle) >> 14) * distance / 65536);
        state.draw_in_output_point = false;
        // Step 1 and duration 0 play the copy's points without skipping or pacing. The result is
        // ignored, so a copy that fails does not stop the loop.
        recordedReplay(driver, stroke, ox, oy, dx, dy, colour, check_cancel, 1, 0);
        if (state.stroke_running) BrushEngine_brush_draw_end(stroke, stroke_symmetry().count);
        state.stroke_running = false;
    }
    redraw_pending_extents();
    state.draw_in_output_point = true;
    state.stroke_ox = state.stroke_oy = state.stroke_px = state.stroke_py = 0;
}

} // namespace

// Replays the points from first up to but not including end, where they were recorded. The range
// is cut to the recording: with 50 points, -2 to 80 plays 0 to 49. An empty range succeeds without
// drawing, but only if a drawing buffer could be set.
bool replay_stroke_span(int first, int end, uint32_t colour) {
    stroke_driver& driver = script_state().driver;
    stroke_driver_state& state = driver.state;
    const recorded_stroke_state& recorded = recorded_stroke();
    first = std::max(first, 0);
    end = std::min<int>(end, recorded.nstroke);
    Brush::stroke_context& stroke = recordedStartStroke();
    if (!set_drawing_buffer(stroke)) return false;
    if (first >= end) return true;
    const Brush::ActiveBrush& brush = *stroke.painting;
    const bool playback = state.stroke_playback;
    state.stroke_playback = true;
    state.draw_in_output_point = true;
    state.stroke_color = colour;
    state.stroke_ox = state.stroke_oy = state.stroke_px = state.stroke_py = 0;
    const Utility::BrushSavePnt& start = recorded.stroke_array[first];
    state.last_dab_color = well_init(brush, &start, colour, false, false);
    const Point at{int16_t((start.y + 0x8000) >> 16), int16_t((start.x + 0x8000) >> 16)};
    // The wells are loaded at the first point's pixel, before the engine is handed that point.
    if (Brush::use_pixel_well(brush.bdef)) pixel_well_init(stroke, at, 0, 0);
    if (use_pixel_well_depth(stroke.host, brush.bdef)) pixel_well_depth_init(stroke, at, 0, 0);
    reset_stroke_extents(true);
    state.stroke_running = true;
    recordedPoint(stroke, recorded, first, true);
    for (int i = first + 1; i < end; ++i) recordedPoint(stroke, recorded, i, false);
    state.replaying_stroke = false;
    BrushEngine_brush_draw_end(stroke, stroke_symmetry().count);
    redraw_pending_extents();
    state.stroke_running = false;
    state.stroke_playback = playback;
    // The undo step is closed only if one is open and its buffer still exists; the flag is cleared
    // in either case.
    if (main_drawing_undo && Picture::main_drawing_buffer != nullptr) Picture::done_with_undo();
    main_drawing_undo = false;
    return true;
}

void replay_multi(int32_t ox, int32_t oy, bool check_cancel) {
    // The copies are strokes of the brush of the stroke whose path they
    // follow; without one, of the owner's current brush.
    stroke_driver& driver = script_state().driver;
    Brush::stroke_context& stroke =
        driver.stroke != nullptr ? *driver.stroke : recordedStartStroke();
    recordedReplayMulti(driver, stroke, ox, oy, check_cancel);
}

// The point is x, then y, and is changed in place when the drawing picture is not the buffer. For
// a centred recording, at_center puts the middle of the stroke's box there; otherwise the first
// point lands on it.
bool play_stroke(int32_t* point, bool at_center, bool check_cancel, int16_t step, int16_t duration) {
    stroke_driver& driver = script_state().driver;
    stroke_driver_state& state = driver.state;
    if (point == nullptr || recorded_stroke().nstroke <= 0) return false;
    Brush::stroke_context& stroke = recordedStartStroke();
    if (!set_drawing_buffer(stroke)) {
        alert_layer_locked();
        return false;
    }
    if (Picture::main_drawing_picture != Picture::main_drawing_buffer) {
        // The picture's origin is whole pixels and moves to 16.16 before it is subtracted: h = 5
        // takes off 327680. Unsigned arithmetic keeps a negative origin or a wrap well defined.
        point[0] = int32_t(uint32_t(point[0]) - (uint32_t(Picture::main_drawing_picture->h) << 16));
        point[1] = int32_t(uint32_t(point[1]) - (uint32_t(Picture::main_drawing_picture->v) << 16));
    }
    // Undone by the matching call after the replay; without that the recording would be left
    // shifted for the next one.
    if (!at_center) uncenter_stroke(true);
    const Brush::ActiveBrush& brush = *stroke.painting;
    // Replaying at a place is stroke playback: the engine moves the points by
    // the offset, and a single replay ends the engine's stroke itself.
    const bool playback = state.stroke_playback;
    state.stroke_playback = true;
    bool result = true;
    if (brush.bdef.stroke_type == 1) {
        if (brush.bdef.clone_sample && *stroke.host.clone_source == nullptr) {
            result = false;
        } else {
            // Set first, because recordedReplayMulti reads it as the colour of a cloning brush.
            state.jitter_color = brush.BSR.cur_color;
            recordedReplayMulti(driver, stroke, point[0], point[1], check_cancel);
        }
    } else {
        // Together with stroke_playback this makes recordedReplay end the engine's stroke itself.
        state.draw_in_output_point = true;
        result = recordedReplay(driver, stroke, point[0], point[1], 0, 0, brush.BSR.cur_color, check_cancel, step,
                                duration);
        state.stroke_ox = state.stroke_oy = 0;
    }
    state.stroke_playback = playback;
    state.stroke_running = false;
    if (!at_center) uncenter_stroke(false);
    if (main_drawing_undo && Picture::main_drawing_buffer != nullptr) Picture::done_with_undo();
    main_drawing_undo = false;
    return result;
}

void output_stroke_point(const Utility::BrushSavePnt* p) {
    // The text made for the point lives until the call returns, so the pointer handed over is
    // valid only that long.
    if (p != nullptr) script_output(stroke_point_line(*p).c_str());
}
