// EPS pictures: the comments page-layout programs read, the picture's size
// in points from its resolution, and its pixels over white as hex RGB.
#include "format_test_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace format_tests;

namespace {

// Writes a tiny picture and looks for exact lines in the file's text. At 72 points an inch and 144
// pixels an inch, 3 x 1 pixels come to 1.5 x 0.5 points.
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
    // Searching backwards from position 0 can match only at the very start, so this asks what the
    // file begins with.
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
    // The plain bounding box holds whole numbers, so 1.5 and 0.5 round up to 2 and 1; rounding
    // down would cut off part of the picture.
    EXPECT_NE(text.find("\n%%BoundingBox: 0 0 2 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n%%HiResBoundingBox: 0 0 1.5000 0.5000\n"), std::string::npos) << text;
    // Red, then blue with no cover (white), then black at half cover.
    EXPECT_NE(text.find("\nff0000ffffff7f7f7f>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/Width 3 /Height 1 "), std::string::npos);
    EXPECT_NE(text.find("/DataSource currentfile /ASCIIHexDecode filter >> image\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 16), "%%Trailer\n%%EOF\n");
    EXPECT_EQ(SniffType(bytes.data(), bytes.size()), FileType::EPS);

    // Long pictures break their hex into lines PostScript readers take.
    picture.width = 500;
    // The pixel buffer has to grow with the width. One row of 500 pixels is 3000 hex digits, far
    // over the limit unless it is broken up.
    picture.rgba.assign(size_t(500) * 4, 200);
    ASSERT_TRUE(WritePicture(picture, FileType::EPS, bytes).ok);
    std::size_t longest = 0, start = 0;
    for (std::size_t end = 0; end < bytes.size(); ++end)
        if (bytes[end] == '\n') {
            // The length leaves out the newline itself, and the next line starts one byte after
            // it.
            longest = std::max(longest, end - start);
            start = end + 1;
        }
    EXPECT_LE(longest, 255u);
}

// The pixels Ghostscript draws from an EPS file at 72 dpi (one pixel a
// point), as RGB; empty when it does not draw the file.
std::vector<uint8_t> epsDrawnByGhostscript(const std::vector<uint8_t>& eps, uint32_t& width, uint32_t& height) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("orvella_eps_" + std::to_string(std::rand()) + std::to_string(uintptr_t(&eps)));
    std::filesystem::create_directories(folder);
    const std::filesystem::path in = folder / "in.eps", drawn = folder / "out.ppm", log = folder / "gs.log";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Ghostscript opens the file.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(eps.data()), std::streamsize(eps.size()));
    // EPSCrop makes the page the size of the bounding box, and ppmraw gives binary RGB. Both
    // output streams go to the log, which the failure message quotes.
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile='" +
                                drawn.string() + "' '" + in.string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream ppm(drawn, std::ios::binary);
    std::vector<uint8_t> rgb;
    // The header's four fields, past any comment lines between them.
    auto field = [&ppm](std::string& text) {
        while (ppm >> std::ws && ppm.peek() == '#') ppm.ignore(1 << 20, '\n');
        return bool(ppm >> text);
    };
    std::string magic, w, h, maxValue;
    // The fields are read in file order, and the chain stops at the first that fails. A maximum of
    // 255 means one byte a sample, which the copy below relies on.
    if (status == 0 && field(magic) && field(w) && field(h) && field(maxValue) && magic == "P6" &&
        maxValue == "255") {
        width = uint32_t(std::stoul(w));
        height = uint32_t(std::stoul(h));
        // Exactly one whitespace byte parts the header from the pixels. Skipping more would
        // swallow pixel bytes that happen to equal a space or newline.
        ppm.get();
        rgb.assign(std::istreambuf_iterator<char>(ppm), {});
    } else {
        std::ifstream said(log);
        // This failure does not end the function, so the folder is still removed and the caller
        // gets an empty result with its width and height untouched.
        ADD_FAILURE() << "Ghostscript did not draw the EPS file: "
                      << std::string(std::istreambuf_iterator<char>(said), {});
    }
    std::filesystem::remove_all(folder);
    return rgb;
}

TEST(EpsPictures, GhostscriptDrawsThePixelsWritten) {
    if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    PictureDescription picture = Pattern(7, 5, true);
    // At 72 pixels an inch a pixel is one point, so drawing at 72 dpi gives back one pixel for
    // each written.
    picture.resolution = 72.0;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WritePicture(picture, FileType::EPS, bytes).ok);
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = epsDrawnByGhostscript(bytes, width, height);
    ASSERT_EQ(width, picture.width);
    ASSERT_EQ(height, picture.height);
    // Stops the test before the loop below could index past a short result.
    ASSERT_EQ(rgb.size(), size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value. Pixel (2, 0) has red 85 and alpha 62: (5270
            // + 49215 + 127) / 255 gives 214, where plain division would give 213.
            const unsigned overWhite = (p[c] * p[3] + 255u * (255u - p[3]) + 127u) / 255u;
            EXPECT_EQ(rgb[i * 3 + c], overWhite) << "pixel " << i << " channel " << c;
        }
    }
}

} // namespace
