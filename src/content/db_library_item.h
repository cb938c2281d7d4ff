// An item kept in a library's SQLite item store: one row of the table "items"
// (index, revision, type, header, data, preview). The user's writable store
// overrides the program's read-only one row by row; data is loaded only when
// asked for. Every write is one transaction; a damaged or locked store throws
// CppSQLite3Exception from writes and reads as empty, and a store carrying
// SQL of its own (a trigger, a view) is neither read nor written, the user
// told as the library lists it. Reading never writes:
// rows without a usable index are skipped, and a row repeating another's
// index gets a new index in memory that reaches its store when it is saved.
#pragma once

#include "content/library_item.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CppSQLite3DB;
class CppSQLite3Statement;

namespace Zantiq::Orvella::Content {

class DBLibraryItem : public LibraryItem {
public:
    static constexpr const char* kCreateTable =
        "CREATE TABLE items( item_index DECIMAL PRIMARY KEY, revision DECIMAL, type VARCHAR(16), "
        "header BLOB, data BLOB, preview BLOB );";

    DBLibraryItem() = default;
    explicit DBLibraryItem(const std::wstring& key) : LibraryItem(key) {}
    ~DBLibraryItem() override;
    // The base copy, then a copy of other's data when it has any; the copy
    // has no row (index -1).
    DBLibraryItem& operator=(DBLibraryItem& other);

    std::wstring GetUniqueId() const override { return GenerateUniqueId(mIndex); }
    using LibraryItem::Save;
    void Save() override { LibraryItem::Save(); }
    void Save(const std::wstring& fileName) override;
    bool Erase() override;
    bool SaveHeader() override;
    bool Load() override;
    bool IsLocked() override;
    // The data, loaded first from the write store, else the read store;
    // null (size 0) when neither has any.
    virtual const unsigned char* GetData(unsigned long& size);
    virtual void ReleaseData();
    virtual void SaveIfDirtyData();
    virtual bool LoadData(bool fromWriteLocation);

    bool LoadHeader(CppSQLite3DB& db);
    void SetData(const unsigned char* bytes, unsigned long size);
    bool HasData() const { return !mData.empty(); }
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    bool DataChanged() const { return mDataChanged; }
    void CreateIndex(const std::wstring& path);
    bool ItemExists(CppSQLite3DB& db) const;

    // The rows of a store file that can be items. An index is usable when
    // it is stored as an integer from 0 to INT_MAX; the first row of each
    // index is listed under it (with its row id, -1 when the table has none),
    // a later row repeating it by its row id alone (for the library to
    // report). Unusable rows, and repeats of a table without row ids, are
    // skipped with one message.
    struct StoreListing {
        std::vector<int> indexes;
        std::vector<long long> indexRows;
        std::vector<long long> repeatedRows;
    };
    static StoreListing ListStore(const std::wstring& path);

    // An item made for a row of the store file listedPath: row is its row id
    // there (-1 when unknown).
    struct ListedItem {
        DBLibraryItem* item;
        long long row;
    };
    // Loads the headers and previews of many items of one store file at once
    // (as Load does for each, with one connection per store instead of one
    // per item). The items share the file name and have no own folders.
    // Answers the items whose header no store could give.
    static std::vector<DBLibraryItem*> LoadAll(const std::vector<ListedItem>& items,
                                               const std::wstring& listedPath,
                                               const std::wstring& readFolder,
                                               const std::wstring& writeFolder,
                                               const std::wstring& fileName);

    // One more than the highest number stored as an index up to INT_MAX (1
    // for none); -1 when the store cannot be read or no index is left.
    static int QueryFreeIndex(const std::wstring& path);
    // The usable indexes of the store's rows (see ListStore); empty when it
    // cannot be read.
    static std::vector<int> RequestIndexes(const std::wstring& path);
    // The index for a new row of the library's file fileName: above every
    // index of its read and write stores, of the stores at extraPaths and of
    // the library's items kept in that file; -1 when none is left or nothing
    // could be read.
    static int FreeIndexFor(Library* library, const std::wstring& fileName,
                            const std::vector<std::wstring>& extraPaths);

