// The Custom Tile dialog.
#include "effects/esoterica/custom_tile_dialog.h"

#include <cmath>
#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/dialog_memory.h"
#include "imaging/custom_tile.h"
#include "masks/channel_list.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The float properties: their sources, their fields and whether the dialog
// keeps them whole (all but the angle). Rounded in this order.
struct CustomTileFloatProperty {
    const char* name;
    float CustomTileEffectArguments::*field;
    bool whole;
};
constexpr CustomTileFloatProperty kCustomTileFloats[CustomTileDialog::kFloatProperties] = {
    {CustomTileDialog::kBrickWidthName, &CustomTileEffectArguments::brickWidth, true},
    {CustomTileDialog::kBrickHeightName, &CustomTileEffectArguments::brickHeight, true},
    {CustomTileDialog::kScaleName, &CustomTileEffectArguments::scale, true},
    {CustomTileDialog::kBlurRadiusName, &CustomTileEffectArguments::blurRadius, true},
    {CustomTileDialog::kBlurPassesName, &CustomTileEffectArguments::blurPasses, true},
    {CustomTileDialog::kThresholdName, &CustomTileEffectArguments::threshold, true},
    {CustomTileDialog::kGroutThicknessName, &CustomTileEffectArguments::groutThickness, true},
    {CustomTileDialog::kAngleName, &CustomTileEffectArguments::angle, false},
};

// The combo's rows as its file gives them: bricks, the six figures, the
// paper grain, the clone source and one row of no layout; "-" and the
// channels follow, the first channel at the first channel's tile type.
constexpr unsigned long kCustomTileFigureRows = 6, kCustomTileLibraryRow = 7;
constexpr const wchar_t* kCustomTileSeparatorLabel = L"-";

DataBinding::IDataSource* CustomTileCurrentColourSource() {
    return DataBinding::DataSourceRegistry::instance()->find(std::string("current-color-rgb"), false);
}

} // namespace

CustomTileMemory& custom_tile_memory() { return DialogMemoryOfProgram().customTile.get(); }

CustomTileDialog::CustomTileDialog()
    : useGroutSource(kUseGroutName, params.useGrout != 0, true), bricksShown(kBricksShownName, true, true),
      figuresShown(kFiguresShownName, false, true), librariesShown(kLibrariesShownName, false, true),
      colourSource(kGroutColourName, 0u, false), usingList(kUsingName, kUsingListName, short(0), false) {
    for (size_t i = 0; i < kFloatProperties; ++i)
        floats[i] = std::make_unique<DataBinding::ResettableDataSource<float>>(kCustomTileFloats[i].name,
                                                                               params.*kCustomTileFloats[i].field, true);
    // Before the registry's start-up pass (a program without its window) the
    // list file is read here.
    if (usingList.count() == 0) {
        usingList.load();
        (void)usingList.setSelectedKey(short(0));
    }
    // The channels, from the mask list's second entry on, up to the last
    // tile type the effect takes.
    if (get_indexed_mask(1, false) != nullptr) {
        const unsigned long separator = usingList.count();
        usingList.addBack(short(separator), kCustomTileSeparatorLabel, false);
        for (int i = 1; i <= kMaxUserMasks; ++i) {
            const mask_entry* channel = get_indexed_mask(i, false);
            const unsigned long row = usingList.count();
            if (channel == nullptr || row > unsigned(Imaging::kCustomTileLastChannel)) break;
            usingList.addBack(short(row), std::wstring(channel->name), true);
        }
    }
    if (usingList.count() > kDisabledRow) (void)usingList.setIsEnabledAtIndex(kDisabledRow, false);
    colourSource.setValue(custom_tile_memory().lastUsedColour, nullptr);
    const unsigned long selected = usingList.getSelectedIndex();
    if (selected < usingList.count() && usingList.getIsEnabledAtIndex(selected))
        params.usingSource = int16_t(usingList.getKeyAtIndex(selected));
    else
        (void)usingList.setSelectedKey(short(params.usingSource));
    takeProperties();
}

CustomTileDialog::~CustomTileDialog() {
    disconnect();
    for (auto& source : floats) source->finalize();
    useGroutSource.finalize();
    bricksShown.finalize();
    figuresShown.finalize();
    librariesShown.finalize();
}

void CustomTileDialog::disconnect() {
    for (size_t i = 0; i < kFloatProperties; ++i) floats[i]->unregisterForChangeNotifications(&floatListeners[i]);
    useGroutSource.unregisterForChangeNotifications(&useGroutListener);
    colourSource.unregisterForChangeNotifications(&colourListener);
    usingList.unregisterForChangeNotifications(&usingListener);
    if (currentColour != nullptr) currentColour->unregisterForChangeNotifications(&currentColourListener);
    currentColour = nullptr;
}

