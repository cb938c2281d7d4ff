// Tests of the record store: table names of type codes (quoted whatever the
// code holds), reading and writing records by id and name, the next free id
// near the end of the 16-bit range, stores that cannot be opened and damaged
// files.
#include "prefs/record_store.h"

#include "record_store_test_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <vector>

namespace record_store_test {
namespace {

constexpr UInt32 kThSz = FourCC("ThSz");

TEST(OstToStrTest, TableNamesOfTypeCodes) {
    const struct {
        UInt32 type;
        const char* table;
    } cases[] = {
        {FourCC("ZORE"), "ZORE_CCCC"},
        {FourCC("ThSz"), "ThSz_ClCl"},
        {FourCC("P5RE"), "P5RE_CCCC"},
        {FourCC("AB C"), "AB_C_CCCC"},  // the space becomes "_"
        {FourCC("a_`~"), "a_`~_lCll"},  // '_' is not above itself; 0x60 and up are
        {0x4142007Fu, "AB_CCCl"},       // characters end at a zero byte, letters do not
        {0x41628EA5u, "Ab\xC3\xA9\xE2\x80\xA2_ClCC"}, // Mac Roman bytes, all "C"
        {FourCC("a\"b "), "a\"b__lClC"},
    };
    for (const auto& c : cases) EXPECT_EQ(S(SQLiteHelper::OstToStr(c.type)), c.table) << std::hex << c.type;
}

class RecordStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        mFile = path("store.db");
        mStore.emplace(U(mFile), false);
        ASSERT_TRUE(mStore->IsOpen());
    }
    SQLiteHelper& store() { return *mStore; }
    bool add(UInt32 type, SInt16 id, const std::string& name, const std::string& bytes) {
        const HandleHolder h(MakeHandle(bytes));
        return store().AddWithDefinedId(h.get(), type, id, U(name));
    }
    std::vector<int> ids(UInt32 type) {
        std::vector<int> out;
        for (const OstRecordHeader& header : store().GetAllOstDefs(type)) out.push_back(header.id);
        return out;
    }

    std::string mFile;
    std::optional<SQLiteHelper> mStore;
};

TEST_F(RecordStoreTest, RecordsByIdAndName) {
    EXPECT_TRUE(add(kZORE, 2, "prefs", "abc"));
    EXPECT_TRUE(add(kZORE, -3, "Caf\xC3\xA9", std::string("\0x", 2)));
    EXPECT_EQ(QueryText(mFile, "SELECT name FROM sqlite_master WHERE type='table';"), "ZORE_CCCC");

    EXPECT_EQ(TakeBytes(store().GetByOstAndId(kZORE, 2)), "abc");
    EXPECT_EQ(TakeBytes(store().GetByOstAndName(kZORE, U("Caf\xC3\xA9"))), std::string("\0x", 2));
    EXPECT_TRUE(store().RecordExistsByOstAndId(kZORE, -3));
    EXPECT_TRUE(store().RecordExistsByOstAndName(kZORE, U("prefs")));
    EXPECT_EQ(store().IdByOstAndName(kZORE, U("Caf\xC3\xA9")), -3);

    // Misses: another id, another type, a name differing only in case.
    EXPECT_EQ(store().GetByOstAndId(kZORE, 3), nullptr);
    EXPECT_EQ(store().GetByOstAndId(kThSz, 2), nullptr);
    EXPECT_FALSE(store().RecordExistsByOstAndName(kZORE, U("Prefs")));
    EXPECT_EQ(store().IdByOstAndName(kZORE, U("PREFS")), -1);

    // Names are stored as BLOBs of their UTF-8 bytes.
    EXPECT_EQ(QueryText(mFile, "SELECT typeof(record_name) FROM ZORE_CCCC WHERE record_id=2;"), "blob");

    const OstRecordHeaderSet headers = store().GetAllOstDefs(kZORE);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers.begin()->id, -3); // negative ids first
    EXPECT_EQ(S(headers.begin()->name), "Caf\xC3\xA9");
    EXPECT_EQ(headers.begin()->type, kZORE);
    EXPECT_EQ(S(headers.rbegin()->name), "prefs");
}

