// Soften, Sharpen and Highpass through the effects framework: the effects,
// their tokens' readers and the script commands.
#include "effects/image_processing_effects.h"

#include <cstdio>

#include "canvasedit/edit_shared.h"
#include "canvasedit/effect_recorders.h"
#include "effects/effect_argument_reader.h"
#include "imaging/pixel_database.h"
#include "layerops/layer_picking.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Effects {

namespace {

using CanvasEdit::kHighpassToken;
using CanvasEdit::kSharpenToken;
using CanvasEdit::kSoftenToken;
using Imaging::FilterStatus;

constexpr short kImageStoreFailedAlert = 11;
constexpr int kArrowCursor = -1;
// The upper bound shared by the effects' own check, the token readers, the script parser and the
// editor's sliders; changing it moves them together.
constexpr float kMostAmount = 100.0f;
// The least values a script line gives (a line asking for less is held here).
constexpr float kLeastLineAmount = 0.0999f;
constexpr float kLeastLineStrength = 0.0999f;
// Labels of the script editor's lines.
constexpr short kApertureLabel = 472, kApertureRadiusLabel = 183, kSharpenAmountLabel = 459;
constexpr short kHighlightLabel = 466, kShadowLabel = 467, kRedLabel = 473, kGreenLabel = 474, kBlueLabel = 475;

bool InRange(float v, float least, float most) { return v >= least && v <= most; } // NaN fails

// With other values refused here, the branch of execute that is not the disc aperture can count on
// the Gaussian one.
bool ApertureValid(int16_t aperture) {
    return aperture == Imaging::kGaussianAperture || aperture == Imaging::kDiscAperture;
}

// The test that Soften, Highpass and Sharpen share; Sharpen adds its highlight and shadow ranges
// in its own acceptsArguments. An amount of 0 passes, though a script line is held to a higher
// minimum.
bool BaseValid(const Imaging::BaseImageProcessingArguments& v) {
    return ApertureValid(v.aperture_type) && InRange(v.amount, 0.0f, kMostAmount);
}

// The target fields of the processor's values from the record's header.
void FillTarget(const IEffectArguments& a, Imaging::BaseImageProcessingArguments& v) {
    // May be null, so the two canvas fields below test it and fall back to no pixels and no
    // selection.
    canvas* c = canvas::GetCanvasMainBuffer();
    v.width = a.width;
    v.height = a.height;
    v.origin_h = a.originH;
    v.origin_v = a.originV;
    v.pattern = a.patternMode;
    v.main_canvas = a.isCanvas;
    v.user_mask = a.isMask;
    // This is the record's own pointer, not a copy of the rectangle, so a write through it reaches
    // whoever supplied the record.
    v.changed_rect = a.redrawRect;
    v.target = a.database;
    v.canvas_pixels = c != nullptr && c->pixel_db.valid() ? c->pixel_db.get() : nullptr;
    v.canvas_has_selection = c != nullptr && selection::is_selection(c);
    // Read from the layer settings at the time of the run. It is not among the values Recorded
    // copies, so a replayed line follows the setting in force during playback.
    v.preserve_transparency = LayerOperations::Picking().preserve_transparency();
    v.blend = nullptr;
}

void PutTokenShort(session_channel* channel, int16_t v) {
    // The raw bytes of the value go into the session. The size and kind must match what the
    // request that lists the fields reads back, or the fields after it shift.
    token_put_inner(channel, reinterpret_cast<const char*>(&v), 2, CanvasEdit::kShortKind);
}
void PutTokenFloat(session_channel* channel, float v) {
    token_put_inner(channel, reinterpret_cast<const char*>(&v), 4, CanvasEdit::kFloatKind);
}
void PutTokenHeader(session_channel* channel, short token, uint32_t length) {
    // Eight bytes: the token in two, a zero in two and the length in four. The length passed in
    // counts these eight as well as the fields.
    const token_header h{uint16_t(token), 0, length};
    token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, CanvasEdit::kHeaderKind);
}

// Token 21 or 22's fields after the header; false when one is missing or
// out of the range the effect accepts.
bool ReadAperture(session_channel* channel, Imaging::BaseImageProcessingArguments& v) {
    // Read into locals first, so v keeps its old values when a field is missing or out of range.
    int16_t aperture = 0;
    float amount = 0.0f;
    EffectArgumentReader reader(channel);
    // The amount may go down to 0 here, below the minimum of a script line, because this is the
    // range the effect itself accepts.
    if (!reader.int16(aperture, 1, 2).real(amount, 0.0f, kMostAmount).ok()) return false;
    v.aperture_type = aperture;
    v.amount = amount;
    return true;
}

