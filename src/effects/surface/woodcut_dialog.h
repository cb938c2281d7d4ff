// The Woodcut dialog: the black cut's and the colour layer's values (kept in
// persistent sources), where the colours come from (the current colour set
// or computed from the picture), and the list of the fill colours, whose
// picked entry takes the current colour as the user changes it; every change
// previewed live on the document. It stays open beside the document.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/surface/woodcut_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kWoodcutLayout = L"EffectsManager/FX Woodcut Dialog";

class WoodcutDialog : public ArgumentsDialog<WoodcutArguments> {
public:
    static constexpr const char* kColourCountEnabledName = "enabled-ncolors-slider";
    static constexpr const char* kColourListName = "woodcut-colors-library";
    static constexpr const char* kSelectedColourName = "Woodcut-SelectedColor";
    // The current colour's registered source, which the dialog follows.
    static constexpr const char* kCurrentColourName = "current-color-rgb";
    static constexpr SemiModalHooks kSemiModalHooks{false, true};

    // The sources from their remembered values; the colour at opening is
    // the current colour.
    WoodcutDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~WoodcutDialog() override;

    // Remembered values the effect would refuse go back to their defaults;
    // binds the controls, begins a "Woodcut" run and previews, which
    // computes the colour tables and fills the list.
    bool setupEffect() override;
    // Previews; a run that computes the colour tables (after opening, a
    // change of the colour source, or of the count while the colours are
    // computed) keeps them for the runs after and lists their fill colours.
    void executeEffect() override;
    // Every source back to its default, the tables computed again, the
    // colour at opening current again; one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing and lets the controls go; the host takes the preview back.
    void onCancel() override;
    // Applies the effect when the preview did not and records it only when it ran.
    void onOK() override;
    // The current colour changed: the picked fill colour takes it.
    void onColorSelectChanged() override;

    void onOutputBlackChanged(const DataBinding::IDataSource* source);
    void onOutputColourChanged(const DataBinding::IDataSource* source);
    // One of the edges, the erosion time or the heaviness.
    void onAmountChanged(const DataBinding::IDataSource* source);
    void onColourCountChanged(const DataBinding::IDataSource* source);
    // "0" the current colour set, "1" colours computed from the picture.
    void onColourSourceChanged(const DataBinding::IDataSource* source);
    // A list entry picked: its fill colour becomes the current colour.
    void onColourPicked(const DataBinding::IDataSource* source);
    // The dialog's own colour button: the current colour and the picked fill colour.
    void onSelectorChanged(const DataBinding::IDataSource* source);
    void onCurrentColourChanged(const DataBinding::IDataSource* source);

    // The list entry picked, -1 for none.
    int pickedEntry() const { return picked; }

private:
    // The colour source the options text chooses (0 or 1).
    int16_t chosenSource() const;
    // The record's values from the sources; the tables to be computed again.
    void takeSources();
    void enableColourCount();
    // The list of the first `count` fill colours, none picked.
    void rebuildList(int count);
    // The picked entry's fill colour becomes `colour`, then a preview.
    void changeColour(uint32_t colour);
    // The current colour and the colour button become `colour` without
    // coming back into the dialog.
    void showColour(uint32_t colour);
    void disconnect();

    DataBinding::ResettableDataSource<bool> outputBlackSource;
    DataBinding::ResettableDataSource<bool> outputColourSource;
    DataBinding::ResettableDataSource<float> blackEdgeSource;
    DataBinding::ResettableDataSource<float> erosionTimeSource;
    DataBinding::ResettableDataSource<float> erosionEdgeSource;
    DataBinding::ResettableDataSource<float> heavinessSource;
    DataBinding::ResettableDataSource<float> colourCountSource;
    DataBinding::ResettableDataSource<float> colourEdgeSource;
    DataBinding::ResettableDataSource<std::wstring> colourSourceSource;
    DataBinding::ResettableDataSource<bool> colourCountEnabled;
    DataBinding::ListDataSource<short> colourList;
    DataBinding::DataSource<unsigned int> selectedColour;
    DataBinding::ReflectBinding<WoodcutDialog> outputBlackListener, outputColourListener, blackEdgeListener,
        erosionTimeListener, erosionEdgeListener, heavinessListener, colourCountListener, colourEdgeListener,
        colourSourceListener, colourListListener, selectedColourListener, currentColourListener;
    DataBinding::IDataSource* currentColour = nullptr;
    uint32_t colourAtOpen = 0;
    // The colour count last set while the colours are computed.
    int lastColourCount = 0;
    int picked = -1;
    // Whether the record's tables hold a computation the runs keep (its
    // colour options then "2"); until then every run computes them.
    bool tablesKept = false;
    bool applyChanges = false;
    // Set while the dialog itself changes the current colour or the button.
    bool showingColour = false;
};

// The sliders of the values the effect takes in ranges, over those ranges (a
// remembered value outside goes back to its default): the edges and the
// heaviness in hundredths, the erosion time and the colours whole.
inline constexpr SliderShown kWoodcutEdgeShown = slider_shows_taken(kWoodcutEdges, 100, 2);
inline constexpr ShownSlider kWoodcutBlackEdgeSlider{WoodcutArguments::kBlackEdgeName,
                                                     kWoodcutEdgeShown};
inline constexpr ShownSlider kWoodcutErosionEdgeSlider{WoodcutArguments::kErosionEdgeName,
                                                       kWoodcutEdgeShown};
inline constexpr ShownSlider kWoodcutColourEdgeSlider{WoodcutArguments::kColorEdgeName,
                                                      kWoodcutEdgeShown};
inline constexpr ShownSlider kWoodcutHeavinessSlider{WoodcutArguments::kHeavinessName,
                                                     slider_shows_taken(kWoodcutHeaviness, 100, 2)};
inline constexpr ShownSlider kWoodcutErosionTimeSlider{
    WoodcutArguments::kErosionTimeName, slider_shows_taken(kWoodcutErosionTimes, 1, 0)};
inline constexpr ShownSlider kWoodcutColourCountSlider{
    WoodcutArguments::kNumberOfColorsName, slider_shows_taken(kWoodcutColourCounts, 1, 0)};
inline constexpr std::array<ShownSlider, 6> kWoodcutShownSliders{
    {kWoodcutBlackEdgeSlider, kWoodcutErosionTimeSlider, kWoodcutErosionEdgeSlider,
     kWoodcutHeavinessSlider, kWoodcutColourCountSlider, kWoodcutColourEdgeSlider}};

} // namespace Zantiq::Orvella::Effects
