// Express in Image through the effects framework: the row pass over the
// target, the selection's blend and the run from the menu and scripts.
#include "effects/tonal/gradient_express_effect.h"

#include <cstddef>
#include <new>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "canvasedit/flip_operations.h"
#include "content/types/gradient_ramp.h"
#include "imaging/express_in_image.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {
constexpr short kGradExpMemoryAlert = 11;
} // namespace

bool GradExpEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = GradExpArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    Picture::picture* target = a->targetPicture;
    RIP::IPictureDatabase* db = a->targetDatabase();
    // The selection's blend needs the picture it belongs to.
    if (maskBySelection && target == nullptr) return false;
    // The ramp of the gradient current now: a change of gradient between
    // previews shows at the next run.
    Content::test_update_ramp();
    const uint32_t* ramp = Content::sample_ramp();
    const int width = rect->right - rect->left;
    if (ramp == nullptr || db == nullptr) return false;
    if (width <= 0 || rect->bottom <= rect->top) return true;
    std::vector<unsigned int> row, prior;
    try {
        row.resize(static_cast<std::size_t>(width));
        if (maskBySelection) prior.resize(row.size());
    } catch (const std::bad_alloc&) {
        stop_alert(kGradExpMemoryAlert);
        return false;
    }
    const int32_t offset = Imaging::express_bias_offset(a->bias);
    for (int y = rect->top; y < rect->bottom; ++y) {
        if (!tile_store::get_row(db, y, rect->left, width, row.data())) return false;
        if (maskBySelection) prior = row;
        Imaging::express_row(row.data(), width, offset, ramp);
        if (maskBySelection)
            restore_frisket_mask(target, short(y), rect->left, short(width), row.data(), prior.data(),
                                 Picture::kFrisketColourBlend);
        if (!tile_store::put_row(db, y, rect->left, width, row.data())) return false;
        // A stop asked for by the user during the pass takes it back whole.
        if (a->cancel != nullptr && a->cancel->requested()) return false;
    }
    return true;
}

bool run_gradient_express(double bias) {
    ORVELLA_ASSERT_MAIN_THREAD();
    GradExpArguments args;
    args.bias = bias;
    if (!declaration<GradExpArguments>().inRange(args)) return false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    Content::test_update_ramp();
    if (Content::sample_ramp() == nullptr) return false;
    Picture::cruiser* item = c->selected_cruiser;
    if (item != nullptr && item != c) {
        if (item->kind == Picture::kCruiserGroup) return false;
        // A shape, text or reference layer becomes an image layer first, if the user agrees.
        if (item->kind != Picture::kCruiserImage || CanvasEdit::is_reference_layer(item)) {
            if (!Layers::commit_all_dialog(item) || !CanvasEdit::commit_for_flip(item)) return false;
        }
    }
    args.bias = double(float(bias));
    EffectsManager* manager = EffectsManager::getInstance();
    bool applied = false;
    if (manager->createEffect(kGradExpName, &args, false, kGradExpToken)) {
        applied = manager->executeEffect(&args);
        if (applied) (void)manager->recordEffect(&args);
    }
    manager->deleteEffect();
    return applied;
}

} // namespace Zantiq::Orvella::Effects
