// The Distress dialog.
#include "effects/surface/distress_dialog.h"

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

// Previews a texture effect whose texture comes from the paper, the clone source or a channel. The
// constructor builds the list and binds it and the sliders; setupEffect follows the paper and
// pattern panels, begins the run and starts on paper. The chosen row's index goes straight into
// params.usingSource, while a paper or pattern picked in its panel is made the library's current
// item instead. The handlers end by asking for a preview.
constexpr const char* kDistressCloneTypeName = "Panel-CloneSource-SourceType";
constexpr const wchar_t* kDistressCloneImage = L"Image";

// Null when no source of that name is registered; callers must allow for it.
DataBinding::IDataSource* DistressSourceNamed(const char* name) {
    return DataBinding::DataSourceRegistry::instance()->find(std::string(name), false);
}

// Whether the clone source gives a pattern to pick: any source but the
// embedded image (also when no clone-source panel is there to say).
bool DistressClonePattern() {
    // A cast of null gives null, so a missing source and one of another type are both answered
    // with true.
    const auto* type =
        dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(DistressSourceNamed(kDistressCloneTypeName));
    return type == nullptr || type->getValue() != kDistressCloneImage;
}

// Makes the library item of the source's id current when it is of kind Item.
template <class Item> void DistressSelectItem(const DataBinding::IDataSource* source) {
    const auto* text = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (text == nullptr || text->getValue().empty()) return;
    const std::wstring id = text->getValue();
    // The kind is checked before selecting, so an id that belongs to another kind of item changes
    // nothing.
    if (dynamic_cast<Item*>(Content::LibraryCollection::lookUpLibraryItemByItemId(id, false)) != nullptr)
        (void)Content::LibraryCollection::selectLibraryItemByItemId(id);
}

void DistressShow(DataBinding::DataSource<bool>& flag, bool on) {
    // Writes only a real change, so a flag that already has the value is not set again.
    if (flag.getValue() != on) flag.setValue(on, nullptr);
}

} // namespace

DistressDialog::DistressDialog()
    : usingList(kUsingName, kUsingListName, short(kDistressPaper), false),
      showPaper(kShowPaperName, true, true),
      showPattern(kShowPatternName, false, true),
      sliders(declaration<DistressArguments>().line, declaration<DistressArguments>().dialog) {
    sliders.hold();
    sliders.bind(params, [this] { executeEffectSoon(); });
    // The document's channels after a separator, all with key 0: a row's
    // index, not its key, says which texture it is.
    if (get_indexed_mask(1, false) != nullptr) {
        // Added only when there is a channel to follow it. The list file's rows are 0 and 1, so
        // this is row 2 and channel 1 is row 3.
        usingList.addBack(short(0), L"-", false);
        for (int i = 1; i <= kMaxUserMasks; ++i) {
            const mask_entry* channel = get_indexed_mask(i, false);
            // Stops at the first gap, so rows and channel numbers stay in step.
            if (channel == nullptr) break;
            usingList.addBack(short(0), std::wstring(channel->name), true);
        }
    }
    (void)usingList.setSelectedIndex(0);
    // Bound after the first selection, so building the list does not run onUsingChanged.
    usingListener.bind(&usingList, this, &DistressDialog::onUsingChanged, false);
}

DistressDialog::~DistressDialog() {
    disconnect();
    sliders.finalize();
    showPaper.finalize();
    showPattern.finalize();
    usingList.finalize();
}

// Either id source may be null, when it was not registered or setupEffect has not run.
void DistressDialog::disconnect() {
    sliders.disconnect();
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
    // On failure the two listeners above stay bound until the destructor's disconnect.
    if (!createEffect(kDistressName, &params, true, kDistressToken)) return false;
    DistressShow(showPaper, true);
    DistressShow(showPattern, false);
    // Set directly, so the run starts on paper whether or not selecting row 0 notifies.
    params.usingSource = kDistressPaper;
    (void)usingList.setSelectedIndex(0);
    executeEffect();
    return true;
}

void DistressDialog::onUsingChanged(const DataBinding::IDataSource*) {
    // Both selectors are hidden first, so a channel row ends with neither shown.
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
        // With two channels the list has five rows, and rows 3 and 4 pass. The separator, or an
        // index past the end, leaves the previous texture in place.
        params.usingSource = int32_t(row);
    }
    executeEffectSoon();
}

void DistressDialog::onPaperChanged(const DataBinding::IDataSource* source) {
    // The item becomes current before the preview is asked for. The request is made whichever
    // texture is in use.
    DistressSelectItem<Content::Paper>(source);
    executeEffectSoon();
}

void DistressDialog::onPatternChanged(const DataBinding::IDataSource* source) {
    DistressSelectItem<Content::Pattern>(source);
    executeEffectSoon();
}

void DistressDialog::onOK() {
    applyAndRecordWhatRan();
}

} // namespace Zantiq::Orvella::Effects
