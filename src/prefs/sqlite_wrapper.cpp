// The SQLite wrapper: connections, statements, queries, result tables and
// scoped transactions over the SQLite C interface, every failure turned into
// a CppSQLite3Exception carrying SQLite's code and message.
#include "prefs/sqlite_wrapper.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace {

[[noreturn]] void throwError(int code, const std::string& message) {
    throw CppSQLite3Exception(code, message);
}

// SQLite's message for the connection (the generic text of the code when
// there is no connection).
[[noreturn]] void throwFromDB(sqlite3* db, int code) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throwError(code, message ? message : "unknown SQLite error");
}

// A decimal integer as atoi reads it, without its overflow: leading blanks,
// a sign, then digits; anything else ends the number. A number beyond the
// 64-bit range gives the nearest end of the range.
long long leadingInteger(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    // The magnitude is gathered unsigned, up to that of the range's end.
    const unsigned long long limit =
        negative ? 9'223'372'036'854'775'808ULL : 9'223'372'036'854'775'807ULL;
    unsigned long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned digit = unsigned(*text - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) return static_cast<long long>(magnitude);
    return magnitude == limit ? -9'223'372'036'854'775'807LL - 1
                              : -static_cast<long long>(magnitude);
}

int clampToInt(long long value) {
    if (value > 2147483647LL) return 2147483647;
    if (value < -2147483647LL - 1) return -2147483647 - 1;
    return int(value);
}

} // namespace

// ---- exception ----

namespace {

// The name of a result code in the exception's text; codes SQLite does not
// name as primary results read UNKNOWN_ERROR.
const char* errorCodeAsString(int code) {
    static const char* const kNames[] = {
        "SQLITE_OK",       "SQLITE_ERROR",    "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
        "SQLITE_BUSY",     "SQLITE_LOCKED",   "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
        "SQLITE_IOERR",    "SQLITE_CORRUPT",  "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
        "SQLITE_PROTOCOL", "SQLITE_EMPTY",    "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",   "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
        "SQLITE_RANGE",
    };
    if (code >= 0 && code < int(sizeof kNames / sizeof kNames[0])) return kNames[code];
    switch (code) {
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
    case CPPSQLITE_ERROR: return "CPPSQLITE_ERROR";
    case CPPSQLITE_REFUSED: return "CPPSQLITE_REFUSED";
    default: return "UNKNOWN_ERROR";
    }
}

} // namespace

// The text is "<code name>[<code>]: <message>".
CppSQLite3Exception::CppSQLite3Exception(int code, std::string message)
    : mCode(code),
      mMessage(std::string(errorCodeAsString(code)) + "[" + std::to_string(code) + "]: " + message) {}

std::string SQLiteQuoteIdentifier(const std::string& name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// ---- query ----

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownsStatement)
    : mDB(db), mStmt(stmt), mEof(eof), mOwnsStatement(ownsStatement) {}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : mDB(std::exchange(other.mDB, nullptr)), mStmt(std::exchange(other.mStmt, nullptr)),
      mEof(std::exchange(other.mEof, true)), mOwnsStatement(std::exchange(other.mOwnsStatement, false)) {}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this != &other) {
        release();
        mDB = std::exchange(other.mDB, nullptr);
        mStmt = std::exchange(other.mStmt, nullptr);
        mEof = std::exchange(other.mEof, true);
        mOwnsStatement = std::exchange(other.mOwnsStatement, false);
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
    release();
}

void CppSQLite3Query::release() noexcept {
    if (!mStmt) return;
    if (mOwnsStatement)
        sqlite3_finalize(mStmt);
    else
        sqlite3_reset(mStmt);
    mStmt = nullptr;
    mEof = true;
}

void CppSQLite3Query::nextRow() {
    if (!mStmt) throwError(CPPSQLITE_ERROR, "Null query");
    if (mEof) return;
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW) return;
    mEof = true;
    if (rc == SQLITE_DONE) return;
    const int code = sqlite3_reset(mStmt);
    throwFromDB(mDB, code != SQLITE_OK ? code : rc);
}

