// Golden images of the media tools: small PNGs under tests/data/media/,
// written when ORVELLA_UPDATE_GOLDEN=1 is set and compared otherwise.
#pragma once

#include <gtest/gtest.h>
#include "support/test_support.h"
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>


namespace media_golden {

inline std::string golden_path(const std::string& name) {
    return orvella_test::test_data_path("media/" + name + ".png");
}

// Compares `pixels` (0x00RRGGBB words, the top byte ignored) with the golden
// image `name`, or rewrites the image when asked to.
inline void check(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels) {
    // A failed ASSERT returns from check only, so the calling test runs on. This one keeps the
    // loop below inside rgb, which is sized from width and height and not from pixels.
    ASSERT_EQ(pixels.size(), size_t(width) * size_t(height));
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Red comes first, as PNG_FORMAT_RGB lays it out: 0x00C03010 becomes C0, 30, 10. The casts
        // keep the low eight bits, so the top byte never reaches the image.
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    const std::string path = golden_path(name);
    const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        png_image image;
        // The simplified libpng calls need a zeroed structure with its version set.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = PNG_FORMAT_RGB;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
        return;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << "missing golden image " << path;
    // Asking for RGB between the two read calls makes the second one convert to three bytes a
    // pixel, whatever the file holds; PNG_IMAGE_SIZE depends on it too.
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(int(image.width), width);
    ASSERT_EQ(int(image.height), height);
    std::vector<uint8_t> stored(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, stored.data(), 0, nullptr));
    size_t differing = 0, first = 0;
    // Counts bytes, not pixels, and keeps the pixel of the first one: byte 301 gives pixel 100,
    // which at width 64 is x 36, y 1.
    for (size_t i = 0; i < rgb.size(); ++i)
        if (rgb[i] != stored[i] && differing++ == 0) first = i / 3;
    EXPECT_EQ(differing, 0u) << name << ": first differing pixel at x " << first % size_t(width) << ", y "
                             << first / size_t(width);
}

} // namespace media_golden
