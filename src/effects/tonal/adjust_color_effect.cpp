// Adjust Colour and Adjust Selected Colours through the effects framework:
// the weight sources of a run, the effects, and the amounts Adjust Selected
// Colours runs and records; their script lines are declared.
#include "effects/tonal/adjust_color_effect.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "content/types/paper.h"
#include "effects/tonal/adjust_color_fields.h"
#include "imaging/hue_shift.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "resources/alerts.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Imaging::HueShiftResult;

constexpr short kAdjustStoreFailedAlert = 11;
constexpr int kAdjustArrowCursor = -1;

// ---------------------------------------------------------------- weight sources

// The paper grain under the row, in document coordinates.
class AdjustPaperGrainRow : public Imaging::IWeightRow {
public:
    AdjustPaperGrainRow(short originH, short originV) : mOriginH(originH), mOriginV(originV) {}
    bool fill(short row, short left, short width, const uint32_t*, uint8_t* out) override {
        Content::Paper::GetDocumentGrain(short(row + mOriginV), short(left + mOriginH), width, out, true);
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

// A run's amount as Adjust Selected Colours records it: 16.16 of the value
// plus a half, cut toward zero (a shift of -0.25 records -16383), held to 32 bits.
int32_t AdjustRecordedFixed(double x) {
    const double v = std::trunc(x * kAdjustFixedOne + 0.5);
    if (!(v > double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// What a run's result tells the effect: whether the document holds it.
bool AdjustRunApplied(HueShiftResult result, bool cancelKeeps) {
    Registered<Picture::IDocumentWindows>::get().set_cursor(kAdjustArrowCursor);
    if (result == HueShiftResult::store_failed) stop_alert(kAdjustStoreFailedAlert);
    return result == HueShiftResult::done || (cancelKeeps && result == HueShiftResult::cancelled);
}

} // namespace

// ---------------------------------------------------------------- records

AdjustSelectedColorsArguments adjust_selected_recorded_amounts(const AdjustSelectedColorsArguments& args) {
    using A = AdjustSelectedColorsArguments;
    AdjustSelectedColorsArguments out = args;
    if (args.played) return out;
    for (double A::*f : {&A::hue, &A::saturation, &A::value, &A::hueFeather, &A::hueEdge,
                         &A::saturationFeather, &A::saturationEdge, &A::valueFeather, &A::valueEdge})
        out.*f = AdjustFromFixed(AdjustRecordedFixed(args.*f));
    return out;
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

bool AdjustSelectedColorsEffect::execute(IEffectArguments* args, Rect* rect, bool,
                                         bool maskBySelection, bool dialogFlag) {
    auto* a = AdjustSelectedColorsArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    AdjustWeightChoice weights = ChooseAdjustWeights(a->usingSource, *a, false);
    if (weights.stop) return false;
    // The rule and its tables are made from the 16.16 forms the line
    // records, so a played line changes the pixels as the run it was
    // recorded from.
    const AdjustSelectedColorsArguments amounts = adjust_selected_recorded_amounts(*a);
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

} // namespace Zantiq::Orvella::Effects
