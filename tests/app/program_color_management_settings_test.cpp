// Canvas > Colour Management Settings in the started program: the menu item
// (and the Colour Management menu's Settings) opens the settings dialog by its
// layout; what the controls wrote is kept on OK and put back on Cancel.
#include "answering_dialogs.h"
#include "app/shell.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cm_settings.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_color_management_settings_test {

class ProgramColorManagementSettings : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        start = colormgmt::SettingsDialogData::instance().values();
    }
    void TearDown() override {
        dialogs.uninstall();
        colormgmt::SettingsDialogData::instance().restore(start);
        DocumentProgramTest::TearDown();
    }
    // The controls of the dialog write into the sources it binds by name.
    static void Write(const char* name, short value) {
        auto* source = app_test::RegisteredSource<short>(name);
        ASSERT_NE(source, nullptr) << name;
        source->setValue(value, nullptr);
    }
    static void Check(const char* name, bool value) {
        auto* source = app_test::RegisteredSource<bool>(name);
        ASSERT_NE(source, nullptr) << name;
        source->setValue(value, nullptr);
    }
    app_test::AnsweringDialogHost dialogs;
    colormgmt::SettingsDialogData::Values start;
};

TEST_F(ProgramColorManagementSettings, CancelPutsBackWhatTheControlsWrote) {
    for (const char* item : {"MenuCanvas|Color_Management", "MenuColorMan|Settings"}) {
        SCOPED_TRACE(item);
        dialogs.asked.clear();
        dialogs.work = [] {
            Write("Dialog-CMSettings-Intent", 3);
            Write("Dialog-CMSettings-RGBPolicy", 1);
            Write("Dialog-CMSettings-CMYKPolicy", 2);
            Check("Dialog-CMSettings-MissingProfile", !colormgmt::getAskIfProfileMissing());
            return 0;
        };
        ASSERT_EQ(shell->handle({"command", item}), "");
        EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{colormgmt::kSettingsDialogLayout});
        EXPECT_EQ(colormgmt::SettingsDialogData::instance().values(), start);
    }
}

TEST_F(ProgramColorManagementSettings, OkKeepsTheSettingsTheGettersRead) {
    dialogs.work = [] {
        Write("Dialog-CMSettings-Intent", 1);
        Write("Dialog-CMSettings-RGBPolicy", 1);
        Check("Dialog-CMSettings-MismatchProfile", true);
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|Color_Management"}), "");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(colormgmt::getRenderingIntentSelection(), 1);
    EXPECT_EQ(colormgmt::getRenderingIntent(), 2) << "saturation in ICC numbering";
    EXPECT_EQ(colormgmt::getRGBOpenOptions(), 1);
    EXPECT_TRUE(colormgmt::getAskIfProfileMismatch());
    EXPECT_EQ(colormgmt::getCurrentCMMSignature(), colormgmt::kLittleCmsEngine);
}

}  // namespace program_color_management_settings_test
