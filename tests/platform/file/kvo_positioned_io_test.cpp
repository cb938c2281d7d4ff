// Positioned whole transfers of the portable file layer: records written and
// read back at positions, short reads past the end and bad descriptors fail.
#include "platform/file/kvo_positioned_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

using Zantiq::Orvella::Platform::KvoReadAt;
using Zantiq::Orvella::Platform::KvoWriteAt;

TEST(KvoPositionedIo, RecordsAtPositionsRoundTrip) {
    orvella_test::ScratchFolder folder;
    const std::string path = folder / "records";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> a(4096, 0xA5), b(4096, 0x5A), in(4096, 0);
    EXPECT_TRUE(KvoWriteAt(fd, b.data(), b.size(), 3 * 4096)); // a hole before it
    EXPECT_TRUE(KvoWriteAt(fd, a.data(), a.size(), 4096));
    EXPECT_TRUE(KvoReadAt(fd, in.data(), in.size(), 4096));
    EXPECT_EQ(in, a);
    EXPECT_TRUE(KvoReadAt(fd, in.data(), in.size(), 3 * 4096));
    EXPECT_EQ(in, b);
    EXPECT_TRUE(KvoReadAt(fd, in.data(), in.size(), 2 * 4096)); // the hole reads as zeros
    EXPECT_EQ(in, std::vector<unsigned char>(4096, 0));
    EXPECT_FALSE(KvoReadAt(fd, in.data(), in.size(), 3 * 4096 + 1)); // one byte short
    ::close(fd);
    EXPECT_FALSE(KvoReadAt(fd, in.data(), in.size(), 0));
    EXPECT_FALSE(KvoWriteAt(fd, a.data(), a.size(), 0));
    EXPECT_FALSE(KvoReadAt(-1, in.data(), in.size(), 0));
}
