// The record store: small records of bytes in one SQLite file, each addressed
// by a four-character type code and a 16-bit id or a name, one table per type,
// in the manner of a classic resource file; and the conversion of a classic
// resource file into such a store.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

#include <set>
#include <string>

class CppSQLite3DB;
class CppSQLite3DBEx;

// The header of one record as listed by SQLiteHelper::GetAllOstDefs. Sets of
// headers are ordered by id alone (signed), so a set holds one header per id.
struct OstRecordHeader {
    UInt32 type = 0;
    SInt16 id = 0;
    TKvoStringUTF8 name;

    bool operator<(const OstRecordHeader& other) const { return id < other.id; }
};

using OstRecordHeaderSet = std::set<OstRecordHeader>;

// One record store file. The file is opened once, at construction, read-only
// or read-write (a read-write open creates a missing file); every operation
// on a store that could not be opened, or on a type without a table, gives its
// "nothing there" result without touching the file. SQLite errors (a damaged
// file, a full disk, a duplicate id) leave the operations as
// CppSQLite3Exception. Handles passed in are only read; handles returned are
// new and belong to the caller.
class SQLiteHelper {
public:
    SQLiteHelper(const TKvoStringUTF8& path, bool readOnly);
    virtual ~SQLiteHelper();
    SQLiteHelper(const SQLiteHelper&) = delete;
    SQLiteHelper& operator=(const SQLiteHelper&) = delete;

    // Whether opening the file succeeded.
    bool IsOpen() const { return mOpen; }
    // The connection, for callers that group several operations in one
    // transaction; null when there is none.
    CppSQLite3DB* Connection() const;

    // A new handle with the record's bytes; null when there is no such
    // record or its data is absent or empty.
    Handle GetByOstAndId(UInt32 type, SInt16 id);
    Handle GetByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    bool RecordExistsByOstAndId(UInt32 type, SInt16 id);
    bool RecordExistsByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    // The id of the first record of that name; -1 when there is none.
    int IdByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    // The next free id of the type: one above the largest id, 1 for a type
    // without records; once that passes 32767, the smallest unused id from 1.
    // Throws CppSQLite3Exception (SQLITE_FULL) when ids 1 to 32767 are all
    // taken. 1 when the store is not open.
    int GetUniquId(UInt32 type);
    // Adds a record (creating the type's table when missing); true when a
    // record of the id exists afterwards. A null handle or one whose block is
    // gone stores no data. An id already present throws.
    bool AddWithDefinedId(Handle data, UInt32 type, SInt16 id, const TKvoStringUTF8& name);
    // Adds a record under the next free id.
    bool AddWithUniquId(Handle data, UInt32 type, const TKvoStringUTF8& name);
    // True when no record with the id (name) remains.
    bool DeleteByOstAndId(UInt32 type, SInt16 id);
    bool DeleteByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    // Drops the type's table; true when it no longer exists.
    bool DeleteAllByOst(UInt32 type);
    // The headers of every record of the type.
    OstRecordHeaderSet GetAllOstDefs(UInt32 type);

    // The table name of a type code: its four characters (system encoding,
    // ending early at a zero byte), "_", then "l" or "C" for each of the four
    // bytes (above '_' as a signed byte, or not), spaces turned into "_".
    // 'ThSz' gives "ThSz_ClCl".
    static TKvoStringUTF8 OstToStr(UInt32 type);

    // Turns the classic resource file at source into a new record store at
    // destination (an existing file there is replaced). True when the source
    // held at least one resource type. A destination naming the source file
    // itself gives false with nothing changed.
    static bool ConvertRsrcToSqlite(const TKvoStringUTF8& source, const TKvoStringUTF8& destination);

private:
    // Whether the connection is open and the type's table exists; the table
    // name (quoted for statements) is set either way.
    bool HasTable(UInt32 type, std::string& quotedTable);
    // The statement that creates a type's table.
    static std::string CreateTableSQL(const std::string& quotedTable);

    CppSQLite3DBEx* mDB = nullptr;
    bool mOpen = false;
};
