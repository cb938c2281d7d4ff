// The Adjust Selected Colours dialog.
#include "effects/tonal/adjust_selected_colors_dialog.h"

#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/dialog_slider_ends.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/dialog_memory.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "resample/pixel_loads.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const wchar_t* kSelectedColorsSeparatorLabel = L"-";
// The rows of the list file: uniform, paper grain, image and clone source luminance.
constexpr unsigned long kSelectedColorsFixedRows = 4;
// The clone source panel's source type, and the type that needs no pattern.
constexpr const char* kSelectedColorsCloneTypeName = "Panel-CloneSource-SourceType";
constexpr const wchar_t* kSelectedColorsCloneImage = L"Image";

bool SelectedColorsCloneIsImage() {
    const auto* type = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(
        DataBinding::DataSourceRegistry::instance()->find(std::string(kSelectedColorsCloneTypeName), false));
    return type != nullptr && type->getValue() == kSelectedColorsCloneImage;
}

AdjustSelectedColorsMemory& SelectedColorsMemory() { return DialogMemoryOfProgram().adjustSelectedColors.get(); }

using SelectedColors = AdjustSelectedColorsDialog;
using SelectedArgs = AdjustSelectedColorsArguments;
constexpr SliderRange kEdgeRange{0.0f, float(kMostEdge)};
constexpr SliderRange kFeatherRange{0.0f, float(kMostFeather)};
constexpr SliderRange kChangeRange{-kMostColourChange, kMostColourChange};
// Every slider shows its range in hundredths.
constexpr SliderShown kHundredths = slider_shows_range(100, 2);

} // namespace

// Kept values come from the preference store: one the effect would refuse is put back.
constexpr FloatSliderFamily<SelectedArgs, 9, double>::Rows kSelectedColorsSliders{{
    {SelectedColors::kHueRangeName, &SelectedArgs::hueEdge, 0.2f, kEdgeRange, kHundredths},
    {SelectedColors::kHueFeatherName, &SelectedArgs::hueFeather, 0.1f, kFeatherRange, kHundredths},
    {SelectedColors::kSaturationRangeName, &SelectedArgs::saturationEdge, 1.0f, kEdgeRange,
     kHundredths},
    {SelectedColors::kSaturationFeatherName, &SelectedArgs::saturationFeather, 0.5f, kFeatherRange,
     kHundredths},
    {SelectedColors::kValueRangeName, &SelectedArgs::valueEdge, 1.0f, kEdgeRange, kHundredths},
    {SelectedColors::kValueFeatherName, &SelectedArgs::valueFeather, 0.5f, kFeatherRange,
     kHundredths},
    {SelectedColors::kReplaceHueName,
     &SelectedArgs::hue,
     0.0f,
     {-kMostHueShift, kMostHueShift},
     kHundredths},
    {SelectedColors::kReplaceSaturationName, &SelectedArgs::saturation, 0.0f, kChangeRange,
     kHundredths},
    {SelectedColors::kReplaceValueName, &SelectedArgs::value, 0.0f, kChangeRange, kHundredths},
}};

AdjustSelectedColorsDialog::AdjustSelectedColorsDialog()
    : ArgumentsDialog(kPreviewSwitchName, false), sliders(kSelectedColorsSliders),
      usingList(kUsingName, kUsingName, short(kUniformSource), false),
      uniformShown(kUniformShownName, true, true), paperShown(kPaperShownName, false, true),
      patternShown(kPatternShownName, false, true), colourSource(kColourName, current_overlay_colour(), false) {
    // A list file of the user's own with other rows than the four is
    // followed by no channels: their numbers would not be the effect's.
    if (usingList.count() == kSelectedColorsFixedRows && get_indexed_mask(1, false) != nullptr) {
        short key = kSeparatorSource;
        usingList.addBack(key++, kSelectedColorsSeparatorLabel, false);
        for (int i = 1; i <= kMaxUserMasks && key <= kMostSource; ++i) {
            const mask_entry* channel = get_indexed_mask(i, false);
            if (channel == nullptr) break;
            usingList.addBack(key++, std::wstring(channel->name), true);
        }
    }
}

AdjustSelectedColorsDialog::~AdjustSelectedColorsDialog() {
    disconnect();
    sliders.finalize();
    uniformShown.finalize();
    paperShown.finalize();
    patternShown.finalize();
}

void AdjustSelectedColorsDialog::disconnect() {
    sliders.disconnect();
    usingList.unregisterForChangeNotifications(&usingListener);
    colourSource.unregisterForChangeNotifications(&colourListener);
}

