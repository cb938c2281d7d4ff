// Folder listing, whole-tree deletion, moving and the freedesktop Trash.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "file_test_support.h"
#include "platform/file/file_iterator.h"
#include "platform/linux/lnx_file_ops.h"

using namespace file_test;
using Zantiq::Orvella::Platform::FileIterator;

namespace {

// Every path the iterator hands out, following the callers' pattern.
std::vector<std::string> Walk(FileIterator& iterator) {
    std::vector<std::string> paths;
    TKvoStringUTF8 path = iterator.First();
    // More turns false only after a Next has run past the last entry, so the loop tests it before
    // using the path. The empty path of that last Next is never pushed, and it is the one checked
    // after the loop.
    while (iterator.More()) {
        paths.push_back(S(path));
        path = iterator.Next();
    }
    EXPECT_TRUE(path.IsEmpty());
    return paths;
}

class FileIteratorTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test works with an empty
    // folder path.
    void SetUp() override { ASSERT_TRUE(fTemp.ok()); }
    TempFolder fTemp;
};

TEST_F(FileIteratorTest, ListsEveryEntryAsAFullPath) {
    WriteFile(fTemp / "b.txt", "b");
    WriteFile(fTemp / ".hidden", "h");
    ASSERT_EQ(::mkdir((fTemp / "sub").c_str(), 0700), 0);
    WriteFile(fTemp / "sub/inner", "not listed");
    // Both spellings of the folder, with and without a trailing slash, must give the same paths,
    // so a doubled slash would fail here.
    for (const std::string& folder : {fTemp.path(), fTemp.path() + "/"}) {
        std::unique_ptr<FileIterator> iterator(FileIterator::Create(U(folder)));
        std::vector<std::string> paths = Walk(*iterator);
        // The vectors are compared in order, while a directory read promises none, so the iterator
        // has to sort. In byte order "." comes before "b" and "b" before "s". The folder "sub" is
        // itself an entry, but "sub/inner" is not, as the listing stays one level deep.
        EXPECT_EQ(paths, (std::vector<std::string>{fTemp / ".hidden", fTemp / "b.txt", fTemp / "sub"}));
        EXPECT_FALSE(iterator->More());
        EXPECT_TRUE(iterator->Next().IsEmpty());
    }
}

TEST_F(FileIteratorTest, EmptyMissingAndFilePathsGiveNothing) {
    const std::string empty = fTemp / "empty";
    ASSERT_EQ(::mkdir(empty.c_str(), 0700), 0);
    WriteFile(fTemp / "file", "f");
    // Create still returns an object for an empty folder, a missing one, a plain file and an empty
    // string. The caller learns that there is nothing to list from First and More.
    for (const std::string& folder : {empty, fTemp / "missing", fTemp / "file", std::string()}) {
        std::unique_ptr<FileIterator> iterator(FileIterator::Create(U(folder)));
        // More says true before anything was listed, so it means nothing until First has been
        // called.
        EXPECT_TRUE(iterator->More()); // before First
        EXPECT_TRUE(iterator->First().IsEmpty()) << folder;
        EXPECT_FALSE(iterator->More()) << folder;
    }
}

TEST_F(FileIteratorTest, ListsMoreThanOneBatch) {
    std::vector<std::string> expected;
    for (int i = 0; i < 25; ++i) {
        // Counting from 100 gives each name three digits, f100 to f124, so byte order equals the
        // order of creation. With plain numbers f10 would sort before f2 and the expected list
        // would be wrong.
        std::string name = "f" + std::to_string(100 + i);
        WriteFile(fTemp / name, "");
        expected.push_back(fTemp / name);
    }
    std::unique_ptr<FileIterator> iterator(FileIterator::Create(U(fTemp.path())));
    EXPECT_EQ(Walk(*iterator), expected);
}