int CppSQLite3Query::numFields() const {
    return mStmt ? sqlite3_column_count(mStmt) : 0;
}

int CppSQLite3Query::fieldIndex(const char* name) const {
    if (mStmt && name) {
        const int count = sqlite3_column_count(mStmt);
        for (int i = 0; i < count; ++i) {
            const char* column = sqlite3_column_name(mStmt, i);
            if (column && std::strcmp(column, name) == 0) return i;
        }
    }
    throwError(CPPSQLITE_ERROR, std::string("Invalid field name requested: ") + (name ? name : ""));
}

void CppSQLite3Query::checkRow(int field) const {
    if (!mStmt || mEof) throwError(CPPSQLITE_ERROR, "No current row");
    if (field < 0 || field >= sqlite3_column_count(mStmt))
        throwError(CPPSQLITE_ERROR, "Invalid field index requested");
}

bool CppSQLite3Query::fieldIsNull(int field) const {
    checkRow(field);
    return sqlite3_column_type(mStmt, field) == SQLITE_NULL;
}

int CppSQLite3Query::getIntField(int field, int nullValue) const {
    return clampToInt(getInt64Field(field, nullValue));
}

int CppSQLite3Query::getIntField(const char* name, int nullValue) const {
    return getIntField(fieldIndex(name), nullValue);
}

long long CppSQLite3Query::getInt64Field(int field, long long nullValue) const {
    if (fieldIsNull(field)) return nullValue;
    return sqlite3_column_int64(mStmt, field);
}

const char* CppSQLite3Query::getStringField(int field, const char* nullValue) const {
    if (fieldIsNull(field)) return nullValue;
    const unsigned char* text = sqlite3_column_text(mStmt, field);
    if (!text) throwFromDB(mDB, SQLITE_NOMEM);
    return reinterpret_cast<const char*>(text);
}

const char* CppSQLite3Query::getStringField(const char* name, const char* nullValue) const {
    return getStringField(fieldIndex(name), nullValue);
}

const unsigned char* CppSQLite3Query::getBlobField(int field, int& length) const {
    length = 0;
    if (fieldIsNull(field)) return nullptr;
    const void* bytes = sqlite3_column_blob(mStmt, field);
    const int count = sqlite3_column_bytes(mStmt, field);
    if (!bytes && count > 0) throwFromDB(mDB, SQLITE_NOMEM);
    length = count;
    return static_cast<const unsigned char*>(bytes);
}

const unsigned char* CppSQLite3Query::getBlobField(const char* name, int& length) const {
    return getBlobField(fieldIndex(name), length);
}

// ---- table ----

void CppSQLite3Table::setRow(int row) {
    if (row < 0 || row >= numRows()) throwError(CPPSQLITE_ERROR, "Invalid row index requested");
    mCurrent = row;
}

const std::optional<std::string>& CppSQLite3Table::cell(int field) const {
    if (mRows.empty()) throwError(CPPSQLITE_ERROR, "No current row");
    if (field < 0 || field >= numFields()) throwError(CPPSQLITE_ERROR, "Invalid field index requested");
    return mRows[size_t(mCurrent)][size_t(field)];
}

bool CppSQLite3Table::fieldIsNull(int field) const {
    return !cell(field).has_value();
}

const char* CppSQLite3Table::fieldName(int field) const {
    if (field < 0 || field >= numFields()) throwError(CPPSQLITE_ERROR, "Invalid field index requested");
    return mColumns[size_t(field)].c_str();
}

int CppSQLite3Table::getIntField(int field, int nullValue) const {
    return clampToInt(getInt64Field(field, nullValue));
}

long long CppSQLite3Table::getInt64Field(int field, long long nullValue) const {
    const auto& value = cell(field);
    return value ? leadingInteger(value->c_str()) : nullValue;
}

