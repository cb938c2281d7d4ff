// An item kept in a library's SQLite item store: one row of the table "items"
// (index, revision, type, header, data, preview). The user's writable store
// overrides the program's read-only one row by row; data is loaded only when
// asked for. Every write is one transaction; a damaged or locked store throws
// CppSQLite3Exception from writes and reads as empty.
#pragma once

#include "content/library_item.h"

#include <string>
#include <vector>

class CppSQLite3DB;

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

    // Loads the headers and previews of many items of one store file at once
    // (as Load does for each, with one connection per store instead of one
    // per item). The items share the file name and have no own folders.
    static void LoadAll(const std::vector<DBLibraryItem*>& items, const std::wstring& readFolder,
                        const std::wstring& writeFolder, const std::wstring& fileName);

    // One more than the highest index of the store; -1 when it cannot be read.
    static int QueryFreeIndex(const std::wstring& path);
    // The indexes of the store's rows; empty when it cannot be read.
    static std::vector<int> RequestIndexes(const std::wstring& path);

protected:
    void SetDataChanged(bool changed) { mDataChanged = changed; }

private:
    void ReplaceData(const unsigned char* bytes, unsigned long size);
    // Applies a stored header text; false when it does not parse.
    bool ApplyHeader(const std::string& text);

    std::vector<unsigned char> mData;
    int mIndex = -1;
    bool mDataChanged = false;
};

} // namespace Zantiq::Orvella::Content
