// The program's thin wrapper over SQLite: a connection, compiled statements
// with bound parameters, result rows, in-memory result tables, a scoped
// transaction and the one exception that carries SQLite's code and message.
// Values always travel as bound parameters; the only text ever joined into a
// statement is an identifier, and that goes through SQLiteQuoteIdentifier.
// Every file is outside input: a connection never runs SQL that the file's
// schema carries, and a file whose schema holds such SQL is refused at open.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Codes of the wrapper's own that SQLite does not use.
enum : int {
    CPPSQLITE_ERROR = 1000,   // no connection ("Database not open"), bad field or row
    CPPSQLITE_REFUSED = 1001, // the file's schema carries SQL of its own (see open)
};

// The wrapper's exception: SQLite's result code (or a CPPSQLITE_ code) and a
// text naming the code, "SQLITE_BUSY[5]: database is locked" (UNKNOWN_ERROR
// for a code without a name).
class CppSQLite3Exception : public std::exception {
public:
    CppSQLite3Exception(int code, std::string message);
    int errorCode() const { return mCode; }
    const char* errorMessage() const { return mMessage.c_str(); }
    const char* what() const noexcept override { return mMessage.c_str(); }

private:
    int mCode;
    std::string mMessage;
};

// The identifier in double quotes with every embedded double quote doubled,
// so that any name (quotes, spaces, any bytes) reaches SQLite as one name.
std::string SQLiteQuoteIdentifier(const std::string& name);

// The rows of one run of a statement, read one at a time. A query made by a
// statement must not outlive it; its destructor resets that statement. A
// query made by CppSQLite3DB::execQuery owns its statement and finalises it.
class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    ~CppSQLite3Query();

    bool eof() const { return mEof; }
    // Advances one row; throws on an SQLite error.
    void nextRow();

    int numFields() const;
    // Index of the named column; throws CPPSQLITE_ERROR for an unknown name.
    int fieldIndex(const char* name) const;
    bool fieldIsNull(int field) const;
    // Integer of the column, or the default when NULL.
    int getIntField(int field, int nullValue = 0) const;
    int getIntField(const char* name, int nullValue = 0) const;
    long long getInt64Field(int field, long long nullValue = 0) const;
    // Text of the column (valid until the next row), or the default when NULL.
    const char* getStringField(int field, const char* nullValue = "") const;
    const char* getStringField(const char* name, const char* nullValue = "") const;
    // Bytes and length of the column (null and 0 for NULL; a non-null pointer
    // may still come with length 0 for an empty value). Valid until the next row.
    const unsigned char* getBlobField(int field, int& length) const;
    const unsigned char* getBlobField(const char* name, int& length) const;

private:
    friend class CppSQLite3Statement;
    friend class CppSQLite3DB;
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownsStatement);
    void checkRow(int field) const;
    void release() noexcept;

    sqlite3* mDB = nullptr;
    sqlite3_stmt* mStmt = nullptr;
    bool mEof = true;
    bool mOwnsStatement = false;
};

// All rows and fields of a query kept in memory as text (NULL kept apart).
class CppSQLite3Table {
public:
    int numFields() const { return int(mColumns.size()); }
    int numRows() const { return int(mRows.size()); }
    // Selects the current row; throws CPPSQLITE_ERROR for an invalid index.
    void setRow(int row);
    bool fieldIsNull(int field) const;
    const char* fieldName(int field) const;
    // The field of the current row read as a decimal integer (leading
    // digits, as atoi reads them), or the default when NULL.
    int getIntField(int field, int nullValue = 0) const;
    long long getInt64Field(int field, long long nullValue = 0) const;
    const char* getStringField(int field, const char* nullValue = "") const;

private:
    friend class CppSQLite3DB;
    const std::optional<std::string>& cell(int field) const;

    std::vector<std::string> mColumns;
    std::vector<std::vector<std::optional<std::string>>> mRows;
    int mCurrent = 0;
};

// One compiled statement; finalised by its destructor. Parameters are 1-based.
class CppSQLite3Statement {
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;
    ~CppSQLite3Statement();

