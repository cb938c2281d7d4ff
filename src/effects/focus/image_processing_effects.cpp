// Soften, Sharpen and Highpass through the effects framework: the effects,
// their tokens' readers and the script commands.
#include "effects/focus/image_processing_effects.h"

#include "canvasedit/aperture_lines.h"
#include "canvasedit/edit_shared.h"
#include "canvasedit/effect_recorders.h"
#include "imaging/pixel_database.h"
#include "layerops/layer_picking.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Effects {

namespace {

using CanvasEdit::kHighpassToken;
using CanvasEdit::kSharpenToken;
using CanvasEdit::kSoftenToken;
using Imaging::FilterStatus;

constexpr short kImageStoreFailedAlert = 11;
constexpr int kArrowCursor = -1;
constexpr float kMostAmount = 100.0f;

bool InRange(float v, float least, float most) { return v >= least && v <= most; } // NaN fails

bool ApertureValid(int16_t aperture) {
    return aperture == Imaging::kGaussianAperture || aperture == Imaging::kDiscAperture;
}

bool BaseValid(const Imaging::BaseImageProcessingArguments& v) {
    return ApertureValid(v.aperture_type) && InRange(v.amount, 0.0f, kMostAmount);
}

// The lines are read into the processor's own records.
using ApertureValues = Imaging::BaseImageProcessingArguments;
using SharpenValues = Imaging::SharpenArguments;

// The effect of a played line, recorded again when it was applied. Without a
// document nothing changes and the playback goes on.
template <class Arguments, class Values>
bool PlayImageLine(const Values& played, const char* effect, short token, void (*recorder)(const Values&)) {
    Arguments args;
    args.image = played;
    if (EffectsManager::getInstance()->scriptEffect(effect, &args, token)) recorder(args.image);
    return true;
}

bool PlaySoften(const ApertureValues& played) {
    return PlayImageLine<SoftenArguments>(played, kSoftenName, kSoftenToken, &CanvasEdit::rec_soften<ApertureValues>);
}

bool PlayHighpass(const ApertureValues& played) {
    return PlayImageLine<HighpassArguments>(played, kHighpassName, kHighpassToken,
                                            &CanvasEdit::rec_highpass<ApertureValues>);
}

bool PlaySharpen(const SharpenValues& played) {
    return PlayImageLine<SharpenArguments>(played, kSharpenName, kSharpenToken, &CanvasEdit::rec_sharpen<SharpenValues>);
}

} // namespace

// ---------------------------------------------------------------- effects

void fill_image_target(const IEffectArguments& a, Imaging::BaseImageProcessingArguments& v) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    v.width = a.width;
    v.height = a.height;
    v.origin_h = a.originH;
    v.origin_v = a.originV;
    v.pattern = a.patternMode;
    v.main_canvas = a.isCanvas;
    v.user_mask = a.isMask;
    v.changed_rect = a.redrawRect;
    v.target = a.database;
    v.canvas_pixels = c != nullptr && c->pixel_db.valid() ? c->pixel_db.get() : nullptr;
    v.canvas_has_selection = c != nullptr && Selection::is_selection(c);
    v.preserve_transparency = LayerOps::Picking().preserve_transparency();
    v.alpha_aware = a.itemProtect && !a.isCanvas && !a.isMask;
    v.alpha_inverted = a.itemInverted;
    v.blend = nullptr;
}

bool finish_image_run(FilterStatus status) {
    Registered<Picture::IDocumentWindows>::get().set_cursor(kArrowCursor);
    if (status == FilterStatus::store_failed) stop_alert(kImageStoreFailedAlert);
    return status == FilterStatus::done;
}

bool ImageProcessingEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool dialogFlag) {
    BaseImageProcessingArguments* a = own(args);
    if (a == nullptr || rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    Imaging::BaseImageProcessingArguments& v = a->values();
    fill_image_target(*a, v);
    FilterStatus status = FilterStatus::unavailable;
    if (v.aperture_type == Imaging::kDiscAperture) {
        switch (operation()) {
        case Imaging::kImageSoften: status = Imaging::CPixelDatabase::applySoftenFilter(v, *rect, maskBySelection); break;
        case Imaging::kImageHighpass:
            status = Imaging::CPixelDatabase::applyHighpassFilter(v, *rect, maskBySelection);
            break;
        default:
            status = Imaging::CPixelDatabase::applySharpenFilter(static_cast<Imaging::SharpenArguments&>(v), *rect,
                                                                 maskBySelection);
            break;
        }
    } else {
        Imaging::CPixelDatabase processor;
        status = processor.imageEffectProcessor(operation(), v, *rect, maskBySelection, dialogFlag);
    }
    return finish_image_run(status);
}

bool SoftenEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = SoftenArguments::of(args);
    return a != nullptr && BaseValid(a->image);
}

BaseImageProcessingArguments* SoftenEffect::own(IEffectArguments* args) const {
    return SoftenArguments::of(args);
}

bool SoftenEffect::record(IEffectArguments* args) {
    const auto* a = SoftenArguments::of(args);
    if (a == nullptr || !BaseValid(a->image)) return false;
    CanvasEdit::rec_soften(a->image);
    return true;
}

bool HighpassEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = HighpassArguments::of(args);
    return a != nullptr && BaseValid(a->image);
}

BaseImageProcessingArguments* HighpassEffect::own(IEffectArguments* args) const {
    return HighpassArguments::of(args);
}

bool HighpassEffect::record(IEffectArguments* args) {
    const auto* a = HighpassArguments::of(args);
    if (a == nullptr || !BaseValid(a->image)) return false;
    CanvasEdit::rec_highpass(a->image);
    return true;
}

bool SharpenEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = SharpenArguments::of(args);
    return a != nullptr && BaseValid(a->image) && InRange(a->image.highlight, 0.0f, 1.0f) &&
           InRange(a->image.shadow, 0.0f, 1.0f);
}

BaseImageProcessingArguments* SharpenEffect::own(IEffectArguments* args) const {
    return SharpenArguments::of(args);
}

bool SharpenEffect::record(IEffectArguments* args) {
    // Values a replay would refuse are not recorded.
    const auto* a = SharpenArguments::of(args);
    if (!acceptsArguments(a)) return false;
    CanvasEdit::rec_sharpen(a->image);
    return true;
}

// ---------------------------------------------------------------- script commands

bool proc_soften(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(CanvasEdit::soften_line<ApertureValues>(), PlaySoften, request, channel, header, text);
}

bool proc_highpass(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(CanvasEdit::highpass_line<ApertureValues>(), PlayHighpass, request, channel, header, text);
}

bool proc_sharpen(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(CanvasEdit::sharpen_line<SharpenValues>(), PlaySharpen, request, channel, header, text);
}

void attach_image_processing_effects() {
    attach_script_handler("proc_soften", proc_soften);
    attach_script_handler("proc_sharpen", proc_sharpen);
    attach_script_handler("proc_highpass", proc_highpass);
}

} // namespace Zantiq::Orvella::Effects
