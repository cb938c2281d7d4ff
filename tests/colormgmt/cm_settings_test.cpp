// The colour-management settings: their values persist in the preferences and
// reopen, stored values that no longer fit fall back, the getters turn them
// into what the colour engine needs, and the dialog keeps OK and undoes Cancel.
#include "colormgmt/cm_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/cms_manager.h"
#include "databinding/binding_fixture.h"
#include "test_profiles.h"

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// Each test gets a folder with two RGB profiles and one CMYK profile, and a single manager over
// it. Settings opened a second time within a test therefore meet the same installed profiles.
class CmSettings : public DB::Testing::BindingTest {
protected:
    void SetUp() override {
        // The base class goes first, because the profile folder is made inside its mFolder.
        BindingTest::SetUp();
        const std::string profiles = mFolder + "/profiles";
        std::filesystem::create_directories(profiles);
        auto put = [&](const std::string& name, const std::vector<uint8_t>& data) {
            return cm_test::putProfile(profiles, name, data);
        };
        mWidePath = put("a_wide.icc", cm_test::wideRgbProfile());
        // The file prefixes fix the path order, with Wide at index 0 and Else at index 1. Sorting
        // by name would reverse them, so the index checks also tell the two orders apart.
        mOtherPath = put("b_other.icc", cm_test::wideRgbProfile("Else test RGB"));
        mCmykPath = put("c_press.icc", cm_test::cmykProfile());
        mManager = std::make_unique<ColorMgmt::CMSManager>(std::vector<std::string>{profiles});
        // The tests pick list entries by index and rely on exactly these two; the CMYK profile
        // must not be among them.
        ASSERT_EQ(mManager->rgbProfiles().size(), 2u);
    }
    void TearDown() override {
        mManager.reset();
        BindingTest::TearDown();
    }
    // The registry is initialised before the settings object is made. The manager is passed by
    // reference, so it has to outlive what this returns.
    std::unique_ptr<ColorMgmt::SettingsDialogData> open() {
        DB::DataSourceRegistry::instance()->initialize();
        return std::make_unique<ColorMgmt::SettingsDialogData>(*mManager);
    }
    std::string mWidePath, mOtherPath, mCmykPath;
    std::unique_ptr<ColorMgmt::CMSManager> mManager;
};

TEST_F(CmSettings, ValuesPersistAndReopen) {
    {
        auto settings = open();
        // Nothing stored: the default RGB name names no profile here, so the
        // first of the list (in path order) is chosen.
        EXPECT_EQ(ColorMgmt::getCurrentCMMRGBProfileSelected(settings.get()), L"Wide test RGB");
        EXPECT_EQ(ColorMgmt::getDefaultRGBProfilePath(settings.get()), mWidePath);
        EXPECT_EQ(ColorMgmt::getDefaultCMYKProfilePath(settings.get()), mCmykPath);
        EXPECT_EQ(ColorMgmt::getCurrentCMMSignature(settings.get()), ColorMgmt::kLittleCmsEngine);
        ASSERT_EQ(settings->defaultRGB.count(), 2u);
        // The list choice writes the selected name.
        ASSERT_TRUE(settings->defaultRGB.setSelectedIndex(1));
        EXPECT_EQ(settings->defaultRGBSelected.getValue(), L"Else test RGB");
        settings->intent.setValue(2, nullptr);
        settings->rgbPolicy.setValue(1, nullptr);
        settings->cmykPolicy.setValue(2, nullptr);
        settings->missingProfile.setValue(true, nullptr);
        settings->mismatchProfile.setValue(true, nullptr);
        // Runs while the settings object still exists; the file read below must already hold its
        // values.
        DB::DataSourceRegistry::instance()->finalize();
    }
    DB::DataSourceSerializer::ForgetValidation();
    const std::string stored = readFile(prefsPath());
    // Looks in the file itself, so values that merely stayed in memory would not pass.
    EXPECT_NE(stored.find("Dialog-CMSettings-RGBPolicy"), std::string::npos) << stored;
    auto again = open();
    EXPECT_EQ(ColorMgmt::getRenderingIntentSelection(again.get()), 2);
    // The stored selection 2 becomes ICC intent 1, relative colorimetric, because the dialog lists
    // saturation before relative.
    EXPECT_EQ(ColorMgmt::getRenderingIntent(again.get()), 1);
    EXPECT_EQ(ColorMgmt::getRGBOpenOptions(again.get()), 1);
    EXPECT_EQ(ColorMgmt::getCMYKOpenOptions(again.get()), 2);
    EXPECT_TRUE(ColorMgmt::getAskIfProfileMissing(again.get()));
    EXPECT_TRUE(ColorMgmt::getAskIfProfileMismatch(again.get()));
    // What was stored is the name Else test RGB; the path and the list index are both found again
    // from it.
    EXPECT_EQ(ColorMgmt::getDefaultRGBProfilePath(again.get()), mOtherPath);
    EXPECT_EQ(again->defaultRGB.getSelectedIndex(), 1u);
}

