// The underpainting sequence: preparing the saved copy and the undo entry,
// one run of the fixed steps, the restore between runs, and Apply and Reset.
#include "autopaint/underpainting.h"

#include <cmath>

#include "autopaint/colour_schemes.h"
#include "autopaint/underpainting_controls.h"
#include "autopaint/underpainting_steps.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/effect_utils.h"
#include "effects/focus/smart_blur_effect.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/layer_bounds.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "rip/orvella_rip.h"
#include "selection/selection_state.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// Shown when the saved copy can't be created and also when it can't be filled; both end the
// preparation with false.
constexpr short kNoMemoryAlert = 11;

// Tests null first, so callers may pass a copy that was never made or was given up.
bool Live(RIP::IPictureDatabase* db) { return db != nullptr && tile_store::live(db); }

// The picture a run changes now: the current layer when it is a pixel layer
// other than the canvas, else the canvas. Null for a layer that holds no
// pixels of its own (a group, a shape).
Picture::picture* CurrentTarget(Picture::canvas* c, bool* onLayer) {
    *onLayer = c->selected_cruiser != nullptr && c->selected_cruiser != c;
    // No selected cruiser, or the canvas itself as the selected one, both mean the canvas.
    // `onLayer` is already set by then and stays true even when null is returned below.
    if (!*onLayer) return c;
    auto* l = dynamic_cast<Picture::layer*>(c->selected_cruiser);
    if (l == nullptr || l->kind != Picture::kCruiserImage || !l->pixel_db.valid()) return nullptr;
    return l;
}

int Hundredths(double v) { return int(std::lround(v * 100.0)); }

} // namespace

Underpainting::Underpainting() {
    Initialize();
    createList();
}

// Any open run is closed before the effect list goes, so the list still exists while deleteEffect
// works.
Underpainting::~Underpainting() {
    // A preview still pending at shut-down keeps nothing open.
    if (runOpen() || undoOpen) deleteEffect();
    destroyList();
}

// These values make every step of DoEffect a no-op: 50 is neutral for brightness and contrast, 0
// for the others. The edge size of 0.25 has no effect while the edge type is 0.
void Underpainting::Initialize() {
    m_Busy = m_Initialized = m_Active = false;
    m_Brightness = m_Contrast = 50;
    m_Hue = m_Saturation = m_Value = m_SmartBlur = 0;
    m_EdgeType = 0;
    m_EdgeSize = 0.25;
    m_ColorScheme = 0;
    m_LastBrightness = m_LastContrast = 50;
    m_LastHue = m_LastSaturation = m_LastValue = m_LastSmartBlur = 0;
    m_LastEdgeSize = 0;
    m_NoSelection = true;
}

// Fixes what a run works on (target, areas, selection flags), then opens the undo entry, then
// takes the saved copy. Later runs reuse all of it without asking the canvas again, which is why
// ApplyIfNeeded must notice a change of layer or canvas.
bool Underpainting::initSequenceOfEffects(bool showProgress, short code) {
    ORVELLA_ASSERT_MAIN_THREAD();
    undoCode = code;
    dialogFlag = showProgress;
    m_Active = true;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !c->pixel_db.valid()) return false;

    const bool selected = Registered<Picture::ISelections>::get().is_selection_effect(c);
    bool rectangle = false;
    const bool shown = selected && Selection::is_selection(c, &rectangle);
    // True without a selection or with a plain rectangle; false for other shapes, and when
    // is_selection reports none although the selection is in effect.
    plainArea = !selected || (shown && rectangle);
    target = CurrentTarget(c, &onLayer);
    if (target == nullptr) return false;
    // The effect areas cover the whole target in its own pixels, while the redraw area covers the
    // canvas; on a layer the two can differ in size.
    effectRect = m_SourceRect = workRect = Rect{0, 0, target->height, target->width};
    redrawRect = Rect{0, 0, c->height, c->width};
    selectionActive = Selection::is_selection(c);
    // A rectangular selection on the canvas needs no mask, but the same rectangle on a layer does.
    // Any other shape is masked on both.
    maskBySelection = !plainArea || (onLayer && selectionActive);
    canvas = c;
    if (selectionActive) m_NoSelection = false;

    if (undoCode != 0) {
        c->startMetaUndo(undoCode, 0);
        // Set as soon as the entry is started, so that the destructor also closes it if the
        // preparation stops further down.
        undoOpen = true;
        // The save takes a pointer to its rectangle; a local copy keeps `effectRect` at the full
        // picture for the restores and steps that follow.
        Rect saved = effectRect;
        const bool opened = onLayer ? save_floating_for_undo(c, target, &saved, undoCode)
                                    : save_for_undo(c, &saved, undoCode);
        // Nothing could be saved for undo: nothing may change either.
        if (!opened) {
            executed = false;
            deleteEffect();
            return false;
        }
    }

    preloaded = true;
    RIP::IPictureDatabase* copy = nullptr;
    // If preloading fails, whatever it left is disposed and an ordinary database of the same size
    // takes its place. Either one is then filled from the target below.
    if (!createAndPreloadDatabase(&copy, target->width, target->height)) {
        if (copy != nullptr) tile_store::dispose(copy);
        copy = RIP::IRIP::CreatePictureDatabase(target->width, target->height, 0xFF000000u, RIP::tile_data_type(0), 0.0, 0.0);
    }
    if (!Live(copy)) {
        if (copy != nullptr) tile_store::dispose(copy);
        stop_alert(kNoMemoryAlert);
        return false;
    }
    sourceCopy = copy;
    Rect area = effectRect;
    if (!copy_IPictureDatabase(target->pixel_db.get(), sourceCopy, &area, nullptr, false)) {
        // A copy that is not whole would put wrong pixels back.
        tile_store::dispose(sourceCopy);
        // Nulled after disposal, so that the Live tests make later runs and restores do nothing.
        sourceCopy = nullptr;
        stop_alert(kNoMemoryAlert);
        return false;
    }
    return true;
}

