// The proofing settings: the profile list and its first choice, the intent
// in ICC numbering, stored values that no longer fit, a chosen name that no
// installed profile has, and Cancel putting back what the controls wrote.
#include "colormgmt/cm_proofing.h"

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

class CmProofing : public DB::Testing::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        mProfiles = mFolder + "/profiles";
        std::filesystem::create_directories(mProfiles);
    }
    void TearDown() override {
        mManager.reset();
        BindingTest::TearDown();
    }
    std::string put(const std::string& name, const std::vector<uint8_t>& data) {
        return cm_test::putProfile(mProfiles, name, data);
    }
    std::unique_ptr<ColorMgmt::ProofingDialogData> open() {
        mManager = std::make_unique<ColorMgmt::CMSManager>(std::vector<std::string>{mProfiles});
        DB::DataSourceRegistry::instance()->initialize();
        return std::make_unique<ColorMgmt::ProofingDialogData>(*mManager);
    }
    std::string mProfiles;
    std::unique_ptr<ColorMgmt::CMSManager> mManager;
};

TEST_F(CmProofing, FirstUseProofsToTheDefaultCmykProfileWithRelativeIntent) {
    const std::string wide = put("b_wide.icc", cm_test::wideRgbProfile());
    const std::string press = put("c_press.icc", cm_test::cmykProfile());
    auto data = open();
    // Display and output profiles proof, in path order. The built-in default
    // CMYK name is not installed here: first use proofs to the CMYK profile
    // the settings show in its place, not to the first listed (an RGB one,
    // which would show no difference).
    ASSERT_EQ(data->profiles.count(), 2u);
    EXPECT_EQ(data->profileSelected.getValue(), L"Test CMYK press");
    EXPECT_EQ(ColorMgmt::getProofingProfile(data.get()), press);
    EXPECT_EQ(ColorMgmt::getProofingRenderingIntent(data.get()), 1) << "selection 2 is relative colorimetric";
    ASSERT_TRUE(data->profiles.setSelectedIndex(0));
    EXPECT_EQ(ColorMgmt::getProofingProfile(data.get()), wide);
    ASSERT_TRUE(data->profiles.setSelectedIndex(1));
    EXPECT_EQ(ColorMgmt::getProofingProfile(data.get()), press);
    const short intents[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto& c : intents) {
        data->intent.setValue(c[0], nullptr);
        EXPECT_EQ(ColorMgmt::getProofingRenderingIntent(data.get()), c[1]) << c[0];
    }
    // The choice and intent persist; the on/off switch does not.
    data->intent.setValue(3, nullptr);
    data->turnOn.setValue(true, nullptr);
    data->finalize();
    DB::DataSourceRegistry::instance()->finalize();
    data.reset();
    DB::DataSourceSerializer::ForgetValidation();
    auto again = open();
    EXPECT_EQ(again->profileSelected.getValue(), L"Test CMYK press");
    EXPECT_EQ(again->intent.getValue(), 3);
    EXPECT_FALSE(again->turnOn.getValue());
}

TEST_F(CmProofing, WithoutAnInstalledProfileOfTheNameTheProofIsRefused) {
    auto data = open();
    EXPECT_EQ(data->profiles.count(), 0u);
    EXPECT_TRUE(ColorMgmt::getProofingProfile(data.get()).empty());
    data->profileSelected.setValue(L"Gone press", nullptr);
    EXPECT_TRUE(ColorMgmt::getProofingProfile(data.get()).empty());
    // A stored intent out of range is the first choice again.
    data->intent.setValue(7, nullptr);
    data->finalize();
    DB::DataSourceRegistry::instance()->finalize();
    data.reset();
    DB::DataSourceSerializer::ForgetValidation();
    EXPECT_EQ(open()->intent.getValue(), 2);
}

TEST_F(CmProofing, CancelPutsBackWhatTheControlsWrote) {
    put("b_wide.icc", cm_test::wideRgbProfile());
    put("c_press.icc", cm_test::cmykProfile());
    auto data = open();
    ColorMgmt::DocumentProofing proofing(data.get(), nullptr);
    const ColorMgmt::ProofingDialogData::Values before = data->values();
    std::vector<std::string> refusals;
    auto edit = [&](int answer) {
        return [&, answer](const std::wstring& layout) {
            EXPECT_EQ(layout, ColorMgmt::kProofingDialogLayout);
            EXPECT_FALSE(data->turnOnEnabled.getValue()) << "no document: the switch is off";
            EXPECT_TRUE(data->profiles.setSelectedIndex(0));
            data->intent.setValue(0, nullptr);
            data->turnOn.setValue(true, nullptr);
            return answer;
        };
    };
    EXPECT_FALSE(ColorMgmt::showColorProofingSettingsDialog(*data, proofing, edit(0),
                                                            [&](const std::string& why) { refusals.push_back(why); }));
    EXPECT_EQ(data->values(), before);
    EXPECT_EQ(data->profiles.getSelectedIndex(), 1u);
    EXPECT_TRUE(ColorMgmt::showColorProofingSettingsDialog(*data, proofing, edit(1),
                                                           [&](const std::string& why) { refusals.push_back(why); }));
    EXPECT_EQ(data->profileSelected.getValue(), L"Wide test RGB");
    EXPECT_EQ(data->intent.getValue(), 0);
    EXPECT_TRUE(refusals.empty()) << "no document, nothing to proof";
}

}  // namespace
