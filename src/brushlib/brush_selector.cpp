// The brush selector's data sources and how they follow the libraries.
#include "brushlib/brush_selector.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/recent_brushes.h"
#include "brushlib/variant_files.h"

#include "content/library_collection.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_table.h"

#include <vector>

namespace Zantiq::Orvella::BrushLib {
namespace {

// Other list changes, such as items added or removed, give false, and so do null arguments, since
// the cast of a null pointer is null.
bool IsSelectionChange(const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    return changed && changed->propertyName() == DataBinding::ListProperty::kSelection;
}

// The display text of a library folder: its shipped name when the string
// table has one.
std::wstring LibraryDisplayText(const std::wstring& name) {
    bool found = false;
    // An entry that is found but empty counts as missing, so a library with a name does not get a
    // blank row.
    const std::wstring text = Platform::String::Table::instance()->getString(L"DefaultBrushLibraries", name, found);
    return found && !text.empty() ? text : name;
}

// The brush groups the user can filter categories by, and the pattern and
// auto-painting modes, belong to editions with these features.
constexpr const char* kGroupsFeature = "FlurrinPlugin_ui";
constexpr const char* kPatternModeFeature = "PatternsSelectionFromBrushPropertyBar";
constexpr const char* kClonerModeFeature = "OrvellaSpriggCommonLogic";

// Without application services each feature counts as off, and the group filter and both modes
// then stay untouched.
bool SelectorFeature(const char* name) {
    Zantiq::Orvella::Framework::ICombinedServices* services = _AppServices();
    return services && services->FeatureEnabled(name);
}

// The text shown for a group: the string table's, else the key itself.
std::wstring GroupDisplayText(const std::wstring& key) {
    bool found = false;
    const std::wstring text = Platform::String::Table::instance()->getString(L"groups", key, found);
    return found && !text.empty() ? text : key;
}

// Selects the item in a mirrored list unless it is selected already; an item
// the list does not hold leaves it with no selection.
void SelectInList(DataBinding::RefListDataSource<DataBinding::ILibraryItem*>& list, DataBinding::ILibraryItem* item) {
    // An id set from the list's own selection comes back here and finds its item selected, which
    // ends the round trip between id and list.
    if (list.getSelectedKey() == item) return;
    list.setSelectedKey(item);
}

} // namespace

// The lists are filled before the handlers are bound, so this first filling is not taken for a
// pick by the user. followCategory() is then called directly, to bring in the selected category's
// id, caption, variants and modes, which no handler has reported.
BrushSelector::BrushSelector(BrushLibraryState& state) : mState(state) {
    SetCurrentCategories(BrushCategoryLibrary::Current(state));
    RefreshLibraries();
    mRelayer.bind(categories.PropertyChanged(), this, &BrushSelector::onCategoryListChanged);
    mRelayer.bind(variants.PropertyChanged(), this, &BrushSelector::onVariantListChanged);
    mRelayer.bind(libraries.PropertyChanged(), this, &BrushSelector::onLibraryPicked);
    mRelayer.bind(state.categories.List().PropertyChanged(), this, &BrushSelector::onCollectionChanged);
    mRelayer.bind(groups.PropertyChanged(), this, &BrushSelector::onGroupPicked);
    followCategory();
    // Bound last: the ids the selector sets itself select what is selected.
    mCategoryIdListener.setDataSource(&selectedCategoryId);
    selectedCategoryId.registerForChangeNotifications(&mCategoryIdListener, false);
    mVariantIdListener.setDataSource(&selectedVariantId);
    selectedVariantId.registerForChangeNotifications(&mVariantIdListener, false);
}

BrushSelector::~BrushSelector() {
    selectedVariantId.unregisterForChangeNotifications(&mVariantIdListener);
    selectedCategoryId.unregisterForChangeNotifications(&mCategoryIdListener);
    // The mirrors let go of the libraries' lists before anything else goes.
    mCategories = nullptr;
    mVariants = nullptr;
    // Both library pointers are null by now, so a handler that runs while the links are cut finds
    // categoriesAlive() or variantsAlive() false and does no more than empty ids and captions.
    variants.link(nullptr);
    categories.link(nullptr);
}

void BrushSelector::RefreshLibraries() {
    // Selecting a key while filling looks the same as a pick by the user. The flag makes
    // onLibraryPicked() ignore it, and it is lowered only after the batch has ended, so a
    // notification sent at that point is ignored too.
    mFilling = true;
    std::vector<std::wstring> names;
    libraries.batchChange(true);
    libraries.clear();
    // When the libraries cannot be enumerated the list stays empty.
    if (EnumerateLibraries(names, 0))
        for (const std::wstring& name : names) libraries.addBack(name, LibraryDisplayText(name), true);
    if (categoriesAlive()) libraries.setSelectedKey(mCategories->GetKey());
    libraries.batchChange(false);
    mFilling = false;
}

// Switches the selector to another library, or to none when null. The selected category is not
// taken up here: the constructor and onCollectionChanged() call followCategory() afterwards.
// Without a library the name, the library selection and the variants are emptied as well.
void BrushSelector::SetCurrentCategories(BrushCategoryLibrary* library) {
    mCategories = library;
    // Kept beside the library pointer so that categoriesAlive() can compare addresses without
    // touching a library that may be gone.
    mCategoryList = library ? &library->List() : nullptr;
    libraryName.setValue(library ? library->GetLibraryName() : std::wstring(), nullptr);
    DataBinding::ListDataSource<DataBinding::ILibraryItem*>* list = library ? &library->List() : nullptr;
    if (categories.getReferencedList() != list) categories.link(list);
    mFilling = true;
    if (library) libraries.setSelectedKey(library->GetKey());
    else libraries.setSelectedIndex(DataBinding::NoSelection);
    mFilling = false;
    if (library) fillGroups();
    if (!library) SetCurrentVariants(nullptr);
}

void BrushSelector::fillGroups() {
    if (!categoriesAlive() || !SelectorFeature(kGroupsFeature)) return;
    groups.clear();
    for (const std::wstring& key : mCategories->brushGroups()) groups.addBack(key, GroupDisplayText(key), true);
    // The first group is selected, or none when the library has no groups, as index 0 would then
    // point at nothing.
    groups.setSelectedIndex(groups.count() > 0 ? 0 : DataBinding::NoSelection);
}

// Shows the categories that hold a variant of the picked group and hides the rest. No selection,
// or an index past the end, gives an empty group, which shows every category.
void BrushSelector::onGroupPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (!IsSelectionChange(arguments) || !categoriesAlive() || !SelectorFeature(kGroupsFeature)) return;
    const unsigned long index = groups.getSelectedIndex();
    const std::wstring group =
        index == DataBinding::NoSelection || index >= groups.count() ? std::wstring() : groups.getKeyAtIndex(index);
    // Those shown come first: a library never hides its last visible item.
    for (const bool show : {true, false}) {
        for (std::size_t i = 0; i < mCategories->ItemCount(); ++i) {
            auto* category = dynamic_cast<BrushCategory*>(mCategories->GetItem(i));
            if (!category) continue;
            BrushVariantLibrary* variants = category->GetVariantLibrary();
            // Each pass handles only the categories whose wanted state equals show. With two
            // categories, of which only the second has the group, the first pass shows the second
            // and the next pass hides the first. An empty group matches all, so the hiding pass
            // changes nothing. A category without a variant library belongs to no group and is
            // hidden once one is picked.
            if ((group.empty() || (variants && variants->GroupKeys().count(group) > 0)) != show) continue;
            category->SetVisible(show);
            categories.notify(nullptr);
        }
    }
}

