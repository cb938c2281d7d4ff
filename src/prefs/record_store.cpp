// The record store over one SQLite file: table names from type codes, reading,
// adding, listing and deleting records, and choosing the next free id.
#include "prefs/record_store.h"

#include "platform/classic/memory.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/text_encoding.h"
#include "prefs/sqlite_wrapper.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace Platform = Zantiq::Orvella::Platform;

namespace {

constexpr long long kFirstFreeId = 1;
constexpr long long kLastId = 32767;

// The type code for messages: its characters in quotes when printable ASCII,
// else its value in hexadecimal.
std::string typeText(UInt32 type) {
    char text[16];
    bool printable = true;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned byte = (type >> shift) & 0xFF;
        if (byte < 0x20 || byte > 0x7E) printable = false;
    }
    if (printable)
        std::snprintf(text, sizeof text, "'%c%c%c%c'", char(type >> 24), char(type >> 16),
                      char(type >> 8), char(type));
    else
        std::snprintf(text, sizeof text, "0x%08X", unsigned(type));
    return text;
}

// Binds a name as its UTF-8 bytes in a BLOB (never as TEXT: stored names are
// BLOBs, and a TEXT value never equals a BLOB).
void bindName(CppSQLite3Statement& statement, int param, const std::string& utf8) {
    static const unsigned char empty = 0;
    if (utf8.size() > size_t(INT_MAX)) throw CppSQLite3Exception(SQLITE_TOOBIG, "Record name too long");
    statement.bind(param, utf8.empty() ? &empty : reinterpret_cast<const unsigned char*>(utf8.data()),
                   int(utf8.size()));
}

// Binds a handle's bytes as a BLOB: NULL for no handle or a block that is
// gone, an empty BLOB for an empty block.
void bindData(CppSQLite3Statement& statement, int param, Handle data) {
    if (!data || !*data) {
        statement.bindNull(param);
        return;
    }
    const Size size = GetHandleSize(data);
    if (size < 0 || size > Size(INT_MAX)) throw CppSQLite3Exception(SQLITE_TOOBIG, "Record data too large");
    statement.bind(param, reinterpret_cast<const unsigned char*>(*data), int(size));
}

// A new handle with the first row's record_data; null when there is no row,
// the data is NULL or empty, or no memory is left.
Handle firstRowData(CppSQLite3Query& query) {
    if (query.eof()) return nullptr;
    int length = 0;
    const unsigned char* bytes = query.getBlobField("record_data", length);
    if (length < 1 || !bytes) return nullptr;
    Handle copy = NewHandle(length);
    if (!copy) return nullptr;
    std::memcpy(*copy, bytes, size_t(length));
    return copy;
}

// The next free id of a table from its largest id: that plus one while it is
// a 16-bit id; past 32767 the smallest id from 1 that no record uses.
int nextFreeId(CppSQLite3DB& db, const std::string& quotedTable, UInt32 type) {
    CppSQLite3Table table = db.getTable(("SELECT MAX(record_id) FROM " + quotedTable + " ;").c_str());
    long long largest = kFirstFreeId - 1;
    if (table.numRows() == 1) {
        table.setRow(0);
        largest = table.getInt64Field(0, largest);
    }
    // Compared before adding, so that a largest id at the end of the 64-bit
    // range written by something else cannot overflow.
    if (largest >= SHRT_MIN - 1 && largest < kLastId) return int(largest + 1);

    // The largest id is the last one: look for a gap from 1 up instead of
    // wrapping round to -32768, which would collide sooner or later.
    CppSQLite3Statement used = db.compileStatement(
        ("SELECT record_id FROM " + quotedTable + " WHERE record_id BETWEEN ? AND ? ORDER BY record_id;")
            .c_str());
    used.bind(1, int(kFirstFreeId));
    used.bind(2, int(kLastId));
    long long candidate = kFirstFreeId;
    for (CppSQLite3Query query = used.execQuery(); !query.eof() && candidate <= kLastId; query.nextRow()) {
        const long long id = query.getInt64Field(0, 0);
        if (id == candidate)
            ++candidate;
        else if (id > candidate)
            break;
    }
    if (candidate <= kLastId) return int(candidate);
    throw CppSQLite3Exception(SQLITE_FULL,
                              "No free record id left for type " + typeText(type) + " (ids 1 to 32767 are in use)");
}

} // namespace

