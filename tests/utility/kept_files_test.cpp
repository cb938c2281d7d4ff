// The kept files: a file is read as it is now, an unchanged one from memory;
// any change of its identity, size or times is seen, and what was changed
// moments ago is not trusted to be unchanged later.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "support/test_support.h"
#include "utility/kept_files.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Sets the file's access and modification times to `seconds` since the epoch.
void SetKeptFileTimes(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string ReadKept(Utility::KeptFiles& files, const std::string& path) {
    std::string bytes = "<untouched>";
    if (!files.read(path, bytes)) EXPECT_EQ(bytes, "<untouched>") << path;
    return bytes;
}

} // namespace

TEST(KeptFiles, ReadsOnlyRegularFilesAndLeavesTheBytesOtherwise) {
    orvella_test::ScratchFolder scratch;
    Utility::KeptFiles files(4, 0);
    const std::string empty = scratch.write("empty.bin", "");
    const std::string data = scratch.write("data.bin", std::string("a\0b\xff", 4));
    for (const std::string& path : {std::string(), scratch / "missing", scratch.folder("sub")})
        EXPECT_EQ(ReadKept(files, path), "<untouched>") << path;
    EXPECT_EQ(ReadKept(files, empty), "");
    EXPECT_EQ(ReadKept(files, data), std::string("a\0b\xff", 4));
    EXPECT_EQ(ReadKept(files, data), std::string("a\0b\xff", 4));
    EXPECT_EQ(files.kept(), 2u);
    // A file gone is gone, whatever was kept of it.
    ASSERT_EQ(std::remove(data.c_str()), 0);
    EXPECT_EQ(ReadKept(files, data), "<untouched>");
}

// Every kind of change is seen, each made so that the others stay as they
// were where the file system allows it.
TEST(KeptFiles, SeesEveryChangeOfAKeptFile) {
    orvella_test::ScratchFolder scratch;
    Utility::KeptFiles files(4, 0);
    const std::string path = scratch.write("ground.rif", "first");
    SetKeptFileTimes(path, 1000000000);
    EXPECT_EQ(ReadKept(files, path), "first");
    // Longer, the times set back as they were.
    scratch.write("ground.rif", "second!");
    SetKeptFileTimes(path, 1000000000);
    EXPECT_EQ(ReadKept(files, path), "second!");
    // The same size, a new modification time.
    scratch.write("ground.rif", "third!!");
    SetKeptFileTimes(path, 1000000001);
    EXPECT_EQ(ReadKept(files, path), "third!!");
    // Another file renamed into its place with the same size and times.
    const std::string other = scratch.write("other.rif", "fourth!");
    SetKeptFileTimes(other, 1000000001);
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(ReadKept(files, path), "fourth!");
    EXPECT_EQ(files.kept(), 1u);
}

// Read moments after a change, a file is not kept: a rewrite of the same
// size with its modification time set back is still seen.
TEST(KeptFiles, KeepsNothingChangedMomentsAgo) {
    orvella_test::ScratchFolder scratch;
    Utility::KeptFiles files(4);
    const std::string path = scratch.write("ground.rif", "first");
    SetKeptFileTimes(path, 1000000000);
    EXPECT_EQ(ReadKept(files, path), "first");
    EXPECT_EQ(files.kept(), 0u);
    scratch.write("ground.rif", "fifth");
    SetKeptFileTimes(path, 1000000000);
    EXPECT_EQ(ReadKept(files, path), "fifth");

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_FALSE(Utility::ChangeHasSettled(info));
    EXPECT_TRUE(Utility::ChangeHasSettled(info, 0));
    info.st_ctim.tv_sec -= Utility::kSettledSeconds;
    EXPECT_TRUE(Utility::ChangeHasSettled(info)); // both times now lie far enough back
}

TEST(KeptFiles, KeepsTheMostRecentlyReadUpToItsLimit) {
    orvella_test::ScratchFolder scratch;
    Utility::KeptFiles files(2, 0);
    for (const char* name : {"a", "b", "c", "a"}) {
        const std::string path = scratch.write(name, std::string("bytes of ") + name);
        EXPECT_EQ(ReadKept(files, path), std::string("bytes of ") + name);
    }
    EXPECT_EQ(files.kept(), 2u);
}