// The first call prepares; each later one only puts the saved pixels back and returns true whether
// or not that worked.
bool Underpainting::InitEffect(Picture::canvas*) {
    if (!m_Initialized) {
        const bool ready = initSequenceOfEffects(false, kUnderpaintingUndoCode);
        m_Initialized = true;
        return ready;
    }
    (void)clearSequenceOfEffects();
    return true;
}

// Puts the saved pixels back over the whole target. Each run thus starts from the unchanged
// picture and settings don't add up: running twice with hue 10 shifts by 10, not 20.
bool Underpainting::clearSequenceOfEffects() {
    if (target == nullptr || !target->pixel_db.valid() || !Live(sourceCopy)) return false;
    Rect area = effectRect;
    if (!copy_IPictureDatabase(sourceCopy, target->pixel_db.get(), &area, nullptr, false)) return false;
    updateLivePreview();
    return true;
}

// Runs one listed effect on the target as the steps before it left it. The previously current
// effect is finalized only once the new one and its arguments have passed the first checks.
bool Underpainting::executeNextEffect(const char* name, IEffectArguments* args) {
    Effect* effect = findEffect(name != nullptr ? name : "");
    if (effect == nullptr || args == nullptr || target == nullptr || !target->pixel_db.valid() ||
        !Live(sourceCopy))
        return false;
    if (Effect* current = findEffect(effectName)) current->finalize();
    effectName = name;
    if (!effect->create(args)) return false;
    // Ties the arguments to the target before the range test and the execution, both of which
    // receive them.
    args->init(target);
    args->redrawRect = &redrawRect;
    // Arguments out of the effect's ranges change nothing.
    if (!effect->acceptsArguments(args)) return false;
    Rect rect = effectRect;
    const bool done = effect->execute(args, &rect, plainArea, maskBySelection, dialogFlag);
    updateLivePreview();
    return done;
}

