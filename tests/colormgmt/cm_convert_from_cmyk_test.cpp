// The Convert from CMYK question: the embedded profile's entry comes first
// and is chosen, else the default CMYK profile's; the RGB list chooses the
// default RGB profile (an empty-named entry when it is not installed); OK
// opens the chosen profiles, Cancel touches neither.
#include "colormgmt/cm_convert_from_cmyk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/cm_profile.h"
#include "databinding/binding_fixture.h"
#include "support/alert_recorder.h"
#include "platform/strings/string_conversions.h"
#include "test_profiles.h"

namespace {

namespace DB = Zantiq::Orvella::DataBinding;

class CmConvertFromCmyk : public DB::Testing::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        const std::string profiles = mFolder + "/profiles";
        std::filesystem::create_directories(profiles);
        auto put = [&](const std::string& name, const std::vector<uint8_t>& data) {
            std::ofstream(profiles + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
            return profiles + "/" + name;
        };
        mWidePath = put("a_wide.icc", cm_test::wideRgbProfile());
        mOtherPath = put("b_other.icc", cm_test::wideRgbProfile("Else test RGB"));
        mPressPath = put("c_press.icc", cm_test::cmykProfile());
        mManager = std::make_unique<colormgmt::CMSManager>(std::vector<std::string>{profiles});
        DB::DataSourceRegistry::instance()->initialize();
        mSettings = std::make_unique<colormgmt::SettingsDialogData>(*mManager);
    }
    void TearDown() override {
        mSettings.reset();
        mManager.reset();
        BindingTest::TearDown();
    }
    orvella_test::ShippedStrings mStrings;
    std::string mWidePath, mOtherPath, mPressPath;
    std::unique_ptr<colormgmt::CMSManager> mManager;
    std::unique_ptr<colormgmt::SettingsDialogData> mSettings;
};

TEST_F(CmConvertFromCmyk, ListsChooseTheEmbeddedOrDefaultProfile) {
    struct Case {
        std::wstring embedded;
        size_t cmykEntries;
        std::wstring chosenCMYK;
    };
    const Case cases[] = {
        {L"Press of the file", 2, L"Embedded: Press of the file"},
        {L"", 1, L"Default: Test CMYK press"},
    };
    for (const Case& c : cases) {
        colormgmt::ConvertFromCMYKDialogData data("picture.tif", c.embedded, *mManager, mSettings.get());
        ASSERT_EQ(data.cmykProfiles.count(), c.cmykEntries);
        EXPECT_EQ(data.cmykProfiles.getValueAtIndex(0), c.chosenCMYK) << "the embedded entry comes first";
        EXPECT_EQ(data.cmykSelected.getValue(), c.chosenCMYK);
        EXPECT_EQ(data.chosenCMYKPath(), c.embedded.empty() ? mPressPath : std::string());
        // The default RGB profile (the first, as nothing named it) is marked
        // and chosen; the other shows its plain name.
        ASSERT_EQ(data.rgbProfiles.count(), 2u);
        EXPECT_EQ(data.rgbSelected.getValue(), L"Default: Wide test RGB");
        EXPECT_EQ(data.rgbProfiles.getValueAtIndex(1), L"Else test RGB");
        EXPECT_NE(data.info.getValue().find(L"\"picture.tif\""), std::wstring::npos) << w_to_utf8(data.info.getValue());
    }
    // A default RGB name that no installed profile has: an entry of its own,
    // with an empty name, is added and chosen.
    mSettings->defaultRGBSelected.setValue(L"Gone RGB", nullptr);
    colormgmt::ConvertFromCMYKDialogData data("picture.tif", L"", *mManager, mSettings.get());
    ASSERT_EQ(data.rgbProfiles.count(), 3u);
    EXPECT_EQ(data.rgbSelected.getValue(), L"Default: ");
    EXPECT_TRUE(data.chosenRGBPath().empty());
}

TEST_F(CmConvertFromCmyk, OkOpensTheChosenProfilesAndCancelTouchesNeither) {
    const std::vector<uint8_t> embedded = cm_test::cmykProfile();
    colormgmt::Profile cmyk, rgb;
    ASSERT_TRUE(cmyk.init(embedded.data(), embedded.size()));
    auto answer = [&](int result, int rgbIndex, int cmykIndex) {
        return [&, result, rgbIndex, cmykIndex](const std::wstring& layout) {
            EXPECT_EQ(layout, colormgmt::kConvertFromCMYKLayout);
            auto* rgbList = dynamic_cast<DB::ListDataSource<std::wstring>*>(
                DB::DataSourceRegistry::instance()->find("Dialog-CMConvertFromCMYK-RGBProfiles", false));
            auto* cmykList = dynamic_cast<DB::ListDataSource<std::wstring>*>(
                DB::DataSourceRegistry::instance()->find("Dialog-CMConvertFromCMYK-CMYKProfiles", false));
            EXPECT_NE(rgbList, nullptr);
            EXPECT_NE(cmykList, nullptr);
            if (rgbList) rgbList->setSelectedIndex(unsigned(rgbIndex));
            if (cmykList) cmykList->setSelectedIndex(unsigned(cmykIndex));
            return result;
        };
    };
    EXPECT_FALSE(colormgmt::getCMYKConvertProfiles(L"picture.tif", true, cmyk, rgb, answer(0, 1, 1), *mManager,
                                                   mSettings.get()));
    EXPECT_FALSE(rgb.isOpen());
    EXPECT_TRUE(cmyk.path().empty()) << "the embedded profile stays";
    // OK keeping the embedded entry: only the RGB profile opens anew.
    EXPECT_TRUE(colormgmt::getCMYKConvertProfiles(L"picture.tif", true, cmyk, rgb, answer(1, 1, 0), *mManager,
                                                  mSettings.get()));
    EXPECT_EQ(rgb.path(), mOtherPath);
    EXPECT_TRUE(cmyk.path().empty());
    // OK with the installed press.
    EXPECT_TRUE(colormgmt::getCMYKConvertProfiles(L"picture.tif", true, cmyk, rgb, answer(1, 0, 1), *mManager,
                                                  mSettings.get()));
    EXPECT_EQ(rgb.path(), mWidePath);
    EXPECT_EQ(cmyk.path(), mPressPath);
    // The dialog's names are registered only while it is asked.
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find("Dialog-CMConvertFromCMYK-Info", false), nullptr);
}

}  // namespace
