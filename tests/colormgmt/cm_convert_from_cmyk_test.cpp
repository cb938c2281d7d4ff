// The Convert from CMYK question: the embedded profile's entry comes first
// and is chosen, else the default CMYK profile's; the RGB list chooses the
// default RGB profile (an empty-named entry when it is not installed); OK
// opens the chosen profiles, Cancel touches neither. And the open-time
// decision: when to ask, what refuses the file, which profile converts.
#include "colormgmt/cm_convert_from_cmyk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/cm_profile.h"
#include "colormgmt/cmyk_import.h"
#include "databinding/binding_fixture.h"
#include "support/alert_recorder.h"
#include "platform/strings/string_conversions.h"
#include "test_profiles.h"

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// Sets up a folder with two RGB profiles and one CMYK profile, and a manager and settings that
// know only these. The tests count on the order of the RGB list: the wide profile is at index 0
// and is the default, as no setting names another, and the "Else" profile is at index 1.
class CmConvertFromCmyk : public DB::Testing::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        const std::string profiles = mFolder + "/profiles";
        std::filesystem::create_directories(profiles);
        auto put = [&](const std::string& name, const std::vector<uint8_t>& data) {
            return cm_test::putProfile(profiles, name, data);
        };
        mWidePath = put("a_wide.icc", cm_test::wideRgbProfile());
        mOtherPath = put("b_other.icc", cm_test::wideRgbProfile("Else test RGB"));
        mPressPath = put("c_press.icc", cm_test::cmykProfile());
        mManager = std::make_unique<ColorMgmt::CMSManager>(std::vector<std::string>{profiles});
        DB::DataSourceRegistry::instance()->initialize();
        // The settings are built on the manager, so the manager is made first and released last.
        mSettings = std::make_unique<ColorMgmt::SettingsDialogData>(*mManager);
    }
    void TearDown() override {
        // Members would otherwise live until the fixture is destroyed, which is after TearDown;
        // releasing them here ends them before the base class tears down.
        mSettings.reset();
        mManager.reset();
        BindingTest::TearDown();
    }
    orvella_test::ShippedStrings mStrings;
    std::string mWidePath, mOtherPath, mPressPath;
    std::unique_ptr<ColorMgmt::CMSManager> mManager;
    std::unique_ptr<ColorMgmt::SettingsDialogData> mSettings;
};

TEST_F(CmConvertFromCmyk, ListsChooseTheEmbeddedOrDefaultProfile) {
    struct Case {
        std::wstring embedded;
        // The embedded profile adds an entry to the default press: two entries with it, one
        // without.
        size_t cmykEntries;
        std::wstring chosenCMYK;
    };
    const Case cases[] = {
        {L"Press of the file", 2, L"Embedded: Press of the file"},
        {L"", 1, L"Default: Test CMYK press"},
    };
    for (const Case& c : cases) {
        ColorMgmt::ConvertFromCMYKDialogData data("picture.tif", c.embedded, *mManager, mSettings.get());
        ASSERT_EQ(data.cmykProfiles.count(), c.cmykEntries);
        EXPECT_EQ(data.cmykProfiles.getValueAtIndex(0), c.chosenCMYK) << "the embedded entry comes first";
        EXPECT_EQ(data.cmykSelected.getValue(), c.chosenCMYK);
        // The embedded entry has no file behind it, so its path is empty; the default entry gives
        // the path of the installed press.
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
    ColorMgmt::ConvertFromCMYKDialogData data("picture.tif", L"", *mManager, mSettings.get());
    // Two installed profiles and the added entry make three. The caption ends after "Default: "
    // without repeating the missing name, and the empty path tells that there is no file to open.
    ASSERT_EQ(data.rgbProfiles.count(), 3u);
    EXPECT_EQ(data.rgbSelected.getValue(), L"Default: ");
    EXPECT_TRUE(data.chosenRGBPath().empty());
}

TEST_F(CmConvertFromCmyk, OkOpensTheChosenProfilesAndCancelTouchesNeither) {
    const std::vector<uint8_t> embedded = cm_test::cmykProfile();
    ColorMgmt::Profile cmyk, rgb;
    // Opened from bytes, this profile has an empty path. The checks below use that to tell the
    // embedded profile, still in place, from an installed one opened over it.
    ASSERT_TRUE(cmyk.init(embedded.data(), embedded.size()));
    // Builds a dialog runner that plays the user: it finds both lists by their registered names,
    // selects the given entries and returns 1 for OK or 0 for Cancel. The inner lambda copies the
    // three numbers because they are parameters of the outer one and are gone by the time the
    // runner is called.
    auto answer = [&](int result, int rgbIndex, int cmykIndex) {
        return [&, result, rgbIndex, cmykIndex](const std::wstring& layout) {
            EXPECT_EQ(layout, ColorMgmt::kConvertFromCMYKLayout);
            auto* rgbList = dynamic_cast<DB::ListDataSource<std::wstring>*>(
                DB::DataSourceRegistry::instance()->find("Dialog-CMConvertFromCMYK-RGBProfiles", false));
            auto* cmykList = dynamic_cast<DB::ListDataSource<std::wstring>*>(
                DB::DataSourceRegistry::instance()->find("Dialog-CMConvertFromCMYK-CMYKProfiles", false));
            // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
            // value; the null checks below therefore guard the selections.
            EXPECT_NE(rgbList, nullptr);
            EXPECT_NE(cmykList, nullptr);
            if (rgbList) rgbList->setSelectedIndex(unsigned(rgbIndex));
            if (cmykList) cmykList->setSelectedIndex(unsigned(cmykIndex));
            return result;
        };
    };
    // Both selections are moved to entry 1 before the Cancel, so the answer alone must keep them
    // from taking effect.
    EXPECT_FALSE(ColorMgmt::getCMYKConvertProfiles(L"picture.tif", true, cmyk, rgb, answer(0, 1, 1), *mManager,
                                                   mSettings.get()));
    EXPECT_FALSE(rgb.isOpen());
    EXPECT_TRUE(cmyk.path().empty()) << "the embedded profile stays";
    // OK keeping the embedded entry: only the RGB profile opens anew.
    EXPECT_TRUE(ColorMgmt::getCMYKConvertProfiles(L"picture.tif", true, cmyk, rgb, answer(1, 1, 0), *mManager,
                                                  mSettings.get()));
    EXPECT_EQ(rgb.path(), mOtherPath);
    EXPECT_TRUE(cmyk.path().empty());
    // OK with the installed press.
    EXPECT_TRUE(ColorMgmt::getCMYKConvertProfiles(L"picture.tif", true, cmyk, rgb, answer(1, 0, 1), *mManager,
                                                  mSettings.get()));
    // The RGB profile still open from the previous answer is replaced by the wide one. CMYK entry
    // 1 is the default press, listed after the embedded entry, and opening it gives the profile a
    // path.
    EXPECT_EQ(rgb.path(), mWidePath);
    EXPECT_EQ(cmyk.path(), mPressPath);
    // The dialog's names are registered only while it is asked.
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find("Dialog-CMConvertFromCMYK-Info", false), nullptr);
}

