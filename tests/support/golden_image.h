// Golden images: a picture compared with a PNG file under tests/data by its
// decoded pixels, exactly unless the test states a tolerance. Setting
// ORVELLA_UPDATE_GOLDEN=1 writes the file from the picture instead. Also the
// bytes of a PNG that only declares a size, for the readers' size checks, and
// of small PNG and four-channel JPEG files made from given samples.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvella_test {

// The golden image of `name` in the test data folder `folder` (for example
// "media/airbrush" for tests/data/media/airbrush.png).
std::string GoldenPath(const std::string& folderAndName);

// Compares `pixels` (width by height 0x00RRGGBB words, the top byte ignored)
// with the PNG at `path` decoded to RGB. Every channel must equal the
// stored one, or differ by at most `tolerance` steps where a test needs
// slack. The failure message tells how many pixels differ and where the first
// lies.
::testing::AssertionResult MatchesGoldenImage(const std::string& path, const std::vector<uint32_t>& pixels,
                                              int width, int height, int tolerance = 0);

// The bytes of a PNG file whose header declares width x height RGB pixels,
// followed by image data cut short and the end chunk: a reader learns the
// size, and any attempt to decode the pixels fails. "" when libpng refuses.
std::string HeaderOnlyPng(uint32_t width, uint32_t height);

// What a small PNG file holds: the colour type is libpng's (PNG_COLOR_TYPE_...), the samples
// are the rows one after another, each pixel's channels in the file's order, one value per
// sample at the bit depth (1 to 16).
struct PngContent {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0;
    int bitDepth = 8;
    std::vector<uint16_t> samples;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> paletteAlpha;                   // the palette's transparency entries
    std::optional<std::array<uint16_t, 3>> transparent; // grey (first value) or RGB marked transparent
    bool interlaced = false;
};
// The bytes of that PNG file; "" when libpng refuses the content.
std::string EncodePng(const PngContent& content);

// The bytes of a PNG chunk: its length, type, data and CRC.
std::string PngChunk(const char* type, const std::string& data);
// A zlib stream of stored (uncompressed) blocks holding `data`, with its
// Adler-32: image data whose every byte a test chooses.
std::string StoredZlib(const std::string& data);

// The bytes of a JPEG of width x height pixels whose every pixel holds the samples given:
// three (RGB) or four (CMYK, with Adobe's marker or without it), at quality 100 (so that a
// flat picture decodes exactly), in one scan or progressive, carrying `icc` as its profile
// when it is not empty.
struct FlatJpeg {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> samples;
    bool adobeMarker = true;
    bool progressive = false;
};
std::string EncodeFlatJpeg(const FlatJpeg& content, const std::vector<uint8_t>& icc = {});

} // namespace orvella_test
