#include "script/stroke_driver.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/image_hose.h"
#include "brush/engine/engine_state.h"

#include <algorithm>
#include <utility>

#include "brush/engine/be_stroke.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/depth_wells.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/paint_well.h"
#include "brush/media/digital_wet.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/clone_source_panel.h"
#include "picture/clone_sources.h"
#include "picture/paint_surface.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "platform/classic/events.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "script/recorded_stroke.h"
#include "script/script_state.h"
#include "script/stroke_target.h"
#include "script/stroke_tokens.h"
#include "script/temporal_buddy.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Stop alert shown when a clone-colour brush has no clone source.
constexpr short kDriverNoCloneSourceAlert = 661;
// Stop alert shown when tiles of the stroke could not be saved for undo.
constexpr short kDriverUndoErrorsAlert = 249;
// Stop alert shown when the stroke lost dabs: picture tiles could not be
// read, written or saved for undo, so those parts were left unpainted.
constexpr short kDriverLostPaintAlert = 662;

Rect strokeUnion(const Rect& a, const Rect& b) {
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// The painted picture's origin on the canvas (0 for the canvas itself).
void strokeOrigin(int& h, int& v) {
    h = v = 0;
    if (Picture::main_drawing_picture != nullptr && Picture::main_drawing_picture != Picture::main_drawing_buffer) {
        h = Picture::main_drawing_picture->h;
        v = Picture::main_drawing_picture->v;
    }
}

void strokeToPicture(Utility::BrushSavePnt* p) {
    int h = 0, v = 0;
    strokeOrigin(h, v);
    p->x = int32_t(uint32_t(p->x) - (uint32_t(h) << 16));
    p->y = int32_t(uint32_t(p->y) - (uint32_t(v) << 16));
}

// The recorded pen values (pressure, tilt, bearing, wheel, rotation, audio)
// put on a live point.
void strokeTakePen(Utility::BrushSavePnt& to, const Utility::BrushSavePnt& from) {
    to.pressure = from.pressure;
    to.tilt = from.tilt;
    to.bearing = from.bearing;
    to.wheel = from.wheel;
    to.rotation = from.rotation;
    to.audio_level = from.audio_level;
}

// Redraws the pending extents (painted-picture coordinates) on the canvas.
void strokeRedrawPending(stroke_driver_state& stroke) {
    if (stroke.draw_extents_virgin) return;
    int h = 0, v = 0;
    strokeOrigin(h, v);
    Rect r = stroke.draw_extents;
    r.left = int16_t(r.left + h);
    r.right = int16_t(r.right + h);
    r.top = int16_t(r.top + v);
    r.bottom = int16_t(r.bottom + v);
    if (Picture::main_drawing_picture != nullptr && Picture::main_drawing_picture != Picture::main_drawing_buffer) {
        // The layer's bounds (canvas coordinates) grow by what was painted,
        // kept within the layer's own pixels.
        Picture::picture* l = Picture::main_drawing_picture;
        Rect grown = r;
        grown.top = std::max<int16_t>(grown.top, l->v);
        grown.left = std::max<int16_t>(grown.left, l->h);
        grown.bottom = std::min<int16_t>(grown.bottom, int16_t(l->v + l->height));
        grown.right = std::min<int16_t>(grown.right, int16_t(l->h + l->width));
        const bool empty = l->bounds.bottom <= l->bounds.top || l->bounds.right <= l->bounds.left;
        if (grown.bottom > grown.top && grown.right > grown.left)
            l->bounds = empty ? grown : strokeUnion(l->bounds, grown);
    }
    StrokeDisplay::get().redraw(Picture::main_drawing_buffer, r);
    stroke.global_extents =
        stroke.global_extents_virgin ? stroke.draw_extents : strokeUnion(stroke.global_extents, stroke.draw_extents);
    stroke.global_extents_virgin = false;
    stroke.draw_extents_virgin = true;
    stroke.draw_extents_timestamp = StrokeDisplay::get().ticks();
}

// The stroke's clone source is the current one for the duration of a call.
bool strokeHasCloneSource(const Brush::stroke_context& stroke) {
    return *stroke.host.clone_source != nullptr;
}

// The cloning methods' pen types.
bool strokeCloningMethod(int pen) { return (pen >= 11 && pen <= 14) || pen == 18; }

// Moves the clone marker to where the dab at `p` (painted-picture
// coordinates) samples the clone source. A brush that does not clone moves
// it only for the rubber stamp; a replayed recorded stroke leaves it alone.
void strokeUpdateCloneMarker(const Brush::brush_engine& engine, const stroke_driver_state& stroke,
                             const BrushDef::BrushDefinition& b, const Utility::BrushSavePnt& p) {
    Picture::canvas* c = Picture::main_drawing_buffer;
    if (c == nullptr || stroke.replaying_stroke) return;
    const bool clones = strokeCloningMethod(b.pen_type) && b.takes_pen_types();
    if (clones && (b.behavior_flags & 0x10) != 0) return;
    Brush::IEngineCloneHost& host = Brush::EngineCloneHost::get();
    if (!b.clone_sample && !clones && !host.rubber_stamp_current()) return;
    int h = 0, v = 0;
    strokeOrigin(h, v);
    Point at{int16_t(((p.y + 0x8000) >> 16) + v), int16_t(((p.x + 0x8000) >> 16) + h)};
    // Image cloning shown in the clone reference document: the reference
    // shows the embedded image at its own size, centred in the document.
    if (!c->clone_images.empty() && Picture::CloneSourcePanel::get().isImageCloningOn() && CloneReferenceIsOpen(*c)) {
        if (const Picture::CloneSourceImage* image = CloneSourceImageFind(*c)) {
            at.h = int16_t(at.h - (c->width - image->width) / 2);
            at.v = int16_t(at.v - (c->height - image->height) / 2);
            host.update_clone_marker(at.h, at.v, false);
            return;
        }
    }
    Point source = at;
    Brush::map_clone_point(engine, &at, &source);
    host.update_clone_marker(source.h, source.v, source.h == at.h && source.v == at.v);
}

// A touched rectangle (painted-picture coordinates) joins the stroke's
// extents and is redrawn when due, or at once when `force`.
void strokeOutputPointUpdate(stroke_driver_state& stroke, const Rect* r, bool force) {
    if (r == nullptr) return;
    if (Picture::main_drawing_picture != nullptr &&
        (Picture::main_drawing_picture->kind == Picture::kCruiserWaterColor || Picture::main_drawing_picture->kind == Picture::kCruiserLiquidInk))
        WetStrokeOutput::get().painted(Picture::main_drawing_picture, *r);
    stroke.stroke_extents = stroke.stroke_extents_virgin ? *r : strokeUnion(stroke.stroke_extents, *r);
    stroke.stroke_extents_virgin = false;
    stroke.draw_extents = stroke.draw_extents_virgin ? *r : strokeUnion(stroke.draw_extents, *r);
    stroke.draw_extents_virgin = false;
    if (!stroke.draw_in_output_point) return;
    ++stroke.draw_extents_counter;
    // Redrawing after every dab would dominate the stroke: at most one
    // redraw every two ticks unless forced.
    if (!force && StrokeDisplay::get().ticks() <= stroke.draw_extents_timestamp + 1) return;
    strokeRedrawPending(stroke);
    stroke.draw_extents_counter = 0;
}

} // namespace

