// The older layer's path-based file routines: temporary files and their
// deletion at exit, deleting, copying, renaming and making folders, sizes and
// read-only tests, references and their paths, and the install and user
// content folders.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "../platform/file/file_test_support.h"
#include "platform/core/kvo_counted.h"
#include "platform/file/kvo_file.h"
#include "utility/fileutils.h"
#include "support/test_support.h"

namespace Utility = Zantiq::Orvella::Utility;

using namespace file_test;

namespace {

// Resolves symbolic links, so that expected paths can be compared as text with the resolved paths
// the routines return. A path that cannot be resolved gives an empty string.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// The whole program's temporary folder is a private folder of this run, set
// before any test asks for it and removed after the last one.
class TemporaryFolderEnvironment : public ::testing::Environment {
public:
    // The variable must be set this early because GetTempFolderPath keeps its first answer for the
    // rest of the run; a later change would have no effect on it. If the private folder could not
    // be made, the variable is left as it was.
    void SetUp() override {
        fFolder = std::make_unique<TempFolder>();
        if (fFolder->ok()) ::setenv("XDG_RUNTIME_DIR", fFolder->path().c_str(), 1);
    }
    void TearDown() override { fFolder.reset(); }

private:
    std::unique_ptr<TempFolder> fFolder;
};

::testing::Environment* const gTemporaryFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new TemporaryFolderEnvironment);

// The number n of a path ending in "Orvl_<n>.tmp", -1 for any other path.
long long TempNumber(const std::string& path) {
    // Without a slash, find_last_of gives npos, and adding one wraps to 0, so the whole path is
    // taken as the name.
    size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash + 1);
    // The prefix has five characters and the suffix four, so a name of nine or fewer has no room
    // for a digit. "Orvl_12.tmp" has eleven, which leaves the two characters "12" from position 5.
    if (name.rfind("Orvl_", 0) != 0 || name.size() <= 9 || name.substr(name.size() - 4) != ".tmp")
        return -1;
    std::string digits = name.substr(5, name.size() - 9);
    // This check comes before stoll, which would otherwise accept a sign or leading spaces and
    // stop quietly at the first other character.
    if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(digits);
}

// Gives each test a folder of its own. Tests build their paths with At, on the resolved root, so
// the paths they expect match those that come back from references.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty root.
        ASSERT_TRUE(fTemp.ok());
        fRoot = RealPath(fTemp.path());
    }
    std::string At(const std::string& name) const { return fRoot + "/" + name; }

    TempFolder fTemp;
    std::string fRoot;
};

TEST_F(FileUtilsTest, TemporaryFolderIsThePrivateFolderWithASeparator) {
    const TKvoStringUTF8& folder = Utility::GetTempFolderPath();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    // The separator at the end is part of the result, so a file name can be appended directly, as
    // the test of taken numbers does.
    EXPECT_EQ(S(folder), RealPath(runtime) + "/");
    EXPECT_EQ(&Utility::GetTempFolderPath(), &folder); // found once, then cached
}

TEST_F(FileUtilsTest, TemporaryFilesAreNewEmptyAndPrivate) {
    std::string first = S(Utility::GetTempFilePath());
    std::string second = S(Utility::GetTempFilePath());
    ASSERT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(path.substr(0, path.find_last_of('/') + 1), S(Utility::GetTempFolderPath()));
        EXPECT_GT(TempNumber(path), 0) << path;
        // lstat does not follow links, so a symbolic link placed under this name would fail the
        // regular-file check below.
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        // The mask keeps the set-id and sticky bits as well as the permissions, so the mode must
        // be exactly read and write for the owner.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(TempNumber(second), TempNumber(first) + 1);
}

TEST_F(FileUtilsTest, TemporaryFilesSkipNumbersAlreadyTaken) {
    std::string folder = S(Utility::GetTempFolderPath());
    // Asking for one file reveals where the counter stands. With n known, the next two candidates,
    // n + 1 and n + 2, can be occupied beforehand, and the following request has to arrive at n +
    // 3.
    long long n = TempNumber(S(Utility::GetTempFilePath()));
    ASSERT_GT(n, 0);
    // A file and a dangling link take the next two numbers.
    WriteFile(folder + "Orvl_" + std::to_string(n + 1) + ".tmp", "someone else's");
    ASSERT_EQ(::symlink((fRoot + "/nowhere").c_str(),
                        (folder + "Orvl_" + std::to_string(n + 2) + ".tmp").c_str()),
              0);
    std::string next = S(Utility::GetTempFilePath());
    EXPECT_EQ(TempNumber(next), n + 3);
    EXPECT_EQ(ReadFile(folder + "Orvl_" + std::to_string(n + 1) + ".tmp"), "someone else's");
    // Creating a file through the dangling link would have made its target. That the target is
    // still absent shows the link's name was treated as taken, not followed.
    EXPECT_FALSE(PathExists(fRoot + "/nowhere"));
}

