// Whole transfers on descriptors: sequential reads stop at the end of the
// file and report what moved; positional transfers succeed only when every
// byte moved.
#include "platform/linux/lnx_fd_io.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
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
