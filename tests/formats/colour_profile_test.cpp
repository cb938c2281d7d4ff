// The ICC colour profile a picture carries travels with it: PNG, JPEG, TIFF
// and PSD write it and read it back byte for byte, a profile longer than one
// JPEG marker included; a picture without one reads without one.
#include "colormgmt/test_profiles.h"
#include "format_test_pictures.h"

#include <gtest/gtest.h>

#include <string>

using namespace format_tests;

namespace {

TEST(ColourProfiles, ProfileCarryingFormatsGiveItBackByteForByte) {
    const std::vector<uint8_t> small = cm_test::wideRgbProfile();
    // A description long enough that the profile spans two JPEG markers.
    const std::vector<uint8_t> large = cm_test::wideRgbProfile(std::string(70000, 'w').c_str());
    ASSERT_GT(large.size(), 65519u);
    for (const FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::PSD})
        for (const std::vector<uint8_t>* profile : {&small, &large}) {
            SCOPED_TRACE(std::to_string(int(type)) + " with " + std::to_string(profile->size()) + " bytes");
            PictureDescription picture = Pattern(9, 4, false);
            picture.iccProfile = *profile;
            const ReadResult read = Read(Encode(picture, type));
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_TRUE(read.picture.iccProfile == *profile);
            const ReadResult plain = Read(Encode(Pattern(9, 4, false), type));
            ASSERT_TRUE(plain.ok) << plain.error;
            EXPECT_TRUE(plain.picture.iccProfile.empty());
        }
}

// A CMYK TIFF asks its colour conversion once, with its profile, before any
// pixel, and its inks go through it; no conversion leaves libtiff's own, a
// refusal keeps the file closed with its reason.
TEST(ColourProfiles, CmykTiffPicturesAskTheirConversionOnceWithTheirProfile) {
    const std::vector<uint8_t> icc = cm_test::cmykProfile();
    // Full cyan, then no ink.
    const std::vector<uint8_t> inks = {255, 0, 0, 0, 0, 0, 0, 0};
    RecordedCmyk recorded;
    ReadLimits limits;
    limits.cmykConversion = recorded.hook();
    ReadResult read = Read(cmykTiff(icc, inks, 2, 1), limits);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(recorded.asked.size(), 1u);
    EXPECT_TRUE(recorded.asked[0] == icc);
    EXPECT_EQ(recorded.inks, inks);
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{10, 20, 30, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{11, 20, 30, 255}));

    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{}; };
    read = Read(cmykTiff({}, inks, 2, 1), limits);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{0, 255, 255, 255})) << "libtiff's cyan";
    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{true, "not wanted", {}}; };
    read = Read(cmykTiff({}, inks, 2, 1), limits);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "not wanted");
    // An RGB TIFF is never asked.
    RecordedCmyk rgb;
    limits.cmykConversion = rgb.hook();
    ASSERT_TRUE(Read(Encode(Pattern(3, 2, false), FileType::TIFF), limits).ok);
    EXPECT_TRUE(rgb.asked.empty());
}

} // namespace
