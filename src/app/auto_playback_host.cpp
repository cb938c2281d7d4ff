// Auto playback on the current document: the brush, layers, selection,
// undo and stroke player it works with, and its registration.
#include "app/auto_playback_host.h"

#include "app/chosen_brush_door.h"
#include "app/shell_parts.h"

#include "autopaint/autopainting.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/media/digital_wet.h"
#include "brushlib/brush_methods.h"
#include "brushparams/saved_strokes.h"
#include "canvasedit/flip_operations.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_manager.h"
#include "content/types/nozzle_hose.h"
#include "document/pointer_entry.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "resources/alerts.h"
#include "script/auto_playback.h"
#include "script/recorded_stroke.h"
#include "script/stroke_target.h"
#include "tools/brush_substitution.h"
#include "wet/impasto_commands.h"
#include "wet/water_color_layer.h"
#include "wet/wet_services.h"

#include <algorithm>
#include <new>

namespace Zantiq::Orvella::App {

namespace {

// The code a digital wet layer made for the run records its undo with.
// The run's one undo entry.

Picture::canvas* current() { return Picture::canvas::GetCanvasMainBuffer(); }

Rect clipped(const Rect& r, const Picture::picture& p) {
    return Rect{int16_t(r.top < 0 ? 0 : r.top), int16_t(r.left < 0 ? 0 : r.left),
                int16_t(r.bottom > p.height ? p.height : r.bottom), int16_t(r.right > p.width ? p.width : r.right)};
}

} // namespace

Picture::canvas* ProgramAutoPlaybackHost::ActiveDocument() { return current(); }

// A new recorded stroke is no longer the saved stroke chosen in the list.
void ProgramAutoPlaybackHost::ClearSelectedPlaybackStroke() { BrushParams::ClearSelectedPlaybackStroke(); }

void ProgramAutoPlaybackHost::MenuUpdate() { menu_update(); }

void ProgramAutoPlaybackHost::SetMenuCheck(short category, bool checked) {
    update_menu_category(category, checked ? 1 : 0);
}

Script::auto_brush ProgramAutoPlaybackHost::CurrentBrush() {
    const Tools::BrushDefinition* b = Tools::BrushSubstitution::instance()->getCurrentBrush();
    if (b == nullptr) b = &Brush::ActiveBrushOwner::get().brush().bdef;
    return Script::auto_brush{int(b->dab_type), int(b->stroke_type), int(b->pen_type), int(b->z_drawing_mask)};
}

void ProgramAutoPlaybackHost::SetPenType() {
    choose_current_brush({}, true);
}

void ProgramAutoPlaybackHost::FinishLatticeWatercolor() { Wet::finish_wet_paint(); }

int ProgramAutoPlaybackHost::CurrentLayerKind() {
    Picture::canvas* c = current();
    if (c == nullptr || c->selected_cruiser == nullptr) return -1;
    return Registered<Picture::ILayersModel>::get().GetCruiserType(c->selected_cruiser);
}

int ProgramAutoPlaybackHost::CurrentMaskKind() {
    Picture::canvas* c = current();
    return c != nullptr && c->current_mask != nullptr ? int(c->current_mask->type) : 0;
}

bool ProgramAutoPlaybackHost::CommitDialog() {
    Picture::canvas* c = current();
    return c != nullptr && c->selected_cruiser != nullptr &&
           CanvasEdit::commit_to_floater_dialog(c->selected_cruiser);
}

bool ProgramAutoPlaybackHost::CommitQuietly() {
    Picture::canvas* c = current();
    return c != nullptr && c->selected_cruiser != nullptr && CanvasEdit::commit_for_flip(c->selected_cruiser);
}

// The new layer's simulation follows the brush (SetWatercolorFlowType), so
// the lattice choice needs nothing more here.
void ProgramAutoPlaybackHost::NewWatercolorLayer(bool) {
    if (Wet::do_new_water_color_layer(Brush::ChosenBrush::get().definition(), true) == nullptr)
        (void)stop_alert(kNewLayerFailedAlert);
}

void ProgramAutoPlaybackHost::SetWatercolorFlowType() {
    Picture::canvas* c = current();
    if (auto* l = c != nullptr ? dynamic_cast<water_color_layer*>(c->selected_cruiser) : nullptr)
        l->SetFlowType(Brush::ChosenBrush::get().definition());
}

void ProgramAutoPlaybackHost::NewLiquidInkLayer() {
    if (Wet::do_new_liquid_ink_layer(true) == nullptr) (void)stop_alert(kNewLayerFailedAlert);
}

// Painting goes into the current layer whenever one is selected; the
// selection code is asked first so that the document's effect area is up to
// date.
bool ProgramAutoPlaybackHost::PaintsIntoLayer() {
    Picture::canvas* c = current();
    if (c == nullptr) return false;
    (void)Registered<Picture::ISelections>::get().is_selection_effect(c);
    return c->selected_cruiser != nullptr;
}

Script::IAutoPlaybackHost::target ProgramAutoPlaybackHost::DrawingBuffer() {
    Picture::canvas* c = current();
    Picture::picture* p = get_drawing_buffer();
    return p == c ? nullptr : p;
}

// The selection's bounds, or the whole document without a selection.
Rect ProgramAutoPlaybackHost::SelectionRect() {
    Picture::canvas* c = current();
    if (c == nullptr) return Rect{0, 0, 0, 0};
    if (!Registered<Picture::ISelections>::get().is_selection_effect(c)) return DocumentRect();
    return clipped(c->effect_rect, *c);
}

Rect ProgramAutoPlaybackHost::DocumentRect() {
    Picture::canvas* c = current();
    return c != nullptr ? Rect{0, 0, c->height, c->width} : Rect{0, 0, 0, 0};
}

bool ProgramAutoPlaybackHost::ImageProtect() {
    Picture::canvas* c = current();
    return c != nullptr && c->floating_flag2;
}

bool ProgramAutoPlaybackHost::ImageInverted() {
    Picture::canvas* c = current();
    return c != nullptr && c->floating_flag1;
}

// The document's views redraw the painted area.
void ProgramAutoPlaybackHost::Invalidate(const Rect& area) {
    Picture::canvas* c = current();
    if (c == nullptr) return;
    Rect shown = clipped(area, *c);
    if (shown.bottom <= shown.top || shown.right <= shown.left) return;
    inval_picture_rect(c, &shown);
}

// Only a run that played a stroke changed anything.
void ProgramAutoPlaybackHost::SetDocumentChanged() {
    Picture::canvas* c = current();
    if (c != nullptr && mPlayed > 0) c->changes = true;
}

bool ProgramAutoPlaybackHost::NowCloning() {
    return BrushLib::get_methods_category() == BrushLib::kClonerMethodCategory ||
           Brush::ActiveBrushOwner::get().brush().bdef.clone_sample;
}

// Every copy starts from the clone source's own place.
void ProgramAutoPlaybackHost::ResetCloneOffsets() {
    Brush::brush_engine& engine = Brush::ActiveBrushOwner::get().engine();
    Brush::clone_control_state* cs = engine.clone_control;
    if (cs == nullptr) return;
    cs->clone_delta_h = cs->clone_delta_v = cs->master_clone_delta_h = cs->master_clone_delta_v = 0;
    cs->clone_awaiting = 0;
    *engine.context.clone_awaiting = false;
}

bool ProgramAutoPlaybackHost::NozzleLoaded() { return Content::NozzleHose().current() != nullptr; }

void ProgramAutoPlaybackHost::OpenNozzle() { (void)Content::NozzleHose().open(); }

void ProgramAutoPlaybackHost::SetCursor(short cursor) { Document::CCursor::set_cursor(cursor); }

Picture::picture* ProgramAutoPlaybackHost::pictureOf(target t) {
    return t != nullptr ? const_cast<Picture::picture*>(static_cast<const Picture::picture*>(t)) : current();
}

bool ProgramAutoPlaybackHost::TargetHasDigitalWet(target t) {
    Picture::picture* p = pictureOf(t);
    return p == nullptr || p->digital_wet != nullptr;
}

void ProgramAutoPlaybackHost::CreateDigitalWet(target t) {
    Picture::picture* p = pictureOf(t);
    if (p != nullptr && p->digital_wet == nullptr)
        p->digital_wet = new (std::nothrow) Brush::DigitalWet(
            p, Brush::wet_paint::kUndoCode, false, Brush::ActiveBrushOwner::get().brush().bdef.pen_type);
}

bool ProgramAutoPlaybackHost::EnsureImpasto(target t) {
    Picture::picture* p = pictureOf(t);
    return p == nullptr || Wet::create_impasto_db(p);
}

Rect ProgramAutoPlaybackHost::StrokeExtent() {
    Rect r{0, 0, 0, 0};
    stroke_max_rect(&r);
    return r;
}

// The run's entry: the document's pixels of the dirty area, or the layer's
// in its own coordinates. An area that cannot be saved takes the entry out
// again, so a refused run leaves no step behind.
bool ProgramAutoPlaybackHost::OpenUndo(target t, const Rect& dirty) {
    mUndoOpen = false;
    mPlayed = 0;
    Picture::canvas* c = current();
    if (c == nullptr) return false;
    mChangedBefore = bool(c->changes);
    Picture::picture* p = pictureOf(t);
    auto* l = p != c ? dynamic_cast<Picture::layer*>(p) : nullptr;
    if (p != c && l == nullptr) return false;
    Rect area = dirty;
    if (l != nullptr) {
        area = Rect{int16_t(dirty.top - l->v), int16_t(dirty.left - l->h), int16_t(dirty.bottom - l->v),
                    int16_t(dirty.right - l->h)};
        if (!init_floating_undo(c, l, false, Script::kAutoPlaybackUndo, nullptr, true)) return false;
    } else if (!init_undo(c, false, Script::kAutoPlaybackUndo, nullptr)) {
        return false;
    }
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    const bool saved = l != nullptr ? save_pixels_for_undo(c, l, &area, false) : background_undo_save(c, &area, false);
    if (!saved || entry == nullptr) {
        if (entry != nullptr) {
            entry->done_with_undo();
            dispose_undo_stack_entry(entry);
        }
        Picture::update_save_undo_redo_state();
        return false;
    }
    mUndoOpen = true;
    return true;
}

// A run that played no stroke (a count of 0) leaves no step to undo.
void ProgramAutoPlaybackHost::CloseUndo() {
    if (!mUndoOpen) return;
    mUndoOpen = false;
    Picture::canvas* c = current();
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    if (mPlayed == 0 && entry != nullptr && entry->name_code == Script::kAutoPlaybackUndo) {
        entry->done_with_undo();
        dispose_undo_stack_entry(entry);
        Picture::update_save_undo_redo_state();
        c->changes.setSilently(mChangedBefore);
        return;
    }
    Picture::done_with_undo();
}

void ProgramAutoPlaybackHost::SetMultiStroke(bool on) { recorded_stroke().multi_stroke_run = on; }

bool ProgramAutoPlaybackHost::PlayStroke(Fixed x, Fixed y, short mode) {
    int32_t point[2] = {x, y};
    ++mPlayed;
    return play_stroke(point, true, true, mode, 0);
}

bool ProgramAutoPlaybackHost::AutoPaintingApplying() { return AutoPaint::AutoPainting::instance()->autoPlayback(); }

// Smart strokes belong to a run of the auto-painting engine; the Auto
// Playback command keeps replaying the recorded stroke.
bool ProgramAutoPlaybackHost::SmartStrokesEnabled() {
    AutoPaint::AutoPainting* engine = AutoPaint::AutoPainting::instance();
    return engine->autoPlayback() && engine->settings().smartStrokes && AutoPaint::SmartStrokes::get().available();
}

int ProgramAutoPlaybackHost::DoSmartStrokes() {
    const int strokes =
        AutoPaint::SmartStrokes::get().DoSmartStrokes(AutoPaint::AutoPainting::instance()->settings().smartSettings, 5);
    // Painted strokes keep the run's undo entry (CloseUndo drops an unused one).
    mPlayed += std::max(strokes, 0);
    return strokes;
}

float ProgramAutoPlaybackHost::NumberOfRandomStrokes() { return AutoPaint::AutoPainting::NumberOfRandomStrokes(); }

void ProgramAutoPlaybackHost::GenerateNextStroke() { AutoPaint::AutoPainting::instance()->generateNextStroke(); }

bool ProgramAutoPlaybackHost::YieldToSpeedSettings() { return AutoPaint::AutoPainting::instance()->YieldToSpeedSettings(); }

bool ProgramAutoPlaybackHost::TestCancel() { return AutoPaint::AutoPainting::instance()->test_cancel(); }

namespace {
// The program's host and what was registered before it.
struct Installed {
    ProgramAutoPlaybackHost host;
    Script::IAutoPlaybackHost* before = nullptr;
    bool on = false;
};
Installed& installed() {
    return TheShellParts().held<Installed>();
}
} // namespace

void install_auto_playback_host() {
    Installed& i = installed();
    if (i.on) return;
    i.before = Script::AutoPlaybackHostSlot::set(&i.host);
    i.on = true;
}

void remove_auto_playback_host() {
    Installed& i = installed();
    if (!i.on) return;
    // One registered over ours meanwhile (a test's) stays.
    if (&Script::AutoPlaybackHost() == &i.host) Script::AutoPlaybackHostSlot::set(i.before);
    i.before = nullptr;
    i.on = false;
}

} // namespace Zantiq::Orvella::App