// Each mode is set to the result of the comparison, so moving to another category also switches it
// off. Without the feature the value is left alone.
void BrushSelector::followModes(const std::wstring& categoryKey) {
    if (SelectorFeature(kPatternModeFeature)) patternMode.setValue(categoryKey == kPatternPensCategory, nullptr);
    if (SelectorFeature(kClonerModeFeature)) clonerMode.setValue(categoryKey == kAutoPaintingCategory, nullptr);
}

void BrushSelector::categoryIdChanged() {
    DataBinding::ILibraryItem* item =
        Content::LibraryCollection::lookUpLibraryItemByItemId(selectedCategoryId.getValue(), false);
    // An id that no library item has leaves the list's selection as it is.
    if (item) SelectInList(categories, item);
    if (!categoriesAlive()) return;
    // The caption comes from the library's own selection, not from the item looked up, so it names
    // what is really selected.
    if (LibraryItem* category = mCategories->GetSelected(false))
        categoryCaption.setValue(category->GetDisplayName(), nullptr);
}

void BrushSelector::variantIdChanged() {
    DataBinding::ILibraryItem* item =
        Content::LibraryCollection::lookUpLibraryItemByItemId(selectedVariantId.getValue(), false);
    if (item) SelectInList(variants, item);
    // Unlike the category caption, this one is emptied when there is no live library to read from.
    if (!variantsAlive()) {
        variantCaption.setValue(std::wstring(), nullptr);
        return;
    }
    if (LibraryItem* variant = mVariants->GetSelected(false)) variantCaption.setValue(variant->GetDisplayName(), nullptr);
}

