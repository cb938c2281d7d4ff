// The manager's profile lists from folders (the duplicate rule by header date,
// the lists each colour space and class enters, the word about a profile file
// that cannot be used) and its pixel matching.
#include "colormgmt/cms_manager.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_profiles.h"

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

// The year is the first field of the header's date, at bytes 24 and 25 with the high byte first:
// 2020 is 0x07E4, stored as 0x07, 0xE4. The data comes by value, so one profile can be stamped
// with several years while the caller's copy stays as it was.
std::vector<uint8_t> datedProfile(std::vector<uint8_t> data, uint16_t year) {
    data[24] = uint8_t(year >> 8);
    data[25] = uint8_t(year);
    return data;
}

std::vector<uint8_t> greyDisplayProfile() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    // The profile holds its own copy of the curve, so the curve is freed here or it would leak.
    cmsFreeToneCurve(gamma);
    cmsSetDeviceClass(grey, cmsSigDisplayClass);
    return cm_test::savedProfile(grey);
}

class CmsManagerFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so the tests of this fixture never see each
        // other's files.
        mRoot = std::filesystem::temp_directory_path() /
                ("cms_manager_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off may have left files here, and the manager would list them.
        std::filesystem::remove_all(mRoot);
        // The nested folder is not among folders(), so a profile put there is found only if the
        // scan goes down into subfolders.
        std::filesystem::create_directories(mRoot / "system" / "nested");
        std::filesystem::create_directories(mRoot / "program");
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }
    // Replaces a file already there. The stream is a temporary that closes at the end of its
    // statement, so the data is written before the path is returned. The tests compare this path
    // with the keys of the manager's lists.
    std::string put(const std::string& relative, const std::vector<uint8_t>& data) {
        const std::filesystem::path file = mRoot / relative;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return file.string();
    }
    // The order counts: "program" is scanned after "system", which is why its file wins when the
    // dates are equal.
    std::vector<std::string> folders() const {
        return {(mRoot / "system").string(), (mRoot / "program").string()};
    }
    std::filesystem::path mRoot;
};

TEST_F(CmsManagerFolders, EachNameIsListedOnceByItsMostRecentFile) {
    const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
    struct Case {
        const char* what;
        uint16_t systemYear, programYear;
        bool programWins;
    };
    const Case cases[] = {
        {"the program's is later", 2010, 2020, true},
        {"the system's is later", 2020, 2010, false},
        {"equal dates: the one met last", 2015, 2015, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same two files, which share one description, so only the years
        // differ; a new manager then scans them from nothing.
        const std::string system = put("system/nested/wide.icc", datedProfile(wide, c.systemYear));
        const std::string program = put("program/wide.icc", datedProfile(wide, c.programYear));
        ColorMgmt::CMSManager manager(folders());
        EXPECT_EQ(manager.rgbProfiles().size(), 1u);
        EXPECT_EQ(manager.rgbProfiles().lookup(L"Wide test RGB"), c.programWins ? program : system);
        EXPECT_EQ(manager.proofingProfiles().lookup(L"Wide test RGB"), c.programWins ? program : system);
    }
}

// A profile file that cannot be used is left out and told once, however
// often the folders are scanned; files not named as profiles are passed
// over without a word.
TEST_F(CmsManagerFolders, ListsByColourSpaceAndClassAndTellsOfUnusableProfileFilesOnce) {
    std::vector<std::string> told;
    // The teller must be in place before the manager is made, because the constructor already
    // scans the folders.
    ColorMgmt::setProfileFailureTeller([&told](const std::string& message) { told.push_back(message); });
    const std::string rgb = put("system/srgb.icc", cm_test::srgbProfile());
    const std::string cmyk = put("system/nested/press.icc", cm_test::cmykProfile());
    const std::string grey = put("program/grey.icc", greyDisplayProfile());
    // The first four bytes are the size field, here 0x07070707 = 117901063 against 300 bytes of
    // data.
    const std::string broken = put("program/broken.icc", std::vector<uint8_t>(300, 7));
    std::vector<uint8_t> cut = cm_test::srgbProfile();
    // The header still states the full length, 40 bytes more than the file now holds.
    cut.resize(cut.size() - 40);
    // The upper-case extension must count as a profile's too, or this file would be passed over
    // and only one message told.
    const std::string shortened = put("program/cut.ICM", cut);
    put("program/readme.txt", {'h', 'i'});
    // The same bytes as broken.icc, so only the file's name can be what keeps it from being told
    // of.
    put("program/measurements.ti3", std::vector<uint8_t>(300, 7));
    ColorMgmt::CMSManager manager(folders());
    EXPECT_EQ(manager.rgbProfiles().size(), 1u);
    EXPECT_EQ(manager.rgbProfiles().count(rgb), 1u);
    // The count is asserted because at() below throws when the path is not in the map.
    ASSERT_EQ(manager.cmykProfiles().size(), 1u);
    EXPECT_EQ(manager.cmykProfiles().at(cmyk), L"Test CMYK press");
    // The grey display profile is neither RGB nor CMYK but can proof.
    EXPECT_EQ(manager.proofingProfiles().count(grey), 1u);
    EXPECT_EQ(manager.proofingProfiles().count(cmyk), 1u);
    EXPECT_EQ(manager.engines().size(), 1u);
    EXPECT_EQ(manager.engines().at(ColorMgmt::kLittleCmsEngine), ColorMgmt::CMSManager::getDefaultCMM());

    // Scanning again adds nothing twice; a missing folder is no error.
    manager.LoadProfiles();
    manager.LoadProfilesFolder((mRoot / "absent").string());
    EXPECT_EQ(manager.rgbProfiles().size(), 1u);
    EXPECT_EQ(manager.cmykProfiles().size(), 1u);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "The colour profile file \"" + broken +
                           "\" cannot be used (the profile's size field does not match its data); it is left out "
                           "of the lists of profiles.");
    EXPECT_NE(told[1].find("\"" + shortened + "\" cannot be used"), std::string::npos) << told[1];
    // The teller set above refers to the local vector, so it is replaced before that vector is
    // gone.
    ColorMgmt::setProfileFailureTeller([](const std::string&) {});
}