Brush::StrokeParams stroke_params_from_state() {
    stroke_driver_state& stroke = script_state().driver.state;
    Brush::StrokeParams s;
    s.ox = stroke.stroke_ox;
    s.oy = stroke.stroke_oy;
    s.px = stroke.stroke_px;
    s.py = stroke.stroke_py;
    s.color = stroke.stroke_color;
    s.direc = &stroke.stroke_direc;
    s.playback = stroke.stroke_playback;
    s.replaying = stroke.replaying_stroke;
    s.stroking_selections = stroke.stroking_selections;
    return s;
}

void IStrokeDisplay::redraw(Picture::canvas* document, const Rect& area) {
    if (document != nullptr) document->Invalidate(area);
}

uint32_t IStrokeDisplay::ticks() { return TickCount(); }

namespace {

// The driver's answers to the engine: a stroke's undo, its redraw, alerts.
// It answers for the driver of the state that registered it.
class StrokeDriverEngineHost : public Brush::IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { ::start_undo_stroke_start(); }
    void output_point_update(const Rect* area, int16_t, bool now) override {
        strokeOutputPointUpdate(driver->state, area, now);
    }
    void finish_batch_draw() override { strokeRedrawPending(driver->state); }
    void stop_alert(short alert) override { ::stop_alert(alert); }

