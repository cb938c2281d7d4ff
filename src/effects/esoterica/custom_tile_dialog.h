// The Custom Tile dialog of Effects > Esoterica > Custom Tile: the tile layout
// (bricks, six figures, the paper grain, the clone source or a channel), the
// brick size, the figures' angle and scale, the threshold, the grout and its
// smoothing, each kept in its own persistent source, whole numbers but the
// angle rounded as they change, and every change previewed live on the
// document. It stays open beside the document.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/esoterica/custom_tile_effect.h"
#include "effects/effects_dialog.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kCustomTileLayout = L"EffectsManager/FX Custom Tile Dialog";

// The grout colour of the last accepted run, the next opening's colour while
// the program runs (a part of the program's DialogMemory).
struct CustomTileMemory {
    uint32_t lastUsedColour = 0;
};
CustomTileMemory& custom_tile_memory();

class CustomTileDialog : public ArgumentsDialog<CustomTileEffectArguments> {
public:
    static constexpr const char* kBrickWidthName = "custom-tile-brick-width";
    static constexpr const char* kBrickHeightName = "custom-tile-brick-height";
    static constexpr const char* kAngleName = "custom-tile-angle";
    static constexpr const char* kScaleName = "custom-tile-scale";
    static constexpr const char* kBlurRadiusName = "custom-tile-blur-radius";
    static constexpr const char* kBlurPassesName = "custom-tile-blur-passes";
    static constexpr const char* kThresholdName = "custom-tile-threshold";
    static constexpr const char* kGroutThicknessName = "custom-tile-grout-thickness";
    static constexpr const char* kUseGroutName = "custom-tile-use-grout";
    static constexpr const char* kBricksShownName = "custom-tile-show-bricks-set";
    static constexpr const char* kFiguresShownName = "custom-tile-show-figures-set";
    static constexpr const char* kLibrariesShownName = "custom-tile-show-libraries-set";
    static constexpr const char* kGroutColourName = "custom-tile-dialog-grout-color";
    static constexpr const char* kUsingName = "custom-tile-using-combo";
    // The list file of the combo's fixed rows.
    static constexpr const char* kUsingListName = "custom-tile-using";
    // The row disabled whenever the combo holds more rows than it.
    static constexpr unsigned long kDisabledRow = 9;
    static constexpr SemiModalHooks kSemiModalHooks{true, true};

    // The properties from their remembered values, the combo's rows from its
    // file, then "-" and the document's channels; the first row (bricks)
    // selected unless it cannot be chosen.
    CustomTileDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~CustomTileDialog() override;

    // Binds the controls, takes the grout colour of the last accepted run,
    // begins a "CustomTile" run (undo code 276) and previews.
    bool setupEffect() override;
    // Every property back to its first value, bricks, black grout; one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Remembers the grout colour, then applies and records.
    void onOK() override;
    // Stops previewing; the host takes the preview back.
    void onCancel() override;
    // A paper change re-runs a paper layout, a pattern change a clone one.
    void onLibraryItemChanged(unsigned int libraryCode) override;
    // The current colour changed: the grout colour follows.
    void onColorSelectChanged() override;

    // A property changed: its field takes it, the whole-number properties
    // are rounded (halves away from zero), then one preview.
    void onPropertyChanged(const DataBinding::IDataSource* source);
    void onColorSelectorChanged(const DataBinding::IDataSource* source);
    void onCurrentColourChanged(const DataBinding::IDataSource* source);
    // The combo's row `index` becomes the tile type; its flag raised and a
    // preview for a row inside the list, all flags down for one outside it.
    void onComboBoxChanged(short index);
    void onUsingChanged(const DataBinding::IDataSource* source);
    // Rounds the whole-number properties into their sources.
    void roundThemAll();

    // The float properties, in the order of their table.
    static constexpr size_t kFloatProperties = 8;

private:
    void takeProperties();
    // Raises the one flag of row `index` (none for a row outside the list);
    // false for a row outside the list.
    bool raiseFlagOf(short index);
    void disconnect();

    std::array<std::unique_ptr<DataBinding::ResettableDataSource<float>>, kFloatProperties> floats;
    std::array<DataBinding::ReflectBinding<CustomTileDialog>, kFloatProperties> floatListeners;
    DataBinding::ResettableDataSource<bool> useGroutSource;
    DataBinding::ReflectBinding<CustomTileDialog> useGroutListener;
    DataBinding::DataSource<bool> bricksShown;
    DataBinding::DataSource<bool> figuresShown;
    DataBinding::DataSource<bool> librariesShown;
    DataBinding::DataSource<unsigned int> colourSource;
    DataBinding::ReflectBinding<CustomTileDialog> colourListener;
    DataBinding::IDataSource* currentColour = nullptr;
    DataBinding::ReflectBinding<CustomTileDialog> currentColourListener;
    DataBinding::ListDataSource<short> usingList;
    DataBinding::ReflectBinding<CustomTileDialog> usingListener;
    // Set while the rounding writes back, so that its nested changes only
    // carry their values.
    bool rounding = false;
};

} // namespace Zantiq::Orvella::Effects
