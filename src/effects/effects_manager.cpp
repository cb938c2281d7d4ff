// The effects manager: the registry by name, the target and area of a run, its
// grouped undo entry and source copy, the passes, previews taken back, scripted
// runs and the argument record header.
#include "effects/effects_manager.h"

#include <algorithm>

#include "canvasedit/flip_operations.h"
#include "commands/menu_refresh.h"
#include "effects/effect_utils.h"
#include "effects/effects.h"
#include "effects/effects_services.h"
#include "layerops/layer_picking.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/layer_bounds.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "rip/orvella_rip.h"
#include "script/stroke_target.h"
#include "selection/selection_state.h"
#include "utility/random.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {



namespace {

constexpr short kSourceCopyAlert = 11;
// A growth this large means the whole layer.
constexpr int kWholeLayerGrowth = 16000;

bool Live(RIP::IPictureDatabase* db) { return db != nullptr && tile_store::live(db); }

// The mask or channel being edited (entry kinds 2 to 4), or null.
user_mask* EditedMask(Picture::canvas* c) {
    if (c == nullptr || c->current_mask == nullptr) return nullptr;
    const mask_entry* entry = c->current_mask;
    return entry->type >= mask_channel && entry->type <= mask_layer_mask ? entry->mask : nullptr;
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right)};
    if (r.bottom <= r.top || r.right <= r.left) r = Rect{0, 0, 0, 0};
    return r;
}

Rect Shifted(const Rect& r, int dh, int dv) {
    return Rect{short(r.top + dv), short(r.left + dh), short(r.bottom + dv), short(r.right + dh)};
}

bool Empty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

struct ManagerSlot {
    EffectsManager* instance = nullptr;
};
ManagerSlot& Slot() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return effects_services().parts.held<ManagerSlot>();
}

} // namespace

// ---------------------------------------------------------------- arguments

RIP::IPictureDatabase* IEffectArguments::targetDatabase() const {
    if (database != nullptr) return database;
    return targetPicture != nullptr ? targetPicture->pixel_db.get() : nullptr;
}

void IEffectArguments::init(Picture::picture* p) {
    if (p == nullptr) return;
    pictureKind = p->kind;
    width = p->width;
    height = p->height;
    originH = p->h;
    originV = p->v;
    patternMode = p->is_pattern;
    patternType = p->pattern_type;
    patternShift = p->pattern_shift;
    isCanvas = p == Picture::canvas::GetCanvasMainBuffer();
    isMask = false;
    isLayer = false;
    database = p->pixel_db.get();
    targetPicture = p;
    if (const auto* l = dynamic_cast<const Picture::layer*>(p)) {
        itemProtect = l->mask_protect;
        itemInverted = l->mask_inverted;
        isLayer = !isCanvas;
    }
}

void IEffectArguments::init(Picture::canvas* c, user_mask* m) {
    if (c == nullptr || m == nullptr) return;
    pictureKind = 0;
    width = c->width;
    height = c->height;
    originH = originV = 0;
    patternMode = false;
    patternType = patternShift = 0;
    isCanvas = false;
    isMask = true;
    isLayer = false;
    database = m->database.get();
    targetPicture = nullptr;
}

// ---------------------------------------------------------------- registry

EffectsManager::~EffectsManager() { destroyList(); }

EffectsManager* EffectsManager::getInstance() {
    ManagerSlot& slot = Slot();
    if (slot.instance == nullptr) {
        slot.instance = new EffectsManager;
        slot.instance->createList();
    }
    return slot.instance;
}

void EffectsManager::finalize() {
    ManagerSlot& slot = Slot();
    delete slot.instance;
    slot.instance = nullptr;
}

bool EffectsManager::registerEffect(const std::string& name, std::unique_ptr<Effect> effect) {
    if (name.empty() || effect == nullptr) return false;
    // An open run keeps the object it runs.
    if (runOpen() && name == effectName) return false;
    registry[name] = std::move(effect);
    return true;
}

Effect* EffectsManager::findEffect(const std::string& name) const {
    const auto at = registry.find(name);
    return at != registry.end() ? at->second.get() : nullptr;
}

void EffectsManager::createList() { register_builtin_effects(*this); }

void EffectsManager::destroyList() { registry.clear(); }

