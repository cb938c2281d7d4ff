// Golden images: a picture compared with a PNG file under tests/data by its
// decoded pixels, exactly unless the test states a tolerance. Setting
// ORVELLA_UPDATE_GOLDEN=1 writes the file from the picture instead. Also the
// bytes of a PNG that only declares a size, for the readers' size checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace orvella_test