// The fly-out is reached by its registered name; when no responder is registered, nothing happens.
void BrushSelector::CloseFlyOut() {
    if (DataBinding::IEventResponder* responder =
            DataBinding::EventResponderRegistry::instance()->find("close-the-brush-selector-flyout"))
        responder->onEvent(nullptr, nullptr, nullptr);
}

void BrushSelector::SetCategoriesAsIcons() {
    if (categoriesAlive()) mState.categories.setDisplayMode(DataBinding::LibraryDisplayMode::kMedium);
}
void BrushSelector::SetCategoriesAsList() {
    if (categoriesAlive()) mState.categories.setDisplayMode(DataBinding::LibraryDisplayMode::kList);
}
bool BrushSelector::CategoriesAsIcons() const {
    // Any mode but the list counts as icons, and so does having no live library.
    return !categoriesAlive() || mState.categories.getDisplayMode() != DataBinding::LibraryDisplayMode::kList;
}
void BrushSelector::SetVariantsAsIcons() {
    if (variantsAlive()) mState.variants.setDisplayMode(DataBinding::LibraryDisplayMode::kMedium);
}
void BrushSelector::SetVariantsAsList() {
    if (variantsAlive()) mState.variants.setDisplayMode(DataBinding::LibraryDisplayMode::kList);
}
bool BrushSelector::VariantsAsList() const {
    // The default is the reverse of the categories': without a live library the variants count as
    // shown in a list.
    return !variantsAlive() || mState.variants.getDisplayMode() == DataBinding::LibraryDisplayMode::kList;
}

void BrushSelector::SetCurrentVariants(BrushVariantLibrary* library) {
    mVariants = library;
    mVariantList = library ? &library->List() : nullptr;
    DataBinding::ListDataSource<DataBinding::ILibraryItem*>* list = library ? &library->List() : nullptr;
    // Linked again only when the list differs. followVariant() runs in either case, so the id and
    // caption are right even if the link did not change.
    if (variants.getReferencedList() != list) variants.link(list);
    followVariant();
}

// A library is used only while its list is still the one mirrored: a list
// that was destroyed with its library has dropped the link by itself.
bool BrushSelector::categoriesAlive() const {
    // The null test is needed: with no library both the link and the remembered list are null and
    // would compare equal.
    return mCategories && categories.getReferencedList() == mCategoryList;
}
bool BrushSelector::variantsAlive() const { return mVariants && variants.getReferencedList() == mVariantList; }