    stroke_driver* driver = nullptr;
};

// The origin of a layer the engine paints (of the stroke's own target for
// null): where its pixel (0, 0) lies on the canvas. The canvas's own is 0.
class StrokeTargetLayerHost : public Brush::IEngineLayerHost {
public:
    int origin_x(Picture::picture* layer) override {
        const Picture::picture* p = layerOf(layer);
        return p ? p->h : 0;
    }
    int origin_y(Picture::picture* layer) override {
        const Picture::picture* p = layerOf(layer);
        return p ? p->v : 0;
    }

private:
    static const Picture::picture* layerOf(Picture::picture* layer) {
        Picture::picture* p = layer ? layer : Picture::main_drawing_picture;
        return p != nullptr && p != static_cast<Picture::picture*>(Picture::main_drawing_buffer) ? p : nullptr;
    }
};

} // namespace

void fill_stroke_host(Brush::EngineContext& context) {
    script_library_state& state = script_state();
    stroke_driver_state& stroke = state.driver.state;
    context.main_drawing_picture = &Picture::main_drawing_picture;
    context.main_drawing_buffer = &Picture::main_drawing_buffer;
    context.stroke_direc = &stroke.stroke_direc;
    context.last_dab_color = &stroke.last_dab_color;
    context.cur_radius = &stroke.cur_radius;
    context.draw_extents_timestamp = &stroke.draw_extents_timestamp;
    context.replaying_stroke = &stroke.replaying_stroke;
    context.main_drawing_undo = &main_drawing_undo;
    StrokeDriverEngineHost& host = state.services.held<StrokeDriverEngineHost>();
    host.driver = &state.driver;
    register_service<Brush::IEngineStrokeHost>(state, host);
    register_service<Brush::IEngineLayerHost>(state, state.services.held<StrokeTargetLayerHost>());
}

namespace {

// The plug-in layer a stroke in progress paints on is locked for it.
void unlock_plugin_layer_after_stroke(stroke_driver& driver) {
    Picture::cruiser_plugin* layer = std::exchange(driver.locked_layer, nullptr);
    if (layer != nullptr) Registered<Picture::IPluginHost>::get().pf_unlock(layer);
}

// A stroke on a plug-in layer keeps the layer's plug-in locked until it ends.
void lock_plugin_layer_for_stroke(stroke_driver& driver, Picture::picture* target) {
    unlock_plugin_layer_after_stroke(driver);
    if (target == nullptr || target->kind != Picture::kCruiserPlugin) return;
    auto* layer = dynamic_cast<Picture::cruiser_plugin*>(target);
    if (layer == nullptr) return;
    driver.locked_layer = layer;
    Registered<Picture::IPluginHost>::get().pf_lock(layer);
}

} // namespace

