// The item store: rows written and read through bound statements, the user's
// store overriding the installed one, index choice, locking, and damaged or
// locked stores read as empty with a message.
#include "content_test_support.h"
#include "prefs/sqlite_wrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace content_test {
namespace {

// A read folder (the installed content) and a write folder (the user's).
struct Stores {
    ScratchFolder scratch;
    std::string read = scratch.folder("installed");
    std::string write = scratch.folder("user");
    PaperLibrary library;
    Stores() { PlaceLibrary(library, read, write); }

    // A new item of the library saved into the given folder's Default.paper.
    PaperItem* SaveNew(const wchar_t* key, const std::string& folder, const std::string& data) {
        auto* item = new PaperItem(key);
        library.Add(item, false);
        item->SetData(reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<unsigned long>(data.size()));
        item->Save(W(folder + "/"), L"Default.paper");
        return item;
    }
};

std::string DataOf(PaperItem& item) {
    unsigned long size = 0;
    const unsigned char* data = item.GetData(size);
    return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// Binds text as a blob, an empty text as NULL.
void BindRawBlob(CppSQLite3Statement& statement, int param, const std::string& text) {
    if (text.empty())
        statement.bindNull(param);
    else
        statement.bind(param, reinterpret_cast<const unsigned char*>(text.data()),
                       int(text.size()));
}

std::vector<int> IndexesOf(const std::string& path) {
    return DBLibraryItem::RequestIndexes(W(path));
}

TEST(ItemStore, FirstItemsOfANewStoreGetIndexesOneAndTwo) {
    Stores s;
    PaperItem* first = s.SaveNew(L"A", s.write, "one");
    PaperItem* second = s.SaveNew(L"B", s.write, "two");
    EXPECT_EQ(first->GetIndex(), 1);
    EXPECT_EQ(second->GetIndex(), 2);
    EXPECT_EQ(IndexesOf(s.write + "/Default.paper"), (std::vector<int>{1, 2}));
    EXPECT_FALSE(first->DataChanged());

    // Read back by a fresh item of the same row.
    PaperItem copy;
    copy.SetFileName(L"Default.paper");
    copy.SetIndex(2);
    copy.SetReadLocation(W(s.write + "/"));
    copy.SetWriteLocation(W(s.write + "/"));
    ASSERT_TRUE(copy.Load());
    EXPECT_EQ(copy.GetKey(), L"B");
    EXPECT_EQ(DataOf(copy), "two");
}

TEST(ItemStore, NewIndexIsAboveEveryIndexOfBothStores) {
    Stores s;
    {
        CppSQLite3DB db;
        db.open((s.read + "/Default.paper").c_str());
        db.execDML(DBLibraryItem::kCreateTable);
        db.execDML("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                   "INSERT INTO items(item_index) SELECT i FROM n;");
        db.close();
        db.open((s.write + "/Default.paper").c_str());
        db.execDML(DBLibraryItem::kCreateTable);
        db.execDML("INSERT INTO items(item_index) VALUES(1),(2),(7);");
    }
    auto* item = new PaperItem(L"N");
    item->SetFileName(L"Default.paper");
    s.library.Add(item, false);
    item->Save(L"Default.paper");
    EXPECT_EQ(item->GetIndex(), 41);
    EXPECT_EQ(IndexesOf(s.write + "/Default.paper").back(), 41);
}

// Many new items saved at once: indexes in turn above both stores and the
// items held in memory, one write transaction for them all, nothing written
// unless the batch is committed. Items with a row of their own or of another
// library are refused, and a damaged store is refused as the batch starts.
TEST(ItemStore, ABatchOfNewItemsIsWrittenInOneTransaction) {
    Stores s;
    const std::string writeStore = s.write + "/Default.paper";
    {
        CppSQLite3DB db;
        db.open((s.read + "/Default.paper").c_str());
        db.execDML(DBLibraryItem::kCreateTable);
        db.execDML("INSERT INTO items(item_index) VALUES(1),(40);");
        db.close();
        db.open(writeStore.c_str());
        db.execDML(DBLibraryItem::kCreateTable);
        db.execDML("INSERT INTO items(item_index) VALUES(1),(2),(7);");
    }
    // Renumbered in memory: its index is not in a store yet.
    auto* held = new PaperItem(L"Held");
    held->SetFileName(L"Default.paper");
    held->SetIndex(50);
    s.library.Add(held, false);
    std::vector<PaperItem*> items;
    for (const char* data : {"one", "two", "three"}) {
        auto* item = new PaperItem(W(data));
        item->SetData(reinterpret_cast<const unsigned char*>(data),
                      static_cast<unsigned long>(std::strlen(data)));
        s.library.Add(item, false);
        items.push_back(item);
    }
    const uint32_t writes = StoreWrites(W(writeStore));
    {
        DBLibraryItem::StoreBatch batch(s.library, L"Default.paper");
        for (PaperItem* item : items)
            batch.Save(*item);
        EXPECT_EQ(batch.Written(), 3u);
        EXPECT_EQ(IndexesOf(writeStore), (std::vector<int>{1, 2, 7}))
            << "nothing shows before the commit";
        batch.Commit();
    }
    EXPECT_EQ((std::vector<int>{items[0]->GetIndex(), items[1]->GetIndex(), items[2]->GetIndex()}),
              (std::vector<int>{51, 52, 53}));
    EXPECT_EQ(IndexesOf(writeStore), (std::vector<int>{1, 2, 7, 51, 52, 53}));
    EXPECT_EQ(StoreWrites(W(writeStore)), writes + 1);
    EXPECT_FALSE(items[0]->DataChanged());
    PaperItem copy;
    copy.SetFileName(L"Default.paper");
    copy.SetIndex(52);
    copy.SetReadLocation(W(s.write + "/"));
    copy.SetWriteLocation(W(s.write + "/"));
    ASSERT_TRUE(copy.Load());
    EXPECT_EQ(copy.GetKey(), L"two");
    EXPECT_EQ(DataOf(copy), "two");

    // Ended without a commit: nothing written.
    auto* extra = new PaperItem(L"Extra");
    s.library.Add(extra, false);
    {
        DBLibraryItem::StoreBatch batch(s.library, L"Default.paper");
        batch.Save(*extra);
    }
    EXPECT_EQ(IndexesOf(writeStore).size(), 6u);
    EXPECT_EQ(StoreWrites(W(writeStore)), writes + 1);

    DBLibraryItem::StoreBatch batch(s.library, L"Default.paper");
    EXPECT_THROW(batch.Save(*items[0]), CppSQLite3Exception) << "it has a row already";
    PaperItem stranger(L"Stranger");
    EXPECT_THROW(batch.Save(stranger), CppSQLite3Exception) << "it is no item of the library";
    batch.Commit();
    EXPECT_THROW(batch.Save(*extra), CppSQLite3Exception) << "the batch is over";

    CollectedReports reports;
    const std::string garbage = s.scratch.write("user/Bad.paper", std::string(3000, 'x'));
    EXPECT_THROW(DBLibraryItem::StoreBatch(s.library, L"Bad.paper"), CppSQLite3Exception);
    EXPECT_EQ(ScratchFolder::read(garbage), std::string(3000, 'x'));
}

TEST(ItemStore, HeaderSaveInsertsARowWithoutDataThatAFullSaveFills) {
    Stores s;
    auto* item = new PaperItem(L"Plain");
    item->SetFileName(L"Default.paper");
    s.library.Add(item, false);
    EXPECT_FALSE(item->SaveHeader()); // nothing changed
    item->SetKey(L"Named");
    EXPECT_TRUE(item->SaveHeader());
    EXPECT_FALSE(item->HeaderChanged());
    EXPECT_EQ(item->GetIndex(), 1);
    EXPECT_EQ(DataOf(*item), "");
    const std::string bytes = "grain";
    item->SetData(reinterpret_cast<const unsigned char*>(bytes.data()), 5);
    item->Save(L"Default.paper");
    EXPECT_EQ(IndexesOf(s.write + "/Default.paper"), (std::vector<int>{1}));
    item->ReleaseData();
    EXPECT_FALSE(item->HasData());
    EXPECT_EQ(DataOf(*item), "grain");
}

// A header changed while the item holds data is stored before the data is
// replaced: the row names the item as it is now, whether new bytes come in
// or the data is dropped (after which nothing would save the header).
TEST(ItemStore, ReplacingTheDataStoresAHeaderChangedBeforeIt) {
    struct Case {
        const wchar_t* key;
        std::string replacement;
    } const cases[] = {{L"Renamed", "two"}, {L"Emptied", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        Stores s;
        PaperItem* item = s.SaveNew(L"Before", s.write, "one");
        ASSERT_TRUE(item->HasData());
        item->SetKey(c.key);
        ASSERT_TRUE(item->HeaderChanged());
        item->SetData(c.replacement.empty() ? nullptr : reinterpret_cast<const unsigned char*>(c.replacement.data()),
                      static_cast<unsigned long>(c.replacement.size()));
        EXPECT_FALSE(item->HeaderChanged());
        item->ReleaseData();

        PaperItem stored;
        stored.SetFileName(L"Default.paper");
        stored.SetIndex(item->GetIndex());
        stored.SetReadLocation(W(s.write + "/"));
        stored.SetWriteLocation(W(s.write + "/"));
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.GetKey(), c.key);
        EXPECT_EQ(IndexesOf(s.write + "/Default.paper"), (std::vector<int>{item->GetIndex()}));
    }
}

TEST(ItemStore, UserRowOverridesInstalledHeaderAndDataFallsBack) {
    Stores s;
    PaperItem* installed = s.SaveNew(L"Installed", s.read, "installed data");
    const int index = installed->GetIndex();

    // The user's store: the same row with a new key and no data.
    PaperItem user;
    user.SetFileName(L"Default.paper");
    user.SetIndex(index);
    user.SetWriteLocation(W(s.write + "/"));
    user.SetKey(L"Renamed");
    ASSERT_TRUE(user.SaveHeader());

    auto* item = new PaperItem();
    item->SetFileName(L"Default.paper");
    item->SetIndex(index);
    s.library.Add(item, false);
    item->Load();
    EXPECT_EQ(item->GetKey(), L"Renamed");
    EXPECT_EQ(DataOf(*item), "installed data");
    EXPECT_TRUE(item->IsLocked());
    EXPECT_TRUE(item->Erase()); // the user's row goes, the installed one stays
    EXPECT_FALSE(item->Erase());
    EXPECT_EQ(IndexesOf(s.read + "/Default.paper"), (std::vector<int>{index}));
}

TEST(ItemStore, LockingAndLoadFollowTheFolders) {
    Stores s;
    PaperLibrary single;
    PlaceLibrary(single, s.write, s.write);
    auto* item = new PaperItem(L"U");
    single.Add(item, false);
    item->Save(L"Default.paper");
    EXPECT_FALSE(item->IsLocked()); // one folder for reading and writing
    EXPECT_TRUE(item->Erase());
    EXPECT_FALSE(item->Erase());

    // A missing read store makes the item read where it writes.
    PaperItem loose;
    loose.SetFileName(L"Default.paper");
    loose.SetIndex(1);
    loose.SetReadLocation(W(s.read + "/missing/"));
    loose.SetWriteLocation(W(s.write + "/"));
    loose.Load();
    EXPECT_EQ(loose.ReadLocation(), W(s.write + "/"));
}

TEST(ItemStore, CopiedItemGetsARowOfItsOwn) {
    Stores s;
    PaperItem* source = s.SaveNew(L"A", s.write, "bytes");
    LibraryItem* clone = source->Clone();
    auto* copy = static_cast<PaperItem*>(clone);
    EXPECT_EQ(copy->GetIndex(), -1);
    s.library.Add(copy, false);
    copy->Save(L"Default.paper");
    EXPECT_EQ(copy->GetIndex(), 2);
    EXPECT_EQ(IndexesOf(s.write + "/Default.paper"), (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->GetKey(), L"A-1");
}

TEST(ItemStore, DamagedStoresReadAsEmptyWithAMessageAndWritesThrow) {
    Stores s;
    CollectedReports reports;
    const std::string garbage = s.scratch.write("user/Default.paper", std::string(3000, 'x'));
    EXPECT_TRUE(IndexesOf(garbage).empty());
    EXPECT_EQ(DBLibraryItem::QueryFreeIndex(W(garbage)), -1);
    ASSERT_FALSE(reports.messages.empty());
    EXPECT_NE(reports.messages.front().find("Default.paper"), std::string::npos);

    auto* item = new PaperItem(L"W");
    s.library.Add(item, false);
    EXPECT_THROW(item->Save(L"Default.paper"), CppSQLite3Exception);
    EXPECT_FALSE(item->IsLocked());

    // A store without the table: no rows, no index, not locked.
    {
        CppSQLite3DB db;
        db.open((s.read + "/Other.paper").c_str());
        db.execDML("CREATE TABLE unrelated(x);");
    }
    EXPECT_TRUE(IndexesOf(s.read + "/Other.paper").empty());
    EXPECT_EQ(DBLibraryItem::QueryFreeIndex(W(s.read + "/Other.paper")), -1);
}

TEST(ItemStore, DamagedHeaderLoadsTheItemVisible) {
    Stores s;
    {
        CppSQLite3DB db;
        db.open((s.write + "/Default.paper").c_str());
        db.execDML(DBLibraryItem::kCreateTable);
        CppSQLite3Statement insert =
            db.compileStatement("INSERT INTO items VALUES(1,0,?,?,NULL,NULL);");
        const std::string header =
            "<?xml "
            "version=\"1.0\"?><header><key>K</key><wsm-visible>perhaps</wsm-visible></header>";
        insert.bind(1, "PAPER");
        insert.bind(2, reinterpret_cast<const unsigned char*>(header.data()), int(header.size()));
        insert.execDML();
    }
    auto* item = new PaperItem();
    item->SetFileName(L"Default.paper");
    item->SetIndex(1);
    s.library.Add(item, false);
    item->SetReadLocation(W(s.write + "/"));
    EXPECT_TRUE(item->Load());
    EXPECT_EQ(item->GetKey(), L"K");
    EXPECT_TRUE(item->IsVisible());
    EXPECT_FALSE(item->HeaderChanged());
}

// A store made by the given table definition whose rows have the given
// index values, written as SQL literals ("1", "'abc'", "1.5", "NULL"), each
// with a header naming its key (none for an empty key) and its data.
struct RawRow {
    std::string index;
    std::string key;
    std::string data;
};
void WriteRawStore(const std::string& path, const std::vector<RawRow>& rows,
                   const char* table = DBLibraryItem::kCreateTable) {
    CppSQLite3DB db;
    db.open(path.c_str());
    db.execDML(table);
    for (const RawRow& row : rows) {
        CppSQLite3Statement insert = db.compileStatement(
            ("INSERT INTO items VALUES(" + row.index + ",0,'PAPER',?,?,NULL);").c_str());
        std::string header;
        if (!row.key.empty())
            LibraryItem::MakeHeader({{"key", row.key}, {"wsm-visible", "1"}}, header);
        BindRawBlob(insert, 1, header);
        BindRawBlob(insert, 2, row.data);
        insert.execDML();
    }
}

// The library of one folder (the user's own library) loaded from it.
void LoadSingleFolder(PaperLibrary& library, const std::string& folder) {
    library.SetWritePath(W(folder + "/"));
    library.LoadLibraryFromLocation(W(folder + "/"), L"K");
    library.UpdateList();
}

TEST(ItemStoreIndexes, OnlyIntegersInRangeNameItemsAndTheFreeIndexIsAboveEveryNumber) {
    struct Case {
        std::vector<std::string> indexes;
        std::vector<int> usable;
        int free;
    };
    const Case cases[] = {
        {{"1", "'abc'"}, {1}, 2},          // text sorts above every number
        {{"1.5"}, {}, 2},                  // no integer, yet 2 would not be 1.5
        {{"NULL", "2"}, {2}, 3},           // NULL is not index 0
        {{"4294967297", "2"}, {2}, 3},     // beyond int: not index 1
        {{"-5", "0", "3"}, {0, 3}, 4},     // installed stores start at 0
        {{"'7'"}, {7}, 8},                 // number-like text is stored as a number
        {{"X'01'"}, {}, 1},                // a blob
        {{"2147483647"}, {2147483647}, -1} // no index above it
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        const std::string path = scratch / "Default.paper";
        std::vector<RawRow> rows;
        for (const std::string& index : c.indexes)
            rows.push_back({index, "k", ""});
        WriteRawStore(path, rows);
        CollectedReports reports;
        EXPECT_EQ(IndexesOf(path), c.usable) << c.indexes.front();
        EXPECT_EQ(DBLibraryItem::QueryFreeIndex(W(path)), c.free) << c.indexes.front();
        EXPECT_EQ(reports.messages.empty(), c.usable.size() == c.indexes.size())
            << c.indexes.front();
    }
}

// The installed stores number their rows from 0: every row names an item,
// and reading them reports nothing.
TEST(ItemStoreIndexes, EveryRowOfTheInstalledStoresNamesAnItem) {
    namespace fs = std::filesystem;
    int stores = 0;
    for (const auto& entry : fs::recursive_directory_iterator(orvella_test::resources_dir())) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".paper" && ext != ".flowmap") continue;
        ++stores;
        CppSQLite3DBEx db(true);
        ASSERT_TRUE(db.open(entry.path().string().c_str())) << entry.path();
        const int rows = int(db.execQuery("SELECT COUNT(*) FROM items;").getInt64Field(0, 0));
        db.close();
        CollectedReports reports;
        const std::vector<int> indexes = IndexesOf(entry.path().string());
        EXPECT_EQ(int(indexes.size()), rows) << entry.path();
        EXPECT_TRUE(reports.messages.empty()) << entry.path() << ": " << reports.messages[0];
    }
    EXPECT_GE(stores, 2);
}

TEST(ItemStoreIndexes, ANewItemIsNeverSavedOverAStoredOne) {
    Stores s;
    const std::string path = s.write + "/Default.paper";
    WriteRawStore(path, {{"1", "first", "one"}, {"'abc'", "text", "t"}, {"1.5", "half", "h"}});
    CollectedReports reports;
    PaperLibrary library;
    LoadSingleFolder(library, s.write);
    EXPECT_EQ(library.Keys(), (std::vector<std::wstring>{L"first"}));
    EXPECT_EQ(reports.messages.size(), 1u);
    const std::string message = reports.messages.empty() ? "" : reports.messages[0];
    EXPECT_NE(message.find("Default.paper"), std::string::npos);
    EXPECT_NE(message.find("2 rows"), std::string::npos) << message;

    for (const wchar_t* key : {L"second", L"third"}) {
        LibraryItem* added = library.AddNewItem(key, L"");
        added->Save(L"Default.paper");
    }
    EXPECT_EQ(IndexesOf(path), (std::vector<int>{1, 2, 3}));
    PaperLibrary reopened;
    LoadSingleFolder(reopened, s.write);
    EXPECT_EQ(reopened.Keys(), (std::vector<std::wstring>{L"first", L"second", L"third"}));
    auto* first = static_cast<PaperItem*>(reopened.GetItem(L"first"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DataOf(*first), "one");

    // A store holding the highest index has no room for a new row: saving
    // fails rather than writing one under an index no item can have.
    ScratchFolder full;
    WriteRawStore(full / "Default.paper", {{"2147483647", "top", "t"}});
    PaperLibrary topped;
    LoadSingleFolder(topped, full.path());
    LibraryItem* extra = topped.AddNewItem(L"extra", L"");
    EXPECT_THROW(extra->Save(L"Default.paper"), CppSQLite3Exception);
    extra->SetKey(L"renamed");
    EXPECT_THROW(extra->SaveHeader(), CppSQLite3Exception);
    CppSQLite3DB db;
    db.open((full / "Default.paper").c_str());
    EXPECT_EQ(db.execQuery("SELECT COUNT(*) FROM items;").getIntField(0), 1);
}

// A table without the key constraint can hold one index twice: the second
// row gets an index of its own in memory, reads its own header and data,
// and keeps its new index on disk once the user changes it.
// A header that cannot be stored (the store holds the highest index, so the
// item has no row to take) fails the replacement before the data goes: the
// item keeps the data it had.
TEST(ItemStoreIndexes, AHeaderThatCannotBeStoredKeepsTheDataItWouldReplace) {
    ScratchFolder full;
    WriteRawStore(full / "Default.paper", {{"2147483647", "top", "t"}});
    PaperLibrary topped;
    LoadSingleFolder(topped, full.path());
    auto* item = static_cast<PaperItem*>(topped.AddNewItem(L"extra", L""));
    item->SetFileName(L"Default.paper");
    const std::string before = "one", after = "two";
    item->SetData(reinterpret_cast<const unsigned char*>(before.data()), static_cast<unsigned long>(before.size()));
    item->SetKey(L"renamed");
    EXPECT_THROW(item->SetData(reinterpret_cast<const unsigned char*>(after.data()),
                               static_cast<unsigned long>(after.size())),
                 CppSQLite3Exception);
    EXPECT_TRUE(item->HeaderChanged());
    EXPECT_EQ(DataOf(*item), before);
}

TEST(ItemStoreIndexes, RowsRepeatingAnIndexLoadUnderIndexesOfTheirOwn) {
    Stores s;
    const std::string path = s.write + "/Default.paper";
    WriteRawStore(path, {{"3", "A", "a-data"}, {"3", "B", "b-data"}, {"5", "C", "c-data"}},
                  "CREATE TABLE items( item_index, revision, type, header, data, preview );");
    const std::string before = ScratchFolder::read(path);
    CollectedReports reports;
    PaperLibrary library;
    LoadSingleFolder(library, s.write);
    ASSERT_EQ(library.Keys(), (std::vector<std::wstring>{L"A", L"C", L"B"}));
    EXPECT_EQ(library.Paper(0)->GetIndex(), 3);
    EXPECT_EQ(library.Paper(2)->GetIndex(), 6);
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("index"), std::string::npos) << reports.messages[0];
    EXPECT_EQ(DataOf(*library.Paper(0)), "a-data");
    EXPECT_EQ(DataOf(*library.Paper(2)), "b-data");
    EXPECT_FALSE(library.Paper(2)->IsLocked());
    EXPECT_TRUE(ScratchFolder::read(path) == before) << "reading wrote to the store";

    // A new item goes above the renumbered one.
    LibraryItem* added = library.AddNewItem(L"D", L"");
    added->Save(L"Default.paper");
    EXPECT_EQ(static_cast<PaperItem*>(added)->GetIndex(), 7);

    // Renamed, the second row moves to its new index; nothing is lost.
    library.Paper(2)->SetKey(L"B2");
    EXPECT_TRUE(library.CommitHeaderChanges());
    reports.messages.clear();
    PaperLibrary reopened;
    LoadSingleFolder(reopened, s.write);
    EXPECT_TRUE(reports.messages.empty());
    ASSERT_EQ(reopened.Keys(), (std::vector<std::wstring>{L"A", L"C", L"B2", L"D"}));
    EXPECT_EQ(reopened.Paper(2)->GetIndex(), 6);
    EXPECT_EQ(DataOf(*reopened.Paper(0)), "a-data");
    EXPECT_EQ(DataOf(*reopened.Paper(2)), "b-data");

    // Erasing a renumbered row erases that row alone.
    WriteRawStore(s.read + "/Dup.paper", {{"1", "X", "x"}, {"1", "Y", "y"}},
                  "CREATE TABLE items( item_index, revision, type, header, data, preview );");
    PaperLibrary dup;
    LoadSingleFolder(dup, s.read);
    ASSERT_EQ(dup.Keys(), (std::vector<std::wstring>{L"X", L"Y"}));
    EXPECT_TRUE(dup.Paper(1)->Erase());
    EXPECT_EQ(IndexesOf(s.read + "/Dup.paper"), (std::vector<int>{1}));
    EXPECT_EQ(DataOf(*dup.Paper(0)), "x");

    // No index left above the highest: the repeat is skipped, and said so.
    ScratchFolder top;
    WriteRawStore(top / "Default.paper", {{"2147483647", "T", "t"}, {"2147483647", "U", "u"}},
                  "CREATE TABLE items( item_index, revision, type, header, data, preview );");
    reports.messages.clear();
    PaperLibrary full;
    LoadSingleFolder(full, top.path());
    EXPECT_EQ(full.Keys(), (std::vector<std::wstring>{L"T"}));
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("no free index"), std::string::npos) << reports.messages[0];
}

// Damaged stores whose index of item_index and rows disagree (SQLite's
// integrity check finds rows missing from the index): one has lost the index
// entries of its rows 7 to 12, one has the entry of row 6 turned into text,
// so that a search through the index stops below the rows it holds. Both
// hold rows 1 to 12. A new item gets an index above every item loaded and
// every row stored, no two rows share an index, and the user is told that
// the store is damaged.
TEST(ItemStoreIndexes, ADamagedStoreNeverGivesANewItemAnIndexInUse) {
    const struct {
        const char* fixture;
        std::vector<int> loaded;
    } cases[] = {
        {"content/index_lost_rows.paper", {1, 2, 3, 4, 5, 6}},
        {"content/index_out_of_order.paper", {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchFolder folder;
        const std::string path =
            folder.write("Default.paper", ScratchFolder::read(orvella_test::test_data_path(c.fixture)));
        CollectedReports reports;
        PaperLibrary library;
        LoadSingleFolder(library, folder.path());
        std::vector<int> loaded;
        library.ForEachItem([&loaded](LibraryItem* item) {
            loaded.push_back(static_cast<PaperItem*>(item)->GetIndex());
        });
        EXPECT_EQ(loaded, c.loaded);
        reports.messages.clear();

        LibraryItem* added = library.AddNewItem(L"new", L"");
        EXPECT_NO_THROW(added->Save(L"Default.paper"));
        EXPECT_EQ(static_cast<PaperItem*>(added)->GetIndex(), 13);
        CppSQLite3DB db;
        db.open(path.c_str());
        EXPECT_EQ(db.execQuery("SELECT count(*) - count(DISTINCT item_index) FROM items NOT INDEXED;")
                      .getIntField(0),
                  0);
        EXPECT_EQ(db.execQuery("SELECT count(*) FROM items NOT INDEXED;").getIntField(0), 13);
        const std::string told = reports.messages.empty() ? "" : reports.messages[0];
        EXPECT_EQ(reports.messages.size(), 1u);
        EXPECT_NE(told.find(path + " is damaged"), std::string::npos) << told;
    }
}

// A store carrying SQL of its own (a trigger that would run on the next
// write) is neither read nor written: the library opens without its items
// and says why, a save into it fails with the reason, and the file stays as
// it was.
TEST(ItemStore, AStoreCarryingSqlIsNeitherReadNorWritten) {
    Stores s;
    const std::string path = s.write + "/Default.paper";
    WriteRawStore(path, {{"1", "first", "one"}});
    {
        CppSQLite3DB db;
        db.open(path.c_str());
        db.execDML("CREATE TRIGGER grow AFTER INSERT ON items BEGIN "
                   "UPDATE items SET data = randomblob(900000000) WHERE item_index = 1; END;");
    }
    const std::string before = ScratchFolder::read(path);
    CollectedReports reports;
    PaperLibrary library;
    LoadSingleFolder(library, s.write);
    EXPECT_TRUE(library.Keys().empty());
    EXPECT_FALSE(reports.messages.empty());
    for (const std::string& message : reports.messages)
        EXPECT_NE(message.find(path + " is not read: the file holds the trigger \"grow\""), std::string::npos)
            << message;

    LibraryItem* added = library.AddNewItem(L"new", L"");
    try {
        added->Save(L"Default.paper");
        ADD_FAILURE() << "saved";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_NE(std::string(e.what()).find("the trigger \"grow\""), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ScratchFolder::read(path) == before) << "the store was changed";
}

// The library as the program opens it: reading the installed folder and
// writing the user's.
void LoadBothFolders(PaperLibrary& library, const Stores& s) {
    library.SetWritePath(W(s.write + "/"));
    library.LoadLibraryFromLocation(W(s.read + "/"), L"K");
    library.UpdateList();
}

std::string IconOf(const LibraryItem& item) {
    unsigned long size = 0;
    const unsigned char* icon = item.GetIcon(size);
    return icon ? std::string(reinterpret_cast<const char*>(icon), size) : std::string();
}

// Writes a whole row: header (naming key, none when empty), data, preview.
void WriteRow(const std::string& path, int index, const std::string& key, const std::string& data,
              const std::string& preview) {
    CppSQLite3DB db;
    db.open(path.c_str());
    if (!db.tableExists("items")) db.execDML(DBLibraryItem::kCreateTable);
    CppSQLite3Statement insert =
        db.compileStatement("INSERT INTO items VALUES(?,0,'PAPER',?,?,?);");
    std::string header;
    if (!key.empty()) LibraryItem::MakeHeader({{"key", key}, {"wsm-visible", "1"}}, header);
    insert.bind(1, index);
    BindRawBlob(insert, 2, header);
    BindRawBlob(insert, 3, data);
    BindRawBlob(insert, 4, preview);
    insert.execDML();
}

// A user's library lives in one folder of the workspace: its stores load
// once, read and written there, and nothing in it is locked.
TEST(ItemStoreFolders, AUserLibraryInItsOwnFolderLoadsEveryStoreOnce) {
    Stores s;
    WriteRow(s.write + "/Default.paper", 1, "a", "a-data", "");
    WriteRow(s.write + "/Default.paper", 2, "b", "b-data", "");
    WriteRow(s.write + "/Extra.paper", 1, "c", "c-data", "c-icon");
    PaperLibrary library;
    library.SetWritePath(W(s.write + "/"));
    EXPECT_EQ(library.LoadLibraryFromLocation(W(s.write + "/"), L"K"), 3u);
    library.UpdateList();
    ASSERT_EQ(library.Keys(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_TRUE(library.hasSingleReadWriteLocation());
    EXPECT_EQ(library.GetReadPath(), W(s.write + "/"));
    EXPECT_EQ(DataOf(*library.Paper(1)), "b-data");
    EXPECT_EQ(DataOf(*library.Paper(2)), "c-data");
    EXPECT_EQ(IconOf(*library.Paper(2)), "c-icon");
    EXPECT_EQ(library.Paper(2)->GetUniqueId(), L"paper|K|Extra.paper|1");
    EXPECT_FALSE(library.HasLockedItem());
}

// Where the user's store and the installed one hold the same row, the
// user's header wins, and its data and preview win when they are not empty.
TEST(ItemStoreFolders, TheUsersRowWinsOverTheInstalledOneWhereItHasSomething) {
    struct Case {
        std::string userKey, userData, userIcon;
        std::wstring key;
        std::string data, icon;
    };
    const Case cases[] = {
        {"mine", "user data", "user icon", L"mine", "user data", "user icon"},
        {"mine", "", "", L"mine", "installed data", "installed icon"},
        {"", "user data", "user icon", L"installed", "user data", "installed icon"},
    };
    for (const Case& c : cases) {
        Stores s;
        WriteRow(s.read + "/Default.paper", 1, "installed", "installed data", "installed icon");
        WriteRow(s.write + "/Default.paper", 1, c.userKey, c.userData, c.userIcon);
        PaperLibrary library;
        LoadBothFolders(library, s);
        ASSERT_EQ(library.ItemCount(), 1u) << c.userKey;
        EXPECT_EQ(library.Paper(0)->GetKey(), c.key) << c.userKey;
        EXPECT_EQ(DataOf(*library.Paper(0)), c.data) << c.userKey;
        EXPECT_EQ(IconOf(*library.Paper(0)), c.icon) << c.userKey;
        EXPECT_TRUE(library.Paper(0)->IsLocked());
    }
}

// A rename and then new data, on an installed item: both reach the user's
// store and both are there when the library is opened again, whether the
// rename was written before the data or with it, and whether the old data
// was in memory when the new replaced it.
TEST(ItemStoreFolders, ARenameThenNewDataBothSurviveReopening) {
    for (int variant = 0; variant < 4; ++variant) {
        const bool headerFirst = variant & 1, dataLoaded = variant & 2;
        Stores s;
        WriteRow(s.read + "/Default.paper", 1, "installed", "installed data", "icon");
        {
            PaperLibrary library;
            LoadBothFolders(library, s);
            PaperItem* item = library.Paper(0);
            if (dataLoaded) ASSERT_EQ(DataOf(*item), "installed data");
            item->SetKey(L"renamed");
            if (headerFirst) ASSERT_TRUE(library.CommitHeaderChanges());
            const std::string bytes = "new data";
            item->SetData(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()));
            item->Save();
        }
        PaperLibrary reopened;
        LoadBothFolders(reopened, s);
        ASSERT_EQ(reopened.ItemCount(), 1u) << variant;
        EXPECT_EQ(reopened.Paper(0)->GetKey(), L"renamed") << variant;
        EXPECT_EQ(DataOf(*reopened.Paper(0)), "new data") << variant;
        EXPECT_EQ(IconOf(*reopened.Paper(0)), "icon") << variant;
        EXPECT_EQ(IndexesOf(s.read + "/Default.paper"), (std::vector<int>{1}));
    }
}

// The start of each item's data read for many items at once is what loading
// the item's data finds: the user's row where it has data, else the
// installed one; rows named by row id; data held in memory; values stored
// as text. No item's data is loaded on the way, and a store that cannot be
// read leaves its items unknown, said once.
TEST(ItemStoreBatches, DataStartsAreWhatALoadFinds) {
    Stores s;
    const std::string installed = s.read + "/Default.paper", user = s.write + "/Default.paper";
    WriteRow(installed, 1, "A", "installed A", "");
    WriteRow(installed, 2, "B", "installed B", "");
    WriteRow(installed, 4, "D", "", "");
    WriteRow(user, 1, "A", "the user's A, longer", "");
    WriteRow(user, 2, "B", "", "");
    WriteRow(user, 5, "E", "", "");
    {
        CppSQLite3DB db;
        db.open(user.c_str());
        std::string header;
        LibraryItem::MakeHeader({{"key", "T"}, {"wsm-visible", "1"}}, header);
        CppSQLite3Statement insert = db.compileStatement("INSERT INTO items VALUES(6,0,'PAPER',?,'t\u00e9xt data',NULL);");
        BindRawBlob(insert, 1, header);
        insert.execDML();
        db.execDML("UPDATE items SET data=X'' WHERE item_index=5;");
    }
    WriteRawStore(s.write + "/Dup.paper", {{"7", "X", "x data"}, {"7", "Y", "y data"}},
                  "CREATE TABLE items( item_index, revision, type, header, data, preview );");
    const auto load = [&](PaperLibrary& library) {
        LoadBothFolders(library, s);
        auto* held = new PaperItem(L"Held");
        const std::string bytes = "held in memory";
        held->SetData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
        library.Add(held, false);
    };
    CollectedReports reports;
    PaperLibrary batch, single;
    load(batch);
    load(single);
    ASSERT_EQ(batch.Keys(), (std::vector<std::wstring>{L"A", L"B", L"D", L"E", L"T", L"X", L"Y", L"Held"}));
    std::vector<DBLibraryItem*> items;
    batch.ForEachItem([&](LibraryItem* item) { items.push_back(static_cast<PaperItem*>(item)); });
    const std::vector<DBLibraryItem::DataStart> starts = DBLibraryItem::ReadDataStarts(items, 6);
    ASSERT_EQ(starts.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string whole = DataOf(*single.Paper(i));
        const std::wstring key = items[i]->GetKey();
        EXPECT_TRUE(starts[i].known) << std::string(key.begin(), key.end());
        EXPECT_EQ(starts[i].size, whole.size()) << std::string(key.begin(), key.end());
        EXPECT_EQ(std::string(starts[i].bytes.begin(), starts[i].bytes.end()), whole.substr(0, 6))
            << std::string(key.begin(), key.end());
        EXPECT_EQ(items[i]->HasData(), key == L"Held") << "no data loaded to tell";
    }
    EXPECT_EQ(DataOf(*single.Paper(0)), "the user's A, longer");
    EXPECT_EQ(DataOf(*single.Paper(1)), "installed B");
    EXPECT_EQ(DataOf(*single.Paper(4)), "t\u00e9xt data") << "text counts in bytes";
    EXPECT_EQ(DataOf(*single.Paper(6)), "y data");
    // Only the repeated index is told, once for each library opened.
    EXPECT_EQ(reports.messages.size(), 2u);
    for (const std::string& message : reports.messages) EXPECT_NE(message.find("repeating"), std::string::npos) << message;

    // A damaged store tells nothing of its items' data; a missing one has none.
    reports.messages.clear();
    const std::string garbage = s.scratch.write("user/Bad.paper", std::string(3000, 'x'));
    PaperItem damaged, again, missing;
    for (PaperItem* item : {&damaged, &again, &missing}) {
        item->SetFileName(item == &missing ? L"Missing.paper" : L"Bad.paper");
        item->SetIndex(1);
        item->SetReadLocation(W(s.write + "/"));
        item->SetWriteLocation(W(s.write + "/"));
    }
    const auto unread = DBLibraryItem::ReadDataStarts({&damaged, &again, &missing}, 6);
    EXPECT_FALSE(unread[0].known);
    EXPECT_FALSE(unread[1].known);
    EXPECT_TRUE(unread[2].known);
    EXPECT_EQ(unread[2].size, 0u);
    EXPECT_EQ(reports.messages.size(), 1u) << "one message for the store";
    EXPECT_EQ(ScratchFolder::read(garbage), std::string(3000, 'x'));
}

// The rows of many items leave each store in one write transaction: rows
// under an index and rows named by row id; an item without a row is
// skipped. A damaged store throws and is left as it was.
TEST(ItemStoreBatches, RowsOfManyItemsLeaveEachStoreInOneTransaction) {
    Stores s;
    const std::string main = s.write + "/Default.paper", dup = s.write + "/Dup.paper";
    std::vector<RawRow> rows;
    for (int i = 1; i <= 300; ++i) rows.push_back({std::to_string(i), "P" + std::to_string(i), "data"});
    WriteRawStore(main, rows);
    WriteRawStore(dup, {{"7", "X", "x"}, {"7", "Y", "y"}, {"8", "Z", "z"}},
                  "CREATE TABLE items( item_index, revision, type, header, data, preview );");
    CollectedReports reports;
    PaperLibrary library;
    LoadSingleFolder(library, s.write);
    ASSERT_EQ(library.ItemCount(), 303u);
    std::vector<DBLibraryItem*> doomed;
    library.ForEachItem([&](LibraryItem* item) {
        const std::wstring key = item->GetKey();
        if (key != L"P1" && key != L"Z") doomed.push_back(static_cast<PaperItem*>(item));
    });
    PaperItem unsaved(L"Unsaved");
    unsaved.SetFileName(L"Default.paper");
    unsaved.SetWriteLocation(W(s.write + "/"));
    doomed.push_back(&unsaved);
    const uint32_t mainWrites = StoreWrites(W(main)), dupWrites = StoreWrites(W(dup));
    EXPECT_EQ(DBLibraryItem::EraseAll(doomed), 301u);
    EXPECT_EQ(StoreWrites(W(main)), mainWrites + 1);
    EXPECT_EQ(StoreWrites(W(dup)), dupWrites + 1);
    EXPECT_EQ(IndexesOf(main), std::vector<int>{1});
    EXPECT_EQ(IndexesOf(dup), std::vector<int>{8});
    EXPECT_EQ(DBLibraryItem::EraseAll(doomed), 0u) << "nothing left to erase";

    const std::string garbage = s.scratch.write("user/Bad.paper", std::string(3000, 'x'));
    PaperItem damaged;
    damaged.SetFileName(L"Bad.paper");
    damaged.SetIndex(1);
    damaged.SetWriteLocation(W(s.write + "/"));
    EXPECT_THROW(DBLibraryItem::EraseAll({&damaged}), CppSQLite3Exception);
    EXPECT_EQ(ScratchFolder::read(garbage), std::string(3000, 'x'));
}

} // namespace
} // namespace content_test
