// The item store: reading and writing an item's row of the SQLite table
// "items", listing a store's usable rows and choosing free indexes. Values
// are always bound; every write is one transaction.
#include "content/db_library_item.h"

#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/library.h"
#include "platform/classic/mac_types.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_conversions.h"
#include "prefs/sqlite_wrapper.h"
#include "utility/fileutils.h"
#include "utility/tile_memory.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <cwctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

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

void ReportSkippedRows(const std::wstring& path, std::size_t count, const char* what) {
    ContentReporter().report("The content store " + w_to_utf8(path) + " has " +
                             std::to_string(count) + (count == 1 ? " row " : " rows ") + what);
}

// Whether the store's rows have SQLite row ids (a WITHOUT ROWID table has none).
bool StoreHasRowIds(CppSQLite3DB& db) {
    try {
        db.compileStatement("SELECT rowid FROM items LIMIT 0;");
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// The index of the query's current row (column 0 the value, column 1 its
// type name) when it is one this program can use: an integer from 0 up (the
// program numbers its own rows from 1; the installed stores start at 0).
std::optional<int> UsableItemIndex(const CppSQLite3Query& query) {
    if (std::strcmp(query.getStringField(1), "integer") != 0) return std::nullopt;
    const long long value = query.getInt64Field(0, 0);
    if (value < 0 || value > INT_MAX) return std::nullopt;
    return int(value);
}

constexpr const char* kInsertRow = "INSERT INTO items VALUES( ?5, 0, ?1, ?2, ?3, ?4 );";

// The highest number stored as an index in the open store at path (see
// below). A sound store gives the same answer from its rows and through its
// index of item_index; a damaged one (SQLite finds it malformed) may answer
// lower one way, or only one way. Both are asked and the higher answer
// counts, so that a new item never takes an index a row holds; when they
// differ and `tell` is set, the user is told that the store is damaged.
// Throws when neither way answers.
long long HighestIndexIn(CppSQLite3DB& db, const std::wstring& path, bool tell) {
    static const char* const kWays[] = {
        "SELECT MAX(CAST(item_index AS INTEGER)) FROM items NOT INDEXED "
        "WHERE typeof(item_index) IN ('integer', 'real') AND item_index <= 2147483647;",
        "SELECT MAX(CAST(item_index AS INTEGER)) FROM items "
        "WHERE typeof(item_index) IN ('integer', 'real') AND item_index <= 2147483647;",
    };
    std::optional<long long> answers[2];
    std::optional<CppSQLite3Exception> failure;
    for (std::size_t way = 0; way < 2; ++way) {
        try {
            CppSQLite3Query query = db.execQuery(kWays[way]);
            answers[way] = std::clamp<long long>(query.eof() ? 0 : query.getInt64Field(0, 0), 0, INT_MAX);
        } catch (const CppSQLite3Exception& error) {
            failure = error;
        }
    }
    if (!answers[0] && !answers[1]) throw *failure;
    if (tell && answers[0] != answers[1])
        ContentReporter().report("The content store " + w_to_utf8(path) + " is damaged (" +
                                 (failure ? failure->what() : "its rows and its index of items disagree") +
                                 "); a new item is numbered above every item in it");
    return std::max(answers[0].value_or(0), answers[1].value_or(0));
}

// The program's creator code and the library's type on a store it wrote,
// as on its other files.
void MarkAsStore(Library& library, const std::wstring& path) {
    SetCreatorAndFiletype(TKvoStringUTF8(path), FourCC("QXRV"), library.getExportedLibraryExt());
}

// Binds what a save writes into the row: ?1 type, ?2 header, ?3 data,
// ?4 preview, ?5 index.
template <class Row> void BindRow(CppSQLite3Statement& statement, const Row& row, int index) {
    BindBlob(statement, 1, reinterpret_cast<const unsigned char*>(row.type.data()),
             row.type.size());
    BindBlob(statement, 2, reinterpret_cast<const unsigned char*>(row.header.data()),
             row.header.size());
    BindBlob(statement, 3, row.data, row.dataSize);
    BindBlob(statement, 4, row.icon, row.iconSize);
    statement.bind(5, index);
}

// The highest number stored as an index, up to INT_MAX (0 for none), or
// nothing when the store cannot be read. Every number an index is compared
// with counts, fractions too (item_index=2 finds a stored 2.0); text, blobs
// and NULL do not, nor numbers beyond any index.
std::optional<long long> HighestStoredIndex(const std::wstring& path) {
    CppSQLite3DBEx db(true);
    if (!OpenStoreReadOnly(db, path)) return std::nullopt;
    try {
        if (!db.tableExists("items")) return std::nullopt;
        return HighestIndexIn(db, path, true);
    } catch (const CppSQLite3Exception& error) {
        ReportStoreProblem(path, "cannot be read", error);
        return std::nullopt;
    }
}

bool SameStorePath(const std::wstring& a, const std::wstring& b) {
    return a == b || Paths::FsPath(a).lexically_normal() == Paths::FsPath(b).lexically_normal();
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
    SetStoreRow({}, -1);
    return *this;
}

bool DBLibraryItem::ItemExists(CppSQLite3DB& db) const {
    CppSQLite3Statement statement = db.compileStatement(kSelectIndex);
    statement.bind(1, mIndex);
    CppSQLite3Query query = statement.execQuery();
    return !query.eof() && query.getIntField(0, 0) == mIndex;
}

DBLibraryItem::RowValues DBLibraryItem::ValuesToStore(const unsigned char* data,
                                                      unsigned long dataSize) {
    RowValues row;
    row.data = data;
    row.dataSize = dataSize;
    Attributes attributes;
    SaveAttributes(attributes);
    MakeHeader(attributes, row.header);
    row.icon = GetIcon(row.iconSize);
    row.type = GetType();
    return row;
}

void DBLibraryItem::Save(const std::wstring& fileName) {
    SetFileName(fileName);
    const std::wstring path = GetWritePathMade() + fileName;
    {
        CppSQLite3DB db;
        OpenStoreForWriting(db, path);
    }
    unsigned long dataSize = 0;
    const unsigned char* data = GetData(dataSize);
    const RowValues row = ValuesToStore(data, dataSize);
    ChooseIndex(path);

    CppSQLite3DB db;
    OpenStoreForWriting(db, path);
    {
        CppSQLite3Transaction transaction(db);
        const auto bindRow = [&](CppSQLite3Statement& statement) {
            BindRow(statement, row, mIndex);
        };
        WriteOwnRow(db, path,
                    "UPDATE items SET item_index=?5, type=?1, header=?2, data=?3, preview=?4 "
                    "WHERE rowid=?6;",
                    6,
                    "UPDATE items SET type=?1, header=?2, data=?3, preview=?4 WHERE item_index=?5;",
                    kInsertRow, bindRow);
        transaction.commit();
        if (NamedByRow(path)) SetStoreRow({}, -1);
    }
    db.execDML("vacuum;");
    db.close();
    mDataChanged = false;
    if (Library* library = GetLibrary()) {
        MarkAsStore(*library, path);
        library->RefreshDataSources();
    }
}

// ---- many items at once ----

struct DBLibraryItem::StoreBatch::Connection {
    CppSQLite3DB db;
    std::optional<CppSQLite3Transaction> transaction;
    CppSQLite3Statement insert;
};

DBLibraryItem::StoreBatch::StoreBatch(Library& library, const std::wstring& fileName)
    : mLibrary(library), mFileName(fileName), mPath(library.GetWritePath() + fileName),
      mConnection(std::make_unique<Connection>()) {
    library.Validate();
    // Above the indexes of the read store, of the write store as committed
    // and of the library's items kept in the file.
    const std::optional<long long> known = HighestIndexFor(&library, fileName, {});
    Connection& c = *mConnection;
    c.db.open(w_to_utf8(mPath).c_str());
    c.transaction.emplace(c.db);
    if (!c.db.tableExists("items")) c.db.execDML(kCreateTable);
    // A damaged store has been told of when `known` was read.
    mNextIndex = std::max(known.value_or(0), HighestIndexIn(c.db, mPath, false)) + 1;
    c.insert = c.db.compileStatement(kInsertRow);
}

DBLibraryItem::StoreBatch::~StoreBatch() {
    // Uncommitted, the transaction rolls back as it goes; the statement first.
    mConnection->insert.finalize();
    mConnection->transaction.reset();
}

void DBLibraryItem::StoreBatch::Save(DBLibraryItem& item) {
    if (!mConnection->transaction)
        throw CppSQLite3Exception(SQLITE_MISUSE,
                                  "The batch of " + w_to_utf8(mPath) + " is committed");
    if (item.GetLibrary() != &mLibrary || item.mIndex != -1 || item.mRowId >= 0)
        throw CppSQLite3Exception(SQLITE_MISUSE,
                                  "Only a new item of the library is saved in a batch");
    if (mNextIndex > INT_MAX)
        throw CppSQLite3Exception(SQLITE_FULL, "The content store " + w_to_utf8(mPath) +
                                                   " has no free item index");
    item.SetFileName(mFileName);
    // A new item's data is what it holds: it has no row to load it from.
    const RowValues row = item.ValuesToStore(item.mData.empty() ? nullptr : item.mData.data(),
                                             static_cast<unsigned long>(item.mData.size()));
    CppSQLite3Statement& insert = mConnection->insert;
    BindRow(insert, row, int(mNextIndex));
    insert.execDML();
    item.mIndex = int(mNextIndex++);
    mWritten.push_back(&item);
}

void DBLibraryItem::StoreBatch::Commit() {
    if (!mConnection->transaction) return;
    mConnection->insert.finalize();
    mConnection->transaction->commit();
    mConnection->transaction.reset();
    mConnection->db.close();
    for (DBLibraryItem* item : mWritten) {
        item->mDataChanged = false;
        item->SetHeaderChanged(false);
    }
    MarkAsStore(mLibrary, mPath);
    mLibrary.RefreshDataSources();
}

bool DBLibraryItem::SaveHeader() {
    if (!HeaderChanged()) return false;
    const std::wstring folder = GetWritePathMade();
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
    ChooseIndex(path);
    const std::string type = GetType();

    CppSQLite3DB db;
    OpenStoreForWriting(db, path);
    CppSQLite3Transaction transaction(db);
    const auto bindHeader = [&](CppSQLite3Statement& statement) {
        BindBlob(statement, 1, reinterpret_cast<const unsigned char*>(type.data()), type.size());
        BindBlob(statement, 2, reinterpret_cast<const unsigned char*>(header.data()),
                 header.size());
        statement.bind(3, mIndex);
    };
    WriteOwnRow(db, path, "UPDATE items SET item_index=?3, type=?1, header=?2 WHERE rowid=?4;", 4,
                "UPDATE items SET type=?1, header=?2 WHERE item_index=?3;",
                "INSERT INTO items VALUES( ?3, 0, ?1, ?2, NULL, NULL );", bindHeader);
    transaction.commit();
    if (NamedByRow(path)) SetStoreRow({}, -1);
    SetHeaderChanged(false);
    return true;
}

void DBLibraryItem::WriteOwnRow(CppSQLite3DB& db, const std::wstring& path, const char* byRow,
                                int rowParam, const char* update, const char* insert,
                                const std::function<void(CppSQLite3Statement&)>& bind) {
    if (NamedByRow(path)) {
        // The row repeating another's index takes this item's own.
        CppSQLite3Statement statement = db.compileStatement(byRow);
        bind(statement);
        statement.bind(rowParam, mRowId);
        if (statement.execDML() > 0) return;
    }
    CppSQLite3Statement statement = db.compileStatement(ItemExists(db) ? update : insert);
    bind(statement);
    statement.execDML();
}

void DBLibraryItem::CreateIndex(const std::wstring& path) {
    if (mIndex != -1) return;
    mIndex = FreeIndexFor(GetLibrary(), GetFileName(), {path});
}

void DBLibraryItem::ChooseIndex(const std::wstring& writePath) {
    if (mIndex != -1) return;
    // Above the rows of the store written and of the one read, so that the
    // new row overrides no other item's.
    std::vector<std::wstring> paths{writePath};
    const std::wstring readFolder = GetReadPath();
    if (!readFolder.empty()) paths.push_back(readFolder + GetFileName());
    const std::optional<long long> highest = HighestIndexFor(GetLibrary(), GetFileName(), paths);
    // Without an index read, a new row could take a stored one's; a store
    // whose indexes reach INT_MAX has no room for a new row, and writing one
    // under -1 would give it an index no item can have.
    if (!highest)
        throw CppSQLite3Exception(SQLITE_CORRUPT, "The content store " + w_to_utf8(writePath) +
                                                      " is damaged or locked: its items' indexes cannot be read");
    if (*highest >= INT_MAX)
        throw CppSQLite3Exception(SQLITE_FULL, "The content store " + w_to_utf8(writePath) +
                                                   " has no free item index");
    mIndex = int(*highest) + 1;
}

std::optional<long long>
DBLibraryItem::HighestIndexFor(Library* library, const std::wstring& fileName,
                               const std::vector<std::wstring>& extraPaths) {
    std::optional<long long> highest;
    // Each store once, however many of the paths name it.
    std::vector<std::wstring> asked;
    const auto consider = [&highest, &asked](const std::wstring& path) {
        if (std::any_of(asked.begin(), asked.end(),
                        [&path](const std::wstring& other) { return SameStorePath(path, other); }))
            return;
        asked.push_back(path);
        if (const std::optional<long long> stored = HighestStoredIndex(path))
            highest = std::max(highest.value_or(0), *stored);
    };
    if (library) {
        consider(library->GetReadPath() + fileName);
        consider(library->GetWritePath() + fileName);
        // Items renumbered in memory hold indexes their stores do not show yet.
        library->ForEachItem([&highest, &fileName](LibraryItem* item) {
            auto* stored = dynamic_cast<DBLibraryItem*>(item);
            if (stored && stored->GetIndex() >= 0 &&
                Platform::SameTextIgnoringCase(stored->GetFileName(), fileName))
                highest = std::max<long long>(highest.value_or(-1), stored->GetIndex());
        });
    }
    for (const std::wstring& path : extraPaths)
        if (!path.empty()) consider(path);
    return highest;
}

int DBLibraryItem::FreeIndexFor(Library* library, const std::wstring& fileName,
                                const std::vector<std::wstring>& extraPaths) {
    const std::optional<long long> highest = HighestIndexFor(library, fileName, extraPaths);
    // -1 while nothing could be read.
    if (!highest || *highest < 0 || *highest >= INT_MAX) return -1;
    return int(*highest) + 1;
}

int DBLibraryItem::QueryFreeIndex(const std::wstring& path) {
    const std::optional<long long> highest = HighestStoredIndex(path);
    if (!highest || *highest >= INT_MAX) return -1;
    return int(*highest) + 1;
}

DBLibraryItem::StoreListing DBLibraryItem::ListStore(const std::wstring& path) {
    StoreListing listing;
    CppSQLite3DBEx db(true);
    if (path.empty() || !OpenStoreReadOnly(db, path)) {
        if (db.openResult() == CPPSQLITE_REFUSED)
            ContentReporter().report("The content store " + w_to_utf8(path) + " is not read: " + db.openError());
        return listing;
    }
    std::size_t unusable = 0;
    try {
        if (!db.tableExists("items")) return listing;
        bool rowIds = StoreHasRowIds(db);
        CppSQLite3Query query =
            db.execQuery(rowIds ? "SELECT item_index, typeof(item_index), rowid FROM items;"
                                : "SELECT item_index, typeof(item_index), NULL FROM items;");
        std::unordered_set<int> seen;
        // A column of the table named rowid hides the row ids: its values
        // name rows only when each names one.
        std::unordered_set<long long> rows;
        for (; !query.eof(); query.nextRow()) {
            if (rowIds && (query.fieldIsNull(2) || !rows.insert(query.getInt64Field(2)).second))
                rowIds = false;
            const std::optional<int> index = UsableItemIndex(query);
            if (!index) {
                ++unusable;
                continue;
            }
            const long long row = rowIds ? query.getInt64Field(2, -1) : -1;
            if (seen.insert(*index).second) {
                listing.indexes.push_back(*index);
                listing.indexRows.push_back(row);
            } else if (row >= 0) {
                listing.repeatedRows.push_back(row);
            } else {
                ++unusable;
            }
        }
        if (!rowIds) {
            unusable += listing.repeatedRows.size();
            listing.repeatedRows.clear();
            std::fill(listing.indexRows.begin(), listing.indexRows.end(), -1);
        }
    } catch (const CppSQLite3Exception& error) {
        // A damaged or locked store lists what it could; the library opens
        // with those items (or none).
        ReportStoreProblem(path, "is damaged or locked and was only partly read", error);
    }
    if (unusable > 0) ReportSkippedRows(path, unusable, "without a usable index; skipped");
    return listing;
}

std::vector<int> DBLibraryItem::RequestIndexes(const std::wstring& path) {
    return ListStore(path).indexes;
}

bool DBLibraryItem::NamedByRow(const std::wstring& path) const {
    return mRowId >= 0 && SameStorePath(path, mRowStore);
}

CppSQLite3Statement DBLibraryItem::SelectOwnRow(CppSQLite3DB& db, const std::wstring& path,
                                                const char* column) const {
    const bool byRow = NamedByRow(path);
    CppSQLite3Statement statement = db.compileStatement(
        (std::string("SELECT ") + SQLiteQuoteIdentifier(column) +
         (byRow ? " FROM items WHERE rowid=?;" : " FROM items WHERE item_index=?;"))
            .c_str());
    if (byRow)
        statement.bind(1, mRowId);
    else
        statement.bind(1, mIndex);
    return statement;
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

std::vector<DBLibraryItem*> DBLibraryItem::LoadAll(const std::vector<ListedItem>& items,
                                                   const std::wstring& listedPath,
                                                   const std::wstring& readFolder,
                                                   const std::wstring& writeFolder,
                                                   const std::wstring& fileName) {
    std::wstring path = readFolder + fileName;
    if (!StoreFileExists(path)) {
        for (const ListedItem& listed : items)
            listed.item->SetReadLocation(writeFolder);
        path = writeFolder + fileName;
    }
    // In the store they were listed from, items find their rows by row id
    // (which tells a row from another repeating its index); elsewhere by
    // index, the first row of each index only.
    std::map<long long, DBLibraryItem*> byRow;
    std::map<int, DBLibraryItem*> byIndex;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->row >= 0) byRow[it->row] = it->item;
        byIndex[it->item->mIndex] = it->item;
    }
    std::set<DBLibraryItem*> headerRead;
    const auto readStore = [&](const std::wstring& storePath) {
        CppSQLite3DBEx db(true);
        if (!OpenStoreReadOnly(db, storePath)) return;
        try {
            if (!db.tableExists("items")) return;
            const bool listed = SameStorePath(storePath, listedPath);
            const bool rowIds = listed && !byRow.empty() && StoreHasRowIds(db);
            CppSQLite3Query query = db.execQuery(
                rowIds
                    ? "SELECT item_index, typeof(item_index), header, preview, rowid FROM items;"
                    : "SELECT item_index, typeof(item_index), header, preview, NULL FROM items;");
            std::set<DBLibraryItem*> seen;
            for (; !query.eof(); query.nextRow()) {
                DBLibraryItem* item = nullptr;
                if (rowIds) {
                    const auto found = byRow.find(query.getInt64Field(4, -1));
                    if (found != byRow.end()) item = found->second;
                } else if (const std::optional<int> index = UsableItemIndex(query)) {
                    const auto found = byIndex.find(*index);
                    if (found != byIndex.end()) item = found->second;
                }
                if (!item || !seen.insert(item).second) continue;
                int length = 0;
                const unsigned char* header = query.getBlobField(2, length);
                if (!header || length <= 0 ||
                    !item->ApplyHeader(
                        std::string(reinterpret_cast<const char*>(header), std::size_t(length))))
                    continue;
                headerRead.insert(item);
                const unsigned char* preview = query.getBlobField(3, length);
                if (preview && length > 0)
                    item->SetIcon(preview, static_cast<unsigned long>(length));
            }
        } catch (const CppSQLite3Exception& error) {
            ReportStoreProblem(storePath, "is damaged or locked; some items were not read", error);
        }
    };
    readStore(path);
    if (!writeFolder.empty() && !SameStorePath(writeFolder + fileName, path))
        readStore(writeFolder + fileName);
    std::vector<DBLibraryItem*> unread;
    for (const ListedItem& listed : items)
        if (!headerRead.count(listed.item)) unread.push_back(listed.item);
    return unread;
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
            if (!db.tableExists("items")) return;
            CppSQLite3Statement headerStatement = SelectOwnRow(db, storePath, "header");
            CppSQLite3Query header = headerStatement.execQuery();
            int length = 0;
            const unsigned char* text = header.eof() ? nullptr : header.getBlobField(0, length);
            if (!text || length <= 0 ||
                !ApplyHeader(std::string(reinterpret_cast<const char*>(text), std::size_t(length))))
                return;
            CppSQLite3Statement statement = SelectOwnRow(db, storePath, "preview");
            CppSQLite3Query query = statement.execQuery();
            if (query.eof()) return;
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
                CppSQLite3Statement statement = SelectOwnRow(db, path, "data");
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

bool DBLibraryItem::GrowData(unsigned long extra) {
    try {
        mData.resize(mData.size() + extra, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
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

bool DBLibraryItem::Erase() { return EraseAll({this}) > 0; }

std::size_t DBLibraryItem::EraseAll(const std::vector<DBLibraryItem*>& items) {
    // The items by the store their rows are in, each store's in the order given.
    std::map<std::wstring, std::vector<DBLibraryItem*>> byStore;
    for (DBLibraryItem* item : items)
        if (item && item->mIndex != -1) byStore[item->GetWritePath() + item->GetFileName()].push_back(item);
    std::size_t erased = 0;
    for (const auto& [path, stored] : byStore) {
        if (!StoreFileExists(path)) continue;
        CppSQLite3DB db;
        db.open(w_to_utf8(path).c_str());
        if (!db.tableExists("items")) continue;
        CppSQLite3Transaction transaction(db);
        std::optional<CppSQLite3Statement> byIndex, byRow;
        std::size_t fromStore = 0;
        for (DBLibraryItem* item : stored) {
            const bool named = item->NamedByRow(path);
            std::optional<CppSQLite3Statement>& statement = named ? byRow : byIndex;
            if (!statement)
                statement = db.compileStatement(named ? "DELETE from items WHERE rowid=?;"
                                                      : "DELETE from items WHERE item_index=?;");
            if (named)
                statement->bind(1, item->mRowId);
            else
                statement->bind(1, item->mIndex);
            fromStore += std::size_t(statement->execDML());
        }
        byIndex.reset();
        byRow.reset();
        transaction.commit();
        erased += fromStore;
    }
    return erased;
}

std::vector<DBLibraryItem::DataStart> DBLibraryItem::ReadDataStarts(const std::vector<DBLibraryItem*>& items,
                                                                    std::size_t prefix) {
    std::vector<DataStart> starts(items.size());
    // The length as GetData counts it (the bytes SQLite gives for the value)
    // and the first ?1 bytes, without the whole value taken out; a value
    // stored as a blob (every one this program writes) is not converted.
    constexpr const char* kDataStart =
        "SELECT CASE typeof(data) WHEN 'blob' THEN length(data) ELSE length(CAST(data AS BLOB)) END, "
        "CASE typeof(data) WHEN 'blob' THEN substr(data, 1, ?1) ELSE substr(CAST(data AS BLOB), 1, ?1) END "
        "FROM items ";
    const int asked = int(std::min<std::size_t>(prefix, INT_MAX));
    // The stores asked so far, each opened once; none for a missing store or
    // one without the table (they hold no data).
    struct Store {
        CppSQLite3DBEx db{true};
        std::optional<CppSQLite3Statement> byIndex, byRow;
        bool failed = false;
    };
    std::map<std::wstring, std::unique_ptr<Store>> stores;
    const auto storeAt = [&](const std::wstring& path) -> Store* {
        auto found = stores.find(path);
        if (found != stores.end()) return found->second.get();
        auto store = std::make_unique<Store>();
        if (!StoreFileExists(path)) {
            store.reset();
        } else if (!store->db.open(w_to_utf8(path).c_str())) {
            store->failed = true;
        } else {
            try {
                if (!store->db.tableExists("items")) store.reset();
            } catch (const CppSQLite3Exception& error) {
                ReportStoreProblem(path, "is damaged or locked; items' data was not read", error);
                store->failed = true;
            }
        }
        return stores.emplace(path, std::move(store)).first->second.get();
    };
    // Whether the store at folder + the item's file name holds data for it,
    // as LoadData reads it; `unread` set when the store could not tell.
    const auto readFrom = [&](DBLibraryItem& item, const std::wstring& folder, DataStart& start, bool& unread) {
        if (folder.empty()) return false;
        const std::wstring path = folder + item.GetFileName();
        Store* store = storeAt(path);
        if (!store) return false;
        if (store->failed) {
            unread = true;
            return false;
        }
        try {
            const bool named = item.NamedByRow(path);
            std::optional<CppSQLite3Statement>& statement = named ? store->byRow : store->byIndex;
            if (!statement)
                statement = store->db.compileStatement(
                    (std::string(kDataStart) + (named ? "WHERE rowid=?2;" : "WHERE item_index=?2;")).c_str());
            statement->bind(1, asked);
            if (named)
                statement->bind(2, item.mRowId);
            else
                statement->bind(2, item.mIndex);
            CppSQLite3Query query = statement->execQuery();
            if (query.eof()) return false;
            const long long size = query.getInt64Field(0, 0);
            if (size <= 0) return false;
            int length = 0;
            const unsigned char* bytes = query.getBlobField(1, length);
            start.size = static_cast<unsigned long>(size);
            if (bytes && length > 0) start.bytes.assign(bytes, bytes + length);
            return true;
        } catch (const CppSQLite3Exception& error) {
            ReportStoreProblem(path, "is damaged or locked; items' data was not read", error);
            store->failed = true;
            unread = true;
            return false;
        }
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        DBLibraryItem* item = items[i];
        DataStart& start = starts[i];
        if (!item) continue;
        if (!item->mData.empty()) {
            start.size = static_cast<unsigned long>(item->mData.size());
            start.bytes.assign(item->mData.begin(),
                               item->mData.begin() + std::ptrdiff_t(std::min(prefix, item->mData.size())));
            continue;
        }
        bool unread = false;
        if (!readFrom(*item, item->GetWritePath(), start, unread) &&
            !readFrom(*item, item->GetReadPath(), start, unread))
            start.known = !unread;
    }
    return starts;
}

bool DBLibraryItem::IsLocked() {
    if (mIndex == -1) return false;
    const std::wstring read = GetReadPath();
    if (GetWritePath() == read) return false;
    const std::wstring path = read + GetFileName();
    if (!StoreFileExists(path)) return false;
    if (NamedByRow(path)) return true;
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