    // Many new items of one library saved into one of its store files at
    // once: one connection and one transaction for them all, indexes handed
    // out in turn above every index the library and its stores hold, and the
    // store's file type and the library's lists set once, at Commit. Saving
    // item by item costs a connection, a search of every index, a refresh of
    // the lists and a compaction of the whole store for each. Nothing reaches
    // the store unless Commit is reached: a batch that ends without it (a
    // failure, a cancel) writes no row. Writes throw CppSQLite3Exception.
    class StoreBatch {
    public:
        StoreBatch(Library& library, const std::wstring& fileName);
        ~StoreBatch();
        StoreBatch(const StoreBatch&) = delete;
        StoreBatch& operator=(const StoreBatch&) = delete;

        // Writes the row of an item of the library that has none yet (index
        // -1) and no folders of its own.
        void Save(DBLibraryItem& item);
        // Makes every row written part of the store; the items count as saved.
        void Commit();
        std::size_t Written() const { return mWritten.size(); }

    private:
        struct Connection;
        Library& mLibrary;
        std::wstring mFileName;
        std::wstring mPath;
        std::unique_ptr<Connection> mConnection;
        long long mNextIndex = 1;
        std::vector<DBLibraryItem*> mWritten;
    };

    // Erases the rows of many items as Erase does each one's, with one
    // connection and one transaction for the items of each store; the
    // number of rows erased. Throws CppSQLite3Exception, that store's rows
    // all kept.
    static std::size_t EraseAll(const std::vector<DBLibraryItem*>& items);

    // The size of an item's data and its first bytes, as GetData would find
    // them (the write store's row, else the read store's), without the data
    // loaded: a class learns what its data's header says of many items at
    // once. `known` is false when a store that may hold the data could not
    // be read (reported).
    struct DataStart {
        bool known = true;
        unsigned long size = 0;           // 0 without data
        std::vector<unsigned char> bytes; // the first bytes, at most as many as asked for
    };
    // One connection and one compiled query per store for all the items; an
    // item holding its data is answered from it.
    static std::vector<DataStart> ReadDataStarts(const std::vector<DBLibraryItem*>& items,
                                                 std::size_t prefix);

    // The item stands for the row of that id in the store at path, whose
    // index is another item's; reads and writes of that store go by row id
    // until a save gives the row this item's index.
    void SetStoreRow(const std::wstring& path, long long row) {
        mRowStore = path;
        mRowId = row;
    }

protected:
    void SetDataChanged(bool changed) { mDataChanged = changed; }
    // Adds `extra` zero bytes at the end of the data in place (growing by
    // doubling, so that a block built up piece by piece is not copied every
    // time); false, the data as it was, when memory runs out.
    bool GrowData(unsigned long extra);

private:
    // What a save writes into the item's row besides its index.
    struct RowValues {
        std::string type;
        std::string header;
        const unsigned char* data = nullptr;
        unsigned long dataSize = 0;
        const unsigned char* icon = nullptr;
        unsigned long iconSize = 0;
    };
    // The row's values with the data given (the item's own, as loaded).
    RowValues ValuesToStore(const unsigned char* data, unsigned long dataSize);
    // The highest index of the library's items kept in fileName and of the
    // stores at its folders and at extraPaths; nothing when no store could
    // be read and no item has one.
    static std::optional<long long> HighestIndexFor(Library* library, const std::wstring& fileName,
                                                    const std::vector<std::wstring>& extraPaths);

    void ReplaceData(const unsigned char* bytes, unsigned long size);
    // Applies a stored header text; false when it does not parse.
    bool ApplyHeader(const std::string& text);
    // Gives the item an index for a new row of the store at writePath (see
    // FreeIndexFor) when it has none; throws when no index is left or none
    // of the stores could be read.
    void ChooseIndex(const std::wstring& writePath);
    // Whether the item's row in the store at path is named by row id.
    bool NamedByRow(const std::wstring& path) const;
    // Writes the item's row in the open store at path with the values `bind`
    // gives: a row named by row id (one repeating another's index) takes the
    // item's index through `byRow`, whose parameter `rowParam` is the row id;
    // otherwise the row under the index is updated by `update`, or `insert`
    // adds it.
    void WriteOwnRow(CppSQLite3DB& db, const std::wstring& path, const char* byRow, int rowParam,
                     const char* update, const char* insert,
                     const std::function<void(CppSQLite3Statement&)>& bind);
    // A query of one column of the item's row in the store at path.
    CppSQLite3Statement SelectOwnRow(CppSQLite3DB& db, const std::wstring& path,
                                     const char* column) const;

    std::vector<unsigned char> mData;
    int mIndex = -1;
    bool mDataChanged = false;
    std::wstring mRowStore;
    long long mRowId = -1;
};

} // namespace Zantiq::Orvella::Content
