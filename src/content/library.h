// A content library: one named, ordered set of items of one content type,
// mirrored in a list data source that palettes bind to, with selection, unique
// keys, adding, deleting, hiding and reordering; its read and write folders,
// its ordering file ("Ordering.dat") and its loading and saving. DBLibrary
// keeps its items in SQLite item stores (db_library_item.h).
#pragma once

#include "content/library_item.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Resources {
class IFileDialogLocations;
}

namespace Zantiq::Orvella::Content {

class LibraryCollection;

// A key split into its prefix (ending in "-" unless empty) and trailing number.
std::pair<std::wstring, unsigned> SplitKey(const std::wstring& key);
std::wstring MergeKey(const std::pair<std::wstring, unsigned>& key);
// Whether SplitKey(key) has this prefix, with its number.
bool NumberWithPrefix(const std::wstring& key, const std::wstring& prefix, unsigned& number);

class Library : public DataBinding::ILibrary {
public:
    using ItemList = DataBinding::ListDataSource<DataBinding::ILibraryItem*>;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    static const std::wstring mOrderingFileName;
    static const std::wstring mOrderingAbbriviationSignature;
    static const std::wstring mOrderingRenameSignature;

    explicit Library(const std::string& listName);
    // Deletes every item; writes nothing.
    ~Library() override;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    virtual std::wstring GetKey() const { return mKey; }
    void SetKey(const std::wstring& key) { mKey = key; }
    // The name, or the key when the name is empty.
    virtual std::wstring GetLibraryName() const;
    virtual ItemList& List() { return mItemList; }
    // The content-type word: store file extension and first field of ids.
    virtual std::wstring getDefaultExt() const = 0;
    virtual void RefreshDataSources();
    virtual std::size_t LoadLibraryFromLocation(const std::wstring& folder,
                                                const std::wstring& key) = 0;
    virtual bool ReinstallEvenIfInstalled() const { return false; }
    // Loads from baseFolder + the key the library has already + separator.
    virtual std::size_t LoadLibrary(const std::wstring& baseFolder, const std::wstring& key);
    virtual void ResetAndReload();
    virtual void Reload();
    virtual void NukeOnDisk();
    virtual LibraryItem* Select(LibraryItem* item, bool force);
    virtual LibraryItem* GetDefaultItem();
    virtual unsigned getExportedLibraryExt() const = 0;
    virtual bool MakeCurrentAndSelectItem();
    virtual bool MakeCurrentWithoutSelect() = 0;
    virtual bool DeleteItem(const std::wstring& key);
    virtual bool DeleteItemByUUID(const std::wstring& uniqueId);
    // Deletes the item as DeleteItemByUUID does, even the last one shown (a
    // recording that is given up); false when it is not in the library.
    bool DropItem(LibraryItem* item);
    // Deletes the library's items as DeleteItemByUUID would one after another
    // in the order given (a locked item is hidden instead, the last one shown
    // stays), in one pass: their rows leave each store in one transaction
    // and the list is rebuilt once. The number deleted or hidden.
    std::size_t DeleteItems(const std::vector<LibraryItem*>& items);
    virtual void SetLibraryName(const std::wstring& name) { SetLibraryName_nosave(name); }
    virtual bool SetLibraryName_nosave(const std::wstring& name);
    virtual bool SetLibraryName_forsave(const std::wstring& name);
    // The installed content folder (domain 1) and the workspace (domain 3),
    // each ending with a separator.
    virtual std::wstring GetDefaultWritePath() const;
    virtual std::wstring GetDefaultReadPath() const;
    // Makes sure the write folder exists, before something is written there;
    // false when it cannot be made. The read folder is never made or changed.
    virtual bool Validate();
    virtual void onItemInstalledId(const std::wstring& uniqueId);
    virtual void clearInstalledItem();
    virtual void SaveOrdering();
    virtual void SaveAbbriviatedOrdering(const std::wstring& path);
    virtual void SaveNameWithOrdering(std::ostream& stream);
    virtual LibraryItem* CreateItem() const = 0;
    virtual Library* NewLibrary() const = 0;
    virtual std::size_t LoadDatabase(const std::wstring& folder, const std::wstring& fileName) = 0;

