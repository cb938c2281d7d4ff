// Fresh memory made present before it is written: making a block's pages present never changes
// a byte inside the block or beside it, whatever its start and length, and a file read through a
// data provider into memory of its own comes back byte for byte at every size.
#include "platform/linux/lnx_quartz_internal.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMiB = size_t(1) << 20;

unsigned char PatternByte(size_t i) { return (unsigned char)(i * 131u + (i >> 12) * 7u + 1u); }

} // namespace

TEST(BlockPresent, MakingPagesPresentKeepsEveryByte) {
    // A written area with the block placed inside it: pages at the block's edges are shared with
    // the bytes around it, and huge-page-sized parts sit at every offset.
    const size_t area = 12 * kMiB;
    std::vector<unsigned char> bytes(area);
    for (size_t i = 0; i < area; ++i) bytes[i] = PatternByte(i);
    const struct {
        size_t offset, length;
    } cases[] = {
        {0, 0},
        {1, 1},
        {4095, 2},
        {100, 2 * kMiB - 1},
        {0, 2 * kMiB},
        {3, 2 * kMiB + 1},
        {2 * kMiB - 1, 4 * kMiB + 12345},
        {4097, 9 * kMiB + 777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        kvo_quartz::MakeBlockPresent(bytes.data() + c.offset, c.length);
        size_t wrong = 0;
        for (size_t i = 0; i < area; ++i) wrong += bytes[i] != PatternByte(i);
        EXPECT_EQ(wrong, 0u);
    }
    kvo_quartz::MakeBlockPresent(nullptr, 8 * kMiB); // nothing to make present
}

TEST(BlockPresent, FilesReadIntoFreshMemoryComeBackWhole) {
    orvella_test::ScratchFolder folder;
    const size_t sizes[] = {0, 1, 4096, kMiB, 2 * kMiB + 1, 4 * kMiB, 16 * kMiB + 333};
    for (size_t size : sizes) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i) content[i] = (char)PatternByte(i);
        const std::string path = folder.write("file" + std::to_string(size), content);
        CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
        ASSERT_NE(provider, nullptr);
        ASSERT_EQ(KvoDataProviderGetSize(provider), size);
        if (size > 0) EXPECT_EQ(std::memcmp(KvoDataProviderGetBytes(provider), content.data(), size), 0);
        CGDataProviderRelease(provider);
    }
    EXPECT_EQ(CGDataProviderCreateWithFilename((folder / "missing").c_str()), nullptr);
    EXPECT_EQ(CGDataProviderCreateWithFilename(folder.path().c_str()), nullptr); // a folder
}
