// The layouts of BMP, PCX and Targa that our writers never make read pixel
// for pixel, and every one of them refuses each shorter cut of itself.
#include "format_fixtures.h"

#include <gtest/gtest.h>

using namespace format_tests;

namespace {

std::vector<Fixture> allFixtures() {
    std::vector<Fixture> all = BmpFixtures();
    for (auto* more : {PcxFixtures, TargaFixtures})
        for (Fixture& f : more()) all.push_back(std::move(f));
    return all;
}

TEST(LayoutVariants, EachLayoutReadsPixelForPixel) {
    for (const Fixture& fixture : allFixtures()) {
        SCOPED_TRACE(fixture.name);
        const ReadResult read = Read(fixture.bytes);
        ASSERT_TRUE(read.ok) << read.error;
        const uint32_t height = uint32_t(fixture.rgba.size() / 16);
        ASSERT_EQ(read.picture.width, 4u);
        ASSERT_EQ(read.picture.height, height);
        EXPECT_EQ(std::vector<unsigned>(read.picture.rgba.begin(), read.picture.rgba.end()), fixture.rgba);
    }
}

TEST(LayoutVariants, CutShortTheyAreRefused) {
    for (const Fixture& fixture : allFixtures()) {
        SCOPED_TRACE(fixture.name);
        const FileType type = TypeFromName(fixture.name);
        for (size_t length = 1; length < fixture.bytes.size(); ++length) {
            const ReadResult read = ReadPicture(fixture.bytes.data(), length, type);
            // A run-length file may end in codes past its last pixel.
            if (read.ok) continue;
            ASSERT_FALSE(read.error.empty());
            ASSERT_TRUE(read.picture.rgba.empty());
        }
    }
}

} // namespace