TEST_F(FileUtilsTest, TemporaryFilesAreDeletedAtNormalExit) {
    // Deletion happens while a process exits, so it is watched from outside: a child makes two
    // files, sends their paths through this pipe and exits, and the parent then looks for them.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string paths =
            S(Utility::GetTempFilePath()) + "\n" + S(Utility::GetTempFilePath()) + "\n";
        ssize_t written = ::write(pipeFds[1], paths.data(), paths.size());
        ::close(pipeFds[1]);
        // The child must end here, since returning would carry on with the test run in a second
        // process. _exit would not do, because it skips the static destructors.
        std::exit(written == ssize_t(paths.size()) ? 0 : 1); // runs the static destructors
    }
    ::close(pipeFds[1]);
    std::string received;
    char buffer[512];
    ssize_t n;
    // The loop ends when read returns 0, which needs every write end closed. That is why the
    // parent closes its own copy before reading; otherwise it would wait forever.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    // The child closes the pipe before its destructors run, so having both paths does not mean the
    // files are gone. Waiting for its end makes the later checks reliable.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal would not have run its destructors, so the checks below would
    // mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    size_t end = received.find('\n');
    ASSERT_NE(end, std::string::npos);
    std::string first = received.substr(0, end);
    // The text is two paths, each followed by a newline. The length leaves out the first path and
    // both newlines: for "aa\nbbb\n", size 7 and end 2 give three characters from position 3.
    std::string second = received.substr(end + 1, received.size() - end - 2);
    EXPECT_GT(TempNumber(first), 0);
    EXPECT_GT(TempNumber(second), 0);
    EXPECT_FALSE(PathExists(first));
    EXPECT_FALSE(PathExists(second));
}

TEST_F(FileUtilsTest, TemporaryFileHolderDeletesOnlyRecordedFilesStillThere) {
    WriteFile(At("kept"), "k");
    WriteFile(At("a"), "a");
    ::mkdir(At("folder").c_str(), 0700);
    {
        // The holder lives in an inner block because its destructor does the deleting; the checks
        // after the block see the result.
        Utility::TmpFileHolder holder;
        holder.Add(U(At("a")));
        holder.Add(U(At("missing")));
        holder.Add(U(At("folder")));
        holder.Add(TKvoStringUTF8());
        // Four paths were added but three are counted, so Add does not record everything it is
        // given; the last one was empty and names no file.
        EXPECT_EQ(holder.Count(), 3u);
    }
    EXPECT_FALSE(PathExists(At("a")));
    EXPECT_TRUE(PathExists(At("kept")));
    EXPECT_TRUE(PathExists(At("folder")));
}

TEST_F(FileUtilsTest, ExistenceSizeAndReadOnly) {
    WriteFile(At("f"), std::string(1234, 'x'));
    WriteFile(At("locked"), "abc");
    ::chmod(At("locked").c_str(), 0444);
    ::mkdir(At("dir").c_str(), 0755);

    EXPECT_TRUE(Utility::FileExists(U(At("f"))));
    EXPECT_TRUE(Utility::FileExists(U(At("dir"))));
    EXPECT_FALSE(Utility::FileExists(U(At("missing"))));
    EXPECT_FALSE(Utility::FileExists(TKvoStringUTF8()));

    EXPECT_EQ(Utility::GetFileSize(U(At("f"))), 1234u);
    EXPECT_EQ(Utility::GetFileSize(U(At("locked"))), 3u); // read access is enough
    // Zero is the answer for a missing file and for a folder as well as for an empty file, so a
    // caller that must tell them apart needs FileExists too.
    EXPECT_EQ(Utility::GetFileSize(U(At("missing"))), 0u);
    EXPECT_EQ(Utility::GetFileSize(U(At("dir"))), 0u);

    EXPECT_FALSE(Utility::IsFileReadOnly(U(At("f"))));
    EXPECT_TRUE(Utility::IsFileReadOnly(U(At("locked"))));
    // A missing file counts as read-only, so a true result does not prove that the file exists.
    EXPECT_TRUE(Utility::IsFileReadOnly(U(At("missing"))));
}

