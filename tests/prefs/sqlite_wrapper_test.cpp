// Tests of the SQLite wrapper: identifier quoting, bound values, errors as
// exceptions with SQLite's codes, read-only and read-write opening, files
// whose schema carries SQL of its own refused or kept from running, result
// tables, and scoped transactions that undo everything unless committed.
#include "prefs/sqlite_wrapper.h"

#include "record_store_test_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace record_store_test {
namespace {

TEST(SQLiteQuoteIdentifierTest, QuotesAndDoublesEmbeddedQuotes) {
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"ZORE_CCCC", "\"ZORE_CCCC\""},
        {"", "\"\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"\"", "\"\"\"\"\"\""},
        {"it's a name", "\"it's a name\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(SQLiteQuoteIdentifier(c.name), c.quoted) << c.name;
}

class SQLiteWrapperTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        mFile = path("wrapper.db");
        mDB.open(mFile.c_str());
        mDB.execDML("CREATE TABLE t( k INTEGER PRIMARY KEY, v BLOB, s TEXT );");
    }
    int count() { return std::stoi(QueryText(mFile, "SELECT count(*) FROM t;")); }

    std::string mFile;
    CppSQLite3DB mDB;
};

TEST_F(SQLiteWrapperTest, BoundValuesAreStoredLiterallyAndBlobsKeepNullApartFromEmpty) {
    CppSQLite3Statement insert = mDB.compileStatement("INSERT INTO t VALUES( ?, ?, ? );");
    const std::string hostile = "x'); DROP TABLE t; --";
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    const unsigned char none = 0;
    insert.bind(1, 1);
    insert.bind(2, bytes, 4);
    insert.bind(3, hostile.c_str());
    EXPECT_EQ(insert.execDML(), 1);
    insert.bind(1, 2);
    insert.bind(2, &none, 0); // an empty block: an empty BLOB, not NULL
    insert.bindNull(3);
    insert.execDML();
    insert.bind(1, 3);
    insert.bind(2, static_cast<const unsigned char*>(nullptr), 0);
    insert.bind(3, static_cast<const char*>(nullptr));
    insert.execDML();

    EXPECT_EQ(QueryText(mFile, "SELECT s FROM t WHERE k=1;"), hostile);
    EXPECT_EQ(QueryText(mFile, "SELECT hex(v) FROM t WHERE k=1;"), "000102FF");
    EXPECT_EQ(QueryText(mFile, "SELECT typeof(v) || length(v) FROM t WHERE k=2;"), "blob0");
    EXPECT_EQ(QueryText(mFile, "SELECT typeof(v) FROM t WHERE k=3;"), "null");

    CppSQLite3Statement select = mDB.compileStatement("SELECT v, s FROM t WHERE k=?;");
    select.bind(1, 1);
    {
        CppSQLite3Query query = select.execQuery();
        ASSERT_FALSE(query.eof());
        int length = -1;
        const unsigned char* got = query.getBlobField("v", length);
        ASSERT_EQ(length, 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), 4), std::string("\0\1\2\xFF", 4));
        EXPECT_THROW(query.getIntField("nope", 0), CppSQLite3Exception);
    }
    select.bind(1, 3);
    CppSQLite3Query query = select.execQuery();
    int length = -1;
    EXPECT_EQ(query.getBlobField("v", length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(query.getStringField("s", "default"), "default");
    EXPECT_EQ(query.getIntField("s", 42), 42);
}

TEST_F(SQLiteWrapperTest, ErrorsCarrySQLiteCodes) {
    try {
        mDB.compileStatement("SELEKT nothing;");
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), SQLITE_ERROR);
        EXPECT_EQ(std::string(e.errorMessage()).rfind("SQLITE_ERROR[1]: ", 0), 0u) << e.errorMessage();
        EXPECT_NE(std::string(e.errorMessage()).find("syntax"), std::string::npos);
    }
    mDB.execDML("INSERT INTO t VALUES( 1, NULL, NULL );");
    try {
        mDB.execDML("INSERT INTO t VALUES( 1, NULL, NULL );");
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode() & 0xFF, SQLITE_CONSTRAINT);
    }

    CppSQLite3DB closed;
    try {
        closed.execDML("SELECT 1;");
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), CPPSQLITE_ERROR);
        EXPECT_STREQ(e.errorMessage(), "CPPSQLITE_ERROR[1000]: Database not open");
    }
    EXPECT_EQ(closed.close(), SQLITE_OK);
    EXPECT_THROW(closed.tableExists("t"), CppSQLite3Exception);
}

