// Adjust Colour and Adjust Selected Colours through the effects framework:
// the weight sources of a run, the effects, and the two script lines.
#include "effects/tonal/adjust_color_effect.h"
#include "effects/tonal/adjust_color_fields.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "content/types/paper.h"
#include "imaging/hue_shift.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Imaging::HueShiftResult;
using Script::FieldRange;
using Script::TokenDescriptor;
using Script::TokenField;

constexpr short kAdjustStoreFailedAlert = 11;
constexpr int kAdjustArrowCursor = -1;

// A value that is not a number lies in no range.
bool AdjustInRangeD(double v, double least, double most) {
    return v >= least && v <= most;
}

// ---------------------------------------------------------------- weight sources

// The paper grain under the row, in document coordinates.
class AdjustPaperGrainRow : public Imaging::IWeightRow {
public:
    AdjustPaperGrainRow(short originH, short originV) : mOriginH(originH), mOriginV(originV) {}
    bool fill(short row, short left, short width, const uint32_t*, uint8_t* out) override {
        Content::Paper::GetGrain(short(row + mOriginV), short(left + mOriginH), width, out, true);
        return true;
    }

private:
    short mOriginH, mOriginV;
};

// The luminance of the clone source at the row's document position (0 past
// an untiled source's edges).
class AdjustCloneLuminanceRow : public Imaging::IWeightRow {
public:
    AdjustCloneLuminanceRow(short originH, short originV) : mOriginH(originH), mOriginV(originV) {}
    bool fill(short row, short left, short width, const uint32_t*, uint8_t* out) override {
        mSource.assign(size_t(width), 0u);
        Masks::clone_get_lum(short(row + mOriginV), short(left + mOriginH), width, mSource.data());
        return mLuminance.fill(row, left, width, mSource.data(), out);
    }

private:
    short mOriginH, mOriginV;
    std::vector<uint32_t> mSource;
    Imaging::ImageLuminanceRow mLuminance;
};

// The values of a channel, a layer's channel or its layer mask.
class AdjustChannelRow : public Imaging::IWeightRow {
public:
    explicit AdjustChannelRow(user_mask* channel) : mChannel(channel) {}
    bool fill(short row, short left, short width, const uint32_t*, uint8_t* out) override {
        return get_mask_span_packed(mChannel, row, left, width, out);
    }

private:
    user_mask* mChannel;
};

// What a run weighs its change by: nothing (the whole change), the rows of
// a source, or nothing at all to do (the run changes nothing).
struct AdjustWeightChoice {
    std::unique_ptr<Imaging::IWeightRow> rows;
    bool stop = false;
};

bool AdjustHasCloneSource() {
    return Masks::CloneSpanSource::get().state().source != nullptr;
}

// Source 4 without a clone source weighs uniformly, as does Adjust Colour's
// separator entry on a canvas without a selection.
AdjustWeightChoice ChooseAdjustWeights(int source, const IEffectArguments& a,
                                       bool separatorUniform) {
    AdjustWeightChoice w;
    if (source == kCloneLuminanceSource && !AdjustHasCloneSource()) return w;
    if (source == kSeparatorSource) {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        w.stop = !separatorUniform || (c != nullptr && Selection::is_selection(c));
        return w;
    }
    switch (source) {
    case kUniformSource:
        return w;
    case kPaperSource:
        w.rows = std::make_unique<AdjustPaperGrainRow>(a.originH, a.originV);
        return w;
    case kImageLuminanceSource:
        w.rows = std::make_unique<Imaging::ImageLuminanceRow>();
        return w;
    case kCloneLuminanceSource:
        w.rows = std::make_unique<AdjustCloneLuminanceRow>(a.originH, a.originV);
        return w;
    default:
        break;
    }
    mask_entry* entry = get_indexed_mask(source - kSeparatorSource, false);
    if (entry == nullptr) {
        w.stop = true;
    } else if (entry->type == mask_channel || entry->type == mask_layer_channel ||
               entry->type == mask_layer_mask) {
        w.rows = std::make_unique<AdjustChannelRow>(entry->mask);
    } else if (entry->type == mask_transparency) {
        w.rows = std::make_unique<Imaging::MaskByteRow>();
    } else {
        w.stop = true;
    }
    return w;
}

Imaging::HueShiftRun AdjustRunOf(IEffectArguments& a, bool maskBySelection, bool dialogFlag,
                                 Imaging::IWeightRow* rows) {
    Imaging::HueShiftRun run;
    run.target = Picture::effect_target{a.database, a.originH, a.originV, a.isCanvas};
    run.restore = maskBySelection;
    run.progress = dialogFlag;
    run.weights = rows;
    EffectRunCancel* cancel = a.cancel;
    run.cancelled = [cancel] { return cancel != nullptr && cancel->requested(); };
    return run;
}

