// EPS pictures: the comments page-layout programs read, the picture's size
// in points from its resolution, and its pixels over white as hex RGB.
#include "format_test_pictures.h"

#include <gtest/gtest.h>

using namespace format_tests;

namespace {

TEST(EpsPictures, SizedByTheResolutionWithPixelsOverWhite) {
    PictureDescription picture;
    picture.width = 3;
    picture.height = 1;
    picture.resolution = 144.0;
    picture.hasAlpha = true;
    picture.rgba = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 128};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WritePicture(picture, FileType::EPS, bytes).ok);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
    EXPECT_NE(text.find("\n%%BoundingBox: 0 0 2 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n%%HiResBoundingBox: 0 0 1.5000 0.5000\n"), std::string::npos) << text;
    // Red, then blue with no cover (white), then black at half cover.
    EXPECT_NE(text.find("\nff0000ffffff7f7f7f>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/Width 3 /Height 1 "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 16), "%%Trailer\n%%EOF\n");
    EXPECT_EQ(SniffType(bytes.data(), bytes.size()), FileType::EPS);

    // Long pictures break their hex into lines PostScript readers take.
    picture.width = 500;
    picture.rgba.assign(size_t(500) * 4, 200);
    ASSERT_TRUE(WritePicture(picture, FileType::EPS, bytes).ok);
    std::size_t longest = 0, start = 0;
    for (std::size_t end = 0; end < bytes.size(); ++end)
        if (bytes[end] == '\n') {
            longest = std::max(longest, end - start);
            start = end + 1;
        }
    EXPECT_LE(longest, 255u);
}

} // namespace