bool draw_first_point(Utility::BrushSavePnt* p) {
    stroke_driver& driver = script_state().driver;
    stroke_driver_state& state = driver.state;
    recorded_stroke_state& recorded = recorded_stroke();
    // The stroke takes the owner's current brush and paints with it to its end.
    Brush::stroke_context& stroke = Brush::ChosenBrush::get().start_stroke();
    driver.stroke = &stroke;
    Brush::ActiveBrush& painting = *stroke.painting;
    // What the stroke loses is collected from its first point on.
    Picture::PaintSurface::get().begin_stroke();
    state.last_losses = Picture::paint_losses{};
    state.stroke_running = false;
    state.stroke_aborted = true; // until the engine has the first point
    main_drawing_undo = false;
    // The temporary stroke layer follows the variant the stroke paints with.
    const BrushDef::BrushDefinition& brush = painting.bdef;
    driver.buddy.attributes = stroke_attributes{brush.use_stroke_attributes != 0 && brush.uses_stroke_attributes(),
                                                brush.merge_mode, brush.stroke_opacity};
    driver.buddy.InitBuddy(stroke);
    if (!set_drawing_buffer(stroke)) return false;
    // A brush that draws depth raises it in a depth plane made for it.
    if ((brush.z_drawing_mask & Brush::kZDrawDepth) != 0)
        WetStrokeOutput::get().prepare_depth(Picture::main_drawing_buffer, Picture::main_drawing_picture);
    // The script keeps document points, which its replay hands back here;
    // the stroke paints each as its script text and token give it back.
    rec_stroke_start();
    stroke_point_as_written(*p);
    rec_point(p);
    strokeToPicture(p);

    const bool multi = painting.bdef.stroke_type == 1;
    if (painting.bdef.clone_sample && !strokeHasCloneSource(stroke)) {
        // A clone-colour brush takes its colour from the clone source: without
        // one there is nothing to paint with, and the user is told why.
        stop_alert(kDriverNoCloneSourceAlert);
        driver.buddy.ResetBuddy(stroke);
        return false;
    }
    Brush::EngineCloneHost::get().init_clone_marker();
    lock_plugin_layer_for_stroke(driver, Picture::main_drawing_picture);
    if (multi) {
        // A multi stroke records its path and draws its copies at the end.
        state.recording_stroke = true;
        state.recording_for_multi = true;
        state.jitter_color = painting.BSR.cur_color;
        recorded.nstroke = 1;
        recorded.stroke_array[0] = *p;
        state.stroke_running = false;
        state.stroke_aborted = false;
        return true;
    }
    state.draw_in_output_point = true;
    state.recording_stroke = recorded.stroke_record;
    state.recording_for_multi = false;
    state.last_dab_color = well_init(painting, p, painting.BSR.cur_color, painting.bdef.clone_sample, false);
    if (state.recording_stroke) {
        recorded.nstroke = 1;
        recorded.stroke_array[0] = *p;
    }

    reset_stroke_extents(false);
    state.stroke_running = true;

    Brush::StrokeParams params = stroke_params_from_state();
    Brush::StructuredCloneParams clone = stroke.engine.hose.params();
    Utility::BrushSavePnt point = *p;
    if (recorded.nstroke > 0 && recorded.use_stroke_data && !state.recording_stroke) {
        strokeTakePen(point, recorded.stroke_array[0]);
        state.gstrokeoffset = 1;
    }
    const stroke_symmetry_args sym = stroke_symmetry();
    BrushEngine_brush_first_point(stroke, &point, params, clone, false, sym.count, sym.angles, sym.offset, sym.centre);
    return true;
}

void draw_next_point(Utility::BrushSavePnt* p) {
    stroke_driver& driver = script_state().driver;
    stroke_driver_state& state = driver.state;
    recorded_stroke_state& recorded = recorded_stroke();
    if (Picture::main_drawing_buffer == nullptr) return;
    stroke_point_as_written(*p);
    rec_point(p);
    strokeToPicture(p);
    if (state.recording_stroke && recorded.nstroke < kRecordedStrokeMax)
        recorded.stroke_array[recorded.nstroke++] = *p;
    if (driver.stroke == nullptr) return;
    if (state.stroke_running || state.recording_for_multi) 
        strokeUpdateCloneMarker(driver.stroke->engine, state, driver.stroke->brush(), *p);
    if (state.recording_for_multi) return;
    if (state.stroke_aborted || !state.stroke_running) return;
    if (StrokeDisplay::get().cancelled()) {
        state.stroke_aborted = true;
        return;
    }
    Brush::StrokeParams params = stroke_params_from_state();
    Brush::StructuredCloneParams clone = driver.stroke->engine.hose.params();
    Utility::BrushSavePnt point = *p;
    if (recorded.nstroke >= 1 && recorded.use_stroke_data && !state.recording_stroke &&
        !state.replaying_stroke) {
        if (state.gstrokeoffset < recorded.nstroke) {
            strokeTakePen(point, recorded.stroke_array[state.gstrokeoffset++]);
        } else {
            strokeTakePen(point, recorded.stroke_array[recorded.nstroke - 1]);
            point.pressure = 0;
        }
    }
    const stroke_symmetry_args sym = stroke_symmetry();
    BrushEngine_brush_next_point(*driver.stroke, &point, params, clone, false, sym.count, sym.angles, sym.offset,
                                 sym.centre);
}

