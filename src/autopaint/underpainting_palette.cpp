// The underpainting palette: its lists, the handlers that pass a choice on
// to the underpainting controls, and the documents the colour-scheme list
// offers.
#include "autopaint/underpainting_palette.h"

#include "autopaint/colour_schemes.h"
#include "autopaint/underpainting_controls.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::AutoPaint {

namespace {

namespace DB = DataBinding;

// The same text adds the item in listDocuments and recognises it in onColorSchemeChanged, so both
// must go on sharing this constant.
constexpr const wchar_t* kSchemeSeparator = L"-";

// The list whose selection changed, for a "selection" change that selects an
// item; null for any other property or no selection.
const DB::ListDataSource<short>* chosenListOf(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    const auto* list = dynamic_cast<const DB::ListDataSource<short>*>(sender);
    const auto* changed = dynamic_cast<const DB::PropertyChangedEventArgs*>(arguments);
    // The casts give null for a sender or a change of another type, and both are tested before
    // anything is read through them.
    if (list == nullptr || changed == nullptr || changed->propertyName() != DB::ListProperty::kSelection) return nullptr;
    const unsigned long index = list->getSelectedIndex();
    // A change that clears the selection ends here, so the handlers can read the selected key and
    // value without testing the index again.
    if (index == DB::NoSelection || index >= list->count()) return nullptr;
    return list;
}

} // namespace

UnderpaintingPalette::UnderpaintingPalette()
    : mColorSchemeHandler(std::string(), this, &UnderpaintingPalette::onColorSchemeChanged),
      mPhotoEnhanceHandler(std::string(), this, &UnderpaintingPalette::onPhotoEnhanceChanged),
      mEdgeEffectHandler(std::string(), this, &UnderpaintingPalette::onEdgeEffectChanged) {
    colorSchemes.PropertyChanged()->registerForEvent(&mColorSchemeHandler);
    photoEnhancePresets.PropertyChanged()->registerForEvent(&mPhotoEnhanceHandler);
    edgeTypes.PropertyChanged()->registerForEvent(&mEdgeEffectHandler);
}

UnderpaintingPalette::~UnderpaintingPalette() = default;

UnderpaintingPalette* UnderpaintingPalette::Instance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (spInstance == nullptr) spInstance = new UnderpaintingPalette();
    return spInstance;
}

void UnderpaintingPalette::Finalize() {
    delete spInstance;
    // Cleared so that Existing gives null and a later Instance call makes a new palette instead of
    // returning the deleted one.
    spInstance = nullptr;
}

void UnderpaintingPalette::onColorSchemeChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    const DB::ListDataSource<short>* list = chosenListOf(sender, arguments);
    // The separator is an item with a key of its own, so a selection can land on it; it is dropped
    // here because SelectColorScheme would take its key for a scheme.
    if (list == nullptr || list->getSelectedValue() == kSchemeSeparator) return;
    Effects::UnderpaintingUI::instance()->SelectColorScheme(list->getSelectedKey());
}

void UnderpaintingPalette::onPhotoEnhanceChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    // showNoPreset sets this flag around its own change. selectNeutral does not, so its move of
    // this list is handled like a user's choice.
    if (mShowingPreset) return;
    const DB::ListDataSource<short>* list = chosenListOf(sender, arguments);
    if (list == nullptr) return;
    Effects::UnderpaintingUI::instance()->SetUnderpaintingStyle(list->getSelectedKey(),
                                                                TKvoStringUTF8(list->getSelectedValue()), true);
}

void UnderpaintingPalette::onEdgeEffectChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    const DB::ListDataSource<short>* list = chosenListOf(sender, arguments);
    if (list == nullptr) return;
    Effects::UnderpaintingUI::instance()->SetEdgeEffectType(list->getSelectedKey());
}

void UnderpaintingPalette::listDocuments(bool documentOpen, const std::vector<std::wstring>& names) {
    unsigned long n = colorSchemes.count();
    // Removal runs from the end because an item's key equals its position here, so n - 1 names the
    // last one. With eight fixed items, the separator and three documents, n is 12 and keys 11,
    // 10, 9 and 8 go, leaving 0 to 7.
    while (n > (unsigned long)Effects::kColorSchemeSeparator) {
        colorSchemes.remove(short(n - 1));
        --n;
    }
    if (!documentOpen) return;
    // After the trimming n is the first free key: the separator takes 8 and two documents take 9
    // and 10, the numbers SelectColorScheme expects for documents.
    short key = short(n);
    colorSchemes.addBack(key++, kSchemeSeparator, true);
    for (const std::wstring& name : names) colorSchemes.addBack(key++, name, true);
}

void UnderpaintingPalette::selectNeutral() {
    for (DB::ListDataSource<short>* list : {&colorSchemes, &photoEnhancePresets, &edgeTypes})
        (void)list->setSelectedIndex(list->getIndexOfKey(0));
}

void UnderpaintingPalette::showNoPreset() {
    mShowingPreset = true;
    (void)photoEnhancePresets.setSelectedIndex(DB::NoSelection);
    mShowingPreset = false;
}

// Compared by position, which relies on the list rebuild adding "None" before the stored presets.
bool UnderpaintingPalette::presetChosen() const { return photoEnhancePresets.getSelectedIndex() != 0; }

void UnderpaintingPalette::showControlsEnabled(bool enabled, bool pending) {
    controlsEnabled.setValue(enabled, nullptr);
    previewPending.setValue(pending, nullptr);
}

} // namespace Zantiq::Orvella::AutoPaint