    // ---- lookup ----
    std::size_t ItemCount() const { return mItems.size(); }
    LibraryItem* GetItem(std::size_t index) const;
    // Keys compare as Unicode text: canonically equivalent forms match.
    LibraryItem* GetItem(const std::wstring& key) const;
    LibraryItem* GetItemByUniqueId(const std::wstring& id) const;
    LibraryItem* LookUp(const std::wstring& displayName) const;
    std::size_t GetItemIndexByUUID(const std::wstring& id) const;
    std::size_t GetOrderingIndex(const LibraryItem* item) const;
    std::size_t CountVisible() const;
    bool HasLockedItem() const;
    void ForEachItem(const std::function<void(LibraryItem*)>& fn) const;
    void ReloadItems();
    void CopyTo(Library& target, bool select) const;

    // ---- changing ----
    void Add(LibraryItem* item, bool select);
    // Adds the items in order, each keyed as Add would key it, in time
    // linear in the library's and the items' count (files of many items).
    void AddAll(const std::vector<LibraryItem*>& items);
    LibraryItem* AddNewItem(const std::wstring& key, const std::wstring& fileName);
    std::wstring GetUniqueKeySimilarTo(const std::wstring& key) const;
    // While one lives, the library counts its items' keys, so that a key
    // given to an item (a store's items reading their headers) is found free
    // without walking every item. Scopes nest; the outermost counts.
    class KeyCounting {
    public:
        explicit KeyCounting(Library& library);
        ~KeyCounting();
        KeyCounting(const KeyCounting&) = delete;
        KeyCounting& operator=(const KeyCounting&) = delete;

    private:
        Library& mLibrary;
        bool mOwn = false;
    };
    // An item's key changed from `before` to `after` (its SetKey).
    void KeyChanged(const std::wstring& before, const std::wstring& after);
    void UpdateList();
    void ItemWasRenamed(LibraryItem* item);
    LibraryItem* SelectByIndex(std::size_t index) { return Select(GetItem(index), false); }
    LibraryItem* SelectByKey(const std::wstring& key) { return Select(GetItem(key), false); }
    LibraryItem* SelectByUniqueID(const std::wstring& id) {
        return Select(GetItemByUniqueId(id), false);
    }
    LibraryItem* GetSelected(bool noDefault);
    std::size_t GetSelectedVisibleIndex(bool noDefault);
    std::wstring GetSelectedItemKey();
    LibraryItem* ForceUserReselect();
    bool SelectVisibleNear(LibraryItem* item);
    bool ChangeItemOrderingByUUID(const std::wstring& id, int delta);
    bool RepositionByUUID(const std::wstring& id, const std::wstring& targetId, bool after);
    void RepositionItemOnItemByUUID(const std::wstring& id, const std::wstring& targetId) {
        RepositionByUUID(id, targetId, false);
    }
    void RepositionItemAfterItemByUUID(const std::wstring& id, const std::wstring& targetId) {
        RepositionByUUID(id, targetId, true);
    }
    const std::wstring& InstalledItemId() const { return mInstalledItemId; }

    // ---- folders, loading and saving ----
    std::wstring GetReadPath();
    std::wstring GetWritePath();
    void SetReadPath(const std::wstring& folder) { mReadFolder = folder; }
    void SetWritePath(const std::wstring& folder) { mWriteFolder = folder; }
    bool hasSingleReadWriteLocation();
    bool Create(const std::wstring& name);
    bool Create(const std::wstring& baseFolder, const std::wstring& name);
    void LoadOrdering();
    // Writes every item into "Default.<type word>" and the ordering file;
    // the number of items written (0 for an empty library).
    std::size_t Commit();
    bool CommitHeaderChanges();
    static bool CommitChanges(LibraryCollection& collection);