// ---- table names ----

TKvoStringUTF8 SQLiteHelper::OstToStr(UInt32 type) {
    // The characters, most significant byte first, up to a zero byte, taken
    // in the system encoding.
    std::u16string units;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char byte = (unsigned char)(type >> shift);
        if (byte == 0) break;
        units += KvoSystemByteToUnit(byte);
    }
    units += u'_';
    // One letter per byte: lower case ("l") above '_' as a signed byte, so
    // that codes differing in case only get names that differ regardless of
    // case.
    for (int shift = 24; shift >= 0; shift -= 8)
        units += SInt8(type >> shift) > 0x5F ? u'l' : u'C';
    for (char16_t& unit : units)
        if (unit == u' ') unit = u'_';
    std::string utf8;
    KvoUTF16ToUTF8(units.data(), units.size(), utf8);
    TKvoStringUTF8 name;
    name.FromUTF8(utf8.c_str());
    return name;
}

std::string SQLiteHelper::CreateTableSQL(const std::string& quotedTable) {
    return "CREATE TABLE " + quotedTable +
           "( record_id DECIMAL PRIMARY KEY, record_name VARCHAR(256), record_data BLOB );";
}

// ---- connection ----

SQLiteHelper::SQLiteHelper(const TKvoStringUTF8& path, bool readOnly) : mDB(new CppSQLite3DBEx(readOnly)) {
    const std::string utf8 = Platform::Utf8Bytes(path);
    mOpen = !utf8.empty() && mDB->open(utf8.c_str());
}

SQLiteHelper::~SQLiteHelper() {
    mDB->close();
    delete mDB;
}

CppSQLite3DB* SQLiteHelper::Connection() const {
    return mOpen ? mDB : nullptr;
}

bool SQLiteHelper::HasTable(UInt32 type, std::string& quotedTable) {
    const std::string table = Platform::Utf8Bytes(OstToStr(type));
    quotedTable = SQLiteQuoteIdentifier(table);
    return mDB && mOpen && mDB->tableExists(table.c_str());
}

// ---- reading ----

Handle SQLiteHelper::GetByOstAndId(UInt32 type, SInt16 id) {
    std::string table;
    if (!HasTable(type, table)) return nullptr;
    CppSQLite3Statement statement =
        mDB->compileStatement(("SELECT record_data FROM " + table + " WHERE record_id=?;").c_str());
    statement.bind(1, int(id));
    CppSQLite3Query query = statement.execQuery();
    return firstRowData(query);
}

Handle SQLiteHelper::GetByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    std::string table;
    if (!HasTable(type, table)) return nullptr;
    CppSQLite3Statement statement =
        mDB->compileStatement(("SELECT record_data FROM " + table + " WHERE record_name=?;").c_str());
    bindName(statement, 1, Platform::Utf8Bytes(name));
    CppSQLite3Query query = statement.execQuery();
    return firstRowData(query);
}

bool SQLiteHelper::RecordExistsByOstAndId(UInt32 type, SInt16 id) {
    std::string table;
    if (!HasTable(type, table)) return false;
    CppSQLite3Statement statement =
        mDB->compileStatement(("SELECT record_id FROM " + table + " WHERE record_id=?;").c_str());
    statement.bind(1, int(id));
    return !statement.execQuery().eof();
}

bool SQLiteHelper::RecordExistsByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    std::string table;
    if (!HasTable(type, table)) return false;
    CppSQLite3Statement statement =
        mDB->compileStatement(("SELECT record_id FROM " + table + " WHERE record_name=?;").c_str());
    bindName(statement, 1, Platform::Utf8Bytes(name));
    return !statement.execQuery().eof();
}

