// Dye Concentration through the effects framework: the row pass with its
// weight sources.
#include "effects/surface/dye_concentration_effect.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "effects/effect_utils.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/dye_overlay_rows.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the run, in string list 1.
constexpr short kDyeProgressTitle = 45;

} // namespace

bool DyeConcentrationEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = DyeConcentrationArgument::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    const int width = rect->right - rect->left;
    if (db == nullptr || width <= 0 || rect->bottom <= rect->top) return false;
    DyeWeightSource source;
    source.from = a->usingSource;
    // No fallback: a channel the list lacks (number 0 included) or of a kind
    // without values changes nothing.
    if (a->usingSource >= kWeightFromChannel &&
        find_dye_weight_channel(a->usingSource - kWeightFromChannel, source) != DyeChannelLookup::kFound)
        return false;
    const uint16_t most = Imaging::dye_factor(a->maximum), least = Imaging::dye_factor(a->minimum);
    return change_rows_by_dye_weights(*a, db, *rect, maskBySelection, source, kDyeProgressTitle,
                                      [&](uint32_t* row, const uint8_t* weights, int count) {
                                          Imaging::dye_row(row, weights, count, most, least);
                                      });
}

bool run_dye_concentration(const DyeConcentrationArgument& settings) {
    DyeConcentrationArgument args = settings;
    return run_pixel_effect(kDyeConcentrationName, args, kDyeConcentrationToken);
}

} // namespace Zantiq::Orvella::Effects