void EffectsManager::initialize() {
    effectName.clear();
    executed = plainArea = onLayer = maskBySelection = selectionActive = preloaded = dialogFlag = false;
    commitDynamicLayer = false;
    undoOpen = changedBefore = unrestored = false;
    undoCode = 0;
    target = nullptr;
    canvas = nullptr;
    maskTarget = nullptr;
    sourceCopy = nullptr;
}

// ---------------------------------------------------------------- a run

bool EffectsManager::createEffect(const std::string& name, IEffectArguments* args, bool flag, short code) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // An open run is left exactly as it is: its name and undo code still
    // close it.
    if (runOpen() || undoOpen) return false;
    const bool scripted = commitDynamicLayer;
    initialize();
    commitDynamicLayer = scripted;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Effect* effect = findEffect(name);
    if (c == nullptr || effect == nullptr || !c->pixel_db.valid()) return false;
    if (layer_locked(c)) {
        alert_layer_locked();
        return false;
    }
    effectName = name;
    undoCode = code;
    dialogFlag = flag;

    maskTarget = EditedMask(c);
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    const bool selected = selections.is_selection_effect(c);
    bool rectangle = false;
    const bool shown = selected && Selection::is_selection(c, &rectangle);
    plainArea = !selected || (shown && rectangle);
    onLayer = c->selected_cruiser != nullptr && c->selected_cruiser != c;
    const Rect canvasArea = selected ? c->effect_rect : Rect{0, 0, c->height, c->width};

    if (!onLayer || maskTarget != nullptr) {
        onLayer = false;
        target = c;
        effectRect = redrawRect = Intersect(canvasArea, Rect{0, 0, c->height, c->width});
    } else {
        Picture::cruiser* item = c->selected_cruiser;
        if (commitDynamicLayer && item->kind != Picture::kCruiserImage && item->kind != Picture::kCruiserGroup) {
            if (!CanvasEdit::commit_for_flip(item)) {
                initialize();
                return false;
            }
            item = c->selected_cruiser;
        }
        auto* l = dynamic_cast<Picture::layer*>(item);
        // Groups and layers without pixels of their own take no effect.
        if (l == nullptr || l->kind != Picture::kCruiserImage || !l->pixel_db.valid()) {
            initialize();
            return false;
        }
        target = l;
        const Rect whole{0, 0, l->height, l->width};
        const bool wholeLayer = !selected;
        if (wholeLayer && effect->canUseWholeLayer()) {
            if (effect->respectCanvasBoundriesOnLayer()) {
                redrawRect = Rect{0, 0, c->height, c->width};
                effectRect = Intersect(Shifted(redrawRect, -l->h, -l->v), whole);
            } else {
                effectRect = whole;
                redrawRect = Shifted(whole, l->h, l->v);
            }
        } else {
            recompute_mask_bounds(l, false);
            redrawRect = selected ? canvasArea : l->bounds;
            effectRect = Intersect(Shifted(canvasArea, -l->h, -l->v), whole);
        }
    }
    if (Empty(effectRect)) {
        initialize();
        return false;
    }
    selectionActive = selected;
    maskBySelection = !plainArea || (onLayer && selectionActive);
    preloaded = effect->isOpenMPEnabled();
    canvas = c;
    changedBefore = c->changes;

    const Rect whole{0, 0, target->height, target->width};
    workRect = effectRect;
    {
        const int g = selectionActive ? effect->maxGrowWithSelection() : effect->maxGrowLayerWithSelection();
        if (g >= kWholeLayerGrowth) {
            workRect = whole;
        } else if (g > 0) {
            const Rect grown{short(std::max(effectRect.top - g, -32767)), short(std::max(effectRect.left - g, -32767)),
                             short(std::min(effectRect.bottom + g, 32767)),
                             short(std::min(effectRect.right + g, 32767))};
            workRect = Intersect(grown, whole);
        }
    }

    if (undoCode != 0) {
        c->startMetaUndo(undoCode, 0);
        undoOpen = true;
        Rect saved = workRect;
        const bool opened = maskTarget != nullptr ? save_for_undo_inner(c, &saved, true, undoCode)
                            : onLayer             ? save_floating_for_undo(c, target, &saved, undoCode)
                                                  : save_for_undo(c, &saved, undoCode);
        if (!opened) {
            deleteEffect();
            return false;
        }
        // The opened entry marks the document changed; until a run is kept
        // (deleteEffect after an application) it is not, so a preview the
        // user cancels never shows the document as changed.
        if (!changedBefore) c->changes.setSilently(false);
    }

    RIP::IPictureDatabase* from = maskTarget != nullptr ? maskTarget->database.get() : target->pixel_db.get();
    if (!Live(from)) {
        deleteEffect();
        return false;
    }
    RIP::IPictureDatabase* copy = nullptr;
    if (maskTarget != nullptr) {
        // The same packed layout as the channel, so its lanes copy as they are.
        copy = RIP::IRIP::CreatePictureDatabase(target->width, target->height, from);
    } else {
        if (preloaded && !createAndPreloadDatabase(&copy, target->width, target->height)) {
            if (copy != nullptr) tile_store::dispose(copy);
            copy = nullptr;
        }
        if (copy == nullptr)
            copy = RIP::IRIP::CreatePictureDatabase(target->width, target->height, 0xFF000000u, RIP::tile_data_type(0), 0.0,
                                               0.0);
    }
    if (!Live(copy)) {
        if (copy != nullptr) tile_store::dispose(copy);
        stop_alert(kSourceCopyAlert);
        deleteEffect();
        return false;
    }
    sourceCopy = copy;
    Rect area = workRect;
    if (!copy_IPictureDatabase(from, sourceCopy, &area, nullptr, maskTarget != nullptr)) {
        stop_alert(kSourceCopyAlert);
        deleteEffect();
        return false;
    }
    return effect->create(args);
}

