// Express in Image through the effects framework: the row pass over the
// target, the selection's blend and the run from the menu and from scripts.
#include "effects/gradient_express_effect.h"

#include "canvasedit/flip_operations.h"
#include "content/types/gradient_capture.h"
#include "content/types/gradient_ramp.h"
#include "canvasedit/edit_shared.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "script/gradient_tokens.h"

#include <vector>

namespace Zantiq::Orvella::Effects {

bool GradientExpressEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = GradientExpressArguments::of(args);
    return a != nullptr && !a->isMask;
}

bool GradientExpressEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = GradientExpressArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->targetPicture == nullptr) return false;
    picture* target = a->targetPicture;
    // A database in the record goes before the picture's own. The selection blend below is given
    // the target picture either way.
    IPictureDatabase* db = a->database != nullptr ? a->database : target->pixel_db.get();
    Content::test_update_ramp();
    const uint32_t* ramp = Content::sample_ramp();
    // The right and bottom edges are exclusive: left 10 and right 14 give a width of 4. An empty
    // rectangle returns false, so it is not counted as applied.
    const int width = rect->right - rect->left;
    if (ramp == nullptr || db == nullptr || width <= 0 || rect->bottom <= rect->top) return false;
    std::vector<unsigned int> row(static_cast<std::size_t>(width)), prior;
    if (maskBySelection) prior.resize(row.size());
    for (int y = rect->top; y < rect->bottom; ++y) {
        if (!tile_store::get_row(db, y, rect->left, width, row.data())) return false;
        // Kept before ExpressRow overwrites the row in place, since the blend needs the old pixels
        // to bring back what the selection leaves out.
        if (maskBySelection) prior = row;
        Content::ExpressRow(row.data(), width, ramp);
        if (maskBySelection)
            restore_frisket_mask(target, short(y), rect->left, short(width), row.data(), prior.data(),
                                 kFrisketColourBlend);
        // Rows go into the store as they are done, so a failure or stop further down returns false
        // with the rows above already changed.
        if (!tile_store::put_row(db, y, rect->left, width, row.data())) return false;
        // A stop asked for by the user during the pass takes it back whole.
        if (a->cancel != nullptr && a->cancel->requested()) return false;
    }
    return true;
}

bool GradientExpressEffect::record(IEffectArguments* args) {
    if (!acceptsArguments(args)) return false;
    // The recorder gets no values, as the record holds nothing beyond its header.
    rec_express_in_image();
    return true;
}

bool run_gradient_express() {
    ORVELLA_ASSERT_MAIN_THREAD();
    ::canvas* c = ::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    Content::test_update_ramp();
    // Asked before the layer is touched, so the user is not made to commit a shape or text layer
    // for a run that has no gradient.
    if (Content::sample_ramp() == nullptr) return false;
    cruiser* item = c->selected_cruiser;
    if (item != nullptr && item != c) {
        if (item->kind == kCruiserGroup) return false;
        // A shape, text or reference layer becomes an image layer first, if the user agrees.
        if (item->kind != kCruiserImage || CanvasEdit::is_reference_layer(item)) {
            // commit_for_flip runs when the dialog has returned true. Both come before
            // createEffect, so the run opens on the layer as committed.
            if (!layers::commit_all_dialog(item) || !CanvasEdit::commit_for_flip(item)) return false;
        }
    }
    GradientExpressArguments args;
    EffectsManager* manager = EffectsManager::getInstance();
    bool applied = false;
    if (manager->createEffect(kGradientExpressName, &args, false, kGradientExpressUndoCode)) {
        applied = manager->executeEffect(&args);
        if (applied) (void)manager->recordEffect(&args);
    }
    manager->deleteEffect();
    return applied;
}

} // namespace Zantiq::Orvella::Effects
