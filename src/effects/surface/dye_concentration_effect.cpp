// Dye Concentration through the effects framework: the row pass with its
// weight sources, the token and its script line.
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
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// A line's factors are held to 0..8 and its source to 1 or more, so that
// any channel the dialog lists prints and parses back.
TokenDescriptor<DyeConcentrationArgument> DyeDescriptor() {
    TokenDescriptor<DyeConcentrationArgument> d{
        kDyeConcentrationToken,
        "adjust_dye_concentration",
        {{"maximum", &DyeConcentrationArgument::maximum, {0, kMostDyeFactor}, {0, kMostDyeFactor}, "%8.5f",
          Script::SliderDouble(32, 0, 8, 0.01, 2)},
         {"minimum", &DyeConcentrationArgument::minimum, {0, kMostDyeFactor}, {0, kMostDyeFactor}, "%8.5f",
          Script::SliderDouble(33, 0, 8, 0.01, 2)},
         {"using", &DyeConcentrationArgument::usingSource, {1, 32767}, {1, 32767}, "%d",
          Script::ShortValue(541, 1, 4)}}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const TokenDescriptor<DyeConcentrationArgument> kDyeLine = DyeDescriptor();

// The progress title of the run, in string list 1.
constexpr short kDyeProgressTitle = 45;

bool DyeFactorValid(double f) { return f > 0.0 && f <= kMostDyeFactor; } // NaN fails

bool PlayDye(const DyeConcentrationArgument& played) {
    DyeConcentrationArgument args = played;
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kDyeConcentrationName, &args, kDyeConcentrationToken))
        rec_adjust_dye(args);
    return true;
}

} // namespace

bool DyeConcentrationEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = DyeConcentrationArgument::of(args);
    return a != nullptr && !a->isMask && DyeFactorValid(a->maximum) && DyeFactorValid(a->minimum) &&
           a->usingSource >= kWeightUniform;
}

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

bool DyeConcentrationEffect::record(IEffectArguments* args) {
    return recordAccepted<DyeConcentrationArgument>(args, rec_adjust_dye);
}

void rec_adjust_dye(const DyeConcentrationArgument& args) {
    Script::PutToken(kDyeLine, nullptr, args);
}

bool run_dye_concentration(const DyeConcentrationArgument& settings) {
    DyeConcentrationArgument args = settings;
    return run_pixel_effect(kDyeConcentrationName, args, kDyeConcentrationToken);
}

bool proc_adjust_dye(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kDyeLine, PlayDye, request, channel, header, text);
}

void attach_dye_concentration_effect() {
    attach_script_handler("proc_adjust_dye", proc_adjust_dye);
}

} // namespace Zantiq::Orvella::Effects