void BrushSelector::followCategory() {
    if (!categoriesAlive()) {
        selectedCategoryId.setValue(std::wstring(), nullptr);
        return;
    }
    auto* category = dynamic_cast<BrushCategory*>(mCategories->GetSelected(false));
    // With no category selected, the id, caption and variants of the last one stay.
    if (!category) return;
    selectedCategoryId.setValue(category->GetUniqueId(), nullptr);
    categoryCaption.setValue(category->GetDisplayName(), nullptr);
    // This also updates the variant's id and caption, through followVariant().
    SetCurrentVariants(category->GetVariantLibrary());
    followModes(category->GetKey());
}

void BrushSelector::followVariant() {
    LibraryItem* variant = variantsAlive() ? mVariants->GetSelected(true) : nullptr;
    selectedVariantId.setValue(variant ? variant->GetUniqueId() : std::wstring(), nullptr);
    variantCaption.setValue(variant ? variant->GetDisplayName() : std::wstring(), nullptr);
}

void BrushSelector::onCategoryListChanged(const DataBinding::IEventSender*,
                                          const DataBinding::IEventArguments* arguments) {
    // Tested before the kind of change, so a mirror that has lost its list empties the id whatever
    // the notification was.
    if (!categoriesAlive()) {
        selectedCategoryId.setValue(std::wstring(), nullptr);
        return;
    }
    if (!IsSelectionChange(arguments)) return;
    followCategory();
    // A category picked brings its chosen variant in as the brush, also when
    // that variant was already selected in its list.
    auto* category = dynamic_cast<BrushCategory*>(mCategories->GetSelected(true));
    // Read after followCategory(), which has made the picked category's variants the current ones;
    // earlier it would give a variant of the category being left.
    LibraryItem* variant = variantsAlive() ? mVariants->GetSelected(false) : nullptr;
    // A selection that only reflects the installed category does not load the brush again.
    if (category && variant && category->GetKey() != mState.installed_category)
        (void)goto_brush_by_key(category->GetKey(), variant->GetKey());
}

void BrushSelector::onVariantListChanged(const DataBinding::IEventSender*,
                                         const DataBinding::IEventArguments* arguments) {
    if (IsSelectionChange(arguments)) followVariant();
}

void BrushSelector::onLibraryPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (mFilling || !IsSelectionChange(arguments)) return;
    const unsigned long index = libraries.getSelectedIndex();
    if (index == DataBinding::NoSelection || index >= libraries.count()) return;
    const std::wstring key = libraries.getKeyAtIndex(index);
    // Picking the library that is already open still closes the fly-out, but goes no further than
    // the next test.
    CloseFlyOut();
    if (key.empty() || (categoriesAlive() && mCategories->GetKey() == key)) return;
    // Done before the switch, while the library being left is still the open one.
    update_brush_cache(false);
    // A library that cannot be opened leaves the open one; the list shows it again.
    if (!open_brush_library(key, true)) SetCurrentCategories(BrushCategoryLibrary::Current(mState));
}

void BrushSelector::onCollectionChanged(const DataBinding::IEventSender*,
                                        const DataBinding::IEventArguments* arguments) {
    if (!IsSelectionChange(arguments)) return;
    // The new library must be linked first, because followCategory() reads the selection only from
    // a live one.
    SetCurrentCategories(BrushCategoryLibrary::Current(mState));
    followCategory();
}

void OpenBrushSelector(BrushLibraryState& state) {
    // The recent brushes watch a list inside the selector, so they are dropped before it and made
    // again only once the new selector exists.
    state.recent.reset();
    state.selector.reset();
    state.selector = std::make_unique<BrushSelector>(state);
    state.recent = std::make_unique<RecentBrushes>(state);
    state.recent->watch(&state.selector->variants);
}

void ShowCurrentVariantInSelector(BrushLibraryState& state) {
    if (state.selector) state.selector->SetCurrentVariants(BrushVariantLibrary::Current(state));
}

} // namespace Zantiq::Orvella::BrushLib
