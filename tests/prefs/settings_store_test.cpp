// Tests of the settings store: the workspace's settings file found afresh on
// every call, readers that never create it, the two update operations (new
// ids, replaced records, one write that fails as a whole) and damaged files.
#include "prefs/settings_store.h"

#include "platform/strings/string_conversions.h"
#include "prefs/record_store_locations.h"
#include "record_store_test_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <vector>
#include "support/test_support.h"

namespace record_store_test {
namespace {

// Runs the settings store against a scratch data folder that holds no settings file when a test
// starts. Store calls take no file or connection, so the tests steer them from outside, through
// XDG_DATA_HOME or the workspace content slot, and alter the file directly to provoke errors.
// Writes go through the fixture's update helpers, and results are read back as bytes or as lists
// of ids and names.
constexpr UInt32 kSCKT = FourCC("SCKT");

// Asks the store again on each call, so the result follows the data folder in force at that
// moment.
std::string settingsFile() {
    return w_to_utf8(OrvellaSettings::getPathToSettingsFileInUtf8());
}

class SettingsStoreTest : public StoreTest {
protected:
    // The holder disposes of the handle once the update has returned, so the store may neither
    // keep it nor dispose of it.
    bool update(UInt32 type, SInt16 id, const std::string& name, const std::string& bytes) {
        const HandleHolder h(MakeHandle(bytes));
        return OrvellaSettings::UpdateByOstAndId(h.get(), type, id, U(name));
    }
    bool updateByName(UInt32 type, const std::string& name, const std::string& bytes) {
        const HandleHolder h(MakeHandle(bytes));
        return OrvellaSettings::UpdateByOstAndName(h.get(), type, U(name));
    }
    // The order of GetAllOstDefs is kept and compared too. The tests expect ascending ids: a
    // record 2 written again after record 5 still comes first.
    std::vector<std::pair<int, std::string>> records(UInt32 type) {
        std::vector<std::pair<int, std::string>> out;
        for (const OstRecordHeader& header : OrvellaSettings::GetAllOstDefs(type))
            out.emplace_back(header.id, S(header.name));
        return out;
    }
};

TEST_F(SettingsStoreTest, FileLivesInTheCurrentWorkspaceFolder) {
    const std::string file = settingsFile();
    const std::string folder = workspaceFolder(path("data"));
    // The folder ends in a slash, so a longer path is one with a file name; the next two checks
    // then show that the file lies directly in that folder.
    ASSERT_GT(file.size(), folder.size());
    EXPECT_EQ(file.substr(0, folder.size()), folder);
    EXPECT_EQ(file.find('/', folder.size()), std::string::npos);

    // The folder is taken afresh on every call: a workspace switch moves the store.
    ASSERT_TRUE(update(kZORE, 2, "prefs", "first workspace"));
    EXPECT_TRUE(FileExistsAt(file));
    {
        // Holds to the end of the block, and the last check needs the old value back. The fixture
        // makes no folder of this name, so the write below succeeds only if the missing folders
        // are made on the way.
        ScopedEnv other("XDG_DATA_HOME", path("other"));
        EXPECT_EQ(settingsFile().substr(0, workspaceFolder(path("other")).size()),
                  workspaceFolder(path("other")));
        // The type and id are those just stored, so null shows that the lookup went to the other
        // workspace.
        EXPECT_EQ(OrvellaSettings::GetByOstAndId(kZORE, 2), nullptr);
        ASSERT_TRUE(update(kZORE, 2, "prefs", "second workspace"));
    }
    EXPECT_EQ(TakeBytes(OrvellaSettings::GetByOstAndId(kZORE, 2)), "first workspace");
}

TEST_F(SettingsStoreTest, ReadingBeforeAnyWriteCreatesNothing) {
    const std::string file = settingsFile();
    EXPECT_EQ(OrvellaSettings::GetByOstAndId(kZORE, 2), nullptr);
    EXPECT_EQ(OrvellaSettings::GetByOstAndName(kZORE, U("x")), nullptr);
    EXPECT_FALSE(OrvellaSettings::ExistsByOstAndId(kZORE, 2));
    // Without a file this and GetUniquId answer 0; once the file exists, a type without records
    // gives -1 and 1 instead.
    EXPECT_EQ(OrvellaSettings::IdByOstAndName(kZORE, U("x")), 0);
    EXPECT_EQ(OrvellaSettings::GetUniquId(kZORE), 0);
    EXPECT_TRUE(OrvellaSettings::GetAllOstDefs(kZORE).empty());
    EXPECT_FALSE(FileExistsAt(file));

    ASSERT_TRUE(update(kZORE, 2, "prefs", "data"));
    EXPECT_TRUE(FileExistsAt(file));
    // Once the file exists, a type without a table answers as the record store does.
    EXPECT_EQ(OrvellaSettings::GetUniquId(kSCKT), 1);
    EXPECT_EQ(OrvellaSettings::IdByOstAndName(kSCKT, U("x")), -1);
    EXPECT_EQ(OrvellaSettings::IdByOstAndName(kZORE, U("prefs")), 2);
    EXPECT_TRUE(OrvellaSettings::ExistsByOstAndId(kZORE, 2));
}

TEST_F(SettingsStoreTest, UpdateByIdInsertsOrReplacesDataAndName) {
    ASSERT_TRUE(update(kZORE, 2, "old", "old data"));
    ASSERT_TRUE(update(kZORE, 5, "other", "other data"));
    ASSERT_TRUE(update(kZORE, 2, "new", "new data"));
    EXPECT_EQ(TakeBytes(OrvellaSettings::GetByOstAndId(kZORE, 2)), "new data");
    EXPECT_EQ(records(kZORE), (std::vector<std::pair<int, std::string>>{{2, "new"}, {5, "other"}}));
    // No data at all is a record too.
    EXPECT_TRUE(OrvellaSettings::UpdateByOstAndId(nullptr, kZORE, 0, U("")));
    EXPECT_TRUE(OrvellaSettings::ExistsByOstAndId(kZORE, 0));
    // Null stands for a record without data as well as for no record; only ExistsByOstAndId tells
    // the two apart.
    EXPECT_EQ(OrvellaSettings::GetByOstAndId(kZORE, 0), nullptr);
}

TEST_F(SettingsStoreTest, UpdateByNameTakesTheIdAboveTheLargestLeft) {
    // Each case starts from ids 1, 2 and 7, and the id is counted without the replaced record.
    // Replacing "seven" leaves 1 and 2, so it gets 3; replacing "one" leaves 2 and 7, so it gets
    // 8; "new" replaces nothing and also gets 8.
    const struct {
        const char* name;
        int newId;
    } cases[] = {{"seven", 3}, {"one", 8}, {"new", 8}};
    for (const auto& c : cases) {
        // Without this the "one" stored under 8 would survive into the last case and push its id
        // to 9. On the first pass there is no file yet, and the call has to cope with that.
        OrvellaSettings::DeleteAllByOst(kSCKT);
        ASSERT_TRUE(update(kSCKT, 1, "one", "1"));
        ASSERT_TRUE(update(kSCKT, 2, "two", "2"));
        ASSERT_TRUE(update(kSCKT, 7, "seven", "7"));
        ASSERT_TRUE(updateByName(kSCKT, c.name, "replaced"));
        EXPECT_EQ(OrvellaSettings::IdByOstAndName(kSCKT, U(c.name)), c.newId) << c.name;
        EXPECT_EQ(TakeBytes(OrvellaSettings::GetByOstAndName(kSCKT, U(c.name))), "replaced");
    }
    // Every record of the name goes.
    OrvellaSettings::DeleteAllByOst(kSCKT);
    update(kSCKT, 4, "twin", "a");
    update(kSCKT, 9, "twin", "b");
    // Both 4 and 9 go, which leaves no record, so the new one gets id 1.
    ASSERT_TRUE(updateByName(kSCKT, "twin", "c"));
    EXPECT_EQ(records(kSCKT), (std::vector<std::pair<int, std::string>>{{1, "twin"}}));
}

TEST_F(SettingsStoreTest, FailedUpdateLeavesThePreviousRecordsInPlace) {
    ASSERT_TRUE(update(kZORE, 2, "keep", "precious"));
    ASSERT_TRUE(update(kZORE, 3, "twin", "first"));
    ASSERT_TRUE(update(kZORE, 4, "twin", "second"));
    {
        // From now on the store refuses every new record: the table has a
        // column more than an insert gives values for.
        CppSQLite3DB db;
        db.open(settingsFile().c_str());
        db.execDML("ALTER TABLE ZORE_CCCC ADD COLUMN extra;");
    }
    // An update replaces records as well as inserting one, so returning false is not enough:
    // whatever was removed before the insert failed has to be back, both twins included.
    EXPECT_FALSE(update(kZORE, 2, "keep", "lost?"));
    EXPECT_FALSE(updateByName(kZORE, "twin", "lost?"));
    EXPECT_EQ(TakeBytes(OrvellaSettings::GetByOstAndId(kZORE, 2)), "precious");
    EXPECT_EQ(records(kZORE),
              (std::vector<std::pair<int, std::string>>{{2, "keep"}, {3, "twin"}, {4, "twin"}}));
    // Other writers do not catch the error.
    EXPECT_THROW(OrvellaSettings::AddWithUniquId(nullptr, kZORE, U("x")), CppSQLite3Exception);
}

TEST_F(SettingsStoreTest, AddListAndDelete) {
    // A null handle files a record without data. The first id of an empty type is 1, and the next
    // record gets 2.
    OrvellaSettings::AddWithUniquId(nullptr, kSCKT, U("set A"));
    OrvellaSettings::AddWithUniquId(nullptr, kSCKT, U("set B"));
    EXPECT_EQ(records(kSCKT), (std::vector<std::pair<int, std::string>>{{1, "set A"}, {2, "set B"}}));
    EXPECT_EQ(OrvellaSettings::GetUniquId(kSCKT), 3);
    EXPECT_TRUE(OrvellaSettings::DeleteByOstAndId(kSCKT, 1));
    EXPECT_TRUE(OrvellaSettings::DeleteByOstAndName(kSCKT, U("set B")));
    EXPECT_TRUE(records(kSCKT).empty());
    OrvellaSettings::AddWithUniquId(nullptr, kSCKT, U("set C"));
    OrvellaSettings::DeleteAllByOst(kSCKT);
    // With no record left the numbering starts again at 1, so the id of a deleted record can come
    // back for another one.
    EXPECT_EQ(OrvellaSettings::GetUniquId(kSCKT), 1);
}

TEST_F(SettingsStoreTest, DamagedFileReadersThrowUpdatesFail) {
    const std::string file = settingsFile();
    const std::string garbage = "This is not a database, only some text that fills the page.";
    // The stream makes no folders and reports no failure, so this relies on the workspace folder
    // being there once the path has been asked for. If the write failed, the comparison at the end
    // would not hold.
    WriteFile(file, garbage);
    try {
        OrvellaSettings::GetByOstAndId(kZORE, 2);
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        // A file that is no database still opens; the error comes from the first statement that
        // reads it and so carries SQLite's own code.
        EXPECT_EQ(e.errorCode(), SQLITE_NOTADB);
    }
    EXPECT_THROW(OrvellaSettings::ExistsByOstAndId(kZORE, 2), CppSQLite3Exception);
    EXPECT_FALSE(update(kZORE, 2, "prefs", "data"));
    EXPECT_FALSE(updateByName(kZORE, "prefs", "data"));
    // A failed update must not replace or recreate the file, so its bytes stay the same.
    EXPECT_EQ(ReadFile(file), garbage);
}

// A workspace content object of the test's own, with no workspace at all.
class NoWorkspace : public Zantiq::Orvella::Prefs::IWorkspaceContent {
public:
    TKvoStringUTF8 GetUserFolderPath() override { return {}; }
    // With an empty folder the store's path must be empty as well, not this bare name, which would
    // point into the current directory.
    TKvoStringUTF8 GetDefaultFileName(int, int) override { return U("unused"); }
};

TEST_F(SettingsStoreTest, NoWorkspaceFolderMeansNoStore) {
    NoWorkspace none;
    // Declared after the object it installs, so it is destroyed first and the slot does not keep a
    // pointer to a dead object.
    orvella_test::ScopedSlot<Zantiq::Orvella::Prefs::WorkspaceContentSlot> restoreWorkspaceContent(&none);
    EXPECT_TRUE(OrvellaSettings::getPathToSettingsFileInUtf8().empty());
    EXPECT_EQ(OrvellaSettings::GetByOstAndId(kZORE, 2), nullptr);
    EXPECT_EQ(OrvellaSettings::GetUniquId(kZORE), 0);
    EXPECT_FALSE(update(kZORE, 2, "prefs", "data"));
    // Without a store a delete succeeds, as there is nothing to remove, while the update above
    // fails because its data would be lost.
    EXPECT_TRUE(OrvellaSettings::DeleteByOstAndId(kZORE, 2));
    // Null brings the default content back, so the path is filled again.
    Zantiq::Orvella::Prefs::WorkspaceContentSlot::set(nullptr);
    EXPECT_FALSE(OrvellaSettings::getPathToSettingsFileInUtf8().empty());
}

} // namespace
} // namespace record_store_test