TEST_F(RecordStoreTest, AbsentAndEmptyDataAreKeptApartButBothReadAsNull) {
    EXPECT_TRUE(store().AddWithDefinedId(nullptr, kZORE, 1, U("none")));
    Handle empty = NewHandle(0);
    EXPECT_TRUE(store().AddWithDefinedId(empty, kZORE, 2, U("empty")));
    DisposeHandle(empty);
    // A handle whose block is gone stores no data either.
    Handle gone = MakeHandle("xyz");
    Ptr block = *gone;
    *gone = nullptr;
    EXPECT_TRUE(store().AddWithDefinedId(gone, kZORE, 3, U("gone")));
    *gone = block;
    DisposeHandle(gone);

    for (SInt16 id : {1, 2, 3}) {
        EXPECT_EQ(store().GetByOstAndId(kZORE, id), nullptr) << id;
        EXPECT_TRUE(store().RecordExistsByOstAndId(kZORE, id)) << id;
    }
    EXPECT_EQ(QueryText(mFile, "SELECT group_concat(typeof(record_data)) FROM "
                               "(SELECT record_data FROM ZORE_CCCC ORDER BY record_id);"),
              "null,blob,null");
}

TEST_F(RecordStoreTest, DuplicateIdThrowsAndLeavesTheTableAlone) {
    ASSERT_TRUE(add(kZORE, 5, "first", "one"));
    try {
        add(kZORE, 5, "second", "two");
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode() & 0xFF, SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(TakeBytes(store().GetByOstAndId(kZORE, 5)), "one");
    EXPECT_EQ(store().GetAllOstDefs(kZORE).size(), 1u);
    EXPECT_FALSE(store().RecordExistsByOstAndName(kZORE, U("second")));
}

TEST_F(RecordStoreTest, SharedNamesUseTheFirstRowAndDeleteTogether) {
    add(kThSz, 4, "twin", "A");
    add(kThSz, 9, "twin", "B");
    add(kThSz, 6, "other", "C");
    EXPECT_EQ(TakeBytes(store().GetByOstAndName(kThSz, U("twin"))), "A");
    EXPECT_EQ(store().IdByOstAndName(kThSz, U("twin")), 4);
    EXPECT_TRUE(store().DeleteByOstAndName(kThSz, U("twin")));
    EXPECT_EQ(ids(kThSz), std::vector<int>{6});
    EXPECT_TRUE(store().DeleteByOstAndId(kThSz, 6));
    EXPECT_TRUE(ids(kThSz).empty());
    EXPECT_EQ(QueryText(mFile, "SELECT count(*) FROM sqlite_master WHERE type='table';"), "1"); // the table stays
    EXPECT_TRUE(store().DeleteAllByOst(kThSz));
    EXPECT_EQ(QueryText(mFile, "SELECT count(*) FROM sqlite_master WHERE type='table';"), "0");
    // Types without a table.
    EXPECT_TRUE(store().DeleteByOstAndId(kThSz, 1));
    EXPECT_TRUE(store().DeleteByOstAndName(kThSz, U("twin")));
    EXPECT_TRUE(store().DeleteAllByOst(kThSz));
}

TEST_F(RecordStoreTest, NextFreeId) {
    EXPECT_EQ(store().GetUniquId(kZORE), 1); // no table
    add(kZORE, 1, "", "x");
    store().DeleteByOstAndId(kZORE, 1);
    EXPECT_EQ(store().GetUniquId(kZORE), 1); // empty table
    for (SInt16 id : {1, 2, 7}) add(kZORE, id, "", "x");
    EXPECT_EQ(store().GetUniquId(kZORE), 8);
    EXPECT_TRUE(store().AddWithUniquId(nullptr, kZORE, U("next")));
    EXPECT_EQ(store().IdByOstAndName(kZORE, U("next")), 8);
    // A type without a table gets it made, and id 1.
    EXPECT_TRUE(store().AddWithUniquId(nullptr, kThSz, U("first")));
    EXPECT_EQ(store().IdByOstAndName(kThSz, U("first")), 1);
}

TEST_F(RecordStoreTest, NextFreeIdNearTheEndOfTheRange) {
    const struct {
        std::vector<int> present;
        int next;
    } cases[] = {
        {{32765}, 32766},
        {{32766}, 32767},
        {{32767}, 1},              // never -32768
        {{1, 2, 4, 32767}, 3},     // the first gap from 1 up
        {{-32768, -5, 32767}, 1},
        {{1, 2, 3, 40000}, 4},     // an id beyond 16 bits written by something else
    };
    for (const auto& c : cases) {
        store().DeleteAllByOst(kZORE);
        add(kZORE, 0, "", "");
        store().DeleteByOstAndId(kZORE, 0);
        CppSQLite3Statement insert =
            store().Connection()->compileStatement("INSERT INTO ZORE_CCCC VALUES( ?, NULL, NULL );");
        for (int id : c.present) {
            insert.bind(1, id);
            insert.execDML();
        }
        EXPECT_EQ(store().GetUniquId(kZORE), c.next) << c.present.back();
    }
    // Adding past the end takes the free id instead of failing.
    store().DeleteAllByOst(kZORE);
    add(kZORE, 32767, "last", "z");
    add(kZORE, 1, "one", "a");
    EXPECT_TRUE(store().AddWithUniquId(nullptr, kZORE, U("wrapped")));
    EXPECT_EQ(store().IdByOstAndName(kZORE, U("wrapped")), 2);
}

TEST_F(RecordStoreTest, FullTableIsReportedNotWrapped) {
    add(kZORE, 1, "", "");
    CppSQLite3DB& db = *store().Connection();
    {
        CppSQLite3Transaction transaction(db);
        CppSQLite3Statement insert = db.compileStatement("INSERT INTO ZORE_CCCC VALUES( ?, NULL, NULL );");
        for (int id = 2; id <= 32767; ++id) {
            insert.bind(1, id);
            insert.execDML();
        }
        transaction.commit();
    }
    try {
        store().GetUniquId(kZORE);
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), SQLITE_FULL);
        EXPECT_NE(std::string(e.errorMessage()).find("'ZORE'"), std::string::npos);
    }
    EXPECT_THROW(store().AddWithUniquId(nullptr, kZORE, U("no room")), CppSQLite3Exception);
    EXPECT_FALSE(store().RecordExistsByOstAndName(kZORE, U("no room")));
    EXPECT_EQ(QueryText(mFile, "SELECT count(*) FROM ZORE_CCCC;"), "32767");
    // Negative ids are still there for those who name them.
    EXPECT_TRUE(add(kZORE, -1, "negative", "n"));
}

