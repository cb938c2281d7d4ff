#include "script/recorded_stroke.h"

#include <algorithm>

#include "brush/engine/be_stroke.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/paint_well.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "platform/classic/fix_math.h"
#include "resources/alerts.h"
#include "script/script_out.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "script/stroke_tokens.h"
#include "utility/random.h"

BrushSavePnt stroke_array[kRecordedStrokeMax];
int16_t nstroke = 0;
int32_t stroke_original_start[2] = {0, 0};
int32_t stroke_original_center[2] = {0, 0};
int32_t stroke_bounds[4] = {0, 0, 0, 0};
int32_t stroke_center_x = 0, stroke_center_y = 0;
bool use_stroke_data = false;
int16_t multi_stroke_copies = 0;

namespace {

// Stop alert shown when the stroke has no picture to paint.
constexpr short kRecordedNoTargetAlert = 606;

void recordedMoveAll(int32_t dx, int32_t dy) {
    for (int i = 0; i < nstroke; ++i) {
        stroke_array[i].x = int32_t(uint32_t(stroke_array[i].x) + uint32_t(dx));
        stroke_array[i].y = int32_t(uint32_t(stroke_array[i].y) + uint32_t(dy));
    }
    stroke_bounds[0] += dx;
    stroke_bounds[2] += dx;
    stroke_bounds[1] += dy;
    stroke_bounds[3] += dy;
}

// Hands recorded point i to the engine.
void recordedPoint(int i, bool first) {
    // The engine moves a replayed point by the offsets it is handed.
    BrushSavePnt p = stroke_array[i];
    StrokeParams params = stroke_params_from_state();
    StructuredCloneParams clone;
    if (first)
        BrushEngine_brush_first_point(&p, params, clone, false, 0, nullptr, 0.0, nullptr);
    else
        BrushEngine_brush_next_point(&p, params, clone, false, 0, nullptr, 0.0, nullptr);
}

bool recordedCancelled() {
    if (!stroke_user_cancelled()) return false;
    g_stroke.stroke_aborted = true;
    return true;
}

} // namespace

bool init_stroke() {
    nstroke = 0;
    return true;
}

void start_stroke() { nstroke = 0; }

int16_t save_stroke(const BrushSavePnt* p) {
    if (p != nullptr && nstroke < kRecordedStrokeMax) stroke_array[nstroke++] = *p;
    return nstroke;
}

void center_stroke() {
    if (nstroke <= 0) return;
    stroke_original_start[0] = stroke_array[0].x;
    stroke_original_start[1] = stroke_array[0].y;
    int32_t min_x = stroke_array[0].x, max_x = min_x, min_y = stroke_array[0].y, max_y = min_y;
    for (int i = 1; i < nstroke; ++i) {
        min_x = std::min(min_x, stroke_array[i].x);
        max_x = std::max(max_x, stroke_array[i].x);
        min_y = std::min(min_y, stroke_array[i].y);
        max_y = std::max(max_y, stroke_array[i].y);
    }
    const int32_t cx = int32_t((int64_t(min_x) + max_x) / 2);
    const int32_t cy = int32_t((int64_t(min_y) + max_y) / 2);
    stroke_original_center[0] = cx;
    stroke_original_center[1] = cy;
    for (int i = 0; i < nstroke; ++i) {
        stroke_array[i].x -= cx;
        stroke_array[i].y -= cy;
    }
    stroke_bounds[0] = min_x - cx;
    stroke_bounds[1] = min_y - cy;
    stroke_bounds[2] = max_x - cx;
    stroke_bounds[3] = max_y - cy;
    stroke_center_x = -stroke_array[0].x;
    stroke_center_y = -stroke_array[0].y;
}

void uncenter_stroke(bool add) {
    recordedMoveAll(add ? stroke_center_x : -stroke_center_x, add ? stroke_center_y : -stroke_center_y);
}

void unoffset_stroke(bool add) {
    recordedMoveAll(add ? stroke_original_center[0] : -stroke_original_center[0],
                    add ? stroke_original_center[1] : -stroke_original_center[1]);
}

void stroke_max_rect(Rect* r) {
    if (r == nullptr) return;
    r->top = int16_t(((stroke_bounds[1] + 0x8000) >> 16) - 1);
    r->left = int16_t(((stroke_bounds[0] + 0x8000) >> 16) - 1);
    r->bottom = int16_t(((stroke_bounds[3] + 0x8000) >> 16) + 1);
    r->right = int16_t(((stroke_bounds[2] + 0x8000) >> 16) + 1);
}