bool AdjustSelectedColorsDialog::setupEffect() {
    sliders.hold();
    sliders.bind(params, [this] { executeEffectSoon(); });
    bindPreviewSwitch();
    if (!createEffect(kAdjustSelectedColorsName, &params, false, kAdjustSelectedColorsToken)) return false;
    // The kept source, unless it no longer names a row (or names the separator).
    AdjustSelectedColorsMemory& memory = SelectedColorsMemory();
    short kept = memory.selectedUsing;
    if (kept < 1 || (unsigned long)kept > usingList.count() || kept == kSeparatorSource) kept = kUniformSource;
    params.usingSource = kept;
    (void)usingList.setSelectedIndex((unsigned long)(kept - 1));
    updateUsing();
    // The colour to change starts as the current colour, which Reset goes back to.
    params.colour = current_overlay_colour() & 0x00FFFFFFu;
    memory.selectedColor = params.colour;
    colourSource.setValue(params.colour, nullptr);
    colourListener.bind(&colourSource, this, &AdjustSelectedColorsDialog::onColorChanged, false);
    usingListener.bind(&usingList, this, &AdjustSelectedColorsDialog::onUsingUnitChanged, false);
    executeEffect();
    return true;
}

void AdjustSelectedColorsDialog::updateUsing() {
    const unsigned long row = usingList.getSelectedIndex();
    params.usingSource = row == DataBinding::NoSelection ? int16_t(kUniformSource) : int16_t(row + 1);
    uniformShown.setValue(params.usingSource == kUniformSource, nullptr);
    paperShown.setValue(params.usingSource == kPaperSource, nullptr);
    patternShown.setValue(params.usingSource == kCloneLuminanceSource && !SelectedColorsCloneIsImage(), nullptr);
}

void AdjustSelectedColorsDialog::onUsingUnitChanged(const DataBinding::IDataSource*) {
    updateUsing();
    executeEffectSoon();
}

void AdjustSelectedColorsDialog::onColorChanged(const DataBinding::IDataSource*) {
    params.colour = colourSource.getValue() & 0x00FFFFFFu;
    executeEffectSoon();
}

void AdjustSelectedColorsDialog::onColorSelectChanged() {
    params.colour = current_overlay_colour() & 0x00FFFFFFu;
    // The colour button follows; when it changes, its handler previews.
    if (colourSource.getValue() != params.colour)
        colourSource.setValue(params.colour, nullptr);
    else
        executeEffectSoon();
}

void AdjustSelectedColorsDialog::onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    const uint32_t picked =
        load_pixel_composited(c, short(event.picturePoint.h), short(event.picturePoint.v)) & 0x00FFFFFFu;
    // The button's handler previews when the colour is a new one.
    colourSource.setValue(picked, nullptr);
    if (picked != current_overlay_colour()) Tools::DropperColors::get().SetRGB(picked, 0);
}

void AdjustSelectedColorsDialog::onSemiModalMouseMove(const Document::DocEvent&) {
    Document::CCursor::set_cursor(kPickCursor);
}

void AdjustSelectedColorsDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingSource == kPaperSource) ||
        (libraryCode == kPatternLibraryCode && params.usingSource == kCloneLuminanceSource))
        executeEffectSoon();
}

void AdjustSelectedColorsDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                               const DataBinding::IEventArguments* arguments) {
    executeEnabled = false;
    // The sliders' handlers store their defaults without a run each.
    sliders.reset();
    AdjustSelectedColorsMemory& memory = SelectedColorsMemory();
    colourSource.setValue(memory.selectedColor, nullptr);
    params.colour = memory.selectedColor;
    memory.selectedUsing = kUniformSource;
    (void)usingList.setSelectedIndex(0);
    updateUsing();
    executeEnabled = true;
    // The framework's reset puts the other controls back and runs the one preview.
    SwitchedPreviewDialog::onResetEffect(sender, arguments);
}

void AdjustSelectedColorsDialog::onOK() {
    AdjustSelectedColorsMemory& memory = SelectedColorsMemory();
    memory.selectedColor = params.colour;
    memory.selectedUsing = params.usingSource;
    SwitchedPreviewDialog::onOK();
}

void AdjustSelectedColorsDialog::onCancel() {
    executeEnabled = false;
    disconnect();
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kSelectedColorsSlidersEnds{60, [](const std::string& source) {
    return shown_in(kSelectedColorsSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
