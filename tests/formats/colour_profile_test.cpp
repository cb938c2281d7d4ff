// The ICC colour profile a picture carries travels with it: PNG, JPEG, TIFF
// and PSD write it and read it back byte for byte, a profile longer than one
// JPEG marker included; a picture without one reads without one. CMYK
// pictures hand their inks to the colour conversion with their profile.
#include "colormgmt/test_profiles.h"
#include "format_test_pictures.h"
#include "support/golden_image.h"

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

// A CMYK JPEG with a profile does as a CMYK TIFF: it asks its conversion
// once with that profile, hands over its inks as coverage (its samples are
// inverted inks, with Adobe's marker or without), and its pixels are what the
// conversion makes; no conversion leaves the plain one, a refusal keeps the
// file closed with its reason. Without a profile it is not asked: it reads as
// the picture decoder reads it.
TEST(ColourProfiles, CmykJpegPicturesAskTheirConversionOnceWithTheirProfile) {
    const std::vector<uint8_t> icc = cm_test::cmykProfile();
    const std::vector<uint8_t> samples = {200, 30, 120, 90};
    std::vector<uint8_t> inks;
    for (int i = 0; i < 3 * 2; ++i) inks.insert(inks.end(), {55, 225, 135, 165});
    auto jpeg = [&](bool adobe, const std::vector<uint8_t>& profile) {
        const std::string bytes = orvella_test::EncodeFlatJpeg({3, 2, samples, adobe, false}, profile);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    for (const bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "Adobe" : "no marker");
        RecordedCmyk recorded;
        ReadLimits limits;
        limits.cmykConversion = recorded.hook();
        ReadResult read = Read(jpeg(adobe, icc), limits);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(recorded.asked.size(), 1u);
        EXPECT_TRUE(recorded.asked[0] == icc);
        EXPECT_TRUE(read.picture.iccProfile == icc);
        EXPECT_EQ(recorded.inks, inks);
        EXPECT_EQ(Pixel(read.picture, 0, 1), (std::vector<unsigned>{10, 20, 30, 255}));
        EXPECT_EQ(Pixel(read.picture, 2, 1), (std::vector<unsigned>{12, 20, 30, 255}));
        recorded.asked.clear();
        read = Read(jpeg(adobe, {}), limits);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(recorded.asked.empty());
        EXPECT_EQ(Pixel(read.picture, 2, 1), (std::vector<unsigned>{71, 11, 42, 255})) << "the plain conversion";
    }
    ReadLimits limits;
    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{}; };
    ReadResult read = Read(jpeg(true, icc), limits);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 1, 1), (std::vector<unsigned>{71, 11, 42, 255})) << "the plain conversion";
    limits.cmykConversion = [](const std::vector<uint8_t>&) { return ReadLimits::CmykConversion{true, "not wanted", {}}; };
    read = Read(jpeg(false, icc), limits);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "not wanted");
    // An RGB JPEG is never asked.
    RecordedCmyk rgb;
    limits.cmykConversion = rgb.hook();
    ASSERT_TRUE(Read(Encode(Pattern(3, 2, false), FileType::JPEG), limits).ok);
    EXPECT_TRUE(rgb.asked.empty());
}

} // namespace