TEST_F(FileIteratorTest, FirstListsTheFolderAnew) {
    WriteFile(fTemp / "a", "");
    WriteFile(fTemp / "b", "");
    WriteFile(fTemp / "c", "");
    std::unique_ptr<FileIterator> iterator(FileIterator::Create(U(fTemp.path())));
    EXPECT_EQ(S(iterator->First()), fTemp / "a");
    // An entry deleted after the listing gives an empty path; More stays true.
    ASSERT_EQ(::unlink((fTemp / "b").c_str()), 0);
    // First has already taken the listing a, b, c, so this new file must not show up in the
    // current pass.
    WriteFile(fTemp / "d", "");
    TKvoStringUTF8 path = iterator->Next();
    EXPECT_TRUE(path.IsEmpty());
    // An empty path alone is not the end of the pass. Callers have to ask More to tell a vanished
    // entry from a finished listing.
    EXPECT_TRUE(iterator->More());
    EXPECT_EQ(S(iterator->Next()), fTemp / "c");
    EXPECT_TRUE(iterator->Next().IsEmpty()); // d came later
    EXPECT_FALSE(iterator->More());
    // Walk calls First again, which reads the folder afresh: b is gone and d is now included.
    EXPECT_EQ(Walk(*iterator), (std::vector<std::string>{fTemp / "a", fTemp / "c", fTemp / "d"}));
}

TEST_F(FileIteratorTest, RelativeFoldersGiveFullPaths) {
    WriteFile(fTemp / "x", "");
    char cwd[PATH_MAX];
    // The working folder belongs to the whole process, so it is saved here and put back before the
    // checks on the result, which could leave the test early.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(fTemp.path().c_str()), 0);
    std::unique_ptr<FileIterator> iterator(FileIterator::Create(U(".")));
    // The path is fetched while "." still means the temporary folder. It is used after the change
    // back, which works only if it is absolute.
    std::string first = S(iterator->First());
    ASSERT_EQ(::chdir(cwd), 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], '/');
    EXPECT_EQ(ReadFile(first), "");
    EXPECT_EQ(first.substr(first.size() - 2), "/x");
}

// ---------------------------------------------------------------------------