const char* CppSQLite3Table::getStringField(int field, const char* nullValue) const {
    const auto& value = cell(field);
    return value ? value->c_str() : nullValue;
}

// ---- statement ----

CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt) : mDB(db), mStmt(stmt) {}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
    : mDB(std::exchange(other.mDB, nullptr)), mStmt(std::exchange(other.mStmt, nullptr)) {}

CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept {
    if (this != &other) {
        if (mStmt) sqlite3_finalize(mStmt);
        mDB = std::exchange(other.mDB, nullptr);
        mStmt = std::exchange(other.mStmt, nullptr);
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement() {
    if (mStmt) sqlite3_finalize(mStmt);
}

void CppSQLite3Statement::checkStatement() const {
    if (!mDB) throwError(CPPSQLITE_ERROR, "Database not open");
    if (!mStmt) throwError(CPPSQLITE_ERROR, "Null Virtual Machine pointer");
}

void CppSQLite3Statement::checkBind(int rc) const {
    if (rc != SQLITE_OK) throwFromDB(mDB, rc);
}

void CppSQLite3Statement::bind(int param, int value) {
    checkStatement();
    checkBind(sqlite3_bind_int(mStmt, param, value));
}

void CppSQLite3Statement::bind(int param, long long value) {
    checkStatement();
    checkBind(sqlite3_bind_int64(mStmt, param, value));
}

void CppSQLite3Statement::bind(int param, const char* text) {
    checkStatement();
    checkBind(text ? sqlite3_bind_text(mStmt, param, text, -1, SQLITE_TRANSIENT)
                   : sqlite3_bind_null(mStmt, param));
}

void CppSQLite3Statement::bind(int param, const unsigned char* bytes, int length) {
    checkStatement();
    if (length < 0) throwError(SQLITE_RANGE, "Negative BLOB length");
    if (!bytes) {
        checkBind(sqlite3_bind_null(mStmt, param));
        return;
    }
    // sqlite3_bind_blob binds NULL for a null pointer only; an empty block
    // must stay an empty BLOB.
    checkBind(length == 0 ? sqlite3_bind_zeroblob(mStmt, param, 0)
                          : sqlite3_bind_blob(mStmt, param, bytes, length, SQLITE_TRANSIENT));
}

void CppSQLite3Statement::bindNull(int param) {
    checkStatement();
    checkBind(sqlite3_bind_null(mStmt, param));
}

int CppSQLite3Statement::execDML() {
    checkStatement();
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        const int changes = sqlite3_changes(mDB);
        const int reset = sqlite3_reset(mStmt);
        if (reset != SQLITE_OK) throwFromDB(mDB, reset);
        return changes;
    }
    const int reset = sqlite3_reset(mStmt);
    throwFromDB(mDB, reset != SQLITE_OK ? reset : rc);
}

CppSQLite3Query CppSQLite3Statement::execQuery() {
    checkStatement();
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_DONE) return CppSQLite3Query(mDB, mStmt, true, false);
    if (rc == SQLITE_ROW) return CppSQLite3Query(mDB, mStmt, false, false);
    const int reset = sqlite3_reset(mStmt);
    throwFromDB(mDB, reset != SQLITE_OK ? reset : rc);
}

void CppSQLite3Statement::reset() {
    if (!mStmt) return;
    const int rc = sqlite3_reset(mStmt);
    if (rc != SQLITE_OK) throwFromDB(mDB, rc);
}

void CppSQLite3Statement::finalize() {
    if (!mStmt) return;
    const int rc = sqlite3_finalize(mStmt);
    mStmt = nullptr;
    if (rc != SQLITE_OK) throwFromDB(mDB, rc);
}

// ---- a file from outside ----

