// Tests of the SQLite wrapper: identifier quoting, bound values, errors as
// exceptions with SQLite's codes, read-only and read-write opening, result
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