bool ReadSharpen(session_channel* channel, Imaging::SharpenArguments& v) {
    int16_t aperture = 0, red = 0, green = 0, blue = 0;
    float amount = 0.0f, highlight = 0.0f, shadow = 0.0f;
    EffectArgumentReader reader(channel);
    // The fields must be read in the order proc_sharpen puts them: aperture, amount, highlight,
    // shadow, then the three colour switches.
    reader.int16(aperture, 1, 2).real(amount, 0.0f, kMostAmount).real(highlight, 0.0f, 1.0f).real(shadow, 0.0f, 1.0f);
    // The switches are taken over the whole 16-bit range, while a parsed line gives 0 or 1. A
    // stored value such as 5 is therefore read and written out as it stands.
    reader.int16(red, INT16_MIN, INT16_MAX).int16(green, INT16_MIN, INT16_MAX).int16(blue, INT16_MIN, INT16_MAX);
    // One test after both chains covers the seven fields, and nothing has been copied into v
    // before it.
    if (!reader.ok()) return false;
    v.aperture_type = aperture;
    v.amount = amount;
    v.highlight = highlight;
    v.shadow = shadow;
    v.red = red;
    v.green = green;
    v.blue = blue;
    return true;
}

// Copies just the values a line carries. The target, canvas and selection fields set by FillTarget
// belong to one run and stay out of the recording.
CanvasEdit::ApertureArguments Recorded(const Imaging::BaseImageProcessingArguments& v) {
    CanvasEdit::ApertureArguments r;
    r.aperture_type = v.aperture_type;
    r.amount = v.amount;
    return r;
}

// Overload resolution picks this one for a Sharpen record. Passing the same record as its base
// type would choose the overload above and lose highlight, shadow and the colour switches.
CanvasEdit::SharpenArguments Recorded(const Imaging::SharpenArguments& v) {
    CanvasEdit::SharpenArguments r;
    r.aperture_type = v.aperture_type;
    r.amount = v.amount;
    r.highlight = v.highlight;
    r.shadow = v.shadow;
    r.red = v.red;
    r.green = v.green;
    r.blue = v.blue;
    return r;
}

// "soften" and "highpass": one handler over their shared layout.
template <class Arguments>
bool ApertureCommand(short request, session_channel* channel, char** text, const char* keyword, short token,
                     const char* effect, void (*recorder)(const CanvasEdit::ApertureArguments&)) {
    // Parsing turns text into a token, writing turns a token back into text, replaying runs the
    // effect from it, and listing builds the editor's rows. A request not handled here answers
    // true.
    switch (request) {
    case kRequestParse: {
        short aperture = 0;
        float amount = 0.0f;
        if (!kw_short(text, "aperture_type", &aperture, 1, 2)) return false;
        // A line asking for 0.05 is held at 0.0999, and one asking for 150 at 100.
        if (!kw_float(text, "amount", &amount, kLeastLineAmount, kMostAmount)) return false;
        if (!assure_eol(text)) return false;
        // The fields and the end of the line have been checked by now, so a bad line leaves no
        // partial token behind. Without a channel the line is checked and nothing is stored.
        if (channel) {
            // 14 is the 8 bytes of the header, 2 of the aperture and 4 of the amount; it must
            // change with the fields below.
            PutTokenHeader(channel, token, 14);
            PutTokenShort(channel, aperture);
            PutTokenFloat(channel, amount);
        }
        return true;
    }
    case kRequestWrite: {
        Imaging::BaseImageProcessingArguments v;
        if (!ReadAperture(channel, v)) return false;
        // The longest line fits: "highpass" with a one-digit aperture and a ten-character amount
        // comes to 43 characters and the terminator.
        char line[96];
        // The keywords stand in the order the parser asks for them. An amount of 12.5 is padded to
        // ten characters, as two spaces and 12.50000.
        std::snprintf(line, sizeof line, "%s aperture_type %d amount %10.5f\n", keyword, int(v.aperture_type),
                      double(v.amount));
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        Arguments args;
        // A damaged token returns false, unlike an effect that was not applied, which still
        // returns true below.
        if (!ReadAperture(channel, args.image)) return false;
        // Without a document nothing changes and the playback goes on.
        if (EffectsManager::getInstance()->scriptEffect(effect, &args, token)) recorder(Recorded(args.image));
        return true;
    }
    case kRequestList: {
        int16_t aperture = 0;
        float amount = 0.0f;
        // The offset is taken before the field is read, while the session still stands at it, so
        // the row points at its own value.
        add_sl_slider_short(kApertureLabel, get_session_offset(channel), 1, 2, 0);
        // The value itself is not used; reading it moves the session on to the amount, whose
        // offset the next row needs.
        if (session_get_bytes(channel, reinterpret_cast<char*>(&aperture), 2, CanvasEdit::kShortKind) != 0)
            return false;
        add_sl_slider_float(kApertureRadiusLabel, get_session_offset(channel), 1.0f, kMostAmount, 0.5f, 3);
        return session_get_bytes(channel, reinterpret_cast<char*>(&amount), 4, CanvasEdit::kFloatKind) == 0;
    }
    default: return true;
    }
}

} // namespace