// ---------------------------------------------------------------- script lines

constexpr short kFirstClosenessLabel = 214, kSelectedColourLabel = 220, kSelectedUsingLabel = 552;

// The colour a record keeps, as its token holds it: its red, green and blue.
uint32_t AdjustColourBits(uint32_t colour) { return colour & 0x00FFFFFFu; }

Script::FieldListing AdjustClosenessList(int i) {
    return Script::SliderFixed(short(kFirstClosenessLabel + i), 0, 65536, 256, 0);
}

const TokenDescriptor<AdjustSelectedColorsArguments>& AdjustSelectedColorsDescriptor() {
    using L = AdjustSelectedColorsArguments;
    // Five decimals give every 16.16 value back exactly when the line is read.
    static const TokenDescriptor<L> d = [] {
        TokenField<L> colour{
            "red green blue",        &L::colour, Script::kAnyValue,
            FieldRange{0, 0xFFFFFF}, "%d",       Script::Pixel(kSelectedColourLabel)};
        colour.held = Script::HeldAs<uint32_t, uint32_t, AdjustColourBits, AdjustColourBits>();
        TokenDescriptor<L> t{
            kAdjustSelectedColorsToken,
            "adjust_selected_colors",
            {AdjustFixedField<L>("h", &L::hue, -kMostHueShift, kMostHueShift, "%.5f",
                                 AdjustHueList()),
             AdjustFixedField<L>("s", &L::saturation, -kMostColourChange, kMostColourChange, "%.5f",
                                 AdjustChangeList(kAdjustSaturationLabel)),
             AdjustFixedField<L>("v", &L::value, -kMostColourChange, kMostColourChange, "%.5f",
                                 AdjustChangeList(kAdjustValueLabel)),
             AdjustFixedField<L>("hf", &L::hueFeather, 0, kMostFeather, "%.5f",
                                 AdjustClosenessList(0)),
             AdjustFixedField<L>("he", &L::hueEdge, 0, kMostEdge, "%.5f", AdjustClosenessList(1)),
             AdjustFixedField<L>("sf", &L::saturationFeather, 0, kMostFeather, "%.5f",
                                 AdjustClosenessList(2)),
             AdjustFixedField<L>("se", &L::saturationEdge, 0, kMostEdge, "%.5f",
                                 AdjustClosenessList(3)),
             AdjustFixedField<L>("vf", &L::valueFeather, 0, kMostFeather, "%.5f",
                                 AdjustClosenessList(4)),
             AdjustFixedField<L>("ve", &L::valueEdge, 0, kMostEdge, "%.5f", AdjustClosenessList(5)),
             colour, AdjustUsingField<L>(&L::usingSource, kSelectedUsingLabel)}};
        t.length_check = Script::LengthCheck::kExact;
        t.text_order = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        return t;
    }();
    return d;
}

// A played token runs through the manager and is recorded again when it was
// applied; without a document nothing changes and the playback goes on.
bool PlayAdjustSelectedColors(const AdjustSelectedColorsArguments& played) {
    AdjustSelectedColorsArguments args = played;
    args.played = true;
    if (EffectsManager::getInstance()->scriptEffect(kAdjustSelectedColorsName, &args,
                                                    kAdjustSelectedColorsToken))
        rec_adjust_selected_colors(args);
    return true;
}

