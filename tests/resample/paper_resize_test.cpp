#include "resample/paper_resize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/classic/memory.h"

namespace Resample = Zantiq::Orvella::Resample;

namespace {

// A paper record with the given grain.
char** PaperRecord(int width, int height, const std::vector<uint8_t>& grain) {
    char** h = NewHandleClear(Size(Resample::kPaperHeaderBytes + grain.size()));
    const int16_t w16 = int16_t(width), h16 = int16_t(height);
    const int32_t offset = Resample::kPaperHeaderBytes;
    std::memcpy(*h + 2, &w16, 2);
    std::memcpy(*h + 4, &h16, 2);
    std::memcpy(*h + 18, &offset, 4);
    std::memcpy(*h + offset, grain.data(), grain.size());
    return h;
}

uint8_t GrainAt(char** h, int x, int y) {
    int16_t width;
    std::memcpy(&width, *h + 2, 2);
    return uint8_t((*h)[Resample::kPaperHeaderBytes + y * width + x]);
}

TEST(PaperResize, UnchangedSizesAndBadRecordsGiveNothing) {
    char** paper = PaperRecord(4, 4, std::vector<uint8_t>(16, 9));
    EXPECT_EQ(resize_paper_texture(paper, 0x10000), nullptr);
    EXPECT_EQ(resize_paper_texture(paper, 0x10100), nullptr); // rounds back to 4 x 4
    EXPECT_EQ(resize_paper_texture(paper, 0), nullptr);
    // A grain that claims more bytes than the record holds.
    const int16_t tall = 400;
    std::memcpy(*paper + 4, &tall, 2);
    EXPECT_EQ(resize_paper_texture(paper, 0x20000), nullptr);
    DisposeHandle(paper);
    EXPECT_EQ(resize_paper_texture(nullptr, 0x20000), nullptr);
}

TEST(PaperResize, DoubledGrainWrapsAroundAndFlatGrainStaysFlat) {
    char** flat = PaperRecord(4, 4, std::vector<uint8_t>(16, 123));
    char** big = resize_paper_texture(flat, 0x20000);
    ASSERT_NE(big, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(GrainAt(big, x, y), 123);
    DisposeHandle(big);
    DisposeHandle(flat);
    // Columns 0 255 0 0: the last new column lies between the last and the
    // first old ones (0 and 0), while column 1 sits on the 255.
    std::vector<uint8_t> grain;
    for (int y = 0; y < 4; ++y) grain.insert(grain.end(), {0, 255, 0, 0});
    char** paper = PaperRecord(4, 4, grain);
    const std::vector<uint8_t> before(*paper, *paper + GetHandleSize(paper));
    char** doubled = resize_paper_texture(paper, 0x20000);
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(GrainAt(doubled, 2, 0), 255);
    EXPECT_EQ(GrainAt(doubled, 0, 0), 0);
    // (-512 * 0 + 4608 * 0 + 4608 * 0 - 512 * 255) / 256 clamps to 0; the
    // one before it (between 255 and 0 on the left) is 143.
    EXPECT_EQ(GrainAt(doubled, 7, 3), 0);
    EXPECT_EQ(GrainAt(doubled, 1, 0), 143);
    EXPECT_EQ(std::vector<uint8_t>(*paper, *paper + GetHandleSize(paper)), before);
    DisposeHandle(doubled);
    DisposeHandle(paper);
}

} // namespace