// The text names the code, gives it in decimal and then the message; codes
// without a name of their own (26 included) are UNKNOWN_ERROR.
TEST(SQLiteExceptionTest, TextNamesTheCodeThenTheMessage) {
    const struct {
        int code;
        const char* message;
        const char* text;
    } cases[] = {
        {SQLITE_OK, "fine", "SQLITE_OK[0]: fine"},
        {SQLITE_ERROR, "near x", "SQLITE_ERROR[1]: near x"},
        {SQLITE_BUSY, "locked", "SQLITE_BUSY[5]: locked"},
        {SQLITE_NOTFOUND, "", "SQLITE_NOTFOUND[12]: "},
        {SQLITE_FULL, "m", "SQLITE_FULL[13]: m"},
        {SQLITE_AUTH, "m", "SQLITE_AUTH[23]: m"},
        {SQLITE_RANGE, "m", "SQLITE_RANGE[25]: m"},
        {26, "m", "UNKNOWN_ERROR[26]: m"},
        {SQLITE_ROW, "m", "SQLITE_ROW[100]: m"},
        {SQLITE_DONE, "m", "SQLITE_DONE[101]: m"},
        {CPPSQLITE_ERROR, "Database not open", "CPPSQLITE_ERROR[1000]: Database not open"},
        {-3, "m", "UNKNOWN_ERROR[-3]: m"},
        {2067, "m", "UNKNOWN_ERROR[2067]: m"},
    };
    for (const auto& c : cases) {
        const CppSQLite3Exception error(c.code, c.message);
        EXPECT_EQ(error.errorCode(), c.code);
        EXPECT_STREQ(error.errorMessage(), c.text) << c.code;
        EXPECT_STREQ(error.what(), c.text) << c.code;
    }
    // Every code from 0 to 25 has a name of its own.
    for (int code = 0; code <= 25; ++code) {
        const std::string text = CppSQLite3Exception(code, "").errorMessage();
        EXPECT_EQ(text.rfind("SQLITE_", 0), 0u) << text;
        EXPECT_EQ(text.find("UNKNOWN"), std::string::npos) << text;
    }
}

TEST_F(SQLiteWrapperTest, TableExistsIsExactAndTakesAnyName) {
    EXPECT_TRUE(mDB.tableExists("t"));
    EXPECT_FALSE(mDB.tableExists("T"));
    // A name with quotes is looked up, not run.
    EXPECT_FALSE(mDB.tableExists("t' OR '1'='1"));
    mDB.execDML(("CREATE TABLE " + SQLiteQuoteIdentifier("a\"b' c") + "( x );").c_str());
    EXPECT_TRUE(mDB.tableExists("a\"b' c"));
}

