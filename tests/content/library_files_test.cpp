// Library loading from its folders, the ordering file, committing and
// resetting.
#include "content_test_support.h"
#include "prefs/sqlite_wrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace content_test {
namespace {

// A store file at path holding rows with the given keys (indexes 1, 2, ...).
void WriteStore(const std::string& path, const std::vector<std::string>& keys, int firstIndex = 1) {
    // SQLite creates a missing file but not a missing folder, so the parent folder has to exist
    // before the store is opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CppSQLite3DB db;
    db.open(path.c_str());
    // The table is created only when it is missing, so a call on an existing store adds rows to
    // it; firstIndex lets such a call carry on the numbering.
    if (!db.tableExists("items")) db.execDML(DBLibraryItem::kCreateTable);
    CppSQLite3Transaction transaction(db);
    CppSQLite3Statement insert =
        db.compileStatement("INSERT INTO items VALUES(?,0,'PAPER',?,NULL,NULL);");
    int index = firstIndex;
    for (const std::string& key : keys) {
        std::string header;
        LibraryItem::MakeHeader({{"key", key}, {"wsm-visible", "1"}}, header);
        // One compiled statement serves all rows: each pass binds a new index and header, then
        // executes. The header is bound with its explicit length, so it does not depend on a
        // terminating zero.
        insert.bind(1, index++);
        insert.bind(2, reinterpret_cast<const unsigned char*>(header.data()), int(header.size()));
        insert.execDML();
    }
    insert.finalize();
    transaction.commit();
}

// Builds the expected key list in a form that compares directly with what Keys() returns.
std::vector<std::wstring> Ws(std::initializer_list<const wchar_t*> keys) {
    return std::vector<std::wstring>(keys.begin(), keys.end());
}

// Members are initialized in the order they are declared, so scratch must stay first: installed
// and user are built from it. Both end in a slash, so tests can append "K/..." directly.
struct Folders {
    ScratchFolder scratch;
    std::string installed = scratch.folder("installed") + "/";
    std::string user = scratch.folder("user") + "/";