bool EffectsManager::restoreSource() {
    if (!Live(sourceCopy) || target == nullptr) return false;
    Rect area = workRect;
    if (maskTarget != nullptr) {
        if (!Live(maskTarget->database.get())) return false;
        return copy_IPictureDatabase(sourceCopy, maskTarget->database.get(), &area, nullptr, true);
    }
    if (!target->pixel_db.valid()) return false;
    return copy_IPictureDatabase(sourceCopy, target->pixel_db.get(), &area, nullptr, false);
}

bool EffectsManager::putBackSource() {
    unrestored = !restoreSource();
    if (unrestored) stop_alert(kOutOfMemoryAlert);
    return !unrestored;
}

void EffectsManager::redraw() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c != canvas) return;
    auto* l = onLayer ? dynamic_cast<Picture::layer*>(target) : nullptr;
    if (l != nullptr) {
        recompute_mask_bounds(l, false);
        l->cache_dirty = true;
    }
    Rect area = redrawRect;
    Registered<Picture::ISelections>::get().inval_floating_selection(
        c, l != nullptr ? static_cast<Picture::cruiser*>(l) : c, &area);
    area = redrawRect;
    Picture::inval_picture_rect(c, &area);
    // The panels' thumbnails follow every preview, and its cancel, as the
    // canvas does: the document's change mark may already be set, so it
    // would not tell them.
    Registered<Picture::IDocumentParts>::get().thumbnails_changed(c);
}

bool EffectRunCancel::requested() {
    if (!mRequested) mRequested = CheckEventQueueForUserCancel();
    return mRequested;
}

bool EffectsManager::executeEffect(IEffectArguments* args) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Effect* effect = findEffect(effectName);
    if (args == nullptr || effect == nullptr || !runOpen() || target == nullptr) return false;
    RIP::IPictureDatabase* into = maskTarget != nullptr ? maskTarget->database.get() : target->pixel_db.get();
    if (!Live(into) || !Live(sourceCopy)) return false;

    if (!putBackSource()) {
        // The target shows what it holds; no pass runs on it.
        executed = false;
        redraw();
        return false;
    }
    if (maskTarget != nullptr) args->init(canvas, maskTarget);
    else args->init(target);
    args->redrawRect = &redrawRect;
    redraw();
    // Refused arguments change nothing; the document then holds no
    // application of the effect, so no undo entry is kept for it.
    bool applied = effect->acceptsArguments(args);
    if (applied) {
        const LayerPixels layout =
            onLayer && maskTarget == nullptr ? effect->layerPixels() : LayerPixels::kAsStored;
        applied = layout == LayerPixels::kAsStored ? runPass(effect, args) : runLayerPasses(effect, args, layout);
        // Whatever a failed pass wrote goes back.
        if (!applied) (void)putBackSource();
    }
    // A pass may mark the document changed (a fill does); it counts as
    // changed only once the run is kept.
    if (!changedBefore && canvas != nullptr && canvas->changes) canvas->changes.setSilently(false);
    redraw();
    executed = applied;
    return applied;
}

