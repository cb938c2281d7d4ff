// The Distress dialog: what gives the texture (the paper grain, the clone
// source, or one of the document's channels, from the list
// "distress-dialog-distress-types" with the channels after a "-"; paper at
// every opening) and the edge size, edge amount, smoothing, variance and
// threshold (kept from one opening and session to the next), each change
// previewed live on the document. Reset puts back only the five values.
#pragma once

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/surface/distress_effect.h"
#include "effects/effects_dialog.h"
#include "effects/declared_controls.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kDistressLayout = L"EffectsManager/FX Distress Dialog";

class DistressDialog : public ArgumentsDialog<DistressArguments> {
public:
    static constexpr const char* kUsingName = "Distress Dialog Distress With";
    static constexpr const char* kUsingListName = "distress-dialog-distress-types";
    static constexpr const char* kShowPaperName = "distress-dialog-show-paper";
    static constexpr const char* kShowPatternName = "distress-dialog-show-pattern";
    static constexpr const char* kEdgeSizeName = "distress-edge-size";
    static constexpr const char* kEdgeAmountName = "distress-edge-amount";
    static constexpr const char* kSmoothingName = "distress-smoothing";
    static constexpr const char* kVarianceName = "distress-variance";
    static constexpr const char* kThresholdName = "distress-threshold";
    // The list file's two rows come first; the separator is the third row.
    static constexpr unsigned long kSeparatorRow = 2;

    // The five values as kept (one the effect would refuse back to its
    // default), the list with the document's channels after the separator.
    DistressDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~DistressDialog() override;

    // Begins a "Distress" run (undo code and token 305) on paper and previews.
    bool setupEffect() override;
    // Applies the effect when the preview did not; records it only when the
    // document holds it, so a refused or stopped run leaves no step and no line.
    void onOK() override;

    // The chosen row: paper (0), the clone source (1) or a channel (3 on)
    // becomes the texture; the separator keeps the last one. Shows the paper
    // or pattern selector that goes with it; one preview.
    void onUsingChanged(const DataBinding::IDataSource* source);
    // A paper or pattern picked in its panel becomes current; one preview.
    void onPaperChanged(const DataBinding::IDataSource* source);
    void onPatternChanged(const DataBinding::IDataSource* source);

private:
    void disconnect();

    DataBinding::ListDataSource<short> usingList;
    DataBinding::DataSource<bool> showPaper;
    DataBinding::DataSource<bool> showPattern;
    // The five values: a change goes into its field, then one preview.
    DeclaredControls<DistressArguments> sliders;
    DataBinding::ReflectBinding<DistressDialog> usingListener, paperListener, patternListener;
    DataBinding::IDataSource* paperId = nullptr;
    DataBinding::IDataSource* patternId = nullptr;
};

} // namespace Zantiq::Orvella::Effects