TEST_F(FileUtilsTest, SetCreatorAndFiletype) {
    // This check stands before the probe for extended attributes, so it runs even on file systems
    // where the rest is skipped.
    EXPECT_EQ(Utility::SetCreatorAndFiletype(U(At("missing")), FourCC("ABCD"), FourCC("WXYZ")),
              fnfErr);
    WriteFile(At("f"), "x");
    if (::setxattr(At("f").c_str(), "user.orvella.probe", "x", 1, 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    ::removexattr(At("f").c_str(), "user.orvella.probe");
    ASSERT_EQ(Utility::SetCreatorAndFiletype(U(At("f")), FourCC("ABCD"), FourCC("WXYZ")), noErr);
    // A creator of 0 leaves the stored one alone: after this call the type is TYP2 while the
    // creator is still ABCD.
    ASSERT_EQ(Utility::SetCreatorAndFiletype(U(At("f")), 0, FourCC("TYP2")), noErr);
    TKvoCountedPtr<TKvoFile> file;
    TKvoFile::Create(&file);
    // The codes are read back through the platform layer's file object, so both layers have to
    // agree on where they are kept.
    file->SetWithFullPathName(U(At("f")), false);
    APIFileInfo info;
    ASSERT_EQ(file->GetFileInfo(info), kKvoNoErr);
    EXPECT_EQ(info.creator, FourCC("ABCD"));
    EXPECT_EQ(info.fileType, FourCC("TYP2"));
}

TEST_F(FileUtilsTest, DeleteFilesAndFolders) {
    TempFolder data;
    // The trash lies under XDG_DATA_HOME, so this keeps the test's files out of the user's own
    // trash. Declared after data, it is destroyed first, while that folder still exists.
    ScopedEnv env("XDG_DATA_HOME", data.path());
    WriteFile(At("a"), "a");
    WriteFile(At("b"), "b");
    ::mkdir(At("d").c_str(), 0755);
    WriteFile(At("d/inner"), "i");
    ::mkdir(At("e").c_str(), 0755);
    WriteFile(At("e/inner"), "i");

    // With false as the second argument the file is removed for good; with true it is moved to the
    // trash, where its content can still be read.
    EXPECT_FALSE(Utility::DeleteFile(U(At("missing")), false));
    EXPECT_FALSE(Utility::DeleteFile(U(At("missing")), true));
    EXPECT_TRUE(Utility::DeleteFile(U(At("a")), false));
    EXPECT_FALSE(PathExists(At("a")));
    EXPECT_TRUE(Utility::DeleteFile(U(At("b")), true));
    EXPECT_FALSE(PathExists(At("b")));
    EXPECT_EQ(ReadFile(data.path() + "/Trash/files/b"), "b");

    EXPECT_FALSE(Utility::DeleteFolder(U(At("missing/")), false));
    EXPECT_TRUE(Utility::DeleteFolder(U(At("d")), false)); // recursive
    EXPECT_FALSE(PathExists(At("d")));
    // A folder path may end in a separator or not; this call and the one for "d" cover both forms.
    EXPECT_TRUE(Utility::DeleteFolder(U(At("e/")), true));
    EXPECT_FALSE(PathExists(At("e")));
    EXPECT_EQ(ReadFile(data.path() + "/Trash/files/e/inner"), "i");
}

TEST_F(FileUtilsTest, CopyFilesAndFolders) {
    WriteFile(At("src"), "payload");
    EXPECT_TRUE(Utility::CopyFile(U(At("src")), U(At("dst"))));
    EXPECT_EQ(ReadFile(At("dst")), "payload");
    EXPECT_FALSE(Utility::CopyFile(U(At("missing")), U(At("dst2"))));

    ::mkdir(At("tree").c_str(), 0755);
    ::mkdir(At("tree/sub").c_str(), 0755);
    WriteFile(At("tree/sub/leaf"), "leaf");
    // The target does not exist yet and becomes the copy itself: the leaf ends up in copy/sub, not
    // in copy/tree/sub.
    EXPECT_TRUE(Utility::CopyFolder(U(At("tree")), U(At("copy"))));
    EXPECT_EQ(ReadFile(At("copy/sub/leaf")), "leaf");
    EXPECT_FALSE(Utility::CopyFolder(U(At("missing")), U(At("copy2"))));
}

TEST_F(FileUtilsTest, CreateFolderKeepsAnExistingOne) {
    // Neither level exists, so the missing parent has to be made as well.
    EXPECT_TRUE(Utility::CreateFolder(U(At("new/nested"))));
    struct stat st;
    ASSERT_EQ(::stat(At("new/nested").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    WriteFile(At("new/nested/keep"), "k");
    // An existing folder counts as success, here with a separator at the end of its path, and what
    // it holds must survive.
    EXPECT_TRUE(Utility::CreateFolder(U(At("new/nested/"))));
    EXPECT_EQ(ReadFile(At("new/nested/keep")), "k");
    WriteFile(At("plain"), "p");
    // The parent is a plain file, so no folder can be made below it.
    EXPECT_FALSE(Utility::CreateFolder(U(At("plain/sub"))));
}

TEST_F(FileUtilsTest, RenameReportsWhatHappened) {
    WriteFile(At("old"), "o");
    WriteFile(At("taken"), "t");
    EXPECT_FALSE(Utility::RenameFile(U(At("missing")), U("x")));
    // The second argument is a bare name, not a path, and the file stays in the folder it was in.
    EXPECT_TRUE(Utility::RenameFile(U(At("old")), U("new")));
    EXPECT_FALSE(PathExists(At("old")));
    EXPECT_EQ(ReadFile(At("new")), "o");
    // A taken name is refused and nothing is replaced.
    EXPECT_FALSE(Utility::RenameFile(U(At("new")), U("taken")));
    EXPECT_EQ(ReadFile(At("new")), "o");
    EXPECT_EQ(ReadFile(At("taken")), "t");
    ::mkdir(At("dir").c_str(), 0755);
    EXPECT_TRUE(Utility::RenameFile(U(At("dir")), U("dir2")));
    EXPECT_TRUE(PathExists(At("dir2")));
}

TEST_F(FileUtilsTest, PathsFromReferences) {
    WriteFile(At("file"), "f");
    ::mkdir(At("dir").c_str(), 0755);
    FSRef file;
    FSRef dir;
    // Starting at 7, which is neither answer, shows that the call really writes the flag.
    unsigned char isDirectory = 7;
    ASSERT_EQ(Utility::FSPathMakeRef(U(At("file")), &file, &isDirectory), noErr);
    EXPECT_EQ(isDirectory, 0);
    ASSERT_EQ(Utility::FSPathMakeRef(U(At("dir")), &dir, &isDirectory), noErr);
    EXPECT_EQ(isDirectory, 1);

    TKvoStringUTF8 out;
    ASSERT_TRUE(Utility::GetPathFromFSRef(out, &file));
    EXPECT_EQ(S(out), At("file"));
    ASSERT_TRUE(Utility::GetPathFromFSRef(out, &dir));
    // The path of a folder ends in a separator and that of a file does not, so a caller can append
    // a name to a folder's path as it is.
    EXPECT_EQ(S(out), At("dir") + "/");
    // Nothing called "name" exists in the folder, so the path is put together without looking for
    // the item. The last argument says whether the item is to be written as a folder, with a
    // separator at the end.
    ASSERT_TRUE(Utility::GetPathFromFSRef(out, &dir, U("name"), false));
    EXPECT_EQ(S(out), At("dir") + "/name");
    ASSERT_TRUE(Utility::GetPathFromFSRef(out, &dir, U("name"), true));
    EXPECT_EQ(S(out), At("dir") + "/name/");

    FSRef root;
    ASSERT_EQ(Utility::FSPathMakeRef(U("/"), &root, nullptr), noErr);
    ASSERT_TRUE(Utility::GetPathFromFSRef(out, &root));
    EXPECT_EQ(S(out), "/");
    // The root's path is already a separator, so the join must not add a second one: "/" and "tmp"
    // give "/tmp/", not "//tmp/".
    ASSERT_TRUE(Utility::GetPathFromFSRef(out, &root, U("tmp"), true));
    EXPECT_EQ(S(out), "/tmp/");

    FSRef zero{};
    // A known value is put in first to show that both failing calls leave the output alone. It is
    // checked before FSRefMakePath runs, so nothing is claimed about what that call does to its
    // output.
    out = U("unchanged");
    EXPECT_FALSE(Utility::GetPathFromFSRef(out, &zero));
    EXPECT_FALSE(Utility::GetPathFromFSRef(out, &zero, U("x"), true));
    EXPECT_EQ(S(out), "unchanged");
    EXPECT_EQ(Utility::FSRefMakePath(&zero, out), fnfErr);
}

TEST_F(FileUtilsTest, ChildReferences) {
    ::mkdir(At("dir").c_str(), 0755);
    WriteFile(At("dir/child"), "c");
    FSRef dir;
    ASSERT_EQ(Utility::FSPathMakeRef(U(At("dir")), &dir, nullptr), noErr);
    FSRef child;
    ASSERT_EQ(Utility::FSMakeFSRefChild(&dir, U("child"), &child), noErr);
    TKvoStringUTF8 out;
    ASSERT_EQ(Utility::FSRefMakePath(&child, out), noErr);
    EXPECT_EQ(S(out), At("dir/child"));

    EXPECT_EQ(Utility::FSMakeFSRefChild(&dir, U("absent"), &child), fnfErr);
    // The variable still held a valid reference from the successful call above, so a failed call
    // has to clear it; otherwise a caller could go on using the earlier child.
    EXPECT_FALSE(FSRefValid(&child));
    FSRef zero{};
    EXPECT_EQ(Utility::FSMakeFSRefChild(&zero, U("child"), &child), fnfErr);
}

TEST_F(FileUtilsTest, InstallFolderIsTheExecutablesFolder) {
    EXPECT_FALSE(Utility::GetInstallFolderFSRef(nullptr, true));
    EXPECT_FALSE(Utility::GetInstallFolderFSRef(nullptr, false));
    // On Linux this link leads to the running program, which gives the expected folder without
    // asking the code under test.
    std::string executable = RealPath("/proc/self/exe");
    std::string expected = executable.substr(0, executable.find_last_of('/') + 1);
    // Both values of the flag must give the same folder, and the repeated true checks that an
    // earlier answer does not change a later one.
    for (bool inBundle : {true, false, true}) {
        FSRef ref;
        ASSERT_TRUE(Utility::GetInstallFolderFSRef(&ref, inBundle));
        TKvoStringUTF8 out;
        ASSERT_TRUE(Utility::GetPathFromFSRef(out, &ref));
        EXPECT_EQ(S(out), expected);
    }
}

TEST_F(FileUtilsTest, SpecialFoldersThroughTheSafeWrapper) {
    ScopedEnv env("XDG_CACHE_HOME", At("cache"));
    FSRef ref;
    // The order matters: the cache folder does not exist yet, so asking without creation fails,
    // and the next call makes it. The other way round, the folder would already be found.
    EXPECT_EQ(Utility::FSFindFolder_Safe(kUserDomain, kCachedDataFolderType, false, &ref), fnfErr);
    ASSERT_EQ(Utility::FSFindFolder_Safe(kUserDomain, kCachedDataFolderType, true, &ref), noErr);
    TKvoStringUTF8 out;
    ASSERT_TRUE(Utility::GetPathFromFSRef(out, &ref));
    EXPECT_EQ(S(out), At("cache") + "/");
}

// A content library stand-in holding the folder object.
class TestContentFolder : public Zantiq::Orvella::Utility::IUserContentFolder {
public:
    // Null until a test fills the folder in, which stands for a library that is registered but
    // does not know its folder yet. The pointer is only lent, since the object keeps its own
    // counted reference.
    const IKvoFile* UserContentFolder() const override { return folder.get(); }
    TKvoCountedPtr<TKvoFile> folder;
};

TEST_F(FileUtilsTest, UserFolderFilesFollowTheRegisteredContentFolder) {
    EXPECT_TRUE(Utility::GetUserFolderFile(U("x.xml")).IsEmpty());
    TestContentFolder content;
    // Declared after content, so it is destroyed first, while the object it refers to is still
    // alive.
    orvella_test::ScopedSlot<Zantiq::Orvella::Utility::UserContentFolderSlot> restoreUserContentFolder(&content);
    EXPECT_TRUE(Utility::GetUserFolderFile(U("x.xml")).IsEmpty()); // folder not known yet
    // The folder is filled in after registration and the next lookup already uses it, so the
    // answer has to be fetched on each call and not remembered.
    TKvoFile::Create(&content.folder);
    content.folder->SetWithFullPathName(U(At("Content/2")), true);
    EXPECT_EQ(S(Utility::GetUserFolderFile(U("x.xml"))), At("Content/2/x.xml"));
    // Clearing the slot takes effect at once, even though a path was returned just before.
    Zantiq::Orvella::Utility::UserContentFolderSlot::set(nullptr);
    EXPECT_TRUE(Utility::GetUserFolderFile(U("x.xml")).IsEmpty());
}

} // namespace
