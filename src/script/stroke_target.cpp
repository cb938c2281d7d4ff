#include "script/stroke_target.h"

#include <algorithm>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "script/recorded_stroke.h"

namespace Brush = Zantiq::Orvella::Brush;

bool main_drawing_undo = false;

namespace {

// Stop alert: the layer "^0" is locked.
constexpr short kLockedLayerAlert = 606;

// The layer the document paints into, or null for the document itself.
layer* currentLayer(canvas* c) {
    if (c == nullptr || c->selected_cruiser == nullptr) return nullptr;
    return dynamic_cast<layer*>(c->selected_cruiser);
}

// The dynamics sample the wells, the clone colour and the particles' source
// from the picture the stroke paints; a layer's origin turns its points
// into canvas points.
void bindDynamics(picture* target, canvas* c, bool pick_up_underlying) {
    Brush::glbDynamics.main_drawing_picture = target;
    Brush::glbDynamics.main_drawing_buffer = c;
    const bool on_layer = target != nullptr && target != c;
    Brush::glbDynamics.layer_origin_h = on_layer ? target->h : 0;
    Brush::glbDynamics.layer_origin_v = on_layer ? target->v : 0;
    Brush::glbDynamics.pick_up_underlying = pick_up_underlying;
}

} // namespace

picture* get_drawing_buffer() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    if (layer* l = currentLayer(c)) return l;
    return c;
}

bool set_drawing_buffer(Brush::stroke_context& stroke) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) {
        main_drawing_buffer = nullptr;
        main_drawing_picture = nullptr;
        bindDynamics(nullptr, nullptr, false);
        return false;
    }
    main_drawing_buffer = c;
    main_drawing_picture = get_drawing_buffer();
    *stroke.host.main_drawing_mask = c->current_mask;
    // On a layer the kernels keep its transparency unless the preference
    // preserves it; the canvas has none.
    const bool on_layer = main_drawing_picture != c;
    Brush::brush_state_record& state = stroke.state();
    state.transparent_target = on_layer && !*stroke.host.preserve_transparency;
    state.pick_up_underlying = on_layer && *stroke.host.pick_up_underlying;
    bindDynamics(main_drawing_picture, c, state.pick_up_underlying);
    return !layer_locked(c);
}

stroke_symmetry_args stroke_symmetry() {
    stroke_symmetry_args args;
    if (main_drawing_buffer == nullptr) return args;
    const CSymmetryData& s = main_drawing_buffer->symmetry;
    args.count = std::clamp(int(s.planeCount), 0, CSymmetryData::kMostPlanes);
    args.angles = s.planeAngles.data();
    args.offset = s.angleOffset;
    args.centre[0] = s.centre_h;
    args.centre[1] = s.centre_v;
    return args;
}

void clear_drawing_buffer() {
    main_drawing_buffer = nullptr;
    main_drawing_picture = nullptr;
    bindDynamics(nullptr, nullptr, false);
    main_drawing_undo = false;
}

bool layer_locked(const canvas* c) {
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    const int mask = Brush::BrushHost::get().current_mask_kind(c);
    if (mask >= 2 && mask <= 4) return false;
    return (c->selected_cruiser->flags & kCruiserLocked) != 0;
}

bool IsLayerLocked() {
    const canvas* c = canvas::GetCanvasMainBuffer();
    return c == nullptr || layer_locked(c);
}

void alert_layer_locked() {
    const canvas* c = canvas::GetCanvasMainBuffer();
    const TKvoStringUTF8 name = c != nullptr && c->selected_cruiser != nullptr ? c->selected_cruiser->name
                                                                               : TKvoStringUTF8();
    _ParamText(name, TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8());
    (void)stop_alert(kLockedLayerAlert);
}

void start_undo_for_painting(short kind) {
    main_drawing_undo = false;
    canvas* c = main_drawing_buffer;
    if (c == nullptr || main_drawing_picture == nullptr) return;
    // Inside a multi-stroke operation the strokes save their tiles into the
    // operation's entry, so that the whole run undoes as one step.
    if (recorded_stroke().multi_stroke_run) {
        main_drawing_undo = !c->undo_suspended && newest_undo_entry(c) != nullptr;
        return;
    }
    // A stroke into a channel or layer mask saves that mask's tiles: the
    // entry takes the current mask as what it gives back.
    const Brush::drawing_mask painted = Brush::BrushHost::get().main_drawing_mask();
    const bool mask = painted.present && painted.kind >= 2 && painted.kind <= 4;
    if (main_drawing_picture == c) {
        main_drawing_undo = init_undo(c, mask, kind, nullptr);
        return;
    }
    auto* l = dynamic_cast<layer*>(main_drawing_picture);
    if (l != nullptr) main_drawing_undo = init_floating_undo(c, l, mask, kind, nullptr, true);
}

void start_undo_stroke_start() { start_undo_for_painting(1); }