namespace {

// Makes the connection treat its file as data: triggers and views are off,
// CHECK constraints are not evaluated (the program's tables have none),
// functions named in the schema must be harmless ones, extensions cannot be
// loaded, and no statement can write the schema or pages around SQLite.
// SQLite's result when a setting could not be made.
int MakeConnectionSafe(sqlite3* db) {
    static const struct {
        int option;
        int value;
    } kSettings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& setting : kSettings) {
        int now = -1;
        const int rc = sqlite3_db_config(db, setting.option, setting.value, &now);
        if (rc != SQLITE_OK) return rc;
        if (now != setting.value) return SQLITE_ERROR;
    }
    return sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON;", nullptr, nullptr, nullptr);
}

// The text of the first column of the query's first row; "" without a row,
// nothing when the query fails.
std::optional<std::string> FirstText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::optional<std::string> text;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            const unsigned char* first = rc == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
            text = first ? reinterpret_cast<const char*>(first) : "";
        }
    }
    sqlite3_finalize(stmt);
    return text;
}

// ASCII letters equal whatever their case, as SQLite's LIKE compares them;
// other bytes equal only themselves.
bool SameLetter(char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}
bool StartsWithLike(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (!*text || !SameLetter(*text, *prefix)) return false;
    return true;
}
bool ContainsLike(const char* text, const char* part) {
    for (; *text; ++text)
        if (StartsWithLike(text, part)) return true;
    return false;
}
// A column's value compared with a text as SQLite's = compares them: only a
// text of the same bytes is equal.
bool TextIs(sqlite3_stmt* stmt, int column, const char* text) {
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return false;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int length = sqlite3_column_bytes(stmt, column);
    return bytes && std::size_t(length) == std::strlen(text) && std::memcmp(bytes, text, std::size_t(length)) == 0;
}
// A column's value as LIKE and || read it: its text, null for NULL.
const char* TextOf(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return nullptr;
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
}

// What the schema's list shows, read in one pass over it: the first object
// that needs no more than the list to be refused (a trigger, a view or a
// virtual table, with its words: "trigger \"grow\""; "" when there is none
// or its name is NULL), and whether any object's definition could compute values (an index
// made by CREATE INDEX, one with SQL text, or a table whose text holds "AS")
// or its name could stand for one of the pragma functions the closer look
// asks. Nothing when the list cannot be read.
struct SchemaList {
    std::string listed;
    bool asksFurther = false;
};
std::optional<SchemaList> ReadSchemaList(sqlite3* db, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master;", -1, &stmt, nullptr);
    std::optional<SchemaList> list;
    if (rc == SQLITE_OK) {
        SchemaList read;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const char* sql = TextOf(stmt, 3);
            const bool table = TextIs(stmt, 0, "table");
            if (TextIs(stmt, 0, "trigger") || TextIs(stmt, 0, "view") ||
                (table && sql && StartsWithLike(sql, "CREATE VIRTUAL TABLE"))) {
                const char* name = TextOf(stmt, 1);
                const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                read.listed = name ? std::string(table ? "virtual table" : type) + " \"" + name + "\"" : "";
                // The closer look is not spared once the list was not read through.
                read.asksFurther = true;
                rc = SQLITE_DONE;
                break;
            }
            const char* name = TextOf(stmt, 1);
            const char* tableName = TextOf(stmt, 2);
            if ((TextIs(stmt, 0, "index") && sql) || (table && sql && ContainsLike(sql, "as")) ||
                (name && StartsWithLike(name, "pragma_")) || (tableName && StartsWithLike(tableName, "pragma_")))
                read.asksFurther = true;
        }
        if (rc == SQLITE_DONE) list = std::move(read);
    }
    sqlite3_finalize(stmt);
    return list;
}