TEST_F(SQLiteWrapperTest, ResultTablesKeepNullApartAndCheckRows) {
    mDB.execDML("INSERT INTO t VALUES( 5, NULL, '-17abc' );");
    mDB.execDML("INSERT INTO t VALUES( 6, NULL, NULL );");
    CppSQLite3Table table = mDB.getTable("SELECT k, s FROM t ORDER BY k;");
    ASSERT_EQ(table.numRows(), 2);
    ASSERT_EQ(table.numFields(), 2);
    EXPECT_STREQ(table.fieldName(1), "s");
    table.setRow(0);
    EXPECT_EQ(table.getIntField(0, 0), 5);
    EXPECT_EQ(table.getIntField(1, 0), -17); // leading digits, as atoi reads
    table.setRow(1);
    EXPECT_TRUE(table.fieldIsNull(1));
    EXPECT_EQ(table.getIntField(1, 99), 99);
    EXPECT_THROW(table.setRow(2), CppSQLite3Exception);
    EXPECT_THROW(table.setRow(-1), CppSQLite3Exception);
    EXPECT_THROW(table.getIntField(2, 0), CppSQLite3Exception);

    // An aggregate over no rows still gives one row, holding NULL.
    CppSQLite3Table max = mDB.getTable("SELECT MAX(k) FROM t WHERE k > 100;");
    ASSERT_EQ(max.numRows(), 1);
    max.setRow(0);
    EXPECT_TRUE(max.fieldIsNull(0));
}

// Texts of result tables read as 64-bit integers: the digits of any length,
// a number beyond the range giving the range's nearest end (never wrapping).
TEST_F(SQLiteWrapperTest, IntegerFieldsOfLongDigitRuns) {
    const struct {
        const char* text;
        long long value;
        int clamped;
    } cases[] = {
        {"9223372036854775807", 9223372036854775807LL, 2147483647},
        {"-9223372036854775808", -9223372036854775807LL - 1, -2147483647 - 1},
        {"9999999999999999999", 9223372036854775807LL, 2147483647}, // 19 digits
        {"-9999999999999999999", -9223372036854775807LL - 1, -2147483647 - 1},
        {"1000000000000000000", 1000000000000000000LL, 2147483647},
        {"922337203685477580", 922337203685477580LL, 2147483647},
        {"123456789012345678901234567890x", 9223372036854775807LL, 2147483647},
        {"  +0000000000000000000000042", 42, 42},
        {"-", 0, 0},
    };
    CppSQLite3Statement insert = mDB.compileStatement("INSERT INTO t VALUES( NULL, NULL, ? );");
    for (const auto& c : cases) {
        insert.bind(1, c.text);
        insert.execDML();
    }
    CppSQLite3Table table = mDB.getTable("SELECT s FROM t ORDER BY k;");
    ASSERT_EQ(table.numRows(), int(std::size(cases)));
    for (int row = 0; row < table.numRows(); ++row) {
        table.setRow(row);
        EXPECT_EQ(table.getInt64Field(0, 7), cases[row].value) << cases[row].text;
        EXPECT_EQ(table.getIntField(0, 7), cases[row].clamped) << cases[row].text;
    }
}

TEST_F(SQLiteWrapperTest, OpeningReadOnlyAndReadWrite) {
    const std::string missing = path("missing.db");
    CppSQLite3DBEx readOnly(true);
    EXPECT_FALSE(readOnly.open(missing.c_str()));
    EXPECT_FALSE(readOnly.isOpen());
    EXPECT_FALSE(FileExistsAt(missing));
    EXPECT_FALSE(CppSQLite3DBEx(false).open(path("no/such/folder.db").c_str()));

    CppSQLite3DBEx readWrite(false);
    EXPECT_TRUE(readWrite.open(missing.c_str()));
    EXPECT_TRUE(FileExistsAt(missing));
    readWrite.close();

    ASSERT_TRUE(readOnly.open(mFile.c_str()));
    EXPECT_TRUE(readOnly.tableExists("t"));
    try {
        readOnly.execDML("INSERT INTO t VALUES( 9, NULL, NULL );");
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode() & 0xFF, SQLITE_READONLY);
    }

    CppSQLite3DB plain;
    EXPECT_THROW(plain.open(path("no/such/folder.db").c_str()), CppSQLite3Exception);
}