    // A library with key K reading from installed/K and writing to user/K.
    void Load(PaperLibrary& library) {
        // The write path is set before loading, so the user's folder, with its stores and
        // Ordering.dat, is already known when the library is read.
        library.SetWritePath(W(user + "K/"));
        library.LoadLibraryFromLocation(W(installed + "K/"), L"K");
        library.UpdateList();
    }
    // Replaces the ordering file with exactly these bytes. Binary mode keeps "\r\n" and a missing
    // final newline as given, which some of the ordering cases depend on.
    void WriteOrdering(const std::string& text) {
        std::filesystem::create_directories(user + "K");
        std::ofstream(user + "K/Ordering.dat", std::ios::binary) << text;
    }
};

TEST(LibraryLoading, InstalledAndUserStoresMergeAndTheUserCopyAddsOnlyNewRows) {
    Folders f;
    // Ten rows are the same in both stores, so the merge must give 12 items, not 22: only k and l
    // are new. The user's file also has its extension in capitals and must still be found.
    WriteStore(f.installed + "K/Default.paper", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    WriteStore(f.user + "K/Default.PAPER",
               {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    // Two decoys, a file with another extension and a folder named like a store; neither may add
    // to the count of 12.
    WriteStore(f.installed + "K/Other.txt", {"ignored"});
    std::filesystem::create_directories(f.installed + "K/Sub.paper");
    PaperLibrary library;
    f.Load(library);
    EXPECT_EQ(library.ItemCount(), 12u);
    EXPECT_FALSE(library.hasSingleReadWriteLocation());
    EXPECT_EQ(library.GetReadPath(), W(f.installed + "K/"));
    // Loading the same file again adds nothing.
    EXPECT_EQ(library.LoadDatabase(W(f.installed + "K/"), L"Default.paper"), 10u);
    // The 10 returned above is therefore not the number of items added, which was zero.
    EXPECT_EQ(library.ItemCount(), 12u);
}

TEST(LibraryLoading, MissingOrEmptyReadFolderSwitchesReadingToTheWriteFolder) {
    // The first pass has no installed folder at all, the second an empty one; both must end with
    // reading and writing in the user's folder.
    for (bool makeEmptyFolder : {false, true}) {
        Folders f;
        if (makeEmptyFolder) std::filesystem::create_directories(f.installed + "K");
        WriteStore(f.user + "K/Default.paper", {"u"});
        PaperLibrary library;
        f.Load(library);
        EXPECT_EQ(library.ItemCount(), 1u);
        EXPECT_EQ(library.GetReadPath(), W(f.user + "K/"));
        EXPECT_TRUE(library.hasSingleReadWriteLocation());
    }
}

TEST(LibraryLoading, DamagedStoreOpensTheLibraryWithWhatIsReadable) {
    Folders f;
    // Set up before the load, so that reports raised while the library opens are collected.
    CollectedReports reports;
    WriteStore(f.installed + "K/Default.paper", {"a", "b"});
    // The file starts with the text of an SQLite header, but 200 bytes of value 1 follow, so it is
    // no valid database. The two items of the intact store must still load.
    f.scratch.write("user/K/Broken.paper", "SQLite format 3" + std::string(200, '\x01'));
    PaperLibrary library;
    f.Load(library);
    EXPECT_EQ(library.ItemCount(), 2u);
    EXPECT_FALSE(reports.messages.empty());
}

// Every way of reading a library's items: the header and icon again, the
// data, the installed check, the folders.
void ReadEverything(PaperLibrary& library) {
    library.ForEachItem([](LibraryItem* item) {
        auto* stored = dynamic_cast<DBLibraryItem*>(item);
        // A failed ASSERT returns from the lambda only, so the walk goes on with the next item.
        // The results below are discarded because the caller checks just the effect on the
        // folders.
        ASSERT_NE(stored, nullptr);
        stored->Load();
        unsigned long size = 0;
        (void)stored->GetData(size);
        (void)stored->LoadData(true);
        (void)stored->IsLocked();
        (void)stored->GetReadPath();
        (void)stored->GetWritePath();
    });
}

// Reading never makes, changes or removes anything in a library's folders:
// not its read folder, also when that one is missing (an installed library
// whose folder went away), nor its write folder, which the first write makes.
TEST(LibraryReading, ReadingMakesNoFolderAndTheFirstWriteMakesOnlyTheWriteFolder) {
    struct Case {
        const char* name;
        bool userStore;     // the user's folder holds a store of its own
        bool installedGone; // the installed folder goes after loading
    };
    const Case cases[] = {
        {"an installed library, no user folder yet", false, false},
        {"an installed library whose folder went away", false, true},
        {"an installed library with the user's copy, its folder gone", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        WriteStore(f.installed + "K/Default.paper", {"a", "b"});
        if (c.userStore) WriteStore(f.user + "K/Default.paper", {"a", "b", "u"});
        PaperLibrary library;
        f.Load(library);
        // The user's store repeats a and b and adds u, hence three items instead of two.
        ASSERT_EQ(library.ItemCount(), c.userStore ? 3u : 2u);
        if (c.installedGone) std::filesystem::remove_all(f.installed + "K");
        // Taken after loading and after the folder is removed, so any difference found later comes
        // from the reads or the reload.
        const orvella_test::TreeSnapshot before = orvella_test::SnapshotTree(f.scratch.path());
        ReadEverything(library);
        library.Reload();
        ReadEverything(library);
        EXPECT_TRUE(orvella_test::SnapshotTree(f.scratch.path()) == before);
        EXPECT_EQ(std::filesystem::exists(f.user + "K"), c.userStore);
        EXPECT_EQ(std::filesystem::exists(f.installed + "K"), !c.installedGone);

        // A header written makes the write folder only.
        LibraryItem* item = library.ItemCount() > 0 ? library.GetItem(std::size_t(0)) : library.AddNewItem(L"new", L"");
        // Reloading may leave no items when the installed folder is gone and the user has no
        // store; the new item then gives SaveHeader something to write.
        item->SetKey(L"Renamed");
        EXPECT_TRUE(item->SaveHeader());
        EXPECT_TRUE(std::filesystem::is_regular_file(f.user + "K/" + w_to_utf8(item->GetFileName())));
        EXPECT_EQ(std::filesystem::exists(f.installed + "K"), !c.installedGone);
    }
}

TEST(LibraryOrderingFile, WrittenOrderIsRestoredAndUnknownLinesAreIgnored) {
    Folders f;
    WriteStore(f.installed + "K/Default.paper", {"A", "B", "C", "D"});
    {
        // The inner scope ends this library before the file is checked, so the second library can
        // learn the order only from disk.
        PaperLibrary library;
        f.Load(library);
        // GetItem counts from zero, so this is B, and -1 moves it one place towards the front.
        library.ChangeItemOrderingByUUID(library.GetItem(1)->GetUniqueId(), -1); // B A C D
        library.SetLibraryName_forsave(L"My Papers");
        library.SaveOrdering();
    }
    const std::string written = ScratchFolder::read(f.user + "K/Ordering.dat");
    // The last field is the row's index in its store, not its position: B has index 2 and now
    // comes first, so the file starts with 2. The library name goes on a line of its own at the
    // end.
    EXPECT_EQ(written, "paper|K|Default.paper|2\npaper|K|Default.paper|1\n"
                       "paper|K|Default.paper|3\npaper|K|Default.paper|4\n"
                       "{:rename:}|{:rename:}|{:rename:}|My Papers\n");
    PaperLibrary reloaded;
    f.Load(reloaded);
    EXPECT_EQ(reloaded.Keys(), Ws({L"B", L"A", L"C", L"D"}));
    EXPECT_EQ(reloaded.GetLibraryName(), L"My Papers");
    EXPECT_TRUE(reloaded.NameChanged());

    struct Case {
        std::string file;
        std::vector<std::wstring> order;
    };
    // Listed items come first, in file order, and the rest follow in store order: index 3 alone
    // gives C, A, B, D. In the "\r\n" case the line ending in a carriage return has no effect, so
    // D stays last. The final case shows that a last line without a newline still counts.
    const Case cases[] = {
        {"paper|K|Default.paper|3\n", Ws({L"C", L"A", L"B", L"D"})},
        {"garbage\nother|lib|x|1\n", Ws({L"A", L"B", L"C", L"D"})},
        {"paper|K|Default.paper|4\r\npaper|K|Default.paper|3\n", Ws({L"C", L"A", L"B", L"D"})},
        // Once by id and again by key: placed at its first line only.
        {"paper|K|Default.paper|2\n{:any:}|{:any:}|{:any:}|D\n{:any:}|{:any:}|{:any:}|B\n",
         Ws({L"B", L"D", L"A", L"C"})},
        // A line longer than the reader's buffer is cut and ends the reading.
        {std::string(3000, 'x') + "\npaper|K|Default.paper|4\n", Ws({L"A", L"B", L"C", L"D"})},
        {"paper|K|Default.paper|4", Ws({L"D", L"A", L"B", L"C"})},
    };
    for (const Case& c : cases) {
        // Overwrites the file of the previous case; the store is shared by all cases and stays
        // unchanged.
        f.WriteOrdering(c.file);
        PaperLibrary library;
        f.Load(library);
        EXPECT_EQ(library.Keys(), c.order) << c.file.substr(0, 60);
    }
}

TEST(LibraryOrderingFile, EmptyLibraryLeavesTheFileAndAbbreviatedFormNamesKeys) {
    Folders f;
    f.WriteOrdering("keep\n");
    PaperLibrary empty;
    // This library has a write path but was never loaded, so it has no items and saving must not
    // replace the existing file.
    empty.SetWritePath(W(f.user + "K/"));
    empty.SaveOrdering();
    EXPECT_EQ(ScratchFolder::read(f.user + "K/Ordering.dat"), "keep\n");

    WriteStore(f.installed + "K/Default.paper", {"A", "B"});
    PaperLibrary library;
    f.Load(library);
    library.SetLibraryName_forsave(L"K"); // a name equal to the key is not written
    library.SaveOrdering();
    EXPECT_EQ(ScratchFolder::read(f.user + "K/Ordering.dat").find("rename"), std::string::npos);
    // Takes a full file path rather than a folder. The first three fields are wildcards and the
    // last is the item's key, the same form that the reading cases above match by key.
    library.SaveAbbriviatedOrdering(W(f.scratch / "abbr.dat"));
    EXPECT_EQ(ScratchFolder::read(f.scratch / "abbr.dat"),
              "{:any:}|{:any:}|{:any:}|A\n{:any:}|{:any:}|{:any:}|B\n");
}

TEST(LibraryCommit, CommitWritesEveryItemIntoOneStoreAndResetReturnsToInstalled) {
    Folders f;
    // The reset moves the user's folder to the Trash of the scratch data home.
    orvella_test::ScopedEnv dataHome("XDG_DATA_HOME", f.scratch.folder("data"));
    WriteStore(f.installed + "K/Default.paper", {"A", "B"});
    PaperLibrary library;
    f.Load(library);
    library.GetItem(1)->SetKey(L"Renamed");
    // The first call has the renamed header to write; the second finds nothing left to change and
    // returns false.
    EXPECT_TRUE(library.CommitHeaderChanges());
    EXPECT_FALSE(library.CommitHeaderChanges());
    // Commit returns the number of items written, which includes A although it was not changed.
    // The rows keep indexes 1 and 2.
    EXPECT_EQ(library.Commit(), 2u);
    EXPECT_EQ(DBLibraryItem::RequestIndexes(W(f.user + "K/Default.paper")),
              (std::vector<int>{1, 2}));

    PaperLibrary empty;
    empty.SetWritePath(W(f.user + "E/"));
    EXPECT_EQ(empty.Commit(), 0u);

    // The rename existed only in the user's store; with that store gone, the second item reads as
    // B again from the installed one.
    library.ResetAndReload();
    EXPECT_FALSE(std::filesystem::exists(f.user + "K/Default.paper"));
    EXPECT_EQ(library.Keys(), Ws({L"A", L"B"}));
}

TEST(LibraryFolders, CreateMakesBothFoldersAndFoldersDifferingInCaseAreOne) {
    Folders f;
    PaperLibrary library;
    ASSERT_TRUE(library.Create(W(f.user), L"New"));
    EXPECT_TRUE(std::filesystem::is_directory(f.user + "New"));
    EXPECT_TRUE(library.hasSingleReadWriteLocation());
    // The same folder name in capitals must still count as the write folder, so the library keeps
    // a single location.
    library.SetReadPath(W(f.user + "NEW"));
    EXPECT_TRUE(library.hasSingleReadWriteLocation());
}

} // namespace
} // namespace content_test
