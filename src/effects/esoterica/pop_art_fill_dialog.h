// The Pop Art Fill dialog (semi-modal): the luminance source list, the grain
// scale, the contrast, the grain's inversion and the two colours, each change
// previewed live on the document through the effects manager. The colours of
// the last OK come back at the next opening until the program quits; the
// other values persist through the data-source registry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/float_slider_family.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kPopArtFillLayout = L"EffectsManager/FX Esoterica Pop Art Fill Dialog";

class EsotericaPopArtFillDlg : public ArgumentsDialog<EsotericaPopArtFillArguments> {
public:
    static constexpr SemiModalHooks kSemiModalHooks{.libraryItem = true, .colour = true};
    static constexpr const char* kSourceListName = "esot-blobs-using";
    static constexpr const char* kSourceComboName = "esoterica-pop-atr-fill-combo";
    static constexpr const char* kScaleName = "esot-pop-art-fill-scale";
    static constexpr const char* kContrastName = "esot-pop-art-fill-contrast";
    static constexpr const char* kInvertName = "esot-pop-art-fill-invert-colours";
    static constexpr const char* kDabColourName = "esot-pop-art-fill-dab-colour-col";
    static constexpr const char* kDabColourId = "esot-pop-art-fill-dab-colour-col-id";
    static constexpr const char* kBackgroundColourName = "esot-pop-art-fill-background-col";
    static constexpr const char* kBackgroundColourId = "esot-pop-art-fill-background-col-id";

    // The colours from the last OK (the record's own at the first opening),
    // the image as the source, the channels of the current document listed
    // after the separator.
    EsotericaPopArtFillDlg();
    ~EsotericaPopArtFillDlg() override;

    // Begins a "PopArtFill" run (undo code 275) and shows the first preview.
    bool setupEffect() override;
    // The colours are remembered, then the base's OK.
    void onOK() override;
    // The values back to their defaults and the record's own colours (not
    // the remembered ones), the image as the source; then one run.
    void onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;
    // The current main colour becomes the dark colour.
    void onColorSelectChanged() override;
    // A new gradient while the gradient is the source, or a new pattern while
    // the clone source is, runs the preview again.
    void onLibraryItemChanged(unsigned int libraryCode) override;

    // A colour picked for the picker of that name (the dark colour's, else
    // the light one's), then a run.
    void onColorChanged(unsigned int rgb, const std::string& selectorName);
    // The source list's selection: the source, then a run (while changes apply).
    void onComboBoxChanged(unsigned long index, const std::string& listName);

    // Stores the record's colours as the remembered ones when none are yet.
    static void initLastStates();

private:
    void onScaleChanged(const DataBinding::IDataSource* source);
    void onContrastChanged(const DataBinding::IDataSource* source);
    void onInvertChanged(const DataBinding::IDataSource* source);
    void onSourceChanged(const DataBinding::IDataSource* source);
    void onDabColourChanged(const DataBinding::IDataSource* source);
    void onBackgroundColourChanged(const DataBinding::IDataSource* source);
    void fillSourceList();

    DataBinding::ListDataSource<short> sources;
    DataBinding::ResettableDataSource<float> scale;
    DataBinding::ResettableDataSource<float> contrast;
    DataBinding::ResettableDataSource<bool> invert;
    DataBinding::DataSource<unsigned int> dabColour;
    DataBinding::DataSource<unsigned int> backgroundColour;
    uint32_t defaultDabColour;
    uint32_t defaultBackgroundColour;
    bool applyChanges = false;
    // Declared last: the bindings leave their sources before those go.
    DataBinding::VirtualReflectManyBindings bindings;
};

// The colours the dialog's last OK left, for its next opening while the
// program runs (a part of the program's DialogMemory).
struct PopArtFillMemory {
    uint32_t lastDabColour = 0;
    uint32_t lastBackgroundColour = 0;
    bool initialized = false;
};
PopArtFillMemory& pop_art_fill_memory();

// The scale and contrast sliders show the ranges the dialog holds them to, in hundredths.
inline constexpr std::array<ShownSlider, 2> kPopArtFillShownSliders{{
    {EsotericaPopArtFillDlg::kScaleName,
     slider_shows_ends(EsotericaPopArtFillArguments::kLeastScale,
                       EsotericaPopArtFillArguments::kMostScale, 100, 2)},
    {EsotericaPopArtFillDlg::kContrastName,
     slider_shows_ends(EsotericaPopArtFillArguments::kLeastContrast,
                       EsotericaPopArtFillArguments::kMostContrast, 100, 2)},
}};

} // namespace Zantiq::Orvella::Effects
