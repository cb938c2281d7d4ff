// The item store: reading and writing an item's row of the SQLite table
// "items". Values are always bound; every write is one transaction.
#include "content/db_library_item.h"

#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/library.h"
#include "platform/classic/mac_types.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"
#include "prefs/sqlite_wrapper.h"
#include "utility/fileutils.h"
#include "utility/tile_memory.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>

namespace Zantiq::Orvella::Content {

namespace {

constexpr const char* kSelectIndex = "SELECT item_index FROM items WHERE item_index=?;";

bool StoreFileExists(const std::wstring& path) {
    return Paths::FileExists(path);
}

// Opens the store read-only; false (nothing reported) when it cannot be.
bool OpenStoreReadOnly(CppSQLite3DBEx& db, const std::wstring& path) {
    return StoreFileExists(path) && db.open(w_to_utf8(path).c_str());
}

// Opens the store read-write and makes the table when it is missing.
void OpenStoreForWriting(CppSQLite3DB& db, const std::wstring& path) {
    db.open(w_to_utf8(path).c_str());
    if (!db.tableExists("items")) db.execDML(DBLibraryItem::kCreateTable);
}

// A blob length SQLite takes (below 2 GiB), or the store's "too big" error.
int BlobLength(std::size_t size) {
    if (size > std::size_t(INT_MAX))
        throw CppSQLite3Exception(SQLITE_TOOBIG, "An item's data is too large for its store");
    return int(size);
}

void BindBlob(CppSQLite3Statement& statement, int param, const unsigned char* bytes,
              std::size_t size) {
    if (!bytes || size == 0)
        statement.bindNull(param);
    else
        statement.bind(param, bytes, BlobLength(size));
}

void ReportStoreProblem(const std::wstring& path, const char* what, const std::exception& error) {
    ContentReporter().report("The content store " + w_to_utf8(path) + " " + what + ": " +
                             error.what());
}

} // namespace

DBLibraryItem::~DBLibraryItem() = default;

DBLibraryItem& DBLibraryItem::operator=(DBLibraryItem& other) {
    LibraryItem::operator=(other);
    unsigned long size = 0;
    if (const unsigned char* data = other.GetData(size)) {
        const std::vector<unsigned char> copy(data, data + size);
        ReplaceData(copy.data(), static_cast<unsigned long>(copy.size()));
    }
    mIndex = -1;
    return *this;
}

bool DBLibraryItem::ItemExists(CppSQLite3DB& db) const {
    CppSQLite3Statement statement = db.compileStatement(kSelectIndex);
    statement.bind(1, mIndex);
    CppSQLite3Query query = statement.execQuery();
    return !query.eof() && query.getIntField(0, 0) == mIndex;
}

void DBLibraryItem::Save(const std::wstring& fileName) {
    SetFileName(fileName);
    const std::wstring path = GetWritePath() + fileName;
    {
        CppSQLite3DB db;
        OpenStoreForWriting(db, path);
    }
    unsigned long dataSize = 0;
    const unsigned char* data = GetData(dataSize);
    Attributes attributes;
    SaveAttributes(attributes);
    std::string header;
    MakeHeader(attributes, header);
    unsigned long iconSize = 0;
    const unsigned char* icon = GetIcon(iconSize);
    const std::string type = GetType();
    CreateIndex(path);

    CppSQLite3DB db;
    OpenStoreForWriting(db, path);
    {
        CppSQLite3Transaction transaction(db);
        const bool exists = ItemExists(db);
        CppSQLite3Statement statement = db.compileStatement(
            exists ? "UPDATE items SET type=?, header=?, data=?, preview=? WHERE item_index=?;"
                   : "INSERT INTO items VALUES( ?5, 0, ?1, ?2, ?3, ?4 );");
        BindBlob(statement, 1, reinterpret_cast<const unsigned char*>(type.data()), type.size());
        BindBlob(statement, 2, reinterpret_cast<const unsigned char*>(header.data()),
                 header.size());
        BindBlob(statement, 3, data, dataSize);
        BindBlob(statement, 4, icon, iconSize);
        statement.bind(5, mIndex);
        statement.execDML();
        statement.finalize();
        transaction.commit();
    }
    db.execDML("vacuum;");
    db.close();
    mDataChanged = false;
    if (Library* library = GetLibrary()) {
        // The program's creator code, as on its other files.
        SetCreatorAndFiletype(TKvoStringUTF8(path), FourCC("QXRV"),
                              library->getExportedLibraryExt());
        library->RefreshDataSources();
    }
}

bool DBLibraryItem::SaveHeader() {
    if (!HeaderChanged()) return false;
    const std::wstring folder = GetWritePath();
    if (folder.empty()) return false;
    const std::wstring path = folder + GetFileName();
    Attributes attributes;
    SaveAttributes(attributes);
    std::string header;
    MakeHeader(attributes, header);
    {
        CppSQLite3DB db;
        OpenStoreForWriting(db, path);
    }
    CreateIndex(GetReadPath() + GetFileName());
    const std::string type = GetType();

    CppSQLite3DB db;
    OpenStoreForWriting(db, path);
    CppSQLite3Transaction transaction(db);
    CppSQLite3Statement statement = db.compileStatement(
        ItemExists(db) ? "UPDATE items SET type=?1, header=?2 WHERE item_index=?3;"
                       : "INSERT INTO items VALUES( ?3, 0, ?1, ?2, NULL, NULL );");
    BindBlob(statement, 1, reinterpret_cast<const unsigned char*>(type.data()), type.size());
    BindBlob(statement, 2, reinterpret_cast<const unsigned char*>(header.data()), header.size());
    statement.bind(3, mIndex);
    statement.execDML();
    statement.finalize();
    transaction.commit();
    SetHeaderChanged(false);
    return true;
}

void DBLibraryItem::CreateIndex(const std::wstring& path) {
    if (mIndex != -1) return;
    int index = -1;
    if (Library* library = GetLibrary()) {
        index = std::max(index, QueryFreeIndex(library->GetReadPath() + GetFileName()));
        index = std::max(index, QueryFreeIndex(library->GetWritePath() + GetFileName()));
    }
    index = std::max(index, QueryFreeIndex(path));
    mIndex = index;
}

int DBLibraryItem::QueryFreeIndex(const std::wstring& path) {
    CppSQLite3DBEx db(true);
    if (!OpenStoreReadOnly(db, path)) return -1;
    try {
        if (!db.tableExists("items")) return -1;
        CppSQLite3Table table = db.getTable("SELECT MAX(item_index) FROM items;");
        if (table.numRows() != 1) return 0;
        table.setRow(0);
        const long long highest = table.getInt64Field(0, 0);
        // An index beyond the int range names no row this program can make.
        if (highest < -1 || highest >= INT_MAX) return -1;
        return int(highest) + 1;
    } catch (const CppSQLite3Exception& error) {
        ReportStoreProblem(path, "cannot be read", error);
        return -1;
    }
}

std::vector<int> DBLibraryItem::RequestIndexes(const std::wstring& path) {
    std::vector<int> indexes;
    CppSQLite3DBEx db(true);
    if (path.empty() || !OpenStoreReadOnly(db, path)) return indexes;
    try {
        if (!db.tableExists("items")) return indexes;
        CppSQLite3Query query = db.execQuery("SELECT item_index FROM items;");
        for (; !query.eof(); query.nextRow())
            indexes.push_back(query.getIntField(0, 0));
    } catch (const CppSQLite3Exception& error) {
        // A damaged or locked store lists what it could; the library opens
        // with those items (or none).
        ReportStoreProblem(path, "is damaged or locked and was only partly read", error);
    }
    return indexes;
}

bool DBLibraryItem::LoadHeader(CppSQLite3DB& db) {
    CppSQLite3Statement statement =
        db.compileStatement("SELECT header FROM items WHERE item_index=?;");
    statement.bind(1, mIndex);
    CppSQLite3Query query = statement.execQuery();
    if (query.eof()) return false;
    int length = 0;
    const unsigned char* bytes = query.getBlobField(0, length);
    if (!bytes || length <= 0) return false;
    return ApplyHeader(std::string(reinterpret_cast<const char*>(bytes), std::size_t(length)));
}

bool DBLibraryItem::ApplyHeader(const std::string& text) {
    Attributes attributes;
    if (!ReadHeader(text, attributes)) return false;
    try {
        LoadAttributes(attributes);
    } catch (const QzvPref::Detail::BadConversion&) {
        // A damaged visibility field: the item loads visible, unchanged on disk.
        SetHeaderChanged(false);
    }
    return true;
}

void DBLibraryItem::LoadAll(const std::vector<DBLibraryItem*>& items,
                            const std::wstring& readFolder, const std::wstring& writeFolder,
                            const std::wstring& fileName) {
    std::wstring path = readFolder + fileName;
    if (!StoreFileExists(path)) {
        for (DBLibraryItem* item : items)
            item->SetReadLocation(writeFolder);
        path = writeFolder + fileName;
    }
    std::map<int, DBLibraryItem*> byIndex;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        byIndex[(*it)->mIndex] = *it;
    const auto readStore = [&byIndex](const std::wstring& storePath) {
        CppSQLite3DBEx db(true);
        if (!OpenStoreReadOnly(db, storePath)) return;
        try {
            if (!db.tableExists("items")) return;
            CppSQLite3Query query = db.execQuery("SELECT item_index, header, preview FROM items;");
            for (; !query.eof(); query.nextRow()) {
                const auto found = byIndex.find(query.getIntField(0, 0));
                if (found == byIndex.end()) continue;
                int length = 0;
                const unsigned char* header = query.getBlobField(1, length);
                if (!header || length <= 0 ||
                    !found->second->ApplyHeader(
                        std::string(reinterpret_cast<const char*>(header), std::size_t(length))))
                    continue;
                const unsigned char* preview = query.getBlobField(2, length);
                if (preview && length > 0)
                    found->second->SetIcon(preview, static_cast<unsigned long>(length));
            }
        } catch (const CppSQLite3Exception& error) {
            ReportStoreProblem(storePath, "is damaged or locked; some items were not read", error);
        }
    };
    readStore(path);
    if (!writeFolder.empty() && writeFolder + fileName != path) readStore(writeFolder + fileName);
}

bool DBLibraryItem::Load() {
    std::wstring path = GetReadPath() + GetFileName();
    if (!StoreFileExists(path)) {
        SetReadLocation(GetWritePath());
        path = GetReadPath() + GetFileName();
    }
    const auto readStore = [this](const std::wstring& storePath) {
        CppSQLite3DBEx db(true);
        if (!OpenStoreReadOnly(db, storePath)) return;
        try {
            if (!db.tableExists("items") || !LoadHeader(db)) return;
            CppSQLite3Statement statement =
                db.compileStatement("SELECT preview FROM items WHERE item_index=?;");
            statement.bind(1, mIndex);
            CppSQLite3Query query = statement.execQuery();
            if (query.eof()) return;
            int length = 0;
            const unsigned char* bytes = query.getBlobField(0, length);
            if (bytes && length > 0) SetIcon(bytes, static_cast<unsigned long>(length));
        } catch (const CppSQLite3Exception& error) {
            ReportStoreProblem(storePath, "is damaged or locked; an item was not read", error);
        }
    };
    readStore(path);
    const std::wstring writePath = GetWritePath();
    if (!writePath.empty()) {
        const std::wstring userPath = writePath + GetFileName();
        if (userPath != path) readStore(userPath);
    }
    return true;
}

bool DBLibraryItem::LoadData(bool fromWriteLocation) {
    const std::wstring folder = fromWriteLocation ? GetWritePath() : GetReadPath();
    if (folder.empty()) return false;
    const std::wstring path = folder + GetFileName();
    if (!StoreFileExists(path)) return false;
    bool loaded = false;
    CppSQLite3DBEx db(true);
    if (db.open(w_to_utf8(path).c_str())) {
        try {
            if (db.tableExists("items")) {
                CppSQLite3Statement statement =
                    db.compileStatement("SELECT data FROM items WHERE item_index=?;");
                statement.bind(1, mIndex);
                CppSQLite3Query query = statement.execQuery();
                int length = 0;
                const unsigned char* bytes = query.eof() ? nullptr : query.getBlobField(0, length);
                if (bytes && length > 0) {
                    const std::vector<unsigned char> copy(bytes, bytes + length);
                    ReplaceData(copy.data(), static_cast<unsigned long>(copy.size()));
                    loaded = true;
                }
            }
        } catch (const CppSQLite3Exception& error) {
            ReportStoreProblem(path, "is damaged or locked; an item's data was not read", error);
        }
    }
    mDataChanged = false;
    return loaded;
}

const unsigned char* DBLibraryItem::GetData(unsigned long& size) {
    if (mData.empty() && !LoadData(true)) LoadData(false);
    size = static_cast<unsigned long>(mData.size());
    return mData.empty() ? nullptr : mData.data();
}

void DBLibraryItem::SetData(const unsigned char* bytes, unsigned long size) {
    ReplaceData(bytes, size);
}

void DBLibraryItem::ReplaceData(const unsigned char* bytes, unsigned long size) {
    if (!mData.empty()) {
        SaveHeader();
        mData.clear();
        mData.shrink_to_fit();
    }
    if (!bytes || size == 0) return;
    Utility::TileMemoryPrep(size);
    mData.assign(bytes, bytes + size);
}

void DBLibraryItem::ReleaseData() {
    if (mData.empty()) return;
    SaveHeader();
    if (mData.empty()) return;
    SaveIfDirtyData();
    mData.clear();
    mData.shrink_to_fit();
}

void DBLibraryItem::SaveIfDirtyData() {
    if (mDataChanged) Save();
}

bool DBLibraryItem::Erase() {
    if (mIndex == -1) return false;
    const std::wstring path = GetWritePath() + GetFileName();
    if (!StoreFileExists(path)) return false;
    CppSQLite3DB db;
    db.open(w_to_utf8(path).c_str());
    if (!db.tableExists("items") || !ItemExists(db)) return false;
    CppSQLite3Transaction transaction(db);
    CppSQLite3Statement statement = db.compileStatement("DELETE from items WHERE item_index=?;");
    statement.bind(1, mIndex);
    statement.execDML();
    statement.finalize();
    transaction.commit();
    return true;
}

bool DBLibraryItem::IsLocked() {
    if (mIndex == -1) return false;
    const std::wstring read = GetReadPath();
    if (GetWritePath() == read) return false;
    const std::wstring path = read + GetFileName();
    if (!StoreFileExists(path)) return false;
    CppSQLite3DBEx db(true);
    if (!db.open(w_to_utf8(path).c_str())) return true;
    try {
        // A store without the table holds no row of this item.
        return db.tableExists("items") && ItemExists(db);
    } catch (const CppSQLite3Exception&) {
        // An unreadable installed store: treat its items as installed ones.
        return true;
    }
}

} // namespace Zantiq::Orvella::Content
