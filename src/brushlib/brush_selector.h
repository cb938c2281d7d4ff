// The brush selector's program side: the brush libraries on disk, the
// categories of the open library and the variants of the selected category,
// published as named data sources that the user interface binds to. Picking
// a library opens it; picking a category shows its variants; picking a
// variant makes it the current brush (through the variant library's own
// selection). The selector follows whichever library is current.
#pragma once

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/item_interfaces.h"
#include "databinding/list_data_source.h"
#include "databinding/ref_list_data_source.h"

#include <string>

namespace Zantiq::Orvella::BrushLib {

class BrushLibraryState;
class BrushCategoryLibrary;
class BrushVariantLibrary;

class BrushSelector {
public:
    // Binds itself to the state's current library and fills the library list.
    explicit BrushSelector(BrushLibraryState& state);
    ~BrushSelector();
    BrushSelector(const BrushSelector&) = delete;
    BrushSelector& operator=(const BrushSelector&) = delete;

    // Binds the category list to a library (null: to none).
    void SetCurrentCategories(BrushCategoryLibrary* library);
    // Binds the variant list to a category's variants (null: to none).
    void SetCurrentVariants(BrushVariantLibrary* library);
    // Lists the libraries on disk again, keeping the open one selected.
    void RefreshLibraries();

    BrushCategoryLibrary* currentCategories() const { return categoriesAlive() ? mCategories : nullptr; }
    BrushVariantLibrary* currentVariants() const { return variantsAlive() ? mVariants : nullptr; }

    // How the categories and the variants are shown (the menu commands and
    // their check marks). Without a library the categories count as icons
    // and the variants as a list; setting a mode then changes nothing.
    void SetCategoriesAsIcons();
    void SetCategoriesAsList();
    bool CategoriesAsIcons() const;
    bool CategoriesAsList() const { return !CategoriesAsIcons(); }
    void SetVariantsAsIcons();
    void SetVariantsAsList();
    bool VariantsAsList() const;
    bool VariantsAsIcons() const { return !VariantsAsList(); }

    // Asks the user interface to close the selector's fly-out (the responder
    // "close-the-brush-selector-flyout"; nothing when none is registered).
    static void CloseFlyOut();

    // The category keys that switch the variant side's modes.
    static constexpr const wchar_t* kPatternPensCategory = L"Pattern Pens";
    static constexpr const wchar_t* kAutoPaintingCategory = L"AutoPainting Brushes";

    // ---- the category side
    DataBinding::DataSource<bool> showCategories{"brush-library-show-category-library", true, false};
    // Key: the library's folder name; value: its display text.
    DataBinding::ListDataSource<std::wstring> libraries{"brush-category-library-list", std::wstring(), false};
    DataBinding::ListDataSource<std::wstring> groups{"brush-group-list", std::wstring(), false};
    // The open library's own item list, mirrored.
    DataBinding::RefListDataSource<DataBinding::ILibraryItem*> categories{"brush-category-list", nullptr, false};
    DataBinding::DataSource<std::wstring> categoryCaption{"brush-category-caption", std::wstring(), false};
    DataBinding::DataSource<std::wstring> libraryName{"current-brush-library-name", std::wstring(), false};
    DataBinding::DataSource<std::wstring> selectedCategoryId{"selected-category-id", std::wstring(), false};

    // ---- the variant side
    DataBinding::DataSource<bool> showVariants{"brush-library-show-variant-library", true, false};
    DataBinding::DataSource<bool> patternMode{"brush-variant-show-pattern-mode", true, false};
    // The selected category's variant library's item list, mirrored.
    DataBinding::RefListDataSource<DataBinding::ILibraryItem*> variants{"brush-variant-list", nullptr, false};
    DataBinding::DataSource<std::wstring> variantCaption{"brush-variant-caption", std::wstring(), false};
    DataBinding::DataSource<std::wstring> selectedVariantId{"selected-variant-id", std::wstring(), false};
    DataBinding::DataSource<bool> clonerMode{"brush-variant-show-cloner-mode", true, false};

private:
    // Calls its owner back when the data source it listens to changes.
    class IdListener : public DataBinding::IDataListener {
    public:
        IdListener(BrushSelector& owner, void (BrushSelector::*changed)()) : mOwner(owner), mChanged(changed) {}
        void onSourceChanged(const DataBinding::IDataSource*) override { (mOwner.*mChanged)(); }

    private:
        BrushSelector& mOwner;
        void (BrushSelector::*mChanged)();
    };

    void onCategoryListChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onVariantListChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onLibraryPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onCollectionChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onGroupPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    // The id sources set from outside choose the item they name.
    void categoryIdChanged();
    void variantIdChanged();
    void fillGroups();
    void followModes(const std::wstring& categoryKey);
    // Caption, id and variant list of the category now selected.
    void followCategory();
    void followVariant();
    bool categoriesAlive() const;
    bool variantsAlive() const;

    BrushLibraryState& mState;
    BrushCategoryLibrary* mCategories = nullptr;
    BrushVariantLibrary* mVariants = nullptr;
    const void* mCategoryList = nullptr;
    const void* mVariantList = nullptr;
    // Set while the selector fills or selects its own library list.
    bool mFilling = false;
    DataBinding::VirtualEventRelayer mRelayer;
    IdListener mCategoryIdListener{*this, &BrushSelector::categoryIdChanged};
    IdListener mVariantIdListener{*this, &BrushSelector::variantIdChanged};
};

// Makes the state's selector and recent brushes (again, after a workspace
// switch); the recent brushes follow the selector's variant list.
void OpenBrushSelector(BrushLibraryState& state);
// Shows the current category's variants and the brush in use in the
// selector again, after a list was read anew (nothing while none is shown).
void ShowCurrentVariantInSelector(BrushLibraryState& state);

} // namespace Zantiq::Orvella::BrushLib
