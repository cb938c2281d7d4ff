// A library collection that shares one selected item across palettes, tools
// and scripts: a named string source holds the selected item's unique id;
// setting it selects (and so installs) that item in its library, and the
// collection keeps the item at hand, typed as its content type's item class.
#pragma once

#include "content/library_collection.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

// The selected-item id source and the item it names.
class LibrarySelectorHelper {
public:
    // Makes and registers the id source under the name, empty.
    explicit LibrarySelectorHelper(const std::string& sourceName);
    virtual ~LibrarySelectorHelper();
    LibrarySelectorHelper(const LibrarySelectorHelper&) = delete;
    LibrarySelectorHelper& operator=(const LibrarySelectorHelper&) = delete;

    // Follows the id source from now on; an empty source takes the startup id.
    void Initialize(const std::wstring& startupId);
    DataBinding::DataSource<std::wstring>& Source() { return *mSource; }
    // The item the id names; null for an unknown or empty id.
    LibraryItem* SelectedItem() const { return mSelected; }
    void onSelectedIdChanged(const DataBinding::IDataSource* source);
    // Keeps a binding of owner's procedure to the id source, run once at once.
    template <class O> void Bind(O* owner, void (O::*procedure)(const DataBinding::IDataSource*)) {
        mBindings.bind(mSource.get(), owner, procedure, true);
    }

protected:
    std::unique_ptr<DataBinding::DataSource<std::wstring>> mSource;
    LibraryItem* mSelected = nullptr;
    DataBinding::VirtualReflectManyBindings mBindings;
};

template <class T, class L> class TypedLibrarySelectorHelper : public LibrarySelectorHelper {
public:
    using LibrarySelectorHelper::LibrarySelectorHelper;
    ~TypedLibrarySelectorHelper() override = default;
    // The selected item when it is a T.
    void onSelectedItemChanged(const DataBinding::IDataSource*) { mTyped = dynamic_cast<T*>(mSelected); }
    T* SelectedTyped() const { return mTyped; }

private:
    T* mTyped = nullptr;
};

template <class T, class L> class TypedLibraryCollection : public LibraryCollection {
public:
    using Helper = TypedLibrarySelectorHelper<T, L>;

    TypedLibraryCollection(const std::string& name, DisplayMode mode)
        : LibraryCollection(name, mode), mHelper(std::make_unique<Helper>(name + "-selected-item-id")) {
        mHelper->Initialize(GetStartupLibraryItem());
        mHelper->Bind(mHelper.get(), &Helper::onSelectedItemChanged);
        mHelper->Bind(static_cast<LibraryCollection*>(this), &LibraryCollection::onGlobalSelectionChanged);
    }
    // The helper (its bindings and source) goes before the collection part.
    ~TypedLibraryCollection() override { mHelper.reset(); }

    std::wstring GetStartupLibraryItem() const override { return LibraryCollection::GetStartupLibraryItem(); }
    Helper& SelectorHelper() { return *mHelper; }

private:
    std::unique_ptr<Helper> mHelper;
};

} // namespace Zantiq::Orvella::Content
