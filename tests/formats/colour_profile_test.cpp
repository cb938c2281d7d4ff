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

} // namespace