TEST_F(CmSettings, StoredValuesThatNoLongerFitFallBack) {
    // The preferences are written before anything is opened. The numbers 9, -4 and 300 lie outside
    // their choices, and the two names match nothing installed.
    writeFile(prefsPath(), prefsDocument({{"Dialog-CMSettings-Intent", "9"},
                                          {"Dialog-CMSettings-RGBPolicy", "-4"},
                                          {"Dialog-CMSettings-CMYKPolicy", "300"},
                                          {"Dialog-CMSettings-Engine-Selected", "Gone engine"},
                                          {"Dialog-CMSettings-DefaultRGB-Selected", "Gone RGB"}}));
    DB::DataSourceSerializer::ForgetValidation();
    auto settings = open();
    EXPECT_EQ(ColorMgmt::getRenderingIntentSelection(settings.get()), 0);
    EXPECT_EQ(ColorMgmt::getRGBOpenOptions(settings.get()), 0);
    EXPECT_EQ(ColorMgmt::getCMYKOpenOptions(settings.get()), 0);
    EXPECT_EQ(ColorMgmt::getCurrentCMMSignature(settings.get()), ColorMgmt::kLittleCmsEngine);
    EXPECT_EQ(ColorMgmt::getDefaultRGBProfilePath(settings.get()), mWidePath);
    // Looking up an unknown engine by name gives 0, while the getter for the current engine,
    // checked above, falls back to LittleCMS.
    EXPECT_EQ(ColorMgmt::getCMMSignature(L"Gone engine", settings.get()), 0u);
}

TEST(CmSettingsIntent, RemapExchangesSaturationAndRelative) {
    // ICC numbers relative as 1 and saturation as 2, the dialog the other way round, so the
    // exchange is its own inverse. Values such as 5 and -1 pass through unchanged: the range is
    // not checked here.
    const short cases[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {5, 5}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(ColorMgmt::remapRenderingIntent(c[0]), c[1]) << c[0];
}

TEST_F(CmSettings, TheDialogKeepsOkAndPutsBackCancel) {
    auto settings = open();
    const ColorMgmt::SettingsDialogData::Values before = settings->values();
    int changes = 0;
    auto edit = [&](int answer, bool onlyPolicies) {
        return [&, answer, onlyPolicies](const std::wstring& layout) {
            EXPECT_EQ(layout, ColorMgmt::kSettingsDialogLayout);
            if (!onlyPolicies) {
                settings->intent.setValue(3, nullptr);
                EXPECT_TRUE(settings->defaultRGB.setSelectedIndex(1));
            }
            settings->rgbPolicy.setValue(1, nullptr);
            settings->missingProfile.setValue(true, nullptr);
            return answer;
        };
    };
    EXPECT_FALSE(ColorMgmt::showColorManagementSettingsDialog(*settings, edit(0, false),
                                                              [&] { ++changes; }));
    EXPECT_EQ(settings->values(), before) << "Cancel puts back what the controls wrote";
    // The edit had selected index 1, so the list selection must return together with the stored
    // name.
    EXPECT_EQ(settings->defaultRGB.getSelectedIndex(), 0u);
    EXPECT_EQ(changes, 0);

    EXPECT_TRUE(ColorMgmt::showColorManagementSettingsDialog(*settings, edit(1, true),
                                                             [&] { ++changes; }));
    EXPECT_EQ(ColorMgmt::getRGBOpenOptions(settings.get()), 1);
    EXPECT_EQ(changes, 0) << "policies act at the next open: no document is told";

    // The intent and the default RGB profile both change this time, yet the callback runs once for
    // the whole dialog: the counter goes from 0 to 1.
    EXPECT_TRUE(ColorMgmt::showColorManagementSettingsDialog(*settings, edit(1, false),
                                                             [&] { ++changes; }));
    EXPECT_EQ(ColorMgmt::getRenderingIntentSelection(settings.get()), 3);
    EXPECT_EQ(ColorMgmt::getDefaultRGBProfilePath(settings.get()), mOtherPath);
    EXPECT_EQ(changes, 1);
}

}  // namespace