// Ids at the ends of the 64-bit range, written by something else, are counted
// as past the 16-bit range: the next id is the first free one from 1, and a
// full range is an error.
TEST_F(RecordStoreTest, NextFreeIdAfterIdsAtTheEndsOf64Bits) {
    const struct {
        const char* ids;
        int next;
    } cases[] = {
        {"9223372036854775807", 1},
        {"-9223372036854775808", 1},
        {"-9223372036854775808), (5", 6},
        {"1), (2), (9223372036854775807", 3},
    };
    for (const auto& c : cases) {
        store().DeleteAllByOst(kZORE);
        add(kZORE, 0, "", "");
        store().DeleteByOstAndId(kZORE, 0);
        store().Connection()->execDML(
            (std::string("INSERT INTO ZORE_CCCC (record_id) VALUES (") + c.ids + ");").c_str());
        EXPECT_EQ(store().GetUniquId(kZORE), c.next) << c.ids;
    }
    // Adding after the last case takes its free id.
    EXPECT_TRUE(store().AddWithUniquId(nullptr, kZORE, U("after the end")));
    EXPECT_EQ(store().IdByOstAndName(kZORE, U("after the end")), 3);

    // Every 16-bit id in use besides the largest 64-bit one: no id is left.
    store().DeleteAllByOst(kZORE);
    add(kZORE, 1, "", "");
    CppSQLite3DB& db = *store().Connection();
    {
        CppSQLite3Transaction transaction(db);
        db.execDML("INSERT INTO ZORE_CCCC (record_id) VALUES (9223372036854775807);");
        CppSQLite3Statement insert =
            db.compileStatement("INSERT INTO ZORE_CCCC VALUES( ?, NULL, NULL );");
        for (int id = 2; id <= 32767; ++id) {
            insert.bind(1, id);
            insert.execDML();
        }
        transaction.commit();
    }
    EXPECT_THROW(store().GetUniquId(kZORE), CppSQLite3Exception);
    EXPECT_THROW(store().AddWithUniquId(nullptr, kZORE, U("no room")), CppSQLite3Exception);
    EXPECT_FALSE(store().RecordExistsByOstAndName(kZORE, U("no room")));
}

