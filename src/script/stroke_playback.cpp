#include "script/stroke_playback.h"

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/method_table.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Stop alerts of a stroke that cannot be played: no document to paint; the
// brush's buffers are missing (a locked layer has its own, alert_layer_locked).
constexpr short kStrokeNoTargetAlert = 173;
constexpr short kStrokeNoMemoryAlert = 11;

int32_t strokeMapAxis(int32_t value, Fixed ref, Fixed scale, Fixed dest) {
    const int64_t moved = (int64_t(value) - ref) * scale / 65536;
    // A point mapped far outside is held at the bound rather than wrapped
    // round into the picture.
    return Brush::bound_stroke_coordinate(moved + dest);
}

} // namespace

Utility::BrushSavePnt map_playback_point(const playback_state* state,
                                         const Utility::BrushSavePnt& point) {
    Utility::BrushSavePnt p = point;
    if (state == nullptr || !state->mapped) return p;
    p.x = strokeMapAxis(point.x, state->ref_origin_h, state->scale_h, state->dest_origin_h);
    p.y = strokeMapAxis(point.y, state->ref_origin_v, state->scale_v, state->dest_origin_v);
    return p;
}

bool StrokeTokenPlayer::StrokeStart(playback_state*) {
    phase_ = Phase::Started;
    // The current tool's own brush paints the stroke (and is the brush whose
    // layer and dab are made ready below).
    PlaybackBrushSwitch::get().switch_to_tool_brush();
    // The brush's own layer (liquid ink, watercolour, or the temporary layer
    // of wet oil) is made first; without it the stroke would paint nothing.
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr) {
        if (const short refusal = WetStrokeOutput::get().prepare_stroke(); refusal != 0) {
            phase_ = Phase::Idle;
            stop_alert(refusal);
            return false;
        }
    }
    // The stroke about to play is a stroke of the owner's current brush.
    Brush::stroke_context& stroke = Brush::ChosenBrush::get().start_stroke();
    started_ = &stroke;
    if (!set_drawing_buffer(stroke)) {
        // Playback stops: the strokes after this one have nowhere to go either.
        phase_ = Phase::Idle;
        if (Picture::canvas::GetCanvasMainBuffer() == nullptr)
            stop_alert(kStrokeNoTargetAlert);
        else
            alert_layer_locked();
        return false;
    }
    // The brush's procedures are chosen for the picture it paints, as the
    // brush tool's press chooses them (a depth well needs the picture's depth).
    set_pen_type(stroke.engine, *stroke.painting);
    return true;
}

void StrokeTokenPlayer::EndOpenStroke() {
    if (phase_ == Phase::Idle) return;
    finishStroke();
}

bool StrokeTokenPlayer::StrokePoint(playback_state* state, const Utility::BrushSavePnt& point) {
    // Scripts are outside input: their coordinates are held within the
    // bound the brush engine's arithmetic is made for.
    Utility::BrushSavePnt p = map_playback_point(state, point);
    p.x = Brush::bound_stroke_coordinate(p.x);
    p.y = Brush::bound_stroke_coordinate(p.y);
    switch (phase_) {
    case Phase::Started:
        if (!test_brush_buffers_allocated(started_->engine, *started_->painting)) {
            phase_ = Phase::Idle;
            stop_alert(kStrokeNoMemoryAlert);
            return false;
        }
        // The first point starts the stroke; a stroke that cannot start
        // (no clone source: the user is told) skips its points to its end.
        phase_ = draw_first_point(&p) ? Phase::Drawing : Phase::Refused;
        return true;
    case Phase::Drawing:
        draw_next_point(&p);
        return true;
    default:
        return true; // a point outside a stroke, or of a refused stroke
    }
}

void StrokeTokenPlayer::finishStroke() {
    const Phase was = phase_;
    phase_ = Phase::Idle;
    if (was == Phase::Drawing || was == Phase::Refused) draw_end();
    if (was == Phase::Drawing) ++played_;
}

bool StrokeTokenPlayer::StrokeEnd(playback_state*) {
    finishStroke();
    PlaybackBrushSwitch::get().switch_to_main_brush();
    return true;
}
