/*
 * Turns traced selection outlines into brush strokes that are painted and recorded point by point.
 * stroke_all_selections traces the document's selection, checks that something can be painted,
 * opens the undo entry and hands the paths to stroke_sel_queue, which passes rendered ones to
 * stroke_selection. Each stroke keeps its progress in the script's shared driver state (pen sample
 * offset, abort flag, last dab colour). The target must be chosen before the undo entry is opened,
 * since the entry is made for that target.
 */
#include "script/stroke_selection.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/image_hose.h"
#include "brush/engine/engine_state.h"

#include <algorithm>

#include "brush/engine/be_stroke.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/paint_well.h"
#include "picture/canvas.h"
#include "resources/alerts.h"
#include "script/recorded_stroke.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "script/stroke_tokens.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr short kSelectionNoCloneSourceAlert = 661;
// The undo kind of the strokes of a selection.
constexpr short kStrokeSelectionUndo = 151;

// A group counts only through its members, at any depth; its own rendered flag is not read. An
// empty list gives false.
bool selectionAnyRendered(const std::vector<selection_path>& paths) {
    for (const selection_path& p : paths)
        if ((p.group ? selectionAnyRendered(p.children) : p.rendered)) return true;
    return false;
}

// The recorded pen values on a path point, as the stroke driver puts them on
// live points.
void selectionTakePen(stroke_driver_state& state, Utility::BrushSavePnt& p) {
    recorded_stroke_state& recorded = recorded_stroke();
    if (!recorded.use_stroke_data || recorded.nstroke < 1 || state.replaying_stroke) return;
    // Past the last sample the pen holds that sample's tilt and other values but at zero pressure.
    // With nstroke 3, points 0 to 2 take samples 0 to 2, and every later point takes sample 2 with
    // pressure 0 while the offset stays at 3.
    const int at = std::min<int>(state.gstrokeoffset, recorded.nstroke - 1);
    const Utility::BrushSavePnt& from = recorded.stroke_array[at];
    p.pressure = state.gstrokeoffset < recorded.nstroke ? from.pressure : 0;
    p.tilt = from.tilt;
    p.bearing = from.bearing;
    p.wheel = from.wheel;
    p.rotation = from.rotation;
    p.audio_level = from.audio_level;
    if (state.gstrokeoffset < recorded.nstroke) ++state.gstrokeoffset;
}

Brush::StrokeParams selectionParams(stroke_driver_state& state) {
    Brush::StrokeParams s;
    // The params are rebuilt for each point, but this points at the driver state's single
    // stroke_direc, so all points share it.
    s.direc = &state.stroke_direc;
    s.playback = state.stroke_playback;
    s.stroking_selections = state.stroking_selections;
    return s;
}

} // namespace

void stroke_selection(const selection_path& path) {
    // A path of fewer than two points paints nothing itself, yet its sub-paths are still stroked
    // below.
    if (path.points.size() > 1) {
        stroke_driver_state& state = script_state().driver.state;
        // Each path is a stroke of the owner's current brush, its procedures
        // chosen before the stroke takes its target.
        Brush::stroke_context& stroke = Brush::ChosenBrush::get().start_stroke();
        Brush::ActiveBrush& brush = *stroke.painting;
        set_pen_type(stroke.engine, brush);
        if (!set_drawing_buffer(stroke)) return;
        int32_t oh = 0, ov = 0;
        if (Picture::main_drawing_picture != Picture::main_drawing_buffer) {
            // The layer's origin in 16.16; shifting it as unsigned keeps a negative origin well
            // defined.
            oh = int32_t(uint32_t(Picture::main_drawing_picture->h) << 16);
            ov = int32_t(uint32_t(Picture::main_drawing_picture->v) << 16);
        }
        Brush::StructuredCloneParams clone = stroke.engine.hose.params();
        for (size_t i = 0; i < path.points.size(); ++i) {
            Utility::BrushSavePnt p;
            // 0x8000 is half a pixel in 16.16: a vertex at 100.0 becomes 99.5, and on a layer
            // whose h is 10 it is painted at 89.5.
            p.x = path.points[i].first - 0x8000;
            p.y = path.points[i].second - 0x8000;
            p.time = int32_t(i);
            p.pressure = 0x10000;
            p.wheel = 0x10000;
            p.audio_level = -1.0f;
            // Recorded as a document point, painted as a point of the layer.
            if (i == 0) rec_stroke_start();
            // Both calls may change p: it is rounded as its text line would be, then to the steps
            // a token can hold. Painting from p afterwards keeps the painted stroke in line with
            // its replay, and the layer's origin must come off only after recording.
            stroke_point_as_written(p);
            rec_point(&p);
            p.x -= oh;
            p.y -= ov;
            if (i == 0) {
                state.last_dab_color = well_init(brush, &p, brush.BSR.cur_color, brush.bdef.clone_sample, false);
                reset_stroke_extents(false);
                // Must be reset before selectionTakePen, so that each path starts at the first
                // recorded sample.
                state.gstrokeoffset = 0;
                Utility::BrushSavePnt handed = p;
                selectionTakePen(state, handed);
                Brush::StrokeParams params = selectionParams(state);
                BrushEngine_brush_first_point(stroke, &handed, params, clone, false, 0, nullptr, 0.0, nullptr);
                continue;
            }
            // After a cancel the loop still runs on, so the remaining points are recorded but not
            // drawn, and the stroke is still closed below.
            if (state.stroke_aborted) continue;
            if (stroke_user_cancelled()) {
                state.stroke_aborted = true;
                continue;
            }
            Utility::BrushSavePnt handed = p;
            selectionTakePen(state, handed);
            Brush::StrokeParams params = selectionParams(state);
            BrushEngine_brush_next_point(stroke, &handed, params, clone, false, 0, nullptr, 0.0, nullptr);
        }
        BrushEngine_brush_draw_end(stroke, 0);
        rec_stroke_end();
        redraw_pending_extents();
    }
    // Sub-paths are stroked whatever their own rendered flag says.
    for (const selection_path& sub : path.children) stroke_selection(sub);
}

void stroke_sel_queue(const std::vector<selection_path>& paths) {
    for (const selection_path& p : paths) {
        if (p.group)
            stroke_sel_queue(p.children);
        else if (p.rendered)
            stroke_selection(p);
    }
}

void stroke_all_selections() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ISelectionPaths& selection = SelectionPaths::get();
    if (c == nullptr || !selection.HasPathSelection(c)) return;
    const std::vector<selection_path> traced = selection.TraceSelection(c);
    // From here on the selection has been traced, so every way out calls SelectionRestored.
    if (!selectionAnyRendered(traced)) {
        selection.SelectionRestored(c);
        return;
    }
    // The strokes paint with the owner's current brush and its context.
    Brush::stroke_context& stroke = Brush::ChosenBrush::get().start_stroke();
    if (stroke.brush().clone_sample && *stroke.host.clone_source == nullptr) {
        stop_alert(kSelectionNoCloneSourceAlert);
        selection.SelectionRestored(c);
        return;
    }
    // With a document known to be open, false can only mean a locked layer.
    if (!set_drawing_buffer(stroke)) {
        alert_layer_locked();
        selection.SelectionRestored(c);
        return;
    }
    stroke_driver_state& state = script_state().driver.state;
    state.stroking_selections = true;
    // One undo entry holds every stroke of the selection; the next
    // operation's entry closes it.
    start_undo_for_painting(kStrokeSelectionUndo);
    state.draw_in_output_point = true;
    stroke_sel_queue(traced);
    finish_batch_draw();
    state.stroking_selections = false;
    selection.SelectionRestored(c);
}