// ---------------------------------------------------------------- effects

bool ImageProcessingEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool dialogFlag) {
    // The subclass casts to its own record type here, so a record of another effect gives null and
    // is refused before anything is touched.
    BaseImageProcessingArguments* a = own(args);
    if (a == nullptr || rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    Imaging::BaseImageProcessingArguments& v = a->values();
    // Filled in after the checks, since it overwrites target fields in the record, and before the
    // filters, which receive nothing but these values, the rectangle and the flags.
    FillTarget(*a, v);
    FilterStatus status = FilterStatus::unavailable;
    // The disc aperture has a separate pass for each operation; the Gaussian one goes through the
    // general processor, which is told the operation.
    if (v.aperture_type == Imaging::kDiscAperture) {
        switch (operation()) {
        case Imaging::kImageSoften: status = Imaging::CPixelDatabase::applySoftenFilter(v, *rect, maskBySelection); break;
        case Imaging::kImageHighpass:
            status = Imaging::CPixelDatabase::applyHighpassFilter(v, *rect, maskBySelection);
            break;
        default:
            // The cast holds as long as an operation that lands here keeps its values in a
            // SharpenArguments. A new operation with a plain base record needs its own case above.
            status = Imaging::CPixelDatabase::applySharpenFilter(static_cast<Imaging::SharpenArguments&>(v), *rect,
                                                                 maskBySelection);
            break;
        }
    } else {
        Imaging::CPixelDatabase processor;
        status = processor.imageEffectProcessor(operation(), v, *rect, maskBySelection, dialogFlag);
    }
    // Put back whatever the status, and before the alert, so a failed run does not leave a busy
    // cursor behind.
    Neighbour<IDocumentWindows>::get().set_cursor(kArrowCursor);
    // The processor showed its own alert for a shortage of memory.
    if (status == FilterStatus::store_failed) stop_alert(kImageStoreFailedAlert);
    // Any status but done counts as not applied, so run_focus_filter and the replay requests
    // record nothing for it.
    return status == FilterStatus::done;
}

bool SoftenEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = dynamic_cast<const SoftenArguments*>(args);
    return a != nullptr && BaseValid(a->image);
}

// A dynamic_cast gives null both for a null pointer and for a record of another type, and execute
// tests for that.
BaseImageProcessingArguments* SoftenEffect::own(IEffectArguments* args) const {
    return dynamic_cast<SoftenArguments*>(args);
}

bool SoftenEffect::record(IEffectArguments* args) {
    const auto* a = dynamic_cast<const SoftenArguments*>(args);
    // Checked again because record can be called apart from execute, and a line out of range would
    // be refused when read back.
    if (a == nullptr || !BaseValid(a->image)) return false;
    CanvasEdit::rec_soften(Recorded(a->image));
    return true;
}

bool HighpassEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = dynamic_cast<const HighpassArguments*>(args);
    return a != nullptr && BaseValid(a->image);
}

BaseImageProcessingArguments* HighpassEffect::own(IEffectArguments* args) const {
    return dynamic_cast<HighpassArguments*>(args);
}

bool HighpassEffect::record(IEffectArguments* args) {
    const auto* a = dynamic_cast<const HighpassArguments*>(args);
    if (a == nullptr || !BaseValid(a->image)) return false;
    CanvasEdit::rec_highpass(Recorded(a->image));
    return true;
}

bool SharpenEffect::acceptsArguments(const IEffectArguments* args) {
    // The highlight and shadow ends, 0 and 1, are included, and a NaN in either is refused by
    // InRange. The colour switches are not limited.
    const auto* a = dynamic_cast<const SharpenArguments*>(args);
    return a != nullptr && BaseValid(a->image) && InRange(a->image.highlight, 0.0f, 1.0f) &&
           InRange(a->image.shadow, 0.0f, 1.0f);
}

BaseImageProcessingArguments* SharpenEffect::own(IEffectArguments* args) const {
    return dynamic_cast<SharpenArguments*>(args);
}

bool SharpenEffect::record(IEffectArguments* args) {
    const auto* a = dynamic_cast<const SharpenArguments*>(args);
    if (a == nullptr) return false;
    CanvasEdit::rec_sharpen(Recorded(a->image));
    return true;
}

// ---------------------------------------------------------------- script commands

bool proc_soften(short request, session_channel* channel, token_header*, char** text, bool) {
    // The template argument chooses the record type made for a replay. It must belong to the
    // effect named here, whose acceptsArguments refuses any other type.
    return ApertureCommand<SoftenArguments>(request, channel, text, "soften", kSoftenToken, kSoftenName,
                                            &CanvasEdit::rec_soften);
}