bool EffectsManager::runPass(Effect* effect, IEffectArguments* args) {
    Rect rect = effectRect;
    passCancel.reset();
    args->cancel = &passCancel;
    const bool applied = effect->execute(args, &rect, plainArea, maskBySelection, dialogFlag);
    args->cancel = nullptr;
    return applied;
}

bool EffectsManager::runLayerPasses(Effect* effect, IEffectArguments* args, LayerPixels layout) {
    auto* l = dynamic_cast<Picture::layer*>(target);
    if (l == nullptr || !target->pixel_db.valid()) return runPass(effect, args);
    RIP::IPictureDatabase* db = target->pixel_db.get();
    if (layout == LayerPixels::kPerPixel) {
        LayerWeighting stored(db, workRect, l->mask_inverted);
        if (!stored.readStored()) return false;
        return runPass(effect, args) && stored.putCoverageBack(workRect);
    }
    // The whole layer is laid out, so that what an effect reads around its
    // rectangle is laid out alike; only the saved area takes the result.
    const Rect whole{0, 0, target->height, target->width};
    LayerWeighting weighting(db, whole, l->mask_inverted);
    if (!weighting.readStored()) return false;
    // An opaque layer is laid out as it is stored, as the canvas is: one
    // pass, its coverage kept.
    if (weighting.allOpaque()) return runPass(effect, args) && weighting.putCoverageBack(workRect);
    const bool keepCoverage =
        layout == LayerPixels::kKeepsCoverage || LayerOps::Picking().preserve_transparency();
    const auto pass = [&](bool white) { return weighting.layOver(white) && runPass(effect, args); };
    if (!keepCoverage) {
        // Both passes draw the same random numbers.
        const Utility::RandomStreams streams = Utility::RandomStreams::now();
        if (!pass(false) || !weighting.keepBlackPass()) return false;
        streams.restore();
    }
    if (!pass(true) || !weighting.rebuild(workRect, keepCoverage)) return false;
    // Coverage may have spread anywhere in the saved area.
    const Rect shown = Shifted(workRect, l->h, l->v);
    redrawRect = Rect{std::min(redrawRect.top, shown.top), std::min(redrawRect.left, shown.left),
                      std::max(redrawRect.bottom, shown.bottom), std::max(redrawRect.right, shown.right)};
    return true;
}

bool EffectsManager::recordEffect(IEffectArguments* args) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Effect* effect = findEffect(effectName);
    if (args == nullptr || effect == nullptr || !runOpen() || target == nullptr) return false;
    if (effect->acceptsArguments(args)) (void)effect->record(args);
    return true;
}

bool EffectsManager::scriptEffect(const std::string& name, IEffectArguments* args, short code) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Effect* effect = findEffect(name);
    // A record rebuilt from a script is outside input: checked before any work.
    if (effect == nullptr || args == nullptr || !effect->acceptsArguments(args)) return false;
    commitDynamicLayer = true;
    bool applied = false;
    if (createEffect(name, args, false, code)) applied = executeEffect(args);
    commitDynamicLayer = false;
    if (runOpen() || undoOpen) deleteEffect();
    return applied;
}

void EffectsManager::cancelPreview() {
    if (!Live(sourceCopy)) return;
    (void)putBackSource();
    redraw();
}

void EffectsManager::cancelEffect() {
    cancelPreview();
    executed = false;
}

void EffectsManager::updateLivePreview() { redraw(); }

void EffectsManager::deleteEffect() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const bool wasOpen = runOpen() || undoOpen;
    Picture::canvas* c = canvas != nullptr ? canvas : Picture::canvas::GetCanvasMainBuffer();
    // A target left holding part of a pass keeps the entry that takes it
    // back.
    const bool kept = executed || unrestored;
    if (undoOpen && c != nullptr) {
        Picture::done_with_undo();
        c->finalizeMetaUndo(kept);
    }
    if (kept && c != nullptr) c->changes = true;
    // A cancelled or refused run leaves the document as unchanged as it was.
    else if (wasOpen && c != nullptr && !changedBefore && c->changes) c->changes.setSilently(false);
    if (sourceCopy != nullptr) tile_store::dispose(sourceCopy);
    sourceCopy = nullptr;
    if (wasOpen)
        if (Effect* effect = findEffect(effectName)) effect->finalize();
    initialize();
    if (wasOpen) menu_update();
}

} // namespace Zantiq::Orvella::Effects