// Why the file is refused, in the user's words ("the file holds the trigger
// "grow", ..."): its schema holds something that would run SQL of the file's
// own when the file is read or written. "" when nothing does. A schema that
// cannot be read at all (a file that is no database) or not now (locked)
// says nothing: its statements fail later, as they would have, and nothing
// of it could run on the connection anyway.
std::string SchemaRefusal(sqlite3* db) {
    // The schema's list names the first trigger, view or virtual table.
    // Only an index made by CREATE INDEX (one with SQL text) can compute,
    // and only a table whose text holds "AS" can have a computed column: the
    // query that looks closer at those (the first such object, with its
    // words) runs only when the list holds one, so the program's own files,
    // which hold none, are not asked further.
    static const char* const kCloserLook =
        "SELECT 'index \"' || m.name || '\"' FROM sqlite_master AS m, pragma_index_xinfo(m.name) AS c "
        "WHERE m.type = 'index' AND m.sql IS NOT NULL AND c.cid = -2 "
        "UNION ALL SELECT 'index \"' || m.name || '\"' FROM sqlite_master AS m, "
        "pragma_index_list(m.tbl_name) AS l "
        "WHERE m.type = 'index' AND m.sql IS NOT NULL AND l.name = m.name AND l.partial "
        "UNION ALL SELECT 'computed column in the table \"' || m.name || '\"' FROM sqlite_master AS m, "
        "pragma_table_xinfo(m.name) AS c WHERE m.type = 'table' AND m.sql LIKE '%as%' AND c.hidden IN (2, 3) "
        "LIMIT 1;";
    const auto words = [](const std::string& found) {
        return "the file holds " + std::string(found.rfind("computed", 0) == 0 ? "a " : "the ") + found +
               ", SQL of its own that this program does not run";
    };
    int rc = SQLITE_OK;
    const std::optional<SchemaList> list = ReadSchemaList(db, rc);
    if (!list) return {};
    if (!list->listed.empty()) return words(list->listed);
    if (!list->asksFurther) return {};
    const std::optional<std::string> found = FirstText(db, kCloserLook, rc);
    const int primary = rc & 0xFF;
    if (!found && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)) return {};
    // Once the schema has been read, one that cannot be examined is not
    // one this program made.
    if (!found) return "the file's schema cannot be examined";
    if (found->empty()) return {};
    return words(*found);
}

} // namespace

// ---- connection ----

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB() {
    close();
}

int CppSQLite3DB::openWithFlags(const char* path, int flags) {
    close();
    sqlite3* db = nullptr;
    mOpenResult = sqlite3_open_v2(path ? path : "", &db, flags, nullptr);
    mOpenError.clear();
    if (mOpenResult != SQLITE_OK) {
        mOpenError = db ? sqlite3_errmsg(db) : sqlite3_errstr(mOpenResult);
        sqlite3_close(db); // a handle is returned even on failure
        return mOpenResult;
    }
    sqlite3_busy_timeout(db, mBusyTimeoutMs);
    if (const int rc = MakeConnectionSafe(db); rc != SQLITE_OK) {
        mOpenResult = rc;
        mOpenError = std::string("the file cannot be opened safely: ") + sqlite3_errstr(rc);
        sqlite3_close(db);
        return mOpenResult;
    }
    if (std::string refusal = SchemaRefusal(db); !refusal.empty()) {
        mOpenResult = CPPSQLITE_REFUSED;
        mOpenError = std::move(refusal);
        sqlite3_close(db);
        return mOpenResult;
    }
    mDB = db;
    return SQLITE_OK;
}

bool CppSQLite3DB::open(const char* path) {
    const int rc = openWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc != SQLITE_OK) throwError(rc, mOpenError);
    return true;
}

int CppSQLite3DB::close() {
    if (!mDB) return SQLITE_OK;
    // Statements still alive are the caller's fault; close_v2 defers the
    // release until they are finalised instead of leaving the file open.
    const int rc = sqlite3_close_v2(mDB);
    mDB = nullptr;
    return rc;
}

void CppSQLite3DB::checkDB() const {
    if (!mDB) throwError(CPPSQLITE_ERROR, "Database not open");
}