TEST_F(FileIteratorTest, DeleteRecursivelyRemovesTreesButNotLinkTargets) {
    const std::string tree = fTemp / "tree";
    ASSERT_EQ(::mkdir(tree.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((tree + "/a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((tree + "/a/b").c_str(), 0700), 0);
    WriteFile(tree + "/a/b/.f", "f");
    WriteFile(fTemp / "outside", "keep");
    ASSERT_EQ(::symlink((fTemp / "outside").c_str(), (tree + "/a/link").c_str()), 0);
    // This link points to a folder above the tree. A deletion that followed it would remove
    // "outside" and everything else in the temporary folder.
    ASSERT_EQ(::symlink(fTemp.path().c_str(), (tree + "/a/up").c_str()), 0);
    // The trailing slash is accepted, and the links inside the tree are removed as links.
    EXPECT_TRUE(NSFileManagerInterface::DeleteRecursively(U(tree + "/")));
    EXPECT_FALSE(PathExists(tree));
    EXPECT_EQ(ReadFile(fTemp / "outside"), "keep");

    WriteFile(fTemp / "single", "s");
    EXPECT_TRUE(NSFileManagerInterface::DeleteRecursively(U(fTemp / "single")));
    EXPECT_FALSE(PathExists(fTemp / "single"));
    // Nothing to delete counts as failure, not as success, and the empty path and the root are
    // refused as well.
    EXPECT_FALSE(NSFileManagerInterface::DeleteRecursively(U(fTemp / "missing")));
    EXPECT_FALSE(NSFileManagerInterface::DeleteRecursively(U("")));
    EXPECT_FALSE(NSFileManagerInterface::DeleteRecursively(U("/")));
}

TEST_F(FileIteratorTest, MoveNeverReplaces) {
    WriteFile(fTemp / "a", "a");
    EXPECT_TRUE(NSFileManagerInterface::Move(U(fTemp / "a"), U(fTemp / "b")));
    EXPECT_EQ(ReadFile(fTemp / "b"), "a");
    WriteFile(fTemp / "c", "c");
    // A plain POSIX rename would replace b without a word. Move has to refuse instead and leave
    // both files with their old bytes.
    EXPECT_FALSE(NSFileManagerInterface::Move(U(fTemp / "c"), U(fTemp / "b")));
    EXPECT_EQ(ReadFile(fTemp / "b"), "a");
    EXPECT_EQ(ReadFile(fTemp / "c"), "c");
    EXPECT_FALSE(NSFileManagerInterface::Move(U(fTemp / "missing"), U(fTemp / "d")));
}

// ---------------------------------------------------------------------------

class KvoTrash : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fTemp.ok()); }

    std::string Trash() const { return fTemp / "data/Trash"; }

    TempFolder fTemp;
    // This must stay below fTemp: members are initialised in order of declaration, and the value
    // is built from the folder's path.
    ScopedEnv fDataHome{"XDG_DATA_HOME", fTemp / "data"};
};

TEST_F(KvoTrash, MovesItemsIntoTheTrashWithTheirRecords) {
    ASSERT_EQ(::mkdir((fTemp / "docs").c_str(), 0700), 0);
    // The space in the name is there to show that the record escapes it while the trashed file
    // keeps it.
    WriteFile(fTemp / "docs/my file.txt", "first");
    EXPECT_TRUE(MoveToTrash(U(fTemp / "docs/my file.txt")));
    EXPECT_FALSE(PathExists(fTemp / "docs/my file.txt"));
    EXPECT_EQ(ReadFile(Trash() + "/files/my file.txt"), "first");

    std::string info = ReadFile(Trash() + "/info/my file.txt.trashinfo");
    // The record holds the folder's resolved path, and the temporary folder may lie behind a
    // symbolic link, so the expected path is resolved too.
    char* real = ::realpath((fTemp / "docs").c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::string expectedPath = std::string(real) + "/my%20file.txt";
    ::free(real);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    EXPECT_NE(info.find("\nPath=" + expectedPath + "\n"), std::string::npos) << info;
    size_t date = info.find("\nDeletionDate=");
    ASSERT_NE(date, std::string::npos);
    // The searched text is 14 characters long with its newline, so the stamp starts right after
    // the equals sign. The form YYYY-MM-DDThh:mm:ss has 19 characters, with "-" at 4, "T" at 10
    // and ":" at 13.
    std::string stamp = info.substr(date + 14, 19);
    EXPECT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[13], ':');

    // A second item of the same name gets a name of its own.
    WriteFile(fTemp / "docs/my file.txt", "second");
    std::string trashedName;
    ASSERT_TRUE(Zantiq::Orvella::Platform::Linux::MoveToTrashFolder(fTemp / "docs/my file.txt", &trashedName));
    EXPECT_NE(trashedName, "my file.txt");
    EXPECT_EQ(ReadFile(Trash() + "/files/" + trashedName), "second");
    EXPECT_TRUE(PathExists(Trash() + "/info/" + trashedName + ".trashinfo"));
    EXPECT_EQ(ReadFile(Trash() + "/files/my file.txt"), "first");
}

TEST_F(KvoTrash, TrashesFoldersAndRefusesWhatItCannot) {
    ASSERT_EQ(::mkdir((fTemp / "folder").c_str(), 0700), 0);
    WriteFile(fTemp / "folder/inside", "i");
    // The trailing slash must not end up in the trashed name, which is plain "folder".
    EXPECT_TRUE(MoveToTrash(U(fTemp / "folder/")));
    EXPECT_EQ(ReadFile(Trash() + "/files/folder/inside"), "i");

    EXPECT_FALSE(MoveToTrash(U(fTemp / "missing")));
    EXPECT_FALSE(MoveToTrash(U("")));
    EXPECT_FALSE(MoveToTrash(U(Trash())));              // the Trash itself
    EXPECT_FALSE(MoveToTrash(U(Trash() + "/files/folder"))); // something in it
    EXPECT_FALSE(MoveToTrash(U(fTemp.path())));          // a folder holding it
    EXPECT_TRUE(PathExists(Trash() + "/files/folder/inside"));
}

TEST_F(KvoTrash, HomeTrashFollowsXdgDataHome) {
    EXPECT_EQ(Zantiq::Orvella::Platform::Linux::HomeTrashFolder(), Trash());
    {
        // A relative XDG_DATA_HOME is ignored, as the base directory specification asks, and the
        // folder is then derived from HOME.
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        ScopedEnv home("HOME", fTemp / "home");
        EXPECT_EQ(Zantiq::Orvella::Platform::Linux::HomeTrashFolder(), fTemp / "home/.local/share/Trash");
    }
}

} // namespace
