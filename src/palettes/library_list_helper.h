// The mirror of the current library's item list that the nozzle, look and
// scripts panels show: a named list that follows the item list of whichever
// library is current in the content type's collection, and moves to another
// library's list when the collection announces a new selection.
#pragma once

#include "content/library_collection.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/ref_list_data_source.h"
#include "platform/core/main_thread.h"

#include <string>

namespace Zantiq::Orvella::Palettes {

template <class Library> class LibraryListHelper : public DataBinding::VirtualEventRelayer {
public:
    using ItemMirror = DataBinding::RefListDataSource<DataBinding::ILibraryItem*>;

    // The mirror is filed by name at once; it follows nothing yet.
    explicit LibraryListHelper(const std::string& mirrorName) : mMirror(mirrorName, nullptr, false) {}
    LibraryListHelper(const LibraryListHelper&) = delete;
    LibraryListHelper& operator=(const LibraryListHelper&) = delete;

    // The collection's library list announced a property: on "selection" the
    // mirror follows the newly selected library's items (nothing when that
    // is no library of this type).
    void onLibraryListPropertyChanged(const DataBinding::IEventSender* sender,
                                      const DataBinding::IEventArguments* arguments) {
        ORVELLA_ASSERT_MAIN_THREAD();
        const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
        if (!changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
        const auto* libraries = dynamic_cast<const DataBinding::ListDataSource<DataBinding::ILibrary*>*>(sender);
        follow(libraries ? dynamic_cast<Library*>(libraries->getSelectedKey()) : nullptr);
    }

    // The library list's event went away: the mirror follows nothing.
    void onLibraryListGone(DataBinding::IEvent*) {
        ORVELLA_ASSERT_MAIN_THREAD();
        follow(nullptr);
    }

    ItemMirror& mirror() { return mMirror; }
    Library* currentLibrary() const { return mCurrentLibrary; }

    // The item of the mirror's new selection as an Item, when the event is a
    // selection change of an item list; nullptr otherwise.
    template <class Item>
    static Item* newlySelected(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) {
        const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
        if (!changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return nullptr;
        const auto* items = dynamic_cast<const DataBinding::ListDataSource<DataBinding::ILibraryItem*>*>(sender);
        return items ? dynamic_cast<Item*>(items->getSelectedKey()) : nullptr;
    }

    // The selected item of the collection's current library, if any.
    static Content::LibraryItem* selectedOfCurrentLibrary() {
        Library* library = Library::Current();
        return library ? library->GetSelected(false) : nullptr;
    }

    // Selects an item of the library through the mirror, making the library
    // current first when another one is.
    void selectThroughMirror(Library& library, Content::LibraryItem* item) {
        mMirror.batchChange(true);
        Library* current = Library::Current();
        if (!current || current->GetKey() != library.GetKey()) (void)library.MakeCurrentWithoutSelect();
        mMirror.setSelectedKey(item);
        mMirror.batchChange(false);
    }

protected:
    // Subscribes to the collection's library list and follows its selected
    // library now.
    void connectToCollection() {
        Content::LibraryCollection::LibraryList& libraries = Library::Collection().List();
        bind<LibraryListHelper>(libraries.PropertyChanged(), this, &LibraryListHelper::onLibraryListPropertyChanged,
                                &LibraryListHelper::onLibraryListGone);
        if (auto* library = dynamic_cast<Library*>(libraries.getSelectedKey())) follow(library);
    }

private:
    void follow(Library* library) {
        mCurrentLibrary = library;
        mMirror.link(library ? &library->List() : nullptr);
    }

    Library* mCurrentLibrary = nullptr;
    ItemMirror mMirror;
};

} // namespace Zantiq::Orvella::Palettes