TEST_F(CmConvertFromCmyk, TheOpenTimeDecisionAsksRefusesOrConverts) {
    // Its name differs from the installed "Test CMYK press", so cmykName shows which of the two
    // profiles was used.
    const std::vector<uint8_t> other = cm_test::cmykProfile("Other press");
    struct Case {
        const char* what;
        bool embedded;
        // As the cases show, without a question 0 converts through the file's own profile, 1
        // through the default press, and 2 refuses the file.
        short policy;
        bool askMissing, askMismatch, interactive;
        int answer;  // 1 OK, 0 Cancel, -1 no dialog could be shown
        bool asked, refused;
        const wchar_t* through;  // the CMYK profile converted through
    };
    // A file without a profile is asked about even with askMissing off, but a call that is not
    // interactive does not ask even with it on. An answer of -1 still counts as asked, yet
    // converts through the default press where Cancel refuses. On a mismatch, OK keeps the
    // embedded entry that the list chose first, hence "Other press"; the same policy without the
    // question takes the default press.
    const Case cases[] = {
        {"its own profile, converted through it", true, 0, false, false, true, 1, false, false, L"Other press"},
        {"no profile of its own: asked, OK", false, 0, false, false, true, 1, true, false, L"Test CMYK press"},
        {"no profile of its own: asked, Cancel", false, 0, false, false, true, 0, true, true, L""},
        {"nobody to ask: as the settings decide", false, 0, false, false, true, -1, true, false, L"Test CMYK press"},
        {"not interactive: never asked", false, 0, true, false, false, 0, false, false, L"Test CMYK press"},
        {"the default policy asks on a mismatch", true, 1, false, true, true, 1, true, false, L"Other press"},
        {"the default policy without the ask", true, 1, false, false, true, 0, false, false, L"Test CMYK press"},
        {"do not open", true, 2, false, false, false, 1, false, true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mSettings->cmykPolicy.setValue(c.policy, nullptr);
        mSettings->missingProfile.setValue(c.askMissing, nullptr);
        mSettings->mismatchProfile.setValue(c.askMismatch, nullptr);
        // The runner counts its own calls, so the asked flag is compared with what really
        // happened, and a second question would fail too.
        int runs = 0;
        const ColorMgmt::DialogRunner run = [&](const std::wstring&) {
            ++runs;
            return c.answer;
        };
        const ColorMgmt::CmykImport import = ColorMgmt::prepareCmykImport(
            L"picture.psd", c.embedded ? other : std::vector<uint8_t>{}, c.interactive, run, *mManager,
            mSettings.get());
        EXPECT_EQ(import.asked, c.asked);
        EXPECT_EQ(runs, c.asked ? 1 : 0);
        EXPECT_EQ(import.refused, c.refused) << import.why;
        // A refused import is checked only for a reason that names the file; the conversion checks
        // below apply to accepted ones.
        if (c.refused) {
            EXPECT_NE(import.why.find("picture.psd"), std::string::npos) << import.why;
            continue;
        }
        ASSERT_TRUE(import.rows);
        EXPECT_EQ(import.cmykName, c.through);
        EXPECT_EQ(import.rgbName, L"Wide test RGB");
        // No ink is light, all inks dark; alpha bytes stay.
        const uint8_t inks[8] = {0, 0, 0, 0, 255, 255, 255, 255};
        // The first pixel starts black, so its brightness can only come from the conversion. The
        // bytes 7 and 9 are arbitrary marks that show whether alpha is left alone.
        uint8_t rgba[8] = {0, 0, 0, 7, 0, 0, 0, 9};
        import.rows(inks, 2, rgba);
        // The sums run from 0 to 765. The bounds are loose because the exact colours depend on the
        // profiles; they still catch inks read the wrong way round.
        EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 600);
        EXPECT_LT(rgba[4] + rgba[5] + rgba[6], 150);
        EXPECT_EQ(rgba[3], 7);
        EXPECT_EQ(rgba[7], 9);
    }
}

}  // namespace
