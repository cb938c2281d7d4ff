// The item store: rows written and read through bound statements, the user's
// store overriding the installed one, index choice, locking, and damaged or
// locked stores read as empty with a message.
#include "content_test_support.h"
#include "prefs/sqlite_wrapper.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace content_test