// SQL run on a file through a plain SQLite connection, as another program
// would: statements run, or a query's first field as an integer (-1 without
// a row).
void RawExec(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

long long RawCount(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    long long value = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// A file whose schema holds SQL that would run when the file is read or
// written is refused by every kind of open, with the object named, and is
// left exactly as it was. Plain tables and indexes on columns open.
TEST_F(SQLiteWrapperTest, AFileWhoseSchemaCarriesSqlIsRefusedAndLeftAsItIs) {
    const struct {
        const char* sql;
        const char* named; // nullptr: the file opens
    } cases[] = {
        {"CREATE TRIGGER grow AFTER UPDATE ON t BEGIN UPDATE t SET v = randomblob(900000000); END;",
         "the trigger \"grow\""},
        {"CREATE VIEW seen AS SELECT randomblob(900000000) FROM t;", "the view \"seen\""},
        {"CREATE INDEX sizes ON t(length(v));", "the index \"sizes\""},
        {"CREATE INDEX some ON t(s) WHERE length(s) > 2;", "the index \"some\""},
        {"ALTER TABLE t ADD COLUMN w AS (zeroblob(900000000));", "a computed column in the table \"t\""},
        {"CREATE TABLE g( a, b AS (a * 2) STORED );", "a computed column in the table \"g\""},
        {"CREATE VIRTUAL TABLE words USING fts5(a);", "the virtual table \"words\""},
        {"create view Seen as select 1;", "the view \"Seen\""},
        // A trigger, view or virtual table is named before an index or
        // column that computes, wherever it stands in the schema, and an
        // index on an expression before a partial one.
        {"CREATE INDEX sizes ON t(length(v)); CREATE TABLE u( a ); CREATE VIEW seen AS SELECT 1;",
         "the view \"seen\""},
        {"CREATE TABLE u( a ); CREATE INDEX some ON t(s) WHERE length(s) > 2; CREATE INDEX sizes ON t(length(v));",
         "the index \"sizes\""},
        {"CREATE INDEX plain ON t(s);", nullptr},
        {"CREATE TABLE other( a TEXT UNIQUE, b DEFAULT 3 );", nullptr},
        {"CREATE TABLE bases( last_as_of TEXT );", nullptr},
    };
    mDB.close();
    const std::string clean = ReadFile(mFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        WriteFile(mFile, clean);
        RawExec(mFile, c.sql);
        const std::string bytes = ReadFile(mFile);
        CppSQLite3DB plain;
        CppSQLite3DBEx readOnly(true), readWrite(false);
        if (!c.named) {
            EXPECT_TRUE(plain.open(mFile.c_str()));
            EXPECT_TRUE(readOnly.open(mFile.c_str()));
            EXPECT_EQ(readOnly.openResult(), SQLITE_OK);
            EXPECT_EQ(readOnly.openError(), "");
            continue;
        }
        try {
            plain.open(mFile.c_str());
            ADD_FAILURE() << "opened";
        } catch (const CppSQLite3Exception& e) {
            EXPECT_EQ(e.errorCode(), CPPSQLITE_REFUSED);
            EXPECT_NE(std::string(e.errorMessage()).find(c.named), std::string::npos) << e.errorMessage();
        }
        EXPECT_FALSE(plain.isOpen());
        for (CppSQLite3DBEx* db : {&readOnly, &readWrite}) {
            EXPECT_FALSE(db->open(mFile.c_str()));
            EXPECT_FALSE(db->isOpen());
            EXPECT_EQ(db->openResult(), CPPSQLITE_REFUSED);
            EXPECT_EQ(db->openError().rfind(std::string("the file holds ") + c.named, 0), 0u) << db->openError();
        }
        EXPECT_EQ(ReadFile(mFile), bytes) << "the file is untouched";
    }
    // A table that takes the name of a function the check reads the schema
    // with leaves the schema unexamined: such a file is not one this program made.
    for (const char* sql : {"CREATE TABLE pragma_index_xinfo( x );", "CREATE TABLE Pragma_Table_Xinfo( cid, hidden );"}) {
        SCOPED_TRACE(sql);
        WriteFile(mFile, clean);
        RawExec(mFile, sql);
        CppSQLite3DBEx readOnly(true);
        EXPECT_FALSE(readOnly.open(mFile.c_str()));
        EXPECT_EQ(readOnly.openResult(), CPPSQLITE_REFUSED);
        EXPECT_EQ(readOnly.openError(), "the file's schema cannot be examined");
    }
    // A file that is no database still opens; its statements fail as before.
    WriteFile(mFile, std::string(3000, 'x'));
    CppSQLite3DBEx garbage(true);
    ASSERT_TRUE(garbage.open(mFile.c_str()));
    EXPECT_THROW(garbage.tableExists("t"), CppSQLite3Exception);
}

// SQL put into a file while the program has it open never runs on the
// program's connection: triggers do not fire, views do not read, CHECK
// constraints are not evaluated, and the schema cannot be written around
// SQLite.
TEST_F(SQLiteWrapperTest, SqlAddedToAnOpenFileNeverRuns) {
    RawExec(mFile, "CREATE TABLE log( a ); "
                   "CREATE TRIGGER grow AFTER INSERT ON t BEGIN INSERT INTO log VALUES( randomblob(9) ); END; "
                   "CREATE VIEW seen AS SELECT k FROM t; "
                   "CREATE TABLE checked( a CHECK ( a < 0 ) );");
    mDB.execDML("INSERT INTO t VALUES( 1, NULL, NULL );");
    mDB.execDML("UPDATE t SET s = 'x';");
    mDB.execDML("INSERT INTO checked VALUES( 1 );");
    EXPECT_THROW(mDB.execQuery("SELECT * FROM seen;"), CppSQLite3Exception);
    EXPECT_EQ(RawCount(mFile, "SELECT count(*) FROM log;"), 0) << "the trigger did not run";
    EXPECT_EQ(RawCount(mFile, "SELECT count(*) FROM t;"), 1);
    EXPECT_EQ(RawCount(mFile, "SELECT count(*) FROM checked;"), 1);
    EXPECT_EQ(mDB.execQuery("PRAGMA trusted_schema;").getIntField(0, -1), 0);

    mDB.execDML("PRAGMA writable_schema = ON;");
    EXPECT_THROW(mDB.execDML("UPDATE sqlite_master SET sql = 'CREATE TABLE t( k )' WHERE name = 't';"),
                 CppSQLite3Exception);
    EXPECT_EQ(RawCount(mFile, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%v BLOB%';"), 1);
}

TEST_F(SQLiteWrapperTest, TransactionsCommitOrUndoEverything) {
    {
        CppSQLite3Transaction transaction(mDB);
        mDB.execDML("INSERT INTO t VALUES( 1, NULL, NULL );");
        transaction.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(mDB.inTransaction());

    // Left by an exception: nothing of it stays.
    try {
        CppSQLite3Transaction transaction(mDB);
        mDB.execDML("DELETE FROM t;");
        mDB.execDML("INSERT INTO t VALUES( 2, NULL, NULL );");
        mDB.execDML("INSERT INTO t VALUES( 2, NULL, NULL );");
        transaction.commit();
    } catch (const CppSQLite3Exception&) {
    }
    EXPECT_FALSE(mDB.inTransaction());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(QueryText(mFile, "SELECT k FROM t;"), "1");

    // A nested scope undoes only its own work.
    {
        CppSQLite3Transaction outer(mDB);
        mDB.execDML("INSERT INTO t VALUES( 3, NULL, NULL );");
        {
            CppSQLite3Transaction inner(mDB);
            mDB.execDML("INSERT INTO t VALUES( 4, NULL, NULL );");
        }
        {
            CppSQLite3Transaction inner(mDB);
            mDB.execDML("INSERT INTO t VALUES( 5, NULL, NULL );");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(QueryText(mFile, "SELECT group_concat(k) FROM (SELECT k FROM t ORDER BY k);"), "1,3,5");
}

} // namespace
} // namespace record_store_test
