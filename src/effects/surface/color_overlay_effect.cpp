// Colour Overlay through the effects framework: the row pass with its weight
// sources, and the older line made from the declared one.
#include "effects/surface/color_overlay_effect.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "effects/effect_utils.h"
#include "effects/effects.h"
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
#include "tools/dropper_tool.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// The older line "color_overlay" (token 18): the declared line without its
// colour, which a played one takes from the current colour.
const TokenDescriptor<ColorOverlayArguments>& OlderOverlayLine() {
    static const TokenDescriptor<ColorOverlayArguments> older = [] {
        TokenDescriptor<ColorOverlayArguments> d = declaration<ColorOverlayArguments>().line;
        d.token = kColorOverlayToken;
        d.keyword = "color_overlay";
        d.fields.pop_back();
        return d;
    }();
    return older;
}

// The progress title of the run, in string list 1.
constexpr short kColorOverlayProgressTitle = 46;

bool PlayOlderOverlay(const ColorOverlayArguments& played) {
    ColorOverlayArguments args = played;
    // The older token has no colour: it takes the current one.
    args.colour = current_overlay_colour();
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kColorOverlayName, &args, kColorOverlayToken))
        rec_color_overlay(args);
    return true;
}

} // namespace

uint32_t current_overlay_colour() { return Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu; }

bool ColorOverlayEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = ColorOverlayArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    const int width = rect->right - rect->left;
    if (db == nullptr || width <= 0 || rect->bottom <= rect->top) return false;
    // The sources the document lacks weigh by the paper, and the record keeps it.
    if (a->usingSource == kWeightFromCloneSource && !is_clone_source_exist()) a->usingSource = kWeightFromPaper;
    DyeWeightSource source;
    source.from = a->usingSource;
    if (a->usingSource >= kWeightFromChannel) {
        const DyeChannelLookup found = find_dye_weight_channel(a->usingSource - kWeightFromChannel, source);
        // A channel of a kind that holds no values is found before any row changes.
        if (found == DyeChannelLookup::kWrongKind) return false;
        if (found == DyeChannelLookup::kMissing) {
            a->usingSource = kWeightFromPaper;
            source = DyeWeightSource{kWeightFromPaper};
        }
    }
    const Imaging::OverlayStrength strength = Imaging::overlay_strength(a->opacity);
    const auto model = static_cast<Imaging::OverlayModel>(a->model);
    if (source.from == kWeightFromImage) {
        // The image's own luminance is weighed in the pass that tints it.
        std::unique_ptr<uint8_t[]> room(new (std::nothrow) uint8_t[static_cast<size_t>(width)]);
        if (!room) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
        return change_rows_by_dye_weights(*a, db, *rect, maskBySelection, DyeWeightSource{kWeightUniform},
                                          kColorOverlayProgressTitle, [&](uint32_t* row, const uint8_t*, int count) {
                                              Imaging::overlay_row_by_luminance(row, count, a->colour, strength,
                                                                                model, room.get());
                                          });
    }
    return change_rows_by_dye_weights(*a, db, *rect, maskBySelection, source, kColorOverlayProgressTitle,
                                      [&](uint32_t* row, const uint8_t* weights, int count) {
                                          Imaging::overlay_row(row, weights, count, a->colour, strength, model);
                                      });
}

bool ColorOverlayEffect::record(IEffectArguments* args) {
    return acceptsArguments(args) && DeclaredEffectKind::record(args);
}

bool run_color_overlay(ColorOverlayArguments& args) {
    return run_pixel_effect(kColorOverlayName, args, kColorOverlayWithColorToken);
}

bool proc_color_overlay(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(OlderOverlayLine(), PlayOlderOverlay, request, channel, header, text);
}

bool proc_color_overlay_with_color(short request, session_channel* channel, token_header* header, char** text,
                                   bool alternate) {
    return EffectDeclaration<ColorOverlayArguments>::Handle(request, channel, header, text, alternate);
}

void attach_color_overlay_line() { attach_script_handler("proc_color_overlay", proc_color_overlay); }

// Its start-up.
extern const EffectStartUpRow kColorOverlayStartUp{
    "color-overlay", {"declared-effects"}, &without_services<&attach_color_overlay_line>};

} // namespace Zantiq::Orvella::Effects
