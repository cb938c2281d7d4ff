// The Match Palette dialog.
#include "effects/tonal/match_palette_dialog.h"

#include <string>

#include "databinding/typed_data_source.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

MatchPaletteDialog::MatchPaletteDialog()
    : colorSource(kMatchPaletteColorName, 0.0f, true), colorVarianceSource(kMatchPaletteColorVarianceName, 0.0f, true),
      brightnessSource(kMatchPaletteBrightnessName, 0.0f, true),
      brightnessVarianceSource(kMatchPaletteBrightnessVarianceName, 0.0f, true),
      amountSource(kMatchPaletteAmountName, 1.0f, true), sourceList(kMatchPaletteSourceName, short(0), false) {}

MatchPaletteDialog::~MatchPaletteDialog() {
    sourceList.unregisterForChangeNotifications(&sourceListener);
    colorSource.unregisterForChangeNotifications(&colorListener);
    colorVarianceSource.unregisterForChangeNotifications(&colorVarianceListener);
    brightnessSource.unregisterForChangeNotifications(&brightnessListener);
    brightnessVarianceSource.unregisterForChangeNotifications(&brightnessVarianceListener);
    amountSource.unregisterForChangeNotifications(&amountListener);
    for (DataBinding::ResettableDataSource<float>* s :
         {&colorSource, &colorVarianceSource, &brightnessSource, &brightnessVarianceSource, &amountSource})
        s->finalize();
}

bool MatchPaletteDialog::setupEffect() {
    // Kept weights come from the preference store: one the effect would refuse is put back.
    for (DataBinding::ResettableDataSource<float>* s : {&colorSource, &brightnessSource, &amountSource})
        if (!(s->getValue() >= 0.0f && s->getValue() <= 1.0f)) s->reset();
    for (DataBinding::ResettableDataSource<float>* s : {&colorVarianceSource, &brightnessVarianceSource})
        if (!(s->getValue() >= -1.0f && s->getValue() <= 1.0f)) s->reset();
    colorListener.bind(&colorSource, this, &MatchPaletteDialog::onColorSliderChanged, false);
    colorVarianceListener.bind(&colorVarianceSource, this, &MatchPaletteDialog::onColorVarSliderChanged, false);
    brightnessListener.bind(&brightnessSource, this, &MatchPaletteDialog::onBrightnessSliderChanged, false);
    brightnessVarianceListener.bind(&brightnessVarianceSource, this,
                                    &MatchPaletteDialog::onBrightnessVarSliderChanged, false);
    amountListener.bind(&amountSource, this, &MatchPaletteDialog::onAmountSliderChanged, false);
    params.source = nullptr;
    params.color = colorSource.getValue();
    params.colorVariance = colorVarianceSource.getValue();
    params.brightness = brightnessSource.getValue();
    params.brightnessVariance = brightnessVarianceSource.getValue();
    params.amount = amountSource.getValue();
    if (!createEffect(kMatchPaletteName, &params, false, kMatchPaletteUndoCode)) return false;
    // The documents by their Window menu names, keyed by their place there.
    sourceList.batchChange(true);
    sourceList.clear();
    short key = 0;
    for (Document::EditArea* area : Document::windows_on_menu()) {
        const canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
        sourceList.addBack(key++, c != nullptr ? std::wstring(c->file_name) : std::wstring(), c != nullptr);
    }
    sourceList.batchChange(false);
    // Choosing the document made last previews the match against it.
    sourceListener.bind(&sourceList, this, &MatchPaletteDialog::onSourceSelectedChanged, false);
    if (key > 0) (void)sourceList.setSelectedIndex((unsigned long)(key - 1));
    return true;
}

void MatchPaletteDialog::onWeight(float MatchPaletteArguments::*field, const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    params.*field = typed->getValue();
    executeEffectSoon();
}

void MatchPaletteDialog::onColorSliderChanged(const DataBinding::IDataSource* source) {
    onWeight(&MatchPaletteArguments::color, source);
}

void MatchPaletteDialog::onColorVarSliderChanged(const DataBinding::IDataSource* source) {
    onWeight(&MatchPaletteArguments::colorVariance, source);
}

void MatchPaletteDialog::onBrightnessSliderChanged(const DataBinding::IDataSource* source) {
    onWeight(&MatchPaletteArguments::brightness, source);
}

void MatchPaletteDialog::onBrightnessVarSliderChanged(const DataBinding::IDataSource* source) {
    onWeight(&MatchPaletteArguments::brightnessVariance, source);
}

void MatchPaletteDialog::onAmountSliderChanged(const DataBinding::IDataSource* source) {
    onWeight(&MatchPaletteArguments::amount, source);
}

void MatchPaletteDialog::onSourceSelectedChanged(const DataBinding::IDataSource*) {
    const unsigned long chosen = sourceList.getSelectedIndex();
    const auto& windows = Document::windows_on_menu();
    // A list left behind by a window that closed while it showed chooses nothing.
    if (chosen == DataBinding::NoSelection || chosen >= sourceList.count()) return;
    const auto at = size_t(sourceList.getSelectedKey());
    if (at >= windows.size() || windows[at] == nullptr) return;
    params.source = windows[at]->GetCanvas();
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