bool replay_stroke(int32_t ox, int32_t oy, int32_t px, int32_t py, uint32_t colour, bool check_cancel,
                   int16_t step, int16_t duration) {
    // The offsets come from scripts: held within the engine's bound.
    g_stroke.stroke_ox = bound_stroke_coordinate(ox);
    g_stroke.stroke_oy = bound_stroke_coordinate(oy);
    g_stroke.stroke_px = px;
    g_stroke.stroke_py = py;
    g_stroke.stroke_color = colour;
    const bool multi = glbOrvella.bdef.stroke_type == 1;
    if (nstroke <= 0) return false;
    if (!multi && glbOrvella.bdef.clone_sample && *glbOrvella.clone_source == nullptr) return false;
    g_stroke.last_dab_color = well_init(&stroke_array[0], colour, multi ? false : glbOrvella.bdef.clone_sample, true);
    reset_stroke_extents(true);
    g_stroke.stroke_running = true;
    recordedPoint(0, true);
    const uint32_t start = stroke_ticks();
    bool result = true;
    bool draw_last = true;
    if (step < 1) step = 1;
    if (nstroke >= 3) {
        int s = step;
        for (int i = 1; i < nstroke - 1; i += s) {
            if (!g_stroke.stroke_aborted) {
                if (check_cancel && recordedCancelled()) return false;
                recordedPoint(i, false);
            }
            if (duration > 0) {
                const uint32_t elapsed = stroke_ticks() - start;
                const uint32_t periods = elapsed / uint32_t(duration);
                const float progress = float(i + s) / float(nstroke);
                if (float(periods) > progress)
                    s += int((double(elapsed) - double(int(progress * duration))) * step);
                else if (s > step)
                    --s;
                if (nstroke < 3 * s) {
                    if (nstroke > 10 * i) {
                        result = false;
                        draw_last = false;
                    }
                    break;
                }
            }
        }
    }
    if (draw_last && !g_stroke.stroke_aborted) {
        if (check_cancel && recordedCancelled()) {
            // the replay ends normally, its result unchanged
        } else {
            recordedPoint(nstroke - 1, false);
        }
    }
    g_stroke.replaying_stroke = false;
    if (g_stroke.stroke_playback && g_stroke.draw_in_output_point) {
        BrushEngine_brush_draw_end(0);
        redraw_pending_extents();
    }
    return result;
}

void replay_multi(int32_t ox, int32_t oy, bool check_cancel) {
    start_undo_stroke_start();
    const uint32_t colour = glbOrvella.bdef.clone_sample ? g_stroke.jitter_color : glbOrvella.BSR.cur_color;
    const int32_t reach = int32_t(glbOrvella.bdef.jitter * 65536.0f + 0.5f);
    for (int copy = 0; copy < multi_stroke_copies; ++copy) {
        const Fixed angle = Fixed(double(FixRand()) * 6.283203125);
        const int32_t distance = int32_t(int64_t(reach) * FixRand() / 65536);
        const int32_t dx = int32_t(int64_t(FracCos(angle) >> 14) * distance / 65536);
        const int32_t dy = int32_t(int64_t(FracSin(angle) >> 14) * distance / 65536);
        g_stroke.draw_in_output_point = false;
        replay_stroke(ox, oy, dx, dy, colour, check_cancel, 1, 0);
        if (g_stroke.stroke_running) BrushEngine_brush_draw_end(0);
        g_stroke.stroke_running = false;
    }
    redraw_pending_extents();
    g_stroke.draw_in_output_point = true;
    g_stroke.stroke_ox = g_stroke.stroke_oy = g_stroke.stroke_px = g_stroke.stroke_py = 0;
}

bool play_stroke(int32_t* point, bool at_center, bool check_cancel, int16_t step, int16_t duration) {
    if (point == nullptr || nstroke <= 0) return false;
    if (!set_drawing_buffer()) {
        stop_alert(kRecordedNoTargetAlert);
        return false;
    }
    if (main_drawing_picture != main_drawing_buffer) {
        point[0] = int32_t(uint32_t(point[0]) - (uint32_t(main_drawing_picture->h) << 16));
        point[1] = int32_t(uint32_t(point[1]) - (uint32_t(main_drawing_picture->v) << 16));
    }
    if (!at_center) uncenter_stroke(true);
    // Replaying at a place is stroke playback: the engine moves the points by
    // the offset, and a single replay ends the engine's stroke itself.
    const bool playback = g_stroke.stroke_playback;
    g_stroke.stroke_playback = true;
    bool result = true;
    if (glbOrvella.bdef.stroke_type == 1) {
        if (glbOrvella.bdef.clone_sample && *glbOrvella.clone_source == nullptr) {
            result = false;
        } else {
            g_stroke.jitter_color = glbOrvella.BSR.cur_color;
            replay_multi(point[0], point[1], check_cancel);
        }
    } else {
        g_stroke.draw_in_output_point = true;
        result = replay_stroke(point[0], point[1], 0, 0, glbOrvella.BSR.cur_color, check_cancel, step, duration);
        g_stroke.stroke_ox = g_stroke.stroke_oy = 0;
    }
    g_stroke.stroke_playback = playback;
    g_stroke.stroke_running = false;
    if (!at_center) uncenter_stroke(false);
    if (main_drawing_undo && main_drawing_buffer != nullptr) done_with_undo();
    main_drawing_undo = false;
    return result;
}

void output_stroke_point(const BrushSavePnt* p) {
    if (p != nullptr) script_output(stroke_point_line(*p).c_str());
}