TEST_F(RecordStoreTest, TypeCodesWithQuotesSpacesAndHighBytes) {
    const UInt32 codes[] = {FourCC("a\"b "), FourCC("A B "), 0x41628EA5u, FourCC("x';-"), FourCC("\");-")};
    for (UInt32 type : codes) {
        SCOPED_TRACE(S(SQLiteHelper::OstToStr(type)));
        EXPECT_EQ(store().GetUniquId(type), 1);
        EXPECT_TRUE(add(type, 3, "n", "data"));
        EXPECT_TRUE(store().AddWithUniquId(nullptr, type, U("m")));
        EXPECT_EQ(TakeBytes(store().GetByOstAndId(type, 3)), "data");
        EXPECT_EQ(TakeBytes(store().GetByOstAndName(type, U("n"))), "data");
        EXPECT_TRUE(store().RecordExistsByOstAndName(type, U("m")));
        EXPECT_EQ(store().IdByOstAndName(type, U("m")), 4);
        EXPECT_EQ(store().GetAllOstDefs(type).size(), 2u);
        EXPECT_TRUE(store().DeleteByOstAndId(type, 3));
        EXPECT_TRUE(store().DeleteByOstAndName(type, U("m")));
        {
            CppSQLite3DB direct;
            direct.open(mFile.c_str());
            EXPECT_TRUE(direct.tableExists(S(SQLiteHelper::OstToStr(type)).c_str()));
        }
        EXPECT_TRUE(store().DeleteAllByOst(type));
    }
    EXPECT_EQ(QueryText(mFile, "SELECT count(*) FROM sqlite_master WHERE type='table';"), "0");
}

TEST_F(StoreTest, StoreThatCannotBeOpenedGivesItsEmptyResults) {
    const std::string missing = path("missing.db");
    {
        SQLiteHelper store(U(missing), true);
        EXPECT_FALSE(store.IsOpen());
        EXPECT_EQ(store.Connection(), nullptr);
        EXPECT_EQ(store.GetByOstAndId(kZORE, 1), nullptr);
        EXPECT_EQ(store.GetByOstAndName(kZORE, U("x")), nullptr);
        EXPECT_FALSE(store.RecordExistsByOstAndId(kZORE, 1));
        EXPECT_FALSE(store.RecordExistsByOstAndName(kZORE, U("x")));
        EXPECT_EQ(store.IdByOstAndName(kZORE, U("x")), -1);
        EXPECT_EQ(store.GetUniquId(kZORE), 1);
        EXPECT_TRUE(store.GetAllOstDefs(kZORE).empty());
        EXPECT_FALSE(store.AddWithDefinedId(nullptr, kZORE, 1, U("x")));
        EXPECT_FALSE(store.AddWithUniquId(nullptr, kZORE, U("x")));
        EXPECT_TRUE(store.DeleteByOstAndId(kZORE, 1));
        EXPECT_TRUE(store.DeleteByOstAndName(kZORE, U("x")));
        EXPECT_TRUE(store.DeleteAllByOst(kZORE));
    }
    EXPECT_FALSE(FileExistsAt(missing));
    EXPECT_FALSE(SQLiteHelper(U(path("no/folder.db")), false).IsOpen());
    EXPECT_FALSE(SQLiteHelper(TKvoStringUTF8(), false).IsOpen());
    {
        SQLiteHelper store(U(missing), false);
        EXPECT_TRUE(store.IsOpen());
    }
    EXPECT_TRUE(FileExistsAt(missing));
    EXPECT_EQ(QueryText(missing, "SELECT count(*) FROM sqlite_master WHERE type='table';"), "0");
}

TEST_F(StoreTest, DamagedFileRaisesTheWrapperExceptionAndIsLeftAlone) {
    const std::string file = path("damaged.db");
    const std::string garbage(4096, '\x5A');
    WriteFile(file, garbage);
    for (bool readOnly : {true, false}) {
        SQLiteHelper store(U(file), readOnly);
        try {
            store.GetByOstAndId(kZORE, 2);
            FAIL() << "no exception";
        } catch (const CppSQLite3Exception& e) {
            EXPECT_EQ(e.errorCode(), SQLITE_NOTADB);
        }
        EXPECT_THROW(store.GetAllOstDefs(kZORE), CppSQLite3Exception);
        EXPECT_THROW(store.AddWithDefinedId(nullptr, kZORE, 1, U("x")), CppSQLite3Exception);
    }
    EXPECT_EQ(ReadFile(file), garbage);
}

} // namespace
} // namespace record_store_test
