// The Apply Screen dialog: what gives the screen (the paper grain, the
// image's or the clone source's luminance, or a channel), the two thresholds
// and the three colours (kept in persistent sources; each colour may take the
// current colour), every change previewed on the document; the paper or
// pattern chosen meanwhile previews again.
#pragma once

#include <array>
#include <cstdint>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/surface/apply_screen_effect.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kApplyScreenLayout = L"EffectsManager/FX Apply Screen";

// Whether a screen source shows the paper selector (the paper grain) or the
// pattern selector (the clone source, unless the clone source panel takes
// an image).
bool apply_screen_uses_paper(int16_t usingSource);
bool apply_screen_uses_pattern(int16_t usingSource);
// Appends the sources a screen can take: the paper, the image's luminance,
// the clone source's (enabled only while there is a clone source) and, when
// the document has more than one channel entry, "-" (disabled) and the
// channels from the second entry on, keyed 5, 6, ...
void fill_apply_screen_sources(DataBinding::ListDataSource<short>& list);

class ApplyScreenDialog : public ArgumentsDialog<ApplyScreenArgs> {
public:
    static constexpr const char* kShowPaperName = "apply-screen-show-paper";
    static constexpr const char* kShowPatternName = "apply-screen-show-pattern";
    static constexpr const char* kAlgorithmName = "apply-screen-algo";
    static constexpr const char* kThreshold1Name = "apply-screen-threshold-1";
    static constexpr const char* kThreshold2Name = "apply-screen-threshold-2";
    static constexpr const char* kColourHiName = "apply-screen-color-hi";
    static constexpr const char* kColourMidName = "apply-screen-color-mid";
    static constexpr const char* kColourLoName = "apply-screen-color-lo";
    // The events of the buttons that give a colour the current colour.
    static constexpr const char* kTakeHiName = "apply-screen-take-color-hi";
    static constexpr const char* kTakeMidName = "apply-screen-take-color-mid";
    static constexpr const char* kTakeLoName = "apply-screen-take-color-lo";

    // The sources (remembered thresholds and colours the effect would refuse
    // go back to their defaults), the list on the paper.
    ApplyScreenDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~ApplyScreenDialog() override;

    // Binds the paper and pattern panels' choices, begins an "ApplyScreen"
    // run (undo code 15) and previews.
    bool setupEffect() override;
    // The thresholds back to 1.1 and 0.8, the colours to white, green 128
    // and black, one preview; the source stays.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;

    // The list's item: the source it names (0, which the effect refuses,
    // without one), the selectors it shows, a preview.
    void onAlgoChanged(const DataBinding::IDataSource* source);
    // A paper or pattern chosen by its id: made current when it is one, then
    // a preview in any case.
    void onPaperChanged(const DataBinding::IDataSource* source);
    void onPatternChanged(const DataBinding::IDataSource* source);
    void onPropertyChanged(const DataBinding::IDataSource* source);
    // The buttons beside the colours: that colour becomes the current colour.
    void onTakeHi(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onTakeMid(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onTakeLo(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

private:
    void takeSources();
    void disconnect();

    DataBinding::DataSource<bool> showPaper;
    DataBinding::DataSource<bool> showPattern;
    DataBinding::ListDataSource<short> algorithms;
    DataBinding::IDataSource* paperId = nullptr;
    DataBinding::IDataSource* patternId = nullptr;
    DataBinding::ResettableDataSource<float> threshold1;
    DataBinding::ResettableDataSource<float> threshold2;
    DataBinding::ResettableDataSource<unsigned int> colourHi;
    DataBinding::ResettableDataSource<unsigned int> colourMid;
    DataBinding::ResettableDataSource<unsigned int> colourLo;
    DataBinding::ReflectBinding<ApplyScreenDialog> algorithmListener;
    DataBinding::ReflectBinding<ApplyScreenDialog> paperListener;
    DataBinding::ReflectBinding<ApplyScreenDialog> patternListener;
    DataBinding::ReflectBinding<ApplyScreenDialog> threshold1Listener;
    DataBinding::ReflectBinding<ApplyScreenDialog> threshold2Listener;
    DataBinding::ReflectBinding<ApplyScreenDialog> colourHiListener;
    DataBinding::ReflectBinding<ApplyScreenDialog> colourMidListener;
    DataBinding::ReflectBinding<ApplyScreenDialog> colourLoListener;
    DataBinding::EventHandler<ApplyScreenDialog> takeHi;
    DataBinding::EventHandler<ApplyScreenDialog> takeMid;
    DataBinding::EventHandler<ApplyScreenDialog> takeLo;
};

// The threshold sliders show the thresholds the effect takes, in hundredths.
inline constexpr std::array<ShownSlider, 2> kApplyScreenShownSliders{{
    {ApplyScreenDialog::kThreshold1Name,
     slider_shows_ends(kLeastScreenThreshold, kMostScreenThreshold, 100, 2)},
    {ApplyScreenDialog::kThreshold2Name,
     slider_shows_ends(kLeastScreenThreshold, kMostScreenThreshold, 100, 2)},
}};

} // namespace Zantiq::Orvella::Effects