TEST(ProfileMap, LookupReturnsTheFirstPathOfAName) {
    // The map is ordered by path, not by insertion: "/a/two.icc" precedes "/b/one.icc" though it
    // was added later. "/a/three.icc" precedes both, so a lookup that matched only the start of a
    // name would wrongly return it for "Same".
    ColorMgmt::ProfileMap map;
    map["/b/one.icc"] = L"Same";
    map["/a/two.icc"] = L"Same";
    map["/a/three.icc"] = L"Samey";
    EXPECT_EQ(map.lookup(L"Same"), "/a/two.icc");
    EXPECT_EQ(map.lookup(L"Samey"), "/a/three.icc");
    EXPECT_EQ(map.lookup(L"Sam"), "");
    EXPECT_EQ(map.lookup(L""), "");
}

TEST(CmsManager, MatchingNeedsABuiltTransformOfTheRightKind) {
    ColorMgmt::CMSManager manager({});
    const std::vector<uint8_t> srgbData = cm_test::srgbProfile(), wideData = cm_test::wideRgbProfile(),
                               cmykData = cm_test::cmykProfile();
    ColorMgmt::Profile srgb, wide, cmyk;
    ASSERT_TRUE(srgb.init(srgbData.data(), srgbData.size()));
    ASSERT_TRUE(wide.init(wideData.data(), wideData.size()));
    ASSERT_TRUE(cmyk.init(cmykData.data(), cmykData.size()));
    ColorMgmt::Transform unbuilt, rgbToRgb, cmykToRgb;
    ASSERT_TRUE(rgbToRgb.buildConvertTransform(srgb, wide, ColorMgmt::kLittleCmsEngine, 0));
    ASSERT_TRUE(cmykToRgb.buildConvertTransform(cmyk, srgb, ColorMgmt::kLittleCmsEngine, 0));

    // Opaque red and a pixel with alpha 0x40 in its top byte; the alpha must come through the
    // matching unchanged.
    uint32_t pixels[2] = {0xFFFF0000u, 0x40336699u};
    EXPECT_FALSE(manager.ApplyTransform(&unbuilt, pixels, sizeof pixels, 1));
    EXPECT_FALSE(manager.ApplyTransform(nullptr, pixels, sizeof pixels, 1));
    EXPECT_FALSE(manager.ApplyTransform(&cmykToRgb, pixels, sizeof pixels, 1));
    // Checked after all three refusals, so none of them may have touched the pixels.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_TRUE(manager.ApplyTransform(&rgbToRgb, pixels, sizeof pixels, 1));
    EXPECT_NE(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1] >> 24, 0x40u);

    // Two pixels of four bytes each, black last: bare paper and full black ink. The bool passed to
    // ConvertToRGB says whether the source is CMYK.
    const uint8_t inks[8] = {0, 0, 0, 0, 0, 0, 0, 255};
    uint32_t rgb[2] = {};
    EXPECT_FALSE(manager.ConvertToRGB(&cmykToRgb, inks, false, rgb, sizeof rgb, 1))
        << "the source's kind must match the transform's";
    EXPECT_TRUE(manager.ConvertToRGB(&cmykToRgb, inks, true, rgb, sizeof rgb, 1));
    EXPECT_GT(rgb[0] & 0xFF, rgb[1] & 0xFF) << "no ink is lighter than full black";
}

}  // namespace
