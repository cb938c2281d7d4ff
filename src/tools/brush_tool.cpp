#include "tools/brush_tool.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/brush_engine.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pixel_wells.h"
#include "brushparams/brush_parameters.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/enhanced_ghost.h"
#include "picture/canvas.h"
#include "resources/alerts.h"
#include "script/cubic_curve.h"
#include "script/spooler.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "tools/brush_substitution.h"
#include "tools/cloner_tool.h"
#include "tools/segmented_strokes.h"
#include "script/auto_playback.h"
#include "script/recorded_stroke.h"
#include "tools/draw_point_processor.h"
#include "tools/multi_stroke_buddy.h"
#include "tools/dropper_tool.h"
#include "tools/tool_thumbnails.h"
#include "tools/shape_snap.h"
#include "brushparams/brush_options.h"

namespace Zantiq::Orvella::Tools {

bool brush_tracking = false;

namespace {

// ---- the stroke state: one stroke at a time

Utility::BrushSavePnt fifo[4];
int fifoptr = 0;
int16_t npoints = 0;
int32_t last_fx = 0, last_fy = 0;
uint32_t stroke_modifiers = 0;
bool stroke_any = false;
bool brush_is_constrained = false;
int32_t constrain_org[2] = {0, 0};
bool constraint_angle_set = false;
double constraint_angle = 0.0;
bool bJitterDone = false;
bool needDrawStart = false;
bool brushToolSnapToView = false;
double viewRotation = 0.0;
// The newest sample (by its number in the stroke) a resting pointer has
// drawn the stroke to; 0 while none has.
int16_t restDrawnThrough = 0;
// The guides snap this stroke's points (asked once, at the press).
bool strokeSnaps = false;

constexpr double kPi = 3.14159265358979323846;

StrokeTrackingSettings g_settings;
// A multi stroke records its path before painting: its samples are shown.
void showMultiStrokePoint(EditArea* area, const Utility::BrushSavePnt& windowSample, bool restart) {
    if (Brush::ChosenBrush::get().definition().stroke_type != 1) return;
    CMultiStrokeBuddy& buddy = CMultiStrokeBuddy::instance();
    if (restart) buddy.strokeArea() = Rect{0, 0, 0, 0};
    const Point p{int16_t((windowSample.y + 0x8000) >> 16), int16_t((windowSample.x + 0x8000) >> 16)};
    buddy.AddPoint(p, area, restart, buddy.strokeArea());
}

void toPicture(EditArea* area, int32_t& x, int32_t& y) {
    int in[2] = {x, y}, out[2] = {x, y};
    if (area != nullptr) area->window_fixed_to_picture_fixed(in, out);
    x = out[0];
    y = out[1];
}

// Where the last point track_move queued lies (picture coordinates).
int32_t lastQueuedX = 0, lastQueuedY = 0;

// Whether strokes follow a nearby shape's path.
bool aligningToPath() { return brush_params_data_source().ShouldAlignToPath(); }

void queuePoint(Utility::BrushSavePnt& p) {
    // Too far from the shape being followed: the point is left out and the
    // next one drawn starts a new piece of the stroke.
    if (!ShapeSnap::get().Move(p, aligningToPath())) {
        needDrawStart = true;
        return;
    }
    lastQueuedX = p.x;
    lastQueuedY = p.y;
    DrawPointProcessor& processor = DrawPointProcessor::Instance();
    if (needDrawStart) {
        processor.QueueFirst(&p);
        needDrawStart = false;
    } else {
        processor.QueueNext(&p);
    }
}

// Projects P onto the 0, 45, 90 ... degree line through the press point
// chosen by the first point far enough from it.
void snap_fixed_to_nearest_octant(int32_t& px, int32_t& py) {
    const double ox = constrain_org[0] / 65536.0, oy = constrain_org[1] / 65536.0;
    double x = px / 65536.0, y = py / 65536.0;
    if (!constraint_angle_set) {
        double vx = x - ox, vy = y - oy;
        if (brushToolSnapToView) {
            const double t = -viewRotation;
            const double rx = vx * std::cos(t) - vy * std::sin(t), ry = vx * std::sin(t) + vy * std::cos(t);
            vx = rx;
            vy = ry;
        }
        if (vx == 0 && vy == 0) return;
        const double a = std::atan2(-vy, vx) * 180.0 / kPi;
        double dir;
        if (a > -30 && a < 30)
            dir = 0;
        else if (a > 60 && a < 120)
            dir = 90;
        else if ((a > 150 && a < 210) || (a > -210 && a < -150))
            dir = 180;
        else if (a > -120 && a < -60)
            dir = -90;
        else
            dir = std::floor((a + 22.5) / 45.0) * 45.0;
        constraint_angle = dir * kPi / 180.0;
        if (brushToolSnapToView) constraint_angle -= viewRotation;
        constraint_angle_set = true;
    }
    const double s = std::sin(constraint_angle), c = std::cos(constraint_angle);
    const double l = (oy - y) * s + (x - ox) * c;
    px = int32_t(std::trunc((ox + l * c) * 65536.0 + 0.5));
    py = -int32_t(std::trunc((l * s - oy) * 65536.0 + 0.5));
}

// The sound's level at the point's time joins the point (ticks are 1/60 s).
void stampAudioLevel(Utility::BrushSavePnt& p) {
    p.audio_level = StrokeAudio::get().LevelAt(double(uint32_t(p.time)) / 60.0);
}

// The stroke point (picture 16.16) onto the guides' line while they snap the
// stroke; false while the stroke is held at its start.
bool snapStrokePoint(Utility::BrushSavePnt& p, bool force) {
    if (!strokeSnaps) return true;
    return StrokeGuides::get().StrokePoint(p.x, p.y, force);
}

int32_t clampUnit(double v) { return int32_t(std::clamp(std::lround(v), 0L, 0x10000L)); }

int32_t wrapTurn(double v) {
    long r = std::lround(v) % 0x10000L;
    if (r < 0) r += 0x10000L;
    return int32_t(r);
}

// One of the four points between the second-oldest (k1) and second-newest
// (k2) samples of the ring, from a Catmull-Rom curve through all four.
Utility::BrushSavePnt inbetween(const Utility::BrushSavePnt k[4], double t) {
    CubicCurve2D pos;
    Utility::CPoint2D g[4];
    for (int i = 0; i < 4; ++i) g[i] = Utility::CPoint2D{float(k[i].x / 65536.0), float(k[i].y / 65536.0)};
    pos.CatmullGeomToCoef(g);
    auto curve = [&](int32_t Utility::BrushSavePnt::*field) {
        CubicCurve c;
        c.g0 = float(k[0].*field);
        c.g1 = float(k[1].*field);
        c.g2 = float(k[2].*field);
        c.g3 = float(k[3].*field);
        c.CatmullGeomToCoef();
        return double(c.EvaluateAt(float(t)));
    };
    auto turn = [&](int32_t Utility::BrushSavePnt::*field) {
        double d = (double(k[2].*field) - double(k[1].*field)) / 65536.0;
        if (d > 0.5) d -= 1.0;
        if (d < -0.5) d += 1.0;
        return wrapTurn((double(k[1].*field) / 65536.0 + t * d) * 65536.0);
    };
    Utility::BrushSavePnt p = k[2];
    const Utility::CPoint2D at = pos.EvaluateAt(float(t));
    p.x = int32_t(std::lround(double(at.x) * 65536.0));
    p.y = int32_t(std::lround(double(at.y) * 65536.0));
    p.time = int32_t(std::lround(double(k[1].time) + t * (double(k[2].time) - double(k[1].time))));
    p.pressure = clampUnit(curve(&Utility::BrushSavePnt::pressure));
    p.tilt = clampUnit(curve(&Utility::BrushSavePnt::tilt));
    p.wheel = clampUnit(curve(&Utility::BrushSavePnt::wheel));
    p.bearing = turn(&Utility::BrushSavePnt::bearing);
    p.rotation = turn(&Utility::BrushSavePnt::rotation);
    return p;
}

EditArea* areaOf(const DocEvent& event) { return event.IsValid() ? event.GetArea() : nullptr; }

// The pointer rests. A still pen's samples would draw the damped stroke onto
// it: the newest sample takes the pointer's position. The curve through the
// samples lags them by a segment, so the samples it has not reached are
// drawn straight and the stroke ends at the pointer; the curve's next
// segment, which would go over them again, is then skipped (track_move).
void catchUpAtRest(EditArea* area) {
    if (restDrawnThrough == npoints) return;
    if (brush_is_constrained && !bJitterDone) return;
    Utility::BrushSavePnt& newest = fifo[(fifoptr + 3) & 3];
    newest.x = last_fx;
    newest.y = last_fy;
    Utility::BrushSavePnt at = newest;
    toPicture(area, at.x, at.y);
    (void)snapStrokePoint(at, false);
    if (brush_is_constrained) snap_fixed_to_nearest_octant(at.x, at.y);
    if (at.x == lastQueuedX && at.y == lastQueuedY) {
        // Drawn up to the pointer already (a pen held still).
        restDrawnThrough = npoints;
        return;
    }
    // Four samples make the first segment of the curve, which starts at the
    // second; before that only the first sample was drawn.
    int first = npoints;
    if (g_settings.inbetweens) first = std::max<int>(npoints >= 4 ? npoints : 2, restDrawnThrough + 1);
    for (int i = std::max(first, 1); i <= npoints; ++i) {
        Utility::BrushSavePnt p = fifo[(fifoptr + 3 - (npoints - i)) & 3];
        toPicture(area, p.x, p.y);
        (void)snapStrokePoint(p, false);
        if (brush_is_constrained) snap_fixed_to_nearest_octant(p.x, p.y);
        queuePoint(p);
    }
    restDrawnThrough = npoints;
}

} // namespace

StrokeTrackingSettings& stroke_tracking_settings() { return g_settings; }

// ---- samples

void IStrokeSamples::Press(const DocEvent& event) {
    if (event.IsValid()) {
        Point global = event.windowPoint.toPoint();
        event.getWindow()->LocalToGlobal(global);
        CSpooler::getInstance()->mouseDown(global, int(event.when));
    }
    mouseSampleFresh_ = true;
    haveTabletSample_ = false;
}

void IStrokeSamples::BeginBatch(const DocEvent&) { mouseSampleFresh_ = true; }

bool IStrokeSamples::Next(const DocEvent& event, Utility::BrushSavePnt& s) {
    Script::ISpoolerHost& host = Script::SpoolerHost();
    if (host.Tablet() != nullptr) {
        double when = 0;
        s = Utility::BrushSavePnt{};
        if (!CSpooler::getInstance()->dragEvent(&s.x, &s.y, &s.pressure, &s.time, &when, &s.tilt, &s.bearing,
                                                &s.wheel, &s.rotation))
            return false;
        const bool repeated = haveTabletSample_ && s.x == lastTabletSample_.x && s.y == lastTabletSample_.y &&
                              s.time == lastTabletSample_.time && s.pressure == lastTabletSample_.pressure;
        lastTabletSample_ = s;
        haveTabletSample_ = true;
        if (repeated) return false;
        // The spooler's positions are global: made window-relative here.
        Point origin{0, 0};
        if (event.IsValid()) event.getWindow()->GlobalToLocal(origin);
        s.x += int32_t(origin.h) * 65536;
        s.y += int32_t(origin.v) * 65536;
        return true;
    }
    // A mouse gives one sample per event: the event's own position.
    if (!mouseSampleFresh_ || !event.IsValid()) return false;
    mouseSampleFresh_ = false;
    s = Utility::BrushSavePnt{};
    s.x = event.windowPoint.h * 65536;
    s.y = event.windowPoint.v * 65536;
    s.time = int32_t(event.when);
    s.pressure = host.MousePressure();
    s.wheel = host.MouseWheel();
    return true;
}

bool IStrokeSamples::Done() {
    return Script::SpoolerHost().Tablet() == nullptr || !CSpooler::notDoneStroke();
}

void IStrokeSamples::Release() { CSpooler::getInstance()->mouseUp(); }

bool IPaintingLayer::LayerLocked() { return IsLayerLocked(); }
bool IPaintingLayer::HasCloneSource() { return Picture::clone_source != nullptr; }

// ---- the tool

CBrushTool::~CBrushTool() = default;

void CBrushTool::BeginTool(short) { CClonerTool::SwitchOut(); }

CBrushTool::Mode CBrushTool::ModeFor(uint32_t modifiers) const {
    const uint32_t m = modifiers & kModifierMask;
    const bool cloning = Brush::ChosenBrush::get().definition().clone_sample;
    if (m == (kControlKey | kOptionKey) && ToolEnvironment::get().FeatureEnabled("FlurrinPlugin_shortcuts"))
        return Mode::BrushAdjustment;
    if (m == (kCommandKey | kOptionKey)) return Mode::BrushAdjustment;
    if (m == kCommandKey || m == (kCommandKey | kShiftKey) || m == (kCommandKey | kShiftKey | kOptionKey))
        return Mode::LayerAdjuster;
    if (m == kOptionKey) return (cloning || toolNumber == 27) ? Mode::CloneSource : Mode::Dropper;
    if (m == (kShiftKey | kOptionKey) && cloning) return Mode::CloneDestination;
    return Mode::Painting;
}

bool CBrushTool::clonesFromSource() const {
    const brush_def_record& brush = Brush::ChosenBrush::get().definition();
    return brush.clone_sample || Brush::method_category(brush.pen_type) == Brush::kCategoryCloning;
}

void CBrushTool::refuse(short alert, short list, short index) {
    lastRefusal_ = alert;
    if (list != 0)
        stop_alert(list, index, TKvoStringUTF8(), 0);
    else
        stop_alert(alert);
}

bool CBrushTool::paintingChecks(const DocEvent& event) {
    IPaintingLayer& layer = PaintingLayer::get();
    if (!event.IsValid() || event.GetCanvas() == nullptr || Picture::canvas::GetCanvasMainBuffer() == nullptr) {
        // A closed document has nothing that could take paint.
        refuse(kAlertLockedLayer);
        return false;
    }
    if (clonesFromSource() && !layer.HasCloneSource()) {
        refuse(kAlertBrushList, kAlertBrushList, kAlertIndexNoCloneSource);
        return false;
    }
    // A watercolour brush paints into a watercolour layer, made for it when
    // the current layer is of another kind; wet oil paints into a temporary
    // layer over the current picture.
    const brush_def_record& brush = Brush::ChosenBrush::get().definition();
    if (brush.is_wet_brush() && layer.LayerKind() != 1 && !layer.PrepareWatercolourLayer()) {
        refuse(kAlertNoNewLayer);
        return false;
    }
    // A liquid-ink brush paints into a liquid-ink layer, made the same way.
    if (brush.is_liquid_ink_brush() && layer.LayerKind() != 1 && layer.LayerKind() != 5 &&
        !layer.PrepareLiquidInkLayer()) {
        refuse(kAlertNoNewLayer);
        return false;
    }
    // Any other brush paints on image layers: a liquid-ink layer is committed
    // to one first if the user agrees, else nothing is painted. Either way
    // the question took the press (the button was let go to answer it), so
    // the press paints nothing itself and the next stroke paints on the
    // committed layer, as the replay of the commit's line does.
    if (layer.LayerKind() == 5 && !brush.is_liquid_ink_brush()) {
        if (!layer.CommitLiquidInkLayer()) refuse(kAlertInkLayerTakesInkBrushes);
        return false;
    }
    // A plug-in layer shows what its plug-in makes of the pixels below: paint
    // on it would not show. The press asks to commit it to an image layer,
    // which the next stroke paints on, and paints nothing itself.
    if (layer.LayerKind() == 3) {
        (void)layer.CommitPluginLayer();
        return false;
    }
    const int maskKind = layer.MaskKind();
    if (maskKind >= 0 && maskKind != 1 && maskKind != 4 && !layer.MaskVisible()) {
        refuse(kAlertHiddenMask);
        return false;
    }
    if (layer.LayerKind() == 1) {
        refuse(kAlertBrushList, kAlertBrushList, kAlertIndexGroupLayer);
        return false;
    }
    if (layer.LayerLocked()) {
        lastRefusal_ = kAlertLockedLayer;
        alert_layer_locked();
        return false;
    }
    return true;
}

void CBrushTool::OnMouseDown(const DocEvent& event) {
    lastRefusal_ = 0;
    layerDrag_ = false;
    const Mode mode = ModeFor(event.modifiers);
    if (mode != Mode::CloneSource && mode != Mode::CloneDestination && clone_markers().mode != CloneEditMode::None)
        switchCloneEditMode(CloneEditMode::None);
    switch (mode) {
    case Mode::LayerAdjuster: {
        layerAdjust = true;
        DocEvent copy = event;
        if ((copy.modifiers & kModifierMask) == (kCommandKey | kShiftKey | kOptionKey)) copy.modifiers &= ~kShiftKey;
        AdjustLayerDown(copy);
        layerDrag_ = true;
        return;
    }
    case Mode::Dropper:
        CDropperTool::dropper_down(event, DropperColors::get().MultiColorLoading(), true);
        break;
    case Mode::CloneSource:
    case Mode::CloneDestination:
        clone_marker_down(event, ModeFor(event.modifiers) == Mode::CloneSource);
        break;
    case Mode::BrushAdjustment:
        // The on-canvas brush adjustment is an action of its own; the press
        // paints nothing here.
        break;
    case Mode::Painting:
        if (!paintingChecks(event)) return;
        // Size steps hold the dab back while the keys may still be held: the
        // stroke paints at the size they gave from its first dab.
        if (!brush_parameter_values().build_enabled) {
            set_build_brush_enabled(true);
            (void)standard_build_test(false, false);
        }
        // The ghost would hide what is painted; the next hover shows it again.
        EraseGhost(event.GetArea(), false);
        // A one-point clone whose source was just placed clones to where
        // this press lands.
        const Brush::clone_control_state& cs = *Brush::ChosenBrush::get().clone_points();
        if (clonesFromSource() && cs.clone_max == 1 && cs.clone_awaiting > 0)
            CloningServices::get().clone_dest_down(event);
        if (!track_down(event)) return;
        ToolThumbnails::get().strokeBegan();
        break;
    }
    busy = true;
    CTool::OnMouseDown(event);
}

void CBrushTool::OnMouseMove(const DocEvent& event) {
    if (layerDrag_) {
        AdjustLayerMove(event);
        return;
    }
    if (brush_tracking)
        track_move(event);
    else
        clone_marker_move(event);
}

void CBrushTool::OnMouseUp(const DocEvent& event) {
    if (layerDrag_) {
        AdjustLayerUp(event);
        layerDrag_ = false;
    } else if (!brush_tracking) {
        clone_marker_up(event);
    } else if (brush_tracking) {
        track_up(event);
    }
    // The guides' stroke ends whatever the press did.
    StrokeGuides::get().StrokeUp();
    strokeSnaps = false;
    busy = false;
    CTool::OnMouseUp(event);
}

void CBrushTool::OnTrackCursor(const DocEvent& event) {
    IToolEnvironment& env = ToolEnvironment::get();
    Document::CBrushGhost* ghost = Document::GetAreaGhost(event.GetArea());
    const Mode mode = ModeFor(event.modifiers);
    const bool locked = mode == Mode::Painting && PaintingLayer::get().LayerLocked();
    if (ghost) {
        if (mode == Mode::Painting && !locked && env.ShowBrushGhost())
            ghost->move(event.windowPoint);
        else
            ghost->hide();
    }
    switch (mode) {
    case Mode::Painting: env.SetCursor(locked ? 160 : 155); break;
    case Mode::Dropper: env.SetCursor(DropperColors::get().MultiColorLoading() ? 155 : CDropperTool::kCursor); break;
    case Mode::LayerAdjuster: layerAdjust = true; break;
    case Mode::CloneSource: env.SetCursor(cursor_near_clone_source(event) >= 0 ? -1 : 2); break;
    case Mode::CloneDestination: env.SetCursor(cursor_near_clone_dest(event) >= 0 ? -1 : 2); break;
    default: break;
    }
}

void CBrushTool::EraseGhost(EditArea* area, bool) {
    if (Document::CBrushGhost* ghost = Document::GetAreaGhost(area)) ghost->hide();
}

void CBrushTool::EndTool(short) {
    if (clone_markers().mode != CloneEditMode::None) switchCloneEditMode(CloneEditMode::None);
    // Another tool takes over: its ghost goes with the brush (the next tool
    // does not know of it, and leaving the view would not take it away).
    if (Document::EditArea* area = Document::EditArea::GetCurrent()) EraseGhost(area, false);
}

void CBrushTool::LostFocus(EditArea*) { CBrushTool::EndTool(0); }

void CBrushTool::OnKeyDown(const KeyEvent& key) {
    const uint32_t m = key.modifiers & kModifierMask;
    const bool cloning = Brush::ChosenBrush::get().definition().clone_sample;
    if (busy) return;
    if (m == (kShiftKey | kOptionKey) && cloning) {
        if (clone_markers().mode != CloneEditMode::Destinations) switchCloneEditMode(CloneEditMode::Destinations);
        return;
    }
    if (m == kOptionKey && (cloning || toolNumber == 27)) {
        if (clone_markers().mode != CloneEditMode::Sources) switchCloneEditMode(CloneEditMode::Sources);
        return;
    }
    if (clone_markers().mode != CloneEditMode::None) switchCloneEditMode(CloneEditMode::None);
    ToolEnvironment::get().SetCursor(155);
}

void CBrushTool::AbortAction() {
    busy = false;
    if (!brush_tracking) return;
    brush_tracking = false;
    DrawPointProcessor::Instance().Clear();
    StrokeGuides::get().StrokeUp();
    strokeSnaps = false;
    // Ends the stroke in the driver without the held point.
    draw_end();
    StrokeSamples::get().Release();
    BrushSubstitution::instance()->switchToMain();
    DrawPointProcessor::Instance().Clear();
}

// ---- stroke tracking

bool CBrushTool::track_down(const DocEvent& event) {
    brush_is_constrained = false;
    constraint_angle_set = false;
    bJitterDone = false;
    EditArea* area = areaOf(event);
    BrushSubstitution::instance()->switchToSubstitution();
    set_drawing_buffer(Brush::ChosenBrush::get().start_stroke());
    IStrokeSamples& samples = StrokeSamples::get();
    const bool segmented = segmented_strokes().on;
    if (!segmented && !recorded_stroke().stroke_playback) samples.Press(event);
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    hand.bind_methods();
    if (!hand.buffers_allocated()) {
        if (!segmented && !recorded_stroke().stroke_playback) samples.Release();
        BrushSubstitution::instance()->switchToMain();
        refuse(kAlertNoBrushBuffers);
        return false;
    }
    if (recorded_stroke().stroke_playback) {
        // The click replays the recorded stroke there instead of painting.
        int32_t at[2] = {event.picturePoint.h * 65536, event.picturePoint.v * 65536};
        const bool centered = (event.modifiers & kModifierMask) != (kShiftKey | kOptionKey);
        rec_a_stroke_playback(at, centered);
        play_stroke(at, centered, true, 1, 0);
        BrushSubstitution::instance()->switchToMain();
        return false;
    }
    if (segmented) {
        if (track_down_segmented(event)) return true;
        BrushSubstitution::instance()->switchToMain();
        return false;
    }
    Utility::BrushSavePnt first{};
    samples.BeginBatch(event);
    if (!samples.Next(event, first)) {
        // No sample yet: the press itself is the first point.
        first.x = event.windowPoint.h * 65536;
        first.y = event.windowPoint.v * 65536;
        first.time = int32_t(event.when);
        first.pressure = Script::SpoolerHost().MousePressure();
    }
    stampAudioLevel(first);
    IStrokeGuides& guides = StrokeGuides::get();
    strokeSnaps = guides.SnappingEnabled();
    if (strokeSnaps) guides.StrokeDown(event);
    last_fx = first.x;
    last_fy = first.y;
    busy = true;
    brush_tracking = true;
    for (Utility::BrushSavePnt& slot : fifo)
        slot = Utility::BrushSavePnt{};
    fifo[0] = first;
    fifoptr = 1;
    npoints = 1;
    stroke_modifiers = event.modifiers;
    showMultiStrokePoint(area, first, true);
    Utility::BrushSavePnt p = first;
    toPicture(area, p.x, p.y);
    if ((event.modifiers & 0xB00) == kShiftKey) {
        if (strokeSnaps && guides.SnappingEnabled()) {
            // Shift draws this stroke free of the guides, not constrained.
            guides.SuspendStroke();
        } else {
            brush_is_constrained = true;
            constrain_org[0] = p.x;
            constrain_org[1] = p.y;
        }
    }
    if (strokeSnaps && guides.SnappingEnabled()) (void)guides.StrokePoint(p.x, p.y, false);
    ShapeSnap::get().SetPreferredSnapPath();
    if (ShapeSnap::get().Begin(p, aligningToPath())) {
        DrawPointProcessor::Instance().QueueFirst(&p);
        needDrawStart = false;
    } else {
        needDrawStart = true;
    }
    stroke_any = true;
    restDrawnThrough = 0;
    lastQueuedX = p.x;
    lastQueuedY = p.y;
    // The first dab is shown at once, not with the next batch.
    redraw_pending_extents();
    return true;
}

void CBrushTool::track_move(const DocEvent& event) {
    if (segmented_strokes().on) {
        track_move_segmented(event);
        return;
    }
    EditArea* area = areaOf(event);
    IStrokeSamples& samples = StrokeSamples::get();
    samples.BeginBatch(event);
    Utility::BrushSavePnt s{};
    bool rested = false;
    while (samples.Next(event, s)) {
        stampAudioLevel(s);
        if (s.x == last_fx && s.y == last_fy) {
            // A resting pointer: the stroke is drawn up to it.
            catchUpAtRest(area);
            DrawPointProcessor::Instance().DrawRemaining();
            rested = true;
            if (!Brush::ChosenBrush::get().definition().continuous_time_deposition) continue;
        }
        last_fx = s.x;
        last_fy = s.y;
        const int prev = (fifoptr + 3) & 3;
        Utility::BrushSavePnt& slot = fifo[fifoptr];
        slot = s;
        ++npoints;
        fifoptr = (fifoptr + 1) & 3;
        stroke_any = true;

        int32_t d = g_settings.damping;
        if (d > 0xFFFF) d = 0xF800;
        slot.x += int32_t(std::trunc((double(fifo[prev].x) - slot.x) * d / 65536.0));
        slot.y += int32_t(std::trunc((double(fifo[prev].y) - slot.y) * d / 65536.0));
        showMultiStrokePoint(area, slot, false);

        Utility::BrushSavePnt p = slot;
        toPicture(area, p.x, p.y);
        // Held at its start by the guides: nothing drawn for this sample.
        if (!snapStrokePoint(p, false)) continue;
        if (brush_is_constrained) {
            if (!bJitterDone) {
                const int32_t at[2] = {p.x, p.y};
                if (!IsDistanceGreaterThanJitter(event, constrain_org, at)) continue;
                bJitterDone = true;
            }
            snap_fixed_to_nearest_octant(p.x, p.y);
        }
        if (!g_settings.inbetweens) {
            queuePoint(p);
            continue;
        }
        if (npoints <= 3) continue;
        Utility::BrushSavePnt k[4];
        for (int i = 0; i < 4; ++i) k[i] = fifo[(fifoptr + i) & 3];
        // A segment that ends at a sample a rest has drawn to already would
        // go over it again (a still pen's own segments deposit paint).
        if (npoints - 1 <= restDrawnThrough && (k[1].x != k[2].x || k[1].y != k[2].y)) continue;
        const int n = g_settings.inbetweenCount;
        for (int i = 0; i <= n; ++i) {
            Utility::BrushSavePnt q = inbetween(k, double(i) / double(n + 1));
            toPicture(area, q.x, q.y);
            (void)snapStrokePoint(q, false);
            if (brush_is_constrained) snap_fixed_to_nearest_octant(q.x, q.y);
            queuePoint(q);
        }
    }
    // What a rest drew is on screen now, not at the next redraw that falls due.
    if (rested) redraw_pending_extents();
}

void CBrushTool::track_up(const DocEvent& event) {
    busy = false;
    if (segmented_strokes().on) {
        brush_tracking = false;
        track_up_segmented(event);
        BrushSubstitution::instance()->switchToMain();
        return;
    }
    IStrokeSamples& samples = StrokeSamples::get();
    if (brush_tracking) {
        brush_tracking = false;
        // Every sample up to the release: the tablet's queue, or the mouse's
        // position at the release itself.
        int16_t before;
        do {
            before = npoints;
            brush_tracking = true;
            track_move(event);
            brush_tracking = false;
        } while (!samples.Done() && npoints != before);
    }
    DrawPointProcessor& processor = DrawPointProcessor::Instance();
    processor.DrawRemaining();
    EditArea* area = areaOf(event);
    Utility::BrushSavePnt e = fifo[(fifoptr + 3) & 3];
    // Damping holds the stroke behind the pen; where the pen was lifted is
    // the newest sample as it came, undamped.
    Utility::BrushSavePnt lift = e;
    lift.x = last_fx;
    lift.y = last_fy;
    toPicture(area, e.x, e.y);
    toPicture(area, lift.x, lift.y);
    // The last point chooses the guides' line even if the stroke never left its start.
    (void)snapStrokePoint(e, true);
    (void)snapStrokePoint(lift, false);
    // Following a shape, the stroke ends at the last point snapped onto it.
    const bool aligned = aligningToPath();
    const bool endSnapped = ShapeSnap::get().End(e, aligned);
    if (aligned) lift = e;
    if (!brush_is_constrained && endSnapped) {
        if (needDrawStart || !stroke_any)
            processor.QueueFirst(&e);
        else
            processor.QueueNext(&e);
        needDrawStart = false;
    }
    // The stroke ends where the pen was lifted (on the constrained line once
    // the stroke has left the press point).
    if (lift.x != e.x || lift.y != e.y) {
        if (!brush_is_constrained) {
            processor.QueueNext(&lift);
        } else if (bJitterDone) {
            snap_fixed_to_nearest_octant(lift.x, lift.y);
            processor.QueueNext(&lift);
        }
    }
    processor.DrawRemaining();
    draw_end();
    // The copies are painted: the path's dots go.
    CMultiStrokeBuddy& buddy = CMultiStrokeBuddy::instance();
    if (area && buddy.strokeArea().right > buddy.strokeArea().left) area->invalidateOverlayRect(buddy.strokeArea());
    buddy.strokeArea() = Rect{0, 0, 0, 0};
    buddy.ClearPoints();
    samples.Release();
    BrushSubstitution::instance()->switchToMain();
}

Point stroke_window_point() {
    return Point{int16_t((last_fy + 0x8000) >> 16), int16_t((last_fx + 0x8000) >> 16)};
}

bool IsDistanceGreaterThanJitter(const DocEvent& event, const int32_t a[2], const int32_t b[2]) {
    double ax = a[0] / 65536.0, ay = a[1] / 65536.0, bx = b[0] / 65536.0, by = b[1] / 65536.0;
    if (EditArea* area = areaOf(event)) {
        int in[2] = {a[0], a[1]}, out[2];
        area->picture_fixed_to_window_fixed(in, out);
        ax = out[0] / 65536.0;
        ay = out[1] / 65536.0;
        in[0] = b[0];
        in[1] = b[1];
        area->picture_fixed_to_window_fixed(in, out);
        bx = out[0] / 65536.0;
        by = out[1] / 65536.0;
    }
    const double dx = bx - ax, dy = by - ay;
    return dx * dx + dy * dy > 200.0;
}

} // namespace Zantiq::Orvella::Tools
