// Tests of the conversion of a classic resource file into a record store:
// every resource becomes a record, the destination is replaced, the source is
// never changed, and the resource state comes back on every way out.
#include "prefs/record_store.h"

#include "record_store_test_support.h"
#include "resources/resource_fork.h"
#include "resources/resource_manager.h"

#include <gtest/gtest.h>

namespace record_store_test {
namespace {

using Zantiq::Orvella::Resources::SerializeResourceMap;
using Zantiq::Orvella::Resources::StoredResource;
using Zantiq::Orvella::Resources::StoredResourceMap;

constexpr ResType kTypeA = FourCC("TsA1");
constexpr ResType kTypeB = FourCC("ab c");

StoredResource resource(ResType type, SInt16 id, const char* name, const std::string& data) {
    StoredResource r;
    r.type = type;
    r.id = id;
    r.hasName = name != nullptr;
    if (name) r.name = name;
    r.data.assign(data.begin(), data.end());
    return r;
}

std::string resourceFileBytes(const std::vector<StoredResource>& resources) {
    StoredResourceMap map;
    map.resources = resources;
    std::string bytes;
    EXPECT_TRUE(SerializeResourceMap(map, bytes));
    return bytes;
}

class ConvertTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        mSource = path("Legacy Settings");
        mDestination = path("converted.db");
        mCurrent = CurResFile();
        mLoad = LMGetResLoad();
    }
    void TearDown() override {
        // The resource state is back as it was, and the source is closed.
        EXPECT_EQ(CurResFile(), mCurrent);
        EXPECT_EQ(LMGetResLoad(), mLoad);
        EXPECT_EQ(FindOpenResourceFile(mSource.c_str()), -1);
        StoreTest::TearDown();
    }
    bool convert() { return SQLiteHelper::ConvertRsrcToSqlite(U(mSource), U(mDestination)); }

    std::string mSource;
    std::string mDestination;
    ResFileRefNum mCurrent = 0;
    Boolean mLoad = true;
};

TEST_F(ConvertTest, EveryResourceBecomesARecord) {
    const std::string source = resourceFileBytes({
        resource(kTypeA, 128, "Fast", "abc"),
        resource(kTypeA, -5, nullptr, ""),
        resource(kTypeB, 2, "Caf\x8E", std::string("\0\1\2", 3)),
    });
    WriteFile(mSource, source);
    WriteFile(mDestination, "an older file in the way");
    SetResLoad(false);
    mLoad = false;

    ASSERT_TRUE(convert());
    EXPECT_EQ(ReadFile(mSource), source);
    SQLiteHelper store(U(mDestination), true);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(TakeBytes(store.GetByOstAndId(kTypeA, 128)), "abc");
    EXPECT_EQ(store.IdByOstAndName(kTypeA, U("Fast")), 128);
    EXPECT_TRUE(store.RecordExistsByOstAndId(kTypeA, -5));
    EXPECT_EQ(store.GetByOstAndId(kTypeA, -5), nullptr); // empty data reads as none
    EXPECT_EQ(QueryText(mDestination, "SELECT typeof(record_data) || length(record_data) || "
                                      "typeof(record_name) || length(record_name) "
                                      "FROM TsA1_ClCC WHERE record_id=-5;"),
              "blob0blob0");
    EXPECT_EQ(TakeBytes(store.GetByOstAndName(kTypeB, U("Caf\xC3\xA9"))), std::string("\0\1\2", 3));
    EXPECT_EQ(QueryText(mDestination, "SELECT group_concat(name) FROM "
                                      "(SELECT name FROM sqlite_master WHERE type='table' ORDER BY name);"),
              "TsA1_ClCC,ab_c_llCl");
}

TEST_F(ConvertTest, EmptyResourceFileGivesFalseAndAnEmptyStore) {
    WriteFile(mSource, resourceFileBytes({}));
    EXPECT_FALSE(convert());
    ASSERT_TRUE(FileExistsAt(mDestination));
    EXPECT_EQ(QueryText(mDestination, "SELECT count(*) FROM sqlite_master;"), "0");
}

TEST_F(ConvertTest, UnreadableSourceChangesNothing) {
    WriteFile(mDestination, "keep me");
    EXPECT_FALSE(convert()); // missing
    WriteFile(mSource, "not a resource map at all");
    EXPECT_FALSE(convert()); // damaged
    EXPECT_EQ(ReadFile(mDestination), "keep me");
}

TEST_F(ConvertTest, SourceAsItsOwnDestinationIsRefused) {
    const std::string source = resourceFileBytes({resource(kTypeA, 1, "one", "1")});
    WriteFile(mSource, source);
    EXPECT_FALSE(SQLiteHelper::ConvertRsrcToSqlite(U(mSource), U(mSource)));
    EXPECT_FALSE(SQLiteHelper::ConvertRsrcToSqlite(U(mSource), U(path("./Legacy Settings"))));
    EXPECT_EQ(ReadFile(mSource), source);
}

TEST_F(ConvertTest, UnopenableDestinationThrowsAfterRestoringTheResourceState) {
    WriteFile(mSource, resourceFileBytes({resource(kTypeA, 1, "one", "1")}));
    mDestination = path("no/such/folder/converted.db");
    EXPECT_THROW(convert(), CppSQLite3Exception);
    // TearDown checks the resource state and that the source was closed.
}

TEST_F(ConvertTest, SourceOpenedElsewhereStaysOpen) {
    WriteFile(mSource, resourceFileBytes({resource(kTypeA, 1, "one", "1")}));
    ResFileRefNum refNum = -1;
    ASSERT_EQ(OpenResourceFileAtPath(mSource.c_str(), fsRdPerm, &refNum), noErr);
    UseResFile(mCurrent);
    EXPECT_TRUE(convert());
    EXPECT_EQ(FindOpenResourceFile(mSource.c_str()), refNum);
    CloseResFile(refNum);
    UseResFile(mCurrent);
}

} // namespace
} // namespace record_store_test