// A run's amount as Adjust Selected Colours records it: 16.16 of the value
// plus a half, cut toward zero (a shift of -0.25 records -16383), held to 32 bits.
int32_t AdjustRecordedFixed(double x) {
    const double v = std::trunc(x * kAdjustFixedOne + 0.5);
    if (!(v > double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// The arguments with each amount at the 16.16 value the run and its line
// take, exactly: a played line's as they stand.
AdjustSelectedColorsArguments AdjustRecordedAmounts(const AdjustSelectedColorsArguments& args) {
    using A = AdjustSelectedColorsArguments;
    AdjustSelectedColorsArguments out = args;
    if (args.played) return out;
    for (double A::*f : {&A::hue, &A::saturation, &A::value, &A::hueFeather, &A::hueEdge,
                         &A::saturationFeather, &A::saturationEdge, &A::valueFeather, &A::valueEdge})
        out.*f = AdjustFromFixed(AdjustRecordedFixed(args.*f));
    return out;
}

// What a run's result tells the effect: whether the document holds it.
bool AdjustRunApplied(HueShiftResult result, bool cancelKeeps) {
    Registered<Picture::IDocumentWindows>::get().set_cursor(kAdjustArrowCursor);
    if (result == HueShiftResult::store_failed) stop_alert(kAdjustStoreFailedAlert);
    return result == HueShiftResult::done || (cancelKeeps && result == HueShiftResult::cancelled);
}

} // namespace

bool adjust_selected_colors_arguments_valid(const AdjustSelectedColorsArguments& a) {
    return AdjustInRangeD(a.hue, -kMostHueShift, kMostHueShift) &&
           AdjustInRangeD(a.saturation, -kMostColourChange, kMostColourChange) &&
           AdjustInRangeD(a.value, -kMostColourChange, kMostColourChange) &&
           AdjustInRangeD(a.hueFeather, 0, kMostFeather) &&
           AdjustInRangeD(a.saturationFeather, 0, kMostFeather) &&
           AdjustInRangeD(a.valueFeather, 0, kMostFeather) &&
           AdjustInRangeD(a.hueEdge, 0, kMostEdge) &&
           AdjustInRangeD(a.saturationEdge, 0, kMostEdge) &&
           AdjustInRangeD(a.valueEdge, 0, kMostEdge) && a.usingSource >= kUniformSource &&
           a.usingSource <= kMostSource && a.colour <= 0x00FFFFFFu;
}

// ---------------------------------------------------------------- effects

bool AdjustColorEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection,
                                bool dialogFlag) {
    auto* a = AdjustColorArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    AdjustWeightChoice weights = ChooseAdjustWeights(int(a->usingSource), *a, true);
    if (weights.stop) return false;
    Imaging::HueShiftRule rule;
    rule.set(a->hue, a->saturation, a->value);
    const Imaging::HueShiftRun run =
        AdjustRunOf(*a, maskBySelection, dialogFlag, weights.rows.get());
    return AdjustRunApplied(Imaging::run_hue_shift(run, *rect, rule), true);
}

bool AdjustSelectedColorsEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = AdjustSelectedColorsArguments::of(args);
    return a != nullptr && !a->isMask && adjust_selected_colors_arguments_valid(*a);
}

bool AdjustSelectedColorsEffect::execute(IEffectArguments* args, Rect* rect, bool,
                                         bool maskBySelection, bool dialogFlag) {
    auto* a = AdjustSelectedColorsArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    AdjustWeightChoice weights = ChooseAdjustWeights(a->usingSource, *a, false);
    if (weights.stop) return false;
    // The rule and its tables are made from the 16.16 forms the line
    // records, so a played line changes the pixels as the run it was
    // recorded from.
    const AdjustSelectedColorsArguments amounts = AdjustRecordedAmounts(*a);
    Imaging::SelectedColourRule rule;
    rule.change.set(amounts.hue, amounts.saturation, amounts.value);
    const int32_t feather[3] = {Imaging::colour_fixed(amounts.hueFeather),
                                Imaging::colour_fixed(amounts.saturationFeather),
                                Imaging::colour_fixed(amounts.valueFeather)};
    const int32_t edge[3] = {Imaging::colour_fixed(amounts.hueEdge),
                             Imaging::colour_fixed(amounts.saturationEdge),
                             Imaging::colour_fixed(amounts.valueEdge)};
    rule.setCloseness(a->colour, feather, edge);
    const Imaging::HueShiftRun run =
        AdjustRunOf(*a, maskBySelection, dialogFlag, weights.rows.get());
    return AdjustRunApplied(Imaging::run_selected_colours(run, *rect, rule), false);
}

bool AdjustSelectedColorsEffect::record(IEffectArguments* args) {
    const auto* a = AdjustSelectedColorsArguments::of(args);
    if (a == nullptr || !adjust_selected_colors_arguments_valid(*a)) return false;
    rec_adjust_selected_colors(*a);
    return true;
}

// ---------------------------------------------------------------- script commands

void rec_adjust_selected_colors(const AdjustSelectedColorsArguments& args) {
    Script::PutToken(AdjustSelectedColorsDescriptor(), nullptr, AdjustRecordedAmounts(args));
}

bool proc_adjust_selected_color(short request, session_channel* channel, token_header* header,
                                char** text, bool) {
    return Script::HandleToken(AdjustSelectedColorsDescriptor(), PlayAdjustSelectedColors, request,
                               channel, header, text);
}

void attach_adjust_color_effects() {
    declaration<AdjustColorArguments>().attachScript();
    attach_script_handler("proc_adjust_selected_color", proc_adjust_selected_color);
}

} // namespace Zantiq::Orvella::Effects