    void bind(int param, int value);
    void bind(int param, long long value);
    // A copy of the text (UTF-8) as TEXT; a null pointer binds NULL.
    void bind(int param, const char* text);
    // A copy of length bytes as a BLOB; a null pointer binds NULL, a non-null
    // pointer with length 0 an empty BLOB.
    void bind(int param, const unsigned char* bytes, int length);
    void bindNull(int param);

    // Runs the statement to its end and resets it; the number of changed rows.
    int execDML();
    // Runs one step: a query on the first row, or at its end when there is
    // none. On an error the statement is reset and the error thrown.
    CppSQLite3Query execQuery();
    void reset();
    void finalize();

private:
    friend class CppSQLite3DB;
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt);
    void checkStatement() const;
    void checkBind(int rc) const;

    sqlite3* mDB = nullptr;
    sqlite3_stmt* mStmt = nullptr;
};

// A connection. Made without one; open() connects, close() or the destructor
// disconnects. Every open applies the busy time-out (60000 ms unless changed)
// and treats the file as data: triggers and views never run, CHECK
// constraints are not evaluated, functions in the schema are limited to
// harmless ones and no statement writes the file around SQLite (defensive
// mode). A file whose schema holds a trigger, a view, a virtual table, an
// index on an expression or a partial one, or a computed column is refused
// (CPPSQLITE_REFUSED) and left as it is; the program makes none of them.
// A file whose schema cannot be read (no database, locked) still opens and
// its statements fail.
class CppSQLite3DB {
public:
    static constexpr int kDefaultBusyTimeoutMs = 60000;

    CppSQLite3DB();
    virtual ~CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    // Opens read-write, creating a missing file, at a UTF-8 path. True on
    // success; throws with SQLite's code and message (or the refusal) on failure.
    virtual bool open(const char* path);
    // Closes the connection when there is one; SQLite's result (SQLITE_OK
    // when there was none).
    int close();
    bool isOpen() const { return mDB != nullptr; }
    // The result of the last open: SQLITE_OK and "" after one that
    // succeeded, else SQLite's code and message, or CPPSQLITE_REFUSED and
    // what in the schema made it refused ("the file holds the trigger ...").
    int openResult() const { return mOpenResult; }
    const std::string& openError() const { return mOpenError; }

    // Whether a table of exactly that name (case-sensitive) exists. The name
    // is bound, never formatted into the statement.
    bool tableExists(const char* table);
    // Runs SQL text that returns no rows; the number of changed rows.
    int execDML(const char* sql);
    // Runs SQL text and returns a query on its first row.
    CppSQLite3Query execQuery(const char* sql);
    // Runs SQL text into an in-memory table of text fields.
    CppSQLite3Table getTable(const char* sql);
    // Compiles SQL text into a statement.
    CppSQLite3Statement compileStatement(const char* sql);

    // Sets the busy time-out, applied now when connected and at every open.
    void setBusyTimeout(int milliseconds);
    // Whether a transaction is open on the connection.
    bool inTransaction() const;

protected:
    // Opens with the given sqlite3_open_v2 flags; returns the result, kept
    // with its message as openResult and openError, and leaves the object
    // without a connection on failure.
    int openWithFlags(const char* path, int flags);
    void checkDB() const;

private:
    sqlite3* mDB = nullptr;
    int mBusyTimeoutMs = kDefaultBusyTimeoutMs;
    int mOpenResult = 0;
    std::string mOpenError;
};

// A connection that opens read-only (a missing file fails) or read-write
// (creating a missing file), as chosen at construction; open never throws.
class CppSQLite3DBEx : public CppSQLite3DB {
public:
    explicit CppSQLite3DBEx(bool readOnly);
    bool open(const char* path) override;
    bool readOnly() const { return mReadOnly; }

private:
    bool mReadOnly;
};

// A write scope: everything done on the connection between construction and
// commit() happens at once or not at all. Not committed when it ends (an
// exception on the way out), it is rolled back. Nested scopes become
// savepoints of the outer transaction.
class CppSQLite3Transaction {
public:
    explicit CppSQLite3Transaction(CppSQLite3DB& db);
    ~CppSQLite3Transaction();
    CppSQLite3Transaction(const CppSQLite3Transaction&) = delete;
    CppSQLite3Transaction& operator=(const CppSQLite3Transaction&) = delete;

    void commit();

private:
    CppSQLite3DB& mDB;
    bool mNested;
    bool mDone = false;
};