// The steps build on one another in this fixed order, so reordering them changes the picture. The
// edge comes last and is therefore neither recoloured nor blurred by the others.
void Underpainting::DoEffect() {
    if (m_ColorScheme != 0) {
        IEffectArguments args;
        args.init(target);
        if (DoColorMatch(args, m_SourceRect, m_ColorScheme, maskBySelection)) updateLivePreview();
    }

    if (m_Hue != 0 || m_Saturation != 0 || m_Value != 0) {
        AdjustColorArguments args;
        args.usingSource = 1;
        args.hue = float(m_Hue);
        args.saturation = float(m_Saturation);
        args.value = float(m_Value);
        (void)executeNextEffect("AdjustColor", &args);
    }
    m_LastHue = m_Hue;
    m_LastSaturation = m_Saturation;
    m_LastValue = m_Value;

    if (m_Brightness != 50 || m_Contrast != 50) {
        // On the prepared target (the layer when the run is on a layer), so
        // that the saved copy takes it back before the next run.
        if (target != nullptr && target->pixel_db.valid())
            BrightnessContrast::get().apply(target, effectRect, maskBySelection, int(m_Brightness), int(m_Contrast));
        updateLivePreview();
        m_LastBrightness = m_Brightness;
        m_LastContrast = m_Contrast;
    }

    if (m_SmartBlur != 0) {
        SmartBlurArguments args;
        args.amount = float(m_SmartBlur);
        (void)executeNextEffect(kSmartBlurName, &args);
        m_LastSmartBlur = m_SmartBlur;
    }

    if (Hundredths(m_EdgeSize) > 0 && m_EdgeType != 0) {
        IEffectArguments args;
        args.init(target);
        // Derived from the size alone, so the same size gives the same seed in every preview: 0.25
        // * 65535 = 16383.75, rounded to 16384.
        const auto seed = uint32_t(std::lround(m_EdgeSize * 65535.0));
        if (args.database != nullptr)
            UnderpaintingEdge::get().apply(args, effectRect, m_EdgeType, m_EdgeSize, seed, selectionActive);
        m_LastEdgeSize = m_EdgeSize;
        updateLivePreview();
    }
}

void Underpainting::RefreshTarget() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    // `redrawRect` was measured on the prepared canvas, so it is not used on another one that has
    // since become the main canvas.
    if (c == canvas) {
        Rect area = redrawRect;
        Picture::inval_picture_rect(c, &area);
    }
    // A run may have changed which layer pixels are covered, so the bounds are worked out again.
    if (onLayer)
        if (auto* l = dynamic_cast<Picture::layer*>(target)) recompute_mask_bounds(l, false);
    c->changes = true;
}

// One preview run: restore or prepare, apply the steps, redraw. While `m_Busy` is set, a nested
// call returns at once, as do Apply and Reset.
void Underpainting::DoUnderpainting() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || m_Busy) return;
    Document::CCursor::set_cursor(4);
    Document::CCursor::set_supress_cursor_change(true);
    bool ready = true;
    if (m_Initialized) {
        (void)clearSequenceOfEffects();
    } else {
        ready = initSequenceOfEffects(false, kUnderpaintingUndoCode);
        // Set even when the preparation failed: later calls don't retry it but stop at the Live
        // test, and Apply or Reset can still close what was opened.
        m_Initialized = true;
    }
    if (ready && Live(sourceCopy)) {
        m_Busy = true;
        DoEffect();
        RefreshTarget();
        m_Busy = false;
    }
    UnderpaintingPreviewRan();
    Document::CCursor::set_supress_cursor_change(false);
    Document::CCursor::set_cursor(-1);
}

void Underpainting::PostEffect() { RefreshTarget(); }

void Underpainting::ApplyEffect() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!m_Initialized || m_Busy) return;
    // Cleared first: ending the undoable operation asks for a pending
    // underpainting to be applied again, which must find none.
    m_Initialized = false;
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr) PostEffect();
    // Settled before deleteEffect, as in Reset, which sets it to false instead.
    executed = m_Active;
    deleteEffect();
    m_Active = false;
    UnderpaintingPreviewEnded();
}

void Underpainting::ResetEffect() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!m_Initialized || m_Busy) return;
    // Cleared before the run is closed, for the same reason as in ApplyEffect.
    m_Initialized = false;
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr) {
        cancelEffect();
        m_Active = false;
        PostEffect();
    }
    executed = false;
    deleteEffect();
    m_Active = false;
    UnderpaintingPreviewEnded();
}

// Only restores the pixels; the undo entry, the saved copy and `m_Initialized` stay, so another
// preview can follow.
void Underpainting::cancelPreview() {
    if (!Live(sourceCopy)) return;
    (void)clearSequenceOfEffects();
}

// Keeps a pending preview when the same target on the same canvas is still current. Selecting
// another layer, a group (which gives null) or another canvas applies it, because the saved copy
// belongs to the old target.
void Underpainting::ApplyIfNeeded(bool force) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !m_Initialized) return;
    bool layerNow = false;
    Picture::picture* now = CurrentTarget(c, &layerNow);
    if (force || now != target || c != canvas) ApplyEffect();
}

} // namespace Zantiq::Orvella::Effects
