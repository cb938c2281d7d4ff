// Colour Overlay through the effects framework: the row pass with its weight
// sources, the two tokens and their script lines.
#include "effects/surface/color_overlay_effect.h"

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
#include "tools/dropper_tool.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// A line holds opacity 0 to 1 and sources 1 to 5; a stored token may give
// any value the effect takes.
std::vector<TokenField<ColorOverlayArguments>> OverlayFields() {
    using A = ColorOverlayArguments;
    return {{"opacity", &A::opacity, {0, 1}, {-1, 1}, "%8.5f", Script::SliderDouble(62, 0, 1, 0.01, 2)},
            {"using", &A::usingSource, {1, 5}, {1, kMostOverlaySource}, "%d",
             Script::ShortValue(543, 1, 4)},
            {"model", &A::model, {0, 1}, {0, 1}, "%d", Script::RadioButtons(63, 2)}};
}

TokenDescriptor<ColorOverlayArguments> OverlayDescriptor(short token, const char* keyword, bool withColour) {
    TokenDescriptor<ColorOverlayArguments> d{token, keyword, OverlayFields()};
    if (withColour)
        d.fields.push_back(
            {"red1 green1 blue1", &ColorOverlayArguments::colour, Script::kAnyValue, {0, 0xFFFFFF}, "%d",
             Script::Pixel(1)});
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const TokenDescriptor<ColorOverlayArguments> kOverlayLine =
    OverlayDescriptor(kColorOverlayToken, "color_overlay", false);
const TokenDescriptor<ColorOverlayArguments> kOverlayWithColourLine =
    OverlayDescriptor(kColorOverlayWithColorToken, "color_overlay_with_color", true);

// The progress title of the run, in string list 1.
constexpr short kColorOverlayProgressTitle = 46;

bool PlayOverlay(const ColorOverlayArguments& played, bool withColour) {
    ColorOverlayArguments args = played;
    // The older token has no colour: it takes the current one.
    if (!withColour) args.colour = current_overlay_colour();
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kColorOverlayName, &args,
                                                    withColour ? kColorOverlayWithColorToken : kColorOverlayToken))
        rec_color_overlay(args);
    return true;
}

bool PlayOlderOverlay(const ColorOverlayArguments& line) { return PlayOverlay(line, false); }
bool PlayOverlayWithColour(const ColorOverlayArguments& line) { return PlayOverlay(line, true); }

} // namespace

uint32_t current_overlay_colour() { return Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu; }

bool ColorOverlayEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = ColorOverlayArguments::of(args);
    return a != nullptr && !a->isMask && a->opacity >= -1.0 && a->opacity <= 1.0 &&
           a->usingSource >= kWeightUniform && a->usingSource <= kMostOverlaySource && (a->model == 0 || a->model == 1) &&
           a->colour <= 0xFFFFFFu;
}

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
    return recordAccepted<ColorOverlayArguments>(args, rec_color_overlay);
}

void rec_color_overlay(const ColorOverlayArguments& args) {
    Script::PutToken(kOverlayWithColourLine, nullptr, args);
}

bool run_color_overlay(ColorOverlayArguments& args) {
    return run_pixel_effect(kColorOverlayName, args, kColorOverlayWithColorToken);
}

bool proc_color_overlay(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kOverlayLine, PlayOlderOverlay, request, channel, header, text);
}

bool proc_color_overlay_with_color(short request, session_channel* channel, token_header* header, char** text,
                                   bool) {
    return Script::HandleToken(kOverlayWithColourLine, PlayOverlayWithColour, request, channel, header, text);
}

void attach_color_overlay_effect() {
    attach_script_handler("proc_color_overlay", proc_color_overlay);
    attach_script_handler("proc_color_overlay_with_color", proc_color_overlay_with_color);
}

} // namespace Zantiq::Orvella::Effects