int SQLiteHelper::IdByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    std::string table;
    if (!HasTable(type, table)) return -1;
    CppSQLite3Statement statement =
        mDB->compileStatement(("SELECT record_id FROM " + table + " WHERE record_name=?;").c_str());
    bindName(statement, 1, Platform::Utf8Bytes(name));
    CppSQLite3Query query = statement.execQuery();
    return query.eof() ? -1 : query.getIntField("record_id", 0);
}

int SQLiteHelper::GetUniquId(UInt32 type) {
    std::string table;
    if (!HasTable(type, table)) return int(kFirstFreeId);
    return nextFreeId(*mDB, table, type);
}

OstRecordHeaderSet SQLiteHelper::GetAllOstDefs(UInt32 type) {
    OstRecordHeaderSet headers;
    std::string table;
    if (!HasTable(type, table)) return headers;
    CppSQLite3Statement statement =
        mDB->compileStatement(("SELECT record_id, record_name FROM " + table + ";").c_str());
    for (CppSQLite3Query query = statement.execQuery(); !query.eof(); query.nextRow()) {
        OstRecordHeader header;
        header.type = type;
        header.name.FromUTF8(query.getStringField("record_name", ""));
        header.id = SInt16(query.getIntField("record_id", 0));
        headers.insert(std::move(header)); // a later row with the same id is dropped
    }
    return headers;
}

// ---- writing ----

bool SQLiteHelper::AddWithDefinedId(Handle data, UInt32 type, SInt16 id, const TKvoStringUTF8& name) {
    if (!mDB || !mOpen) return false;
    const std::string table = Platform::Utf8Bytes(OstToStr(type));
    const std::string quoted = SQLiteQuoteIdentifier(table);
    {
        // The new table and the record arrive together or not at all.
        CppSQLite3Transaction transaction(*mDB);
        if (!mDB->tableExists(table.c_str())) mDB->execDML(CreateTableSQL(quoted).c_str());
        if (mDB->tableExists(table.c_str())) {
            CppSQLite3Statement insert =
                mDB->compileStatement(("INSERT INTO " + quoted + " VALUES( ?, ?, ? )").c_str());
            insert.bind(1, int(id));
            bindName(insert, 2, Platform::Utf8Bytes(name));
            bindData(insert, 3, data);
            insert.execDML();
        }
        transaction.commit();
    }
    return RecordExistsByOstAndId(type, id);
}

bool SQLiteHelper::AddWithUniquId(Handle data, UInt32 type, const TKvoStringUTF8& name) {
    if (!mDB || !mOpen) return false;
    // Choosing the id and adding under it form one write, so that another
    // connection cannot take the id in between.
    CppSQLite3Transaction transaction(*mDB);
    const bool added = AddWithDefinedId(data, type, SInt16(GetUniquId(type)), name);
    transaction.commit();
    return added;
}

bool SQLiteHelper::DeleteByOstAndId(UInt32 type, SInt16 id) {
    std::string table;
    if (!HasTable(type, table)) return true;
    CppSQLite3Statement statement =
        mDB->compileStatement(("DELETE FROM " + table + " WHERE record_id=?;").c_str());
    statement.bind(1, int(id));
    statement.execDML();
    return !RecordExistsByOstAndId(type, id);
}

bool SQLiteHelper::DeleteByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    std::string table;
    if (!HasTable(type, table)) return true;
    CppSQLite3Statement statement =
        mDB->compileStatement(("DELETE FROM " + table + " WHERE record_name=?;").c_str());
    bindName(statement, 1, Platform::Utf8Bytes(name));
    statement.execDML();
    return !RecordExistsByOstAndName(type, name);
}

bool SQLiteHelper::DeleteAllByOst(UInt32 type) {
    std::string table;
    if (!HasTable(type, table)) return true;
    mDB->execDML(("DROP TABLE " + table + " ;").c_str());
    return !mDB->tableExists(Platform::Utf8Bytes(OstToStr(type)).c_str());
}