bool proc_highpass(short request, session_channel* channel, token_header*, char** text, bool) {
    // Shares its field layout with Soften, so the token number in the header is what tells the two
    // apart in a session.
    return ApertureCommand<HighpassArguments>(request, channel, text, "highpass", kHighpassToken, kHighpassName,
                                              &CanvasEdit::rec_highpass);
}

bool proc_sharpen(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        short aperture = 0, red = 0, green = 0, blue = 0;
        float amount = 0.0f, highlight = 0.0f, shadow = 0.0f;
        if (!kw_short(text, "aperture_type", &aperture, 1, 2)) return false;
        if (!kw_float(text, "amount", &amount, kLeastLineAmount, kMostAmount)) return false;
        // Highlight and shadow have the same minimum as the amount but end at 1, so a line with
        // highlight 0 is held at 0.0999.
        if (!kw_float(text, "highlight", &highlight, kLeastLineStrength, 1.0f)) return false;
        if (!kw_float(text, "shadow", &shadow, kLeastLineStrength, 1.0f)) return false;
        if (!kw_short(text, "red", &red, 0, 1)) return false;
        if (!kw_short(text, "green", &green, 0, 1)) return false;
        if (!kw_short(text, "blue", &blue, 0, 1)) return false;
        if (!assure_eol(text)) return false;
        // As in ApertureCommand, nothing is stored until the whole line has passed, and a null
        // channel means a check alone.
        if (channel) {
            // 28 is 8 for the header, 2 for the aperture, 12 for the three floats and 6 for the
            // three switches.
            PutTokenHeader(channel, kSharpenToken, 28);
            PutTokenShort(channel, aperture);
            PutTokenFloat(channel, amount);
            PutTokenFloat(channel, highlight);
            PutTokenFloat(channel, shadow);
            PutTokenShort(channel, red);
            PutTokenShort(channel, green);
            PutTokenShort(channel, blue);
        }
        return true;
    }
    case kRequestWrite: {
        Imaging::SharpenArguments v;
        if (!ReadSharpen(channel, v)) return false;
        // Even with five-digit negative switches such as -32768, which ReadSharpen lets through,
        // the line takes 117 characters and the terminator.
        char line[192];
        std::snprintf(line, sizeof line,
                      "sharpen aperture_type %d amount %10.5f highlight %10.5f shadow %10.5f red %d green %d blue %d\n",
                      int(v.aperture_type), double(v.amount), double(v.highlight), double(v.shadow), int(v.red),
                      int(v.green), int(v.blue));
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        SharpenArguments args;
        // Fills the image values alone; the target fields are set later, when execute calls
        // FillTarget.
        if (!ReadSharpen(channel, args.image)) return false;
        // Recorded when the effect was applied. Otherwise the replay still returns true, so the
        // playback goes on.
        if (EffectsManager::getInstance()->scriptEffect(kSharpenName, &args, kSharpenToken))
            CanvasEdit::rec_sharpen(Recorded(args.image));
        return true;
    }
    case kRequestList: {
        int16_t s = 0;
        float f = 0.0f;
        // Turns the session's result, 0 for success, into true. The callers below use it to step
        // over a field whose value they do not need.
        const auto get = [channel](void* out, short n, short kind) {
            return session_get_bytes(channel, static_cast<char*>(out), n, kind) == 0;
        };
        add_sl_slider_short(kApertureLabel, get_session_offset(channel), 1, 2, 0);
        if (!get(&s, 2, CanvasEdit::kShortKind)) return false;
        add_sl_slider_float(kSharpenAmountLabel, get_session_offset(channel), 0.0099f, kMostAmount, 0.1f, 3);
        if (!get(&f, 4, CanvasEdit::kFloatKind)) return false;
        // The loop order must stay highlight, then shadow, as stored: the labels are tied to the
        // fields by nothing but the session's position.
        for (short label : {kHighlightLabel, kShadowLabel}) {
            add_sl_slider_float(label, get_session_offset(channel), 0.0099f, 1.0f, 0.01f, 0);
            if (!get(&f, 4, CanvasEdit::kFloatKind)) return false;
        }
        // Two bytes are stepped over per box, matching the shorts put by the parser, in the order
        // red, green, blue.
        for (short label : {kRedLabel, kGreenLabel, kBlueLabel}) {
            add_sl_check_box(label, get_session_offset(channel));
            if (!get(&s, 2, CanvasEdit::kShortKind)) return false;
        }
        return true;
    }
    default: return true;
    }
}

void attach_image_processing_effects() {
    // The handlers are attached under names, which must stay in step with those the vocabulary
    // uses to find them.
    attach_script_handler("proc_soften", proc_soften);
    attach_script_handler("proc_sharpen", proc_sharpen);
    attach_script_handler("proc_highpass", proc_highpass);
}

} // namespace Zantiq::Orvella::Effects