bool CppSQLite3DB::tableExists(const char* table) {
    CppSQLite3Statement statement =
        compileStatement("select count(*) from sqlite_master where type='table' and name=?;");
    statement.bind(1, table ? table : "");
    CppSQLite3Query query = statement.execQuery();
    return !query.eof() && query.getIntField(0, 0) > 0;
}

int CppSQLite3DB::execDML(const char* sql) {
    checkDB();
    // Runs every statement of the text in turn, as sqlite3_exec would.
    const char* tail = sql ? sql : "";
    int changes = 0;
    while (*tail) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(mDB, tail, -1, &stmt, &next);
        if (rc != SQLITE_OK) throwFromDB(mDB, rc);
        if (!stmt) break; // only blanks or comments remain
        CppSQLite3Statement statement(mDB, stmt);
        changes = statement.execDML();
        tail = next;
    }
    return changes;
}

CppSQLite3Query CppSQLite3DB::execQuery(const char* sql) {
    CppSQLite3Statement statement = compileStatement(sql);
    CppSQLite3Query query = statement.execQuery();
    // The query takes the statement over and finalises it.
    query.mOwnsStatement = true;
    statement.mStmt = nullptr;
    return query;
}

CppSQLite3Table CppSQLite3DB::getTable(const char* sql) {
    CppSQLite3Statement statement = compileStatement(sql);
    CppSQLite3Table table;
    const int columns = sqlite3_column_count(statement.mStmt);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement.mStmt, i);
        table.mColumns.emplace_back(name ? name : "");
    }
    for (CppSQLite3Query query = statement.execQuery(); !query.eof(); query.nextRow()) {
        std::vector<std::optional<std::string>> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i)
            if (query.fieldIsNull(i))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(query.getStringField(i));
        table.mRows.push_back(std::move(row));
    }
    return table;
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const char* sql) {
    checkDB();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(mDB, sql ? sql : "", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) throwFromDB(mDB, rc);
    if (!stmt) throwError(SQLITE_MISUSE, "Empty SQL statement");
    return CppSQLite3Statement(mDB, stmt);
}

void CppSQLite3DB::setBusyTimeout(int milliseconds) {
    mBusyTimeoutMs = milliseconds;
    if (mDB) sqlite3_busy_timeout(mDB, mBusyTimeoutMs);
}

bool CppSQLite3DB::inTransaction() const {
    return mDB && sqlite3_get_autocommit(mDB) == 0;
}

CppSQLite3DBEx::CppSQLite3DBEx(bool readOnly) : mReadOnly(readOnly) {}

bool CppSQLite3DBEx::open(const char* path) {
    const int flags = mReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return openWithFlags(path, flags) == SQLITE_OK;
}

// ---- transaction ----

CppSQLite3Transaction::CppSQLite3Transaction(CppSQLite3DB& db) : mDB(db), mNested(db.inTransaction()) {
    // A write scope takes the write lock at once, so that two connections
    // never both read first and then deadlock on the upgrade.
    mDB.execDML(mNested ? "SAVEPOINT orvella_scope;" : "BEGIN IMMEDIATE;");
}

CppSQLite3Transaction::~CppSQLite3Transaction() {
    if (mDone) return;
    try {
        if (mNested) {
            // The outer transaction may already have been undone by SQLite
            // after an I/O or memory error.
            if (mDB.inTransaction()) mDB.execDML("ROLLBACK TO orvella_scope; RELEASE orvella_scope;");
        } else if (mDB.inTransaction()) {
            mDB.execDML("ROLLBACK;");
        }
    } catch (const CppSQLite3Exception&) {
        // Nothing more can be done on the way out; closing the connection
        // drops whatever is left of the transaction.
    }
}

void CppSQLite3Transaction::commit() {
    if (mDone) return;
    mDB.execDML(mNested ? "RELEASE orvella_scope;" : "COMMIT;");
    mDone = true;
}