void draw_end() {
    stroke_driver& driver = script_state().driver;
    stroke_driver_state& state = driver.state;
    // The layer's plug-in is unlocked once the stroke's last redraw is done.
    // The engine's stroke is the driver's until then.
    struct UnlockAtEnd {
        stroke_driver& driver;
        ~UnlockAtEnd() {
            unlock_plugin_layer_after_stroke(driver);
            driver.stroke = nullptr;
        }
    } unlock_at_end{driver};
    if (Picture::main_drawing_picture == nullptr) return;
    rec_stroke_end();
    const bool recorded = state.recording_stroke;
    const bool for_multi = state.recording_for_multi;
    state.recording_stroke = false;
    state.recording_for_multi = false;
    Brush::EngineCloneHost::get().remove_clone_marker();
    if (for_multi) {
        replay_multi(0, 0, true);
    } else if (state.stroke_running && driver.stroke != nullptr) {
        BrushEngine_brush_draw_end(*driver.stroke, stroke_symmetry().count);
        strokeRedrawPending(state);
        // Digital watercolour laid by the stroke: its diffusion runs and the
        // picture's wet rectangle takes the stroke in, so that everything
        // that composites the picture (export, the clipboard, the brush's
        // own reads) shows the wet paint the window shows.
        Brush::DigitalWet* wet = Picture::main_drawing_picture->digital_wet;
        if (wet != nullptr && wet->diffuse_pending && Picture::main_drawing_buffer != nullptr &&
            !state.global_extents_virgin)
            wet->ApplyEffects(driver.stroke->brush(), Picture::main_drawing_picture, Picture::main_drawing_buffer,
                              state.global_extents, true, true);
    }
    if (driver.stroke != nullptr) driver.buddy.FinalizeBuddy(*driver.stroke, state);
    state.global_extents_virgin = true;
    if (recorded) {
        if (for_multi) {
            recorded_stroke().nstroke = 0;
        } else {
            center_stroke();
            recorded_stroke().stroke_record = false;
        }
    }
    // A stroke that lost paint says so once. Its failed saves are among the
    // losses: the tiles they were for were left unpainted, so undo still
    // restores the picture, and the undo alert is for other failures.
    state.last_losses = Picture::PaintSurface::get().stroke_losses();
    const bool lost = state.last_losses.any();
    if (lost) ++state.strokes_with_losses;
    if (Picture::main_drawing_picture != nullptr && Picture::main_drawing_picture->kind == Picture::kCruiserWaterColor)
        WetStrokeOutput::get().stroke_ended(Picture::main_drawing_picture);
    Picture::canvas* c = Picture::main_drawing_buffer;
    if (main_drawing_undo && c != nullptr) {
        if (Picture::undo_errors_in_operation > 0 && !lost) stop_alert(kDriverUndoErrorsAlert);
        Picture::done_with_undo();
    }
    if (lost) stop_alert(kDriverLostPaintAlert);
    main_drawing_undo = false;
    state.stroke_running = false;
}

void output_point_update(const Rect* r, int16_t, bool force) {
    strokeOutputPointUpdate(script_state().driver.state, r, force);
}

void finish_batch_draw() { strokeRedrawPending(script_state().driver.state); }

void reset_stroke_extents(bool replaying) {
    stroke_driver_state& state = script_state().driver.state;
    state.replaying_stroke = replaying;
    state.draw_extents_counter = 0;
    state.draw_extents_virgin = true;
    state.global_extents_virgin = true;
    state.stroke_extents_virgin = true;
    state.draw_extents_timestamp = StrokeDisplay::get().ticks();
    state.stroke_aborted = false;
}

void redraw_pending_extents() { strokeRedrawPending(script_state().driver.state); }
uint32_t stroke_ticks() { return StrokeDisplay::get().ticks(); }
bool stroke_user_cancelled() { return StrokeDisplay::get().cancelled(); }

bool stroke_in_progress() { return script_state().driver.stroke != nullptr; }
