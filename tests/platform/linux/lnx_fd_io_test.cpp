// Whole transfers on descriptors: sequential reads stop at the end of the
// file and report what moved; positional transfers succeed only when every
// byte moved. Files named from outside are read only when they are regular
// files, and never wait for a FIFO's writer.
#include "platform/linux/lnx_fd_io.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Zantiq::Orvella::Platform::Linux;

TEST(FdIo, SequentialAndPositionalTransfers) {
    orvella_test::ScratchFolder folder;
    const std::string path = folder / "bytes";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);

    const std::string text(100000, 'a');
    std::size_t moved = 0;
    EXPECT_EQ(WriteFully(fd, text.data(), text.size(), &moved), 0);
    EXPECT_EQ(moved, text.size());

    EXPECT_TRUE(PwriteFully(fd, "xyz", 3, 99998)); // runs 1 byte past the end
    char tail[4] = {};
    EXPECT_TRUE(PreadFully(fd, tail, 3, 99998));
    EXPECT_EQ(std::string(tail, 3), "xyz");
    EXPECT_FALSE(PreadFully(fd, tail, 4, 99998)); // only 3 bytes are there

    ASSERT_EQ(::lseek(fd, 99990, SEEK_SET), 99990);
    char rest[64];
    EXPECT_EQ(ReadFully(fd, rest, sizeof rest, &moved), 0);
    EXPECT_EQ(moved, 11u); // stops at the end of the file
    ::close(fd);

    EXPECT_NE(ReadFully(fd, rest, 1, &moved), 0); // a closed descriptor
    EXPECT_EQ(moved, 0u);
    EXPECT_FALSE(PwriteFully(fd, "x", 1, 0));
}

TEST(FdIo, OnlyRegularFilesAreRead) {
    orvella_test::ScratchFolder folder;
    const std::string file = folder.write("text", "hello");
    std::string bytes = "old";
    EXPECT_EQ(ReadRegularFile(file.c_str(), 100, bytes), 0);
    EXPECT_EQ(bytes, "hello");
    EXPECT_EQ(ReadRegularFile(file.c_str(), 4, bytes), EFBIG);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadRegularFile(folder.write("empty", "").c_str(), 0, bytes), 0);
    EXPECT_TRUE(bytes.empty());

    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder / "link";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {fifo, EINVAL},        {folder.path(), EINVAL},
        {"/dev/null", EINVAL}, {folder / "missing", ENOENT},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRegularFile(c.path.c_str(), 100, bytes), c.error) << c.path;
        errno = 0;
        EXPECT_EQ(OpenRegularFile(c.path.c_str()), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    // A link to a regular file is followed; the descriptor reads normally.
    const int fd = OpenRegularFile(link.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    char buffer[8];
    std::size_t moved = 0;
    EXPECT_EQ(ReadFully(fd, buffer, sizeof buffer, &moved), 0);
    EXPECT_EQ(std::string(buffer, moved), "hello");
    ::close(fd);
}
