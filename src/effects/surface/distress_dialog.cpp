// The Distress dialog.
#include "effects/surface/distress_dialog.h"

#include <cstddef>
#include <string>

#include "content/library_collection.h"
#include "content/types/paper.h"
#include "content/types/pattern_item.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const char* kDistressCloneTypeName = "Panel-CloneSource-SourceType";
constexpr const wchar_t* kDistressCloneImage = L"Image";

DataBinding::IDataSource* DistressSourceNamed(const char* name) {
    return DataBinding::DataSourceRegistry::instance()->find(std::string(name), false);
}

// A kept value outside [least, most] (or not a number) goes back to its default.
void DistressHeldValue(DataBinding::ResettableDataSource<float>& source, float least, float most) {
    const float v = source.getValue();
    if (!(v >= least && v <= most)) source.reset();
}

// Whether the clone source gives a pattern to pick: any source but the
// embedded image (also when no clone-source panel is there to say).
bool DistressClonePattern() {
    const auto* type =
        dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(DistressSourceNamed(kDistressCloneTypeName));
    return type == nullptr || type->getValue() != kDistressCloneImage;
}

// Makes the library item of the source's id current when it is of kind Item.
template <class Item> void DistressSelectItem(const DataBinding::IDataSource* source) {
    const auto* text = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (text == nullptr || text->getValue().empty()) return;
    const std::wstring id = text->getValue();
    if (dynamic_cast<Item*>(Content::LibraryCollection::lookUpLibraryItemByItemId(id, false)) != nullptr)
        (void)Content::LibraryCollection::selectLibraryItemByItemId(id);
}

void DistressShow(DataBinding::DataSource<bool>& flag, bool on) {
    if (flag.getValue() != on) flag.setValue(on, nullptr);
}

} // namespace

DistressDialog::DistressDialog()
    : usingList(kUsingName, kUsingListName, short(kDistressPaper), false),
      showPaper(kShowPaperName, true, true),
      showPattern(kShowPatternName, false, true),
      edgeSize(kEdgeSizeName, DistressArguments{}.edgeSize, true),
      edgeAmount(kEdgeAmountName, DistressArguments{}.edgeAmount, true),
      smoothing(kSmoothingName, DistressArguments{}.smoothing, true),
      variance(kVarianceName, DistressArguments{}.variance, true),
      threshold(kThresholdName, DistressArguments{}.threshold, true) {
    DistressHeldValue(edgeSize, 0.1f, 100.0f);
    DistressHeldValue(edgeAmount, 0.01f, 1.0f);
    DistressHeldValue(smoothing, 1.0f, 100.0f);
    DistressHeldValue(variance, 0.01f, 2.0f);
    DistressHeldValue(threshold, 0.01f, 3.0f);
    const std::array<Value, 5> all = values();
    for (size_t i = 0; i < all.size(); ++i) {
        params.*all[i].field = all[i].source->getValue();
        valueListeners[i].bind(all[i].source, this, &DistressDialog::onValueChanged, false);
    }
    // The document's channels after a separator, all with key 0: a row's
    // index, not its key, says which texture it is.
    if (get_indexed_mask(1, false) != nullptr) {
        usingList.addBack(short(0), L"-", false);
        for (int i = 1; i <= kMaxUserMasks; ++i) {
            const mask_entry* channel = get_indexed_mask(i, false);
            if (channel == nullptr) break;
            usingList.addBack(short(0), std::wstring(channel->name), true);
        }
    }
    (void)usingList.setSelectedIndex(0);
    usingListener.bind(&usingList, this, &DistressDialog::onUsingChanged, false);
}

DistressDialog::~DistressDialog() {
    disconnect();
    for (const Value& v : values()) v.source->finalize();
    showPaper.finalize();
    showPattern.finalize();
    usingList.finalize();
}

std::array<DistressDialog::Value, 5> DistressDialog::values() {
    return {{{&edgeSize, &DistressArguments::edgeSize},
             {&edgeAmount, &DistressArguments::edgeAmount},
             {&smoothing, &DistressArguments::smoothing},
             {&variance, &DistressArguments::variance},
             {&threshold, &DistressArguments::threshold}}};
}

void DistressDialog::disconnect() {
    const std::array<Value, 5> all = values();
    for (size_t i = 0; i < all.size(); ++i) all[i].source->unregisterForChangeNotifications(&valueListeners[i]);
    usingList.unregisterForChangeNotifications(&usingListener);
    if (paperId != nullptr) paperId->unregisterForChangeNotifications(&paperListener);
    if (patternId != nullptr) patternId->unregisterForChangeNotifications(&patternListener);
    paperId = patternId = nullptr;
}

bool DistressDialog::setupEffect() {
    paperId = DistressSourceNamed("selected-paper-id");
    if (paperId != nullptr) paperListener.bind(paperId, this, &DistressDialog::onPaperChanged, false);
    patternId = DistressSourceNamed("selected-pattern-id");
    if (patternId != nullptr) patternListener.bind(patternId, this, &DistressDialog::onPatternChanged, false);
    if (!createEffect(kDistressName, &params, true, kDistressToken)) return false;
    DistressShow(showPaper, true);
    DistressShow(showPattern, false);
    params.usingSource = kDistressPaper;
    (void)usingList.setSelectedIndex(0);
    executeEffect();
    return true;
}

void DistressDialog::onUsingChanged(const DataBinding::IDataSource*) {
    DistressShow(showPaper, false);
    DistressShow(showPattern, false);
    const unsigned long row = usingList.getSelectedIndex();
    if (row == 0) {
        DistressShow(showPaper, true);
        params.usingSource = kDistressPaper;
    } else if (row == 1) {
        DistressShow(showPattern, DistressClonePattern());
        params.usingSource = kDistressClone;
    } else if (row > kSeparatorRow && row < usingList.count()) {
        params.usingSource = int32_t(row);
    }
    executeEffectSoon();
}

void DistressDialog::onPaperChanged(const DataBinding::IDataSource* source) {
    DistressSelectItem<Content::Paper>(source);
    executeEffectSoon();
}

void DistressDialog::onPatternChanged(const DataBinding::IDataSource* source) {
    DistressSelectItem<Content::Pattern>(source);
    executeEffectSoon();
}

void DistressDialog::onValueChanged(const DataBinding::IDataSource* source) {
    for (const Value& v : values())
        if (v.source == source) params.*v.field = v.source->getValue();
    executeEffectSoon();
}

void DistressDialog::onOK() {
    applyAndRecordWhatRan();
}

} // namespace Zantiq::Orvella::Effects