    // ---- packages (library_exchange.cpp) ----
    using KeyFilter = std::function<bool(const std::wstring& key)>;
    // Writes the library's files into the package folder + fileName: its
    // write folder as it is when it is the only folder, else every item
    // rewritten into one store with the ordering file.
    virtual bool PackageLibrary(const std::wstring& folder, const std::wstring& fileName);
    // Unpacks the package into the workspace folder of this library's key
    // and loads it from there; false, with the reason reported, when the
    // package is refused or cannot be copied.
    virtual bool ExtractLibrary(const std::wstring& packagePath);
    // Asks for a package and imports it into `library` (a new empty library
    // of the collection's type, which stays the caller's on failure) under a
    // key made from the file name, unique in the collection.
    static bool ImportLibrary(LibraryCollection& collection,
                              Resources::IFileDialogLocations& locations, Library* library);
    // Asks for a library and a file and writes the package.
    static bool ExportLibrary(LibraryCollection& collection,
                              Resources::IFileDialogLocations& locations);
    // The library chooser over the libraries the filter passes, the current
    // one preselected (else the first row); empty texts take the export texts.
    static bool ChooseLibraryDialog(LibraryCollection& collection, Library** chosen,
                                    const KeyFilter& filter, std::wstring title, std::wstring prompt);
    static bool FilterNoLibraries(const std::wstring&) { return true; }
    // The confirmation before resetting (true) or removing (false) a
    // library; without a message box the answer is no.
    static bool FinalDeletionWarning(bool reset);
    // The key an imported package gets: its file name without extension,
    // numbered ("Oils-1", "Oils-2") while the collection has that key.
    static std::wstring ImportedKey(const LibraryCollection& collection, const std::wstring& fileName);

    bool IsDefault() const { return mDefault; }
    void SetDefault(bool isDefault) { mDefault = isDefault; }
    bool NameChanged() const { return mNameChanged; }
    int NonUserSelectCount() const { return mNonUserSelect; }
    void IncrementNonUserSelect() { ++mNonUserSelect; }
    void DecrementNonUserSelect() {
        if (mNonUserSelect > 0) --mNonUserSelect;
    }

protected:
    void onPropertyChanged(const DataBinding::IEventSender* sender,
                           const DataBinding::IEventArguments* arguments);
    // Deletes every item (the item list keeps its rows until rebuilt).
    void DeleteAllItems();
    // Takes items just added by loading out of the library again and deletes
    // them, touching no store: rows that turned out to be no items.
    void DiscardNewItems(const std::vector<LibraryItem*>& items);
    // Takes the item at the index out of the library (no longer the installed
    // one) and hands it to the caller; null when there is none there.
    LibraryItem* TakeItem(std::size_t index);
    const std::wstring& Name() const { return mName; }

private:
    // DeleteItems, keeping the last item shown when keepShown is set.
    std::size_t RemoveItems(const std::vector<LibraryItem*>& items, bool keepShown);
    LibraryItem* SelectedRowItem() const;
    // Moves the list's selection without taking it for a user's choice.
    void MoveSelection(unsigned long row);
    void ReleaseInstalledData();

    ItemList mItemList;
    DataBinding::EventHandler<Library> mListHandler;
    std::vector<LibraryItem*> mItems;
    // The items' keys and how many hold each, while a KeyCounting lives.
    std::unique_ptr<std::unordered_map<std::wstring, unsigned>> mKeyCounts;
    bool mDefault = false;
    std::wstring mReadFolder;
    std::wstring mWriteFolder;
    std::wstring mInstalledItemId;
    std::wstring mKey;
    std::wstring mName;
    bool mNameChanged = false;
    int mNonUserSelect = 0;
    bool mMovingSelection = false;
};

// A library whose items live in SQLite item stores.
class DBLibrary : public Library {
public:
    using Library::Library;
    std::size_t LoadLibraryFromLocation(const std::wstring& folder,
                                        const std::wstring& key) override;
    void SaveNameWithOrdering(std::ostream& stream) override;
    std::size_t LoadDatabase(const std::wstring& folder, const std::wstring& fileName) override;
    LibraryItem* GetItemByDBIndex(int index) const;
};

// Keeps program-made selections from notifying the item while it lives.
class NonUserSelect {
public:
    explicit NonUserSelect(Library* library) : mLibrary(library) { increment(); }
    ~NonUserSelect() { decrement(); }
    NonUserSelect(const NonUserSelect&) = delete;
    NonUserSelect& operator=(const NonUserSelect&) = delete;
    Library* increment() {
        if (mLibrary) mLibrary->IncrementNonUserSelect();
        return mLibrary;
    }
    Library* decrement() {
        if (mLibrary) mLibrary->DecrementNonUserSelect();
        return mLibrary;
    }
    void detatch() {
        decrement();
        mLibrary = nullptr;
    }

private:
    Library* mLibrary;
};

} // namespace Zantiq::Orvella::Content
