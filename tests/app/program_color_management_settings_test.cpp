// Colour management in the started program: Canvas > Colour Management
// Settings (and the Colour Management menu's Settings) opens the settings
// dialog by its layout, what the controls wrote is kept on OK and put back on
// Cancel; documents keep their profile through every format that carries
// one; the open-time questions are asked of a person in the window; Assign
// and Convert to Profile act on the document from the menu.
#include "answering_dialogs.h"
#include "app/missing_services.h"
#include "app/shell.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "colormgmt/test_profiles.h"
#include "formats/foreign_files.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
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
    static void Choose(const char* name, const std::wstring& value) {
        auto* source = app_test::RegisteredSource<std::wstring>(name);
        ASSERT_NE(source, nullptr) << name;
        source->setValue(value, nullptr);
    }
    // The profile data the current document would embed.
    static std::vector<uint8_t> Embedded() {
        ICMDocument* state = canvas::GetCanvasMainBuffer()->cm_document;
        std::vector<uint8_t> data(state->getProfileContent(nullptr, 0));
        state->getProfileContent(data.data(), data.size());
        return data;
    }
    // A small PNG carrying `profile` (none when empty).
    std::string Picture(const std::string& name, const std::vector<uint8_t>& profile) {
        Zantiq::Orvella::Formats::PictureDescription picture;
        picture.width = 8;
        picture.height = 6;
        picture.rgba.assign(8 * 6 * 4, 200);
        picture.iccProfile = profile;
        const std::string path = scratch.folder("pictures") + "/" + name;
        EXPECT_TRUE(Zantiq::Orvella::Formats::WritePictureFile(picture, path,
                                                               Zantiq::Orvella::Formats::FileType::PNG, {})
                        .ok);
        return path;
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

// Opened with its profile kept, a document saves it into every format that
// carries one and reopens in it, byte for byte.
TEST_F(ProgramColorManagementSettings, ProfilesTravelThroughEveryFormatThatCarriesOne) {
    const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
    ASSERT_EQ(shell->handle({"open", Picture("wide.png", wide)}), "");
    ASSERT_TRUE(Embedded() == wide);
    // File > Clone makes a copy in the same profile.
    canvas* source = canvas::GetCanvasMainBuffer();
    ASSERT_EQ(shell->handle({"command", "MenuFile|Clone"}), "");
    ASSERT_NE(canvas::GetCanvasMainBuffer(), source);
    EXPECT_TRUE(Embedded() == wide);
    // A picture pasted into a new image keeps the colours it was copied in.
    canvas* clone = canvas::GetCanvasMainBuffer();
    for (const char* item : {"MenuSelect|All", "MenuEdit|Copy", "MenuEdit|Paste_In_New_Image"})
        ASSERT_EQ(shell->handle({"command", item}), "") << item;
    ASSERT_NE(canvas::GetCanvasMainBuffer(), clone);
    EXPECT_TRUE(Embedded() == wide);
    const std::string folder = scratch.folder("saved");
    for (const char* name : {"a.tif", "a.psd", "a.jpg", "a.png", "a.rif"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        ASSERT_EQ(shell->handle({"save", path}), "");
        ASSERT_EQ(shell->handle({"open", path}), "");
        EXPECT_TRUE(Embedded() == wide);
    }
}

// A person in the window is asked about a picture without a profile or with
// another than the default; Cancel abandons the opening.
TEST_F(ProgramColorManagementSettings, TheOpenQuestionsAreAskedOfAPersonInTheWindow) {
    struct Attended : Zantiq::Orvella::App::IDocumentWindowOpener {
        bool attended() override { return true; }
    } attended;
    auto* before = Registered<Zantiq::Orvella::App::IDocumentWindowOpener>::set(&attended);
    colormgmt::SettingsDialogData& settings = colormgmt::SettingsDialogData::instance();
    settings.missingProfile.setValue(true, nullptr);
    settings.mismatchProfile.setValue(true, nullptr);
    const std::string plain = Picture("plain.png", {});
    const std::string wide = Picture("wide.png", cm_test::wideRgbProfile());
    struct Case {
        const std::string* path;
        const char* selector;
        std::wstring choice;
        int answer;
        std::wstring layout;
        bool opens, managed;
    };
    const Case cases[] = {
        {&plain, "Dialog-MissingProfile-Selector", L"NoProfile", 1, L"ColorManagement/CM Missing Profile", true, false},
        {&plain, "Dialog-MissingProfile-Selector", L"NoProfile", 0, L"ColorManagement/CM Missing Profile", false, false},
        {&wide, "Dialog-ProfileMismatch-Selector", L"EmbeddedProfile", 1, L"ColorManagement/CM Mismatch Profile", true, true},
        {&wide, "Dialog-ProfileMismatch-Selector", L"EmbeddedProfile", 0, L"ColorManagement/CM Mismatch Profile", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + (c.opens ? " OK" : " Cancel"));
        dialogs.asked.clear();
        dialogs.work = [&c] {
            Choose(c.selector, c.choice);
            return c.answer;
        };
        canvas* front = canvas::GetCanvasMainBuffer();
        const std::string answer = shell->handle({"open", *c.path});
        EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{c.layout});
        EXPECT_EQ(answer.empty(), c.opens) << answer;
        if (!c.opens) {
            EXPECT_EQ(canvas::GetCanvasMainBuffer(), front) << "no document was made";
            continue;
        }
        ICMDocument* state = canvas::GetCanvasMainBuffer()->cm_document;
        EXPECT_EQ(state->doNotColorManage(), !c.managed);
        if (c.managed) EXPECT_TRUE(Embedded() == cm_test::wideRgbProfile());
    }
    Registered<Zantiq::Orvella::App::IDocumentWindowOpener>::set(before);
}

// Canvas > Assign Colour Profile: OK with no colour management switches it
// off and marks the document; Cancel changes nothing. Convert to Colour
// Profile converts into the chosen profile; when no transform can be built
// the user is told and the document stays unmarked.
TEST_F(ProgramColorManagementSettings, AssignAndConvertActOnTheDocumentFromTheMenu) {
    for (const int answer : {0, 1}) {
        doc->changes = false;
        dialogs.work = [answer] {
            Choose("Dialog-AssignProfile-Selector", L"NoProfile");
            return answer;
        };
        ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_AssignProfile"}), "");
        EXPECT_EQ(doc->cm_document->doNotColorManage(), answer == 1);
        EXPECT_EQ(bool(doc->changes), answer == 1);
    }
    // A native document keeps its colour management switched off.
    const std::string unmanaged = scratch.folder("saved") + "/unmanaged.rif";
    ASSERT_EQ(shell->handle({"save", unmanaged}), "");
    ASSERT_EQ(shell->handle({"open", unmanaged}), "");
    EXPECT_TRUE(canvas::GetCanvasMainBuffer()->cm_document->doNotColorManage());
    doc = canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(doc && doc->cm_document);
    dialogs.asked.clear();
    dialogs.work = [] {
        Choose("Dialog-AssignProfile-Selector", L"DefaultProfile");
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuColorMan|AssignProfile"}), "");
    EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{L"ColorManagement/CM Assign Profile"});
    EXPECT_FALSE(doc->cm_document->doNotColorManage());

    // The program's own sRGB is listed whatever else is installed.
    dialogs.work = [] {
        Choose("Dialog-CMConvertToProfile-RGBProfiles-Selected", colormgmt::CMSManager::getDefaultRGBProfile());
        return 1;
    };
    doc->changes = false;
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ConvertProfile"}), "");
    EXPECT_TRUE(doc->changes);
    EXPECT_EQ(doc->cm_document->getCurrentProfile()->name(), colormgmt::CMSManager::getDefaultRGBProfile());

    // A profile that cannot be opened leaves nothing to convert from.
    doc->cm_document->setProfile(scratch.folder("none") + "/missing.icc");
    alerts.texts.clear();
    doc->changes = false;
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuColorMan|ConvertToProfile"}), "");
    EXPECT_FALSE(doc->changes);
    EXPECT_EQ(Read(doc), before);
    ASSERT_FALSE(alerts.texts.empty());
    EXPECT_NE(alerts.texts.back().find("was not converted"), std::string::npos) << alerts.texts.back();
}

}  // namespace program_color_management_settings_test