void CustomTileDialog::takeProperties() {
    for (size_t i = 0; i < kFloatProperties; ++i) params.*kCustomTileFloats[i].field = floats[i]->getValue();
    params.useGrout = useGroutSource.getValue() ? 1 : 0;
}

bool CustomTileDialog::setupEffect() {
    params.groutColour = colourSource.getValue() & 0x00FFFFFFu;
    colourListener.bind(&colourSource, this, &CustomTileDialog::onColorSelectorChanged, false);
    currentColour = CustomTileCurrentColourSource();
    if (currentColour != nullptr)
        currentColourListener.bind(currentColour, this, &CustomTileDialog::onCurrentColourChanged, false);
    for (size_t i = 0; i < kFloatProperties; ++i)
        floatListeners[i].bind(floats[i].get(), this, &CustomTileDialog::onPropertyChanged, false);
    useGroutListener.bind(&useGroutSource, this, &CustomTileDialog::onPropertyChanged, false);
    usingListener.bind(&usingList, this, &CustomTileDialog::onUsingChanged, false);
    // The flags are kept between runs, the row is not: they follow the row
    // the dialog opens on.
    (void)raiseFlagOf(short(params.usingSource));
    // Values kept from an older run are whole before the first preview.
    rounding = true;
    roundThemAll();
    rounding = false;
    takeProperties();
    if (!createEffect(kCustomTileName, &params, false, kCustomTileToken)) return false;
    executeEffect();
    return true;
}

void CustomTileDialog::roundThemAll() {
    for (size_t i = 0; i < kFloatProperties; ++i) {
        if (!kCustomTileFloats[i].whole) continue;
        const float value = floats[i]->getValue();
        // std::round takes halves away from zero; not a number stays.
        const float whole = std::round(value);
        if (whole != value && whole == whole) floats[i]->setValue(whole, nullptr);
    }
}

void CustomTileDialog::onPropertyChanged(const DataBinding::IDataSource*) {
    takeProperties();
    if (rounding) return;
    rounding = true;
    roundThemAll();
    rounding = false;
    takeProperties();
    executeEffectSoon();
}

void CustomTileDialog::onUsingChanged(const DataBinding::IDataSource*) {
    const unsigned long selected = usingList.getSelectedIndex();
    onComboBoxChanged(selected < usingList.count() ? short(selected) : short(-1));
}

bool CustomTileDialog::raiseFlagOf(short index) {
    bricksShown.setValue(false, nullptr);
    figuresShown.setValue(false, nullptr);
    librariesShown.setValue(false, nullptr);
    const long row = index, rows = long(usingList.count());
    if (row == 0)
        bricksShown.setValue(true, nullptr);
    else if (row >= 1 && row <= long(kCustomTileFigureRows))
        figuresShown.setValue(true, nullptr);
    else if (row >= long(kCustomTileLibraryRow) && row < rows)
        librariesShown.setValue(true, nullptr);
    else
        return false;
    return true;
}

void CustomTileDialog::onComboBoxChanged(short index) {
    params.usingSource = int16_t(index);
    if (raiseFlagOf(index)) executeEffectSoon();
}

void CustomTileDialog::onColorSelectorChanged(const DataBinding::IDataSource*) {
    params.groutColour = colourSource.getValue() & 0x00FFFFFFu;
    executeEffectSoon();
}

void CustomTileDialog::onColorSelectChanged() {
    // A colour that really changes previews through its listener.
    colourSource.setValue(current_overlay_colour(), nullptr);
}

void CustomTileDialog::onCurrentColourChanged(const DataBinding::IDataSource*) { onColorSelectChanged(); }

void CustomTileDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == Imaging::kCustomTilePaperGrain) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == Imaging::kCustomTileCloneLuminance))
        executeEffectSoon();
}

void CustomTileDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                     const DataBinding::IEventArguments* arguments) {
    custom_tile_memory().lastUsedColour = 0;
    params.groutColour = 0;
    // The handlers carry the first values without a run each.
    executeEnabled = false;
    for (auto& source : floats) source->reset();
    useGroutSource.reset();
    colourSource.setValue(0u, nullptr);
    if (usingList.getSelectedIndex() != 0) (void)usingList.setSelectedIndex(0);
    takeProperties();
    executeEnabled = true;
    // The framework's reset puts the other controls back and runs the one preview.
    EffectsDialog::onResetEffect(sender, arguments);
}

void CustomTileDialog::onOK() {
    custom_tile_memory().lastUsedColour = colourSource.getValue() & 0x00FFFFFFu;
    EffectsDialog::onOK();
}

void CustomTileDialog::onCancel() { executeEnabled = false; }

} // namespace Zantiq::Orvella::Effects
