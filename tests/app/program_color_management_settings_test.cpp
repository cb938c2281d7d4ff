// Colour management in the started program: Canvas > Colour Management
// Settings (and the Colour Management menu's Settings) opens the settings
// dialog by its layout, what the controls wrote is kept on OK and put back on
// Cancel; documents keep their profile through every format that carries
// one (the 1998 sRGB profile that libpng calls incorrect into PNG too); a
// document refuses a profile of another colour space than RGB, and a native
// file that carries one says so; the open-time questions are asked of a
// person in the window; Assign and Convert to Profile act on the document
// from the menu. Canvas > Colour
// Proofing Settings and Colour Proofing show the document as the chosen
// output profile prints it (a profile that is not installed is refused with
// a message, Cancel changes nothing); a CMYK picture (PSD, TIFF, JPEG) opened
// without a profile of its own asks Convert from CMYK: OK converts its inks
// through the chosen profiles, Cancel opens nothing; the CMYK settings decide
// when it is asked, and what opens unasked.
#include "answering_dialogs.h"
#include "app/missing_services.h"
#include "app/file_commands.h"
#include "app/shell.h"
#include "canvasedit/clipboard_import.h"
#include "colormgmt/cm_commands.h"
#include "colormgmt/cm_convert_from_cmyk.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cm_proofing.h"
#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "colormgmt/test_profiles.h"
#include "commands/command_table.h"
#include "fileio/native_content.h"
#include "fileio/riff_parts.h"
#include "formats/foreign_files.h"
#include "formats/format_test_pictures.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "picture/tile_store.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "support/golden_image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_color_management_settings_test {

class ProgramColorManagementSettings : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        start = ColorMgmt::SettingsDialogData::instance().values();
    }
    void TearDown() override {
        dialogs.uninstall();
        ColorMgmt::SettingsDialogData::instance().restore(start);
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
        Picture::ICMDocument* state = Picture::canvas::GetCanvasMainBuffer()->cm_document;
        std::vector<uint8_t> data(state->getProfileContent(nullptr, 0));
        state->getProfileContent(data.data(), data.size());
        return data;
    }
    // A small PNG carrying `profile` (none when empty), every pixel `rgba`.
    std::string Picture(const std::string& name, const std::vector<uint8_t>& profile,
                        const std::vector<uint8_t>& rgba = {200, 200, 200, 200}) {
        Zantiq::Orvella::Formats::PictureDescription picture;
        picture.width = 8;
        picture.height = 6;
        for (int i = 0; i < 8 * 6; ++i) picture.rgba.insert(picture.rgba.end(), rgba.begin(), rgba.end());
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
    // A printer profile installed in this test's profile folder and listed
    // (the manager, made once, scans the folders of the first test); its path.
    static std::string InstallPress() {
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data == nullptr) return {};
        const std::string folder = std::string(data) + "/icc";
        std::filesystem::create_directories(folder);
        const std::string path = cm_test::putProfile(folder, "test_press.icc", cm_test::cmykProfile());
        ColorMgmt::CMSManager::instance().LoadProfilesFolder(folder);
        return path;
    }
    // The headless program's documents have no edit area: their proof is
    // the one an edit area's display would show.
    bool Proofed() { return ColorMgmt::DocumentProofing::instance().transformFor(doc) != nullptr; }
    // The Colour Proofing item's check mark: 1 checked, 2 not.
    static uint8_t ToggleCheck() {
        return is_command_checked("MenuCanvas|CM_ColorProofingToggle", "") ? 1 : 2;
    }
    app_test::AnsweringDialogHost dialogs;
    ColorMgmt::SettingsDialogData::Values start;
};

TEST_F(ProgramColorManagementSettings, CancelPutsBackWhatTheControlsWrote) {
    for (const char* item : {"MenuCanvas|Color_Management", "MenuColorMan|Settings"}) {
        SCOPED_TRACE(item);
        dialogs.asked.clear();
        dialogs.work = [] {
            Write("Dialog-CMSettings-Intent", 3);
            Write("Dialog-CMSettings-RGBPolicy", 1);
            Write("Dialog-CMSettings-CMYKPolicy", 2);
            Check("Dialog-CMSettings-MissingProfile", !ColorMgmt::getAskIfProfileMissing());
            return 0;
        };
        ASSERT_EQ(shell->handle({"command", item}), "");
        EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{ColorMgmt::kSettingsDialogLayout});
        EXPECT_EQ(ColorMgmt::SettingsDialogData::instance().values(), start);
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
    EXPECT_EQ(ColorMgmt::getRenderingIntentSelection(), 1);
    EXPECT_EQ(ColorMgmt::getRenderingIntent(), 2) << "saturation in ICC numbering";
    EXPECT_EQ(ColorMgmt::getRGBOpenOptions(), 1);
    EXPECT_TRUE(ColorMgmt::getAskIfProfileMismatch());
    EXPECT_EQ(ColorMgmt::getCurrentCMMSignature(), ColorMgmt::kLittleCmsEngine);
}

TEST_F(ProgramColorManagementSettings, ProofingShowsTheCanvasThroughThePrinterProfile) {
    const std::string press = InstallPress();
    ASSERT_FALSE(press.empty());
    const ColorMgmt::ProofingDialogData::Values before = ColorMgmt::ProofingDialogData::instance().values();
    auto chooseAndTurnOn = [this](int answer) {
        dialogs.work = [answer] {
            Choose("Dialog-CMProofing-Profiles-Selected", L"Test CMYK press");
            Write("Dialog-CMProofing-RenderingIntent", 0);
            Check("Dialog-CMProofing-TurnOn", true);
            return answer;
        };
        dialogs.asked.clear();
        ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ColorProofingSettings"}), "");
        EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{ColorMgmt::kProofingDialogLayout});
    };
    // Cancel: every value as it was and the canvas as it was.
    chooseAndTurnOn(0);
    EXPECT_EQ(ColorMgmt::ProofingDialogData::instance().values(), before);
    EXPECT_FALSE(Proofed());
    EXPECT_EQ(ToggleCheck(), 2);

    // OK: the canvas proofs through the press, as LittleCMS's own proofing
    // transform of the same profiles and intents shows it.
    chooseAndTurnOn(1);
    EXPECT_EQ(ColorMgmt::getProofingProfile(), press);
    EXPECT_EQ(ColorMgmt::getProofingRenderingIntent(), 0);
    ASSERT_TRUE(Proofed()) << (alerts.texts.empty() ? "" : alerts.texts[0]);
    EXPECT_EQ(ToggleCheck(), 1);
    std::vector<uint32_t> pixels = {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0xFFFFFFFFu, 0xFF336699u};
    const std::vector<uint32_t> original = pixels;
    ColorMgmt::DocumentProofing::instance().transformFor(doc)->apply(pixels.data(), pixels.size() * 4, pixels.size(), 1);
    ColorMgmt::Profile proof;
    ASSERT_TRUE(proof.init(press));
    const cmsUInt32Number format = TYPE_BGRA_8;
    cmsHTRANSFORM peer = cmsCreateProofingTransform(
        ColorMgmt::displayProfile().handle(), format, ColorMgmt::displayProfile().handle(), format, proof.handle(),
        cmsUInt32Number(ColorMgmt::getRenderingIntent()), 0,
        cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_COPY_ALPHA | cmsFLAGS_SOFTPROOFING);
    ASSERT_NE(peer, nullptr);
    std::vector<uint32_t> expected(original.size());
    cmsDoTransform(peer, original.data(), expected.data(), cmsUInt32Number(original.size()));
    cmsDeleteTransform(peer);
    EXPECT_EQ(pixels, expected);
    EXPECT_NE(pixels, original);
    {
        // The window system names a monitor's profile: the proof ends in it
        // until the monitor is sRGB again.
        const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
        ColorMgmt::setMonitorProfiles({{"the test's monitor", wide, ""}});
        ColorMgmt::Profile monitor;
        ASSERT_TRUE(monitor.init(wide.data(), wide.size()));
        peer = cmsCreateProofingTransform(doc->cm_document->getCurrentProfile()->handle(), format, monitor.handle(),
                                          format, proof.handle(), cmsUInt32Number(ColorMgmt::getRenderingIntent()),
                                          0, cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_COPY_ALPHA | cmsFLAGS_SOFTPROOFING);
        ASSERT_NE(peer, nullptr);
        std::vector<uint32_t> onWide(original.size());
        cmsDoTransform(peer, original.data(), onWide.data(), cmsUInt32Number(original.size()));
        cmsDeleteTransform(peer);
        ASSERT_NE(onWide, expected);
        pixels = original;
        ColorMgmt::DocumentProofing::instance().transformFor(doc)->apply(pixels.data(), pixels.size() * 4,
                                                                               pixels.size(), 1);
        EXPECT_EQ(pixels, onWide);
        ColorMgmt::setMonitorProfiles({});
        pixels = original;
        ColorMgmt::DocumentProofing::instance().transformFor(doc)->apply(pixels.data(), pixels.size() * 4,
                                                                               pixels.size(), 1);
        EXPECT_EQ(pixels, expected);
    }

    // The menu's Colour Proofing turns it off again, and on.
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ColorProofingToggle"}), "");
    EXPECT_FALSE(Proofed());
    EXPECT_EQ(ToggleCheck(), 2);
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ColorProofingToggle"}), "");
    EXPECT_TRUE(Proofed());

    // The flag is the document's colour state's: turning its colour
    // management off ends the proof, and proofing turns it on again.
    Picture::ICMDocument* state = doc->cm_document;
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->proofing());
    state->enabled(false);
    EXPECT_FALSE(state->proofing());
    EXPECT_FALSE(Proofed());
    EXPECT_EQ(ToggleCheck(), 2);
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ColorProofingToggle"}), "");
    EXPECT_TRUE(state->proofing());
    EXPECT_TRUE(state->enabled());
    EXPECT_TRUE(Proofed());
    // The state's own transform proofs as the display does.
    std::vector<uint32_t> own = original;
    Picture::ICMTransform* transform = state->getCurrentTransform(Picture::kAnyMonitor);
    ASSERT_TRUE(transform != nullptr && transform->isBuilt());
    transform->applyRows(own.data(), own.size() * 4, own.size(), 1);
    EXPECT_EQ(own, expected);
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ColorProofingToggle"}), "");
    EXPECT_FALSE(state->proofing());
    EXPECT_TRUE(state->enabled()) << "turning proofing off leaves colour management on";
    ColorMgmt::ProofingDialogData::instance().restore(before);
}

TEST_F(ProgramColorManagementSettings, ProofingThroughAProfileNotInstalledIsRefused) {
    const ColorMgmt::ProofingDialogData::Values before = ColorMgmt::ProofingDialogData::instance().values();
    dialogs.work = [] {
        Choose("Dialog-CMProofing-Profiles-Selected", L"No Such Press");
        Check("Dialog-CMProofing-TurnOn", true);
        return 1;
    };
    alerts.texts.clear();
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ColorProofingSettings"}), "");
    EXPECT_TRUE(ColorMgmt::getProofingProfile().empty());
    EXPECT_FALSE(Proofed());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("No Such Press"), std::string::npos) << alerts.texts[0];
    // The menu's toggle is refused the same way.
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ColorProofingToggle"}), "");
    EXPECT_FALSE(Proofed());
    EXPECT_EQ(alerts.texts.size(), 2u);
    ColorMgmt::ProofingDialogData::instance().restore(before);
}

TEST_F(ProgramColorManagementSettings, ACmykPictureAsksForItsProfilesWhenItOpens) {
    const std::string press = InstallPress();
    ASSERT_FALSE(press.empty());
    const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/icc";
    const std::string widePath = cm_test::putProfile(folder, "wide.icc", wide);
    ColorMgmt::CMSManager::instance().LoadProfilesFolder(folder);
    // Cyan, then no ink, then all four inks (a JPEG: one mixture); through
    // the press to the wide profile they are what the transform of those two
    // profiles gives.
    const std::vector<uint8_t> inks = {255, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
    const std::vector<uint8_t> mixture = {55, 225, 135, 165};
    std::vector<uint8_t> mixed, samples;
    for (int i = 0; i < 3; ++i) mixed.insert(mixed.end(), mixture.begin(), mixture.end());
    for (uint8_t ink : mixture) samples.push_back(uint8_t(255 - ink));
    auto jpeg = [&](bool adobe) {
        const std::string bytes = orvella_test::EncodeFlatJpeg({3, 1, samples, adobe, false});
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    ColorMgmt::Profile cmyk, rgb;
    ASSERT_TRUE(cmyk.init(press));
    ASSERT_TRUE(rgb.init(widePath));
    ColorMgmt::Transform expected;
    ASSERT_TRUE(expected.buildConvertTransform(cmyk, rgb, ColorMgmt::getCurrentCMMSignature(),
                                               uint32_t(ColorMgmt::getRenderingIntent())));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> inks;
    } files[] = {
        // PSD planes hold 255 for no ink.
        {"separated.psd", format_tests::cmykPsd({}, {{0, 255, 0}, {255, 255, 0}, {255, 255, 0}, {255, 255, 0}}, 3, 1),
         inks},
        {"separated.tif", format_tests::cmykTiff({}, inks, 3, 1), inks},
        // A JPEG's samples are inverted inks, with Adobe's marker or without.
        {"separated.jpg", jpeg(true), mixed},
        {"unmarked.jpg", jpeg(false), mixed},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        uint32_t want[3] = {};
        expected.apply(file.inks.data(), 12, want, sizeof want, 3, 1);
        const std::string path = scratch.path() + "/" + file.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
        std::wstring info;
        dialogs.work = [&info] {
            auto* text = app_test::RegisteredSource<std::wstring>("Dialog-CMConvertFromCMYK-Info");
            if (text) info = text->getValue();
            return 0;
        };
        dialogs.asked.clear();
        EXPECT_NE(shell->handle({"open", path}), "") << "cancelled: not opened";
        EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{ColorMgmt::kConvertFromCMYKLayout});
        EXPECT_NE(info.find(utf8_to_w(file.name)), std::wstring::npos);
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), before);

        // OK with the press chosen in the CMYK list (the default or not) and
        // the wide RGB profile for the document.
        dialogs.work = [] {
            auto pick = [](const char* name, const wchar_t* entry) {
                auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<std::wstring>*>(
                    Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
                ASSERT_NE(list, nullptr) << name;
                for (unsigned long i = 0; i < list->count(); ++i)
                    if (list->getValueAtIndex(i).find(entry) != std::wstring::npos) list->setSelectedIndex(i);
            };
            pick("Dialog-CMConvertFromCMYK-CMYKProfiles", L"Test CMYK press");
            pick("Dialog-CMConvertFromCMYK-RGBProfiles", L"Wide test RGB");
            return 1;
        };
        dialogs.asked.clear();
        ASSERT_EQ(shell->handle({"open", path}), "");
        EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{ColorMgmt::kConvertFromCMYKLayout}) << "asked once";
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(opened, before);
        ASSERT_EQ(opened->width, 3);
        // The document is in the RGB profile chosen, and embeds it.
        ASSERT_NE(opened->cm_document, nullptr);
        EXPECT_TRUE(opened->cm_document->enabled());
        EXPECT_EQ(opened->cm_document->getCurrentProfile()->name(), L"Wide test RGB");
        EXPECT_TRUE(Embedded() == wide);
        unsigned int got[3] = {};
        ASSERT_TRUE(tile_store::get_row(opened->pixel_db.get(), 0, 0, 3, got));
        for (int x = 0; x < 3; ++x) EXPECT_EQ(got[x] & 0xFFFFFFu, want[x] & 0xFFFFFFu) << x;
        EXPECT_NE(got[0] & 0xFFFFFFu, 0x00FFFFu) << "not libtiff's cyan";
        EXPECT_NE(got[0] & 0xFFFFFFu, 71u << 16 | 11u << 8 | 42u) << "not the JPEG's plain conversion";
    }
}

// The CMYK settings decide a CMYK JPEG's opening as they decide a TIFF's:
// converting from the default CMYK profile without the ask flags opens it
// unasked through that profile (by the plain rule when no CMYK profile has
// the default's name); the ask flags, and the policy of the embedded profile
// for a JPEG without one, put the question with the file's and the profiles'
// names; "Do not open" refuses it. Asked when no CMYK profile is there to
// convert from, it opens by the plain rule in the RGB profile chosen.
TEST_F(ProgramColorManagementSettings, ACmykJpegOpensAsTheCmykSettingsSay) {
    const std::string press = InstallPress();
    ASSERT_FALSE(press.empty());
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/icc";
    cm_test::putProfile(folder, "wide.icc", cm_test::wideRgbProfile());
    ColorMgmt::CMSManager::instance().LoadProfilesFolder(folder);
    const std::vector<uint8_t> other = cm_test::cmykProfile("Other test press");
    const std::vector<uint8_t> mixture = {55, 225, 135, 165};
    std::vector<uint8_t> samples;
    for (uint8_t ink : mixture) samples.push_back(uint8_t(255 - ink));
    const uint32_t plain = 71u << 16 | 11u << 8 | 42u;
    enum Through { kRefused, kPlain, kPress };
    const struct {
        const char* what;
        short policy;
        bool askMissing, askMismatch;
        const wchar_t* defaultCmyk;
        bool embedded;
        const wchar_t* asked;  // the CMYK entry chosen when the question comes; null: not asked
        Through through;
        const wchar_t* rgb = nullptr;  // the RGB profile picked in the question; null: the default
    } cases[] = {
        {"from the default CMYK profile, unasked", 1, false, false, L"Test CMYK press", false, nullptr, kPress},
        {"its own profile passed over for the default", 1, false, false, L"Test CMYK press", true, nullptr, kPress},
        {"no CMYK profile of the default's name", 1, false, false, L"No Such Press", false, nullptr, kPlain},
        {"asked: no profile of its own", 1, true, false, L"Test CMYK press", false, L"Default: Test CMYK press",
         kPress},
        {"asked: its own profile is another", 1, false, true, L"Test CMYK press", true,
         L"Embedded: Other test press", kPress},
        {"asked: no profile to convert from", 0, false, false, L"Test CMYK press", false,
         L"Default: Test CMYK press", kPress},
        {"do not open", 2, false, false, L"Test CMYK press", false, nullptr, kRefused},
        {"asked with no CMYK profile to convert from", 1, true, false, L"No Such Press", false, L"Default: ", kPlain,
         L"Wide test RGB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Dialog-CMSettings-CMYKPolicy", c.policy);
        Check("Dialog-CMSettings-MissingProfile", c.askMissing);
        Check("Dialog-CMSettings-MismatchProfile", c.askMismatch);
        Choose("Dialog-CMSettings-DefaultCMYK-Selected", c.defaultCmyk);
        const std::string bytes = orvella_test::EncodeFlatJpeg({4, 2, samples, true, false},
                                                               c.embedded ? other : std::vector<uint8_t>{});
        const std::string path = scratch.path() + "/sample.jpg";
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::wstring info, chosen;
        std::vector<std::wstring> listed;
        dialogs.work = [&] {
            if (auto* text = app_test::RegisteredSource<std::wstring>("Dialog-CMConvertFromCMYK-Info"))
                info = text->getValue();
            if (auto* text = app_test::RegisteredSource<std::wstring>("Dialog-CMConvertFromCMYK-CMYKProfiles-Selected"))
                chosen = text->getValue();
            auto list = [](const char* name) {
                return dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<std::wstring>*>(
                    Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
            };
            if (auto* cmyk = list("Dialog-CMConvertFromCMYK-CMYKProfiles"))
                for (unsigned long i = 0; i < cmyk->count(); ++i) listed.push_back(cmyk->getValueAtIndex(i));
            if (auto* rgb = list("Dialog-CMConvertFromCMYK-RGBProfiles"); rgb && c.rgb)
                for (unsigned long i = 0; i < rgb->count(); ++i)
                    if (rgb->getValueAtIndex(i) == c.rgb) rgb->setSelectedIndex(i);
            return 1;
        };
        dialogs.asked.clear();
        reporter.lines.clear();
        Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
        const std::string reply = shell->handle({"open", path});
        if (c.asked) {
            EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{ColorMgmt::kConvertFromCMYKLayout});
            EXPECT_NE(info.find(L"\"sample.jpg\""), std::wstring::npos) << w_to_utf8(info);
            EXPECT_EQ(chosen, c.asked);
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(listed.front(), c.asked) << "the file's own entry, or the default, comes first";
            const std::wstring press = std::wstring(c.defaultCmyk) == L"Test CMYK press" ? L"Default: Test CMYK press"
                                                                                          : L"Test CMYK press";
            EXPECT_NE(std::find(listed.begin(), listed.end(), press), listed.end());
        } else {
            EXPECT_TRUE(dialogs.asked.empty());
        }
        if (c.through == kRefused) {
            EXPECT_NE(reply, "");
            EXPECT_EQ(reporter.lines,
                      std::vector<std::string>{"the colour-management settings say not to open CMYK pictures such as "
                                               "sample.jpg"});
            EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), before);
            continue;
        }
        ASSERT_EQ(reply, "");
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(opened, before);
        ASSERT_EQ(opened->width, 4);
        uint32_t want = plain;
        if (c.through == kPress) {
            // The inks as LittleCMS converts them from the press to the
            // document's profile.
            const std::vector<uint8_t> document = Embedded();
            ColorMgmt::Profile cmyk, rgb;
            ASSERT_TRUE(cmyk.init(press));
            ASSERT_TRUE(rgb.init(document.data(), document.size()));
            ColorMgmt::Transform expected;
            ASSERT_TRUE(expected.buildConvertTransform(cmyk, rgb, ColorMgmt::getCurrentCMMSignature(),
                                                       uint32_t(ColorMgmt::getRenderingIntent())));
            expected.apply(mixture.data(), 4, &want, 4, 1, 1);
            EXPECT_NE(want & 0xFFFFFFu, plain);
        }
        unsigned int got[4] = {};
        ASSERT_TRUE(tile_store::get_row(opened->pixel_db.get(), 1, 0, 4, got));
        for (int x = 0; x < 4; ++x) EXPECT_EQ(got[x] & 0xFFFFFFu, want & 0xFFFFFFu) << x;
        if (c.rgb) EXPECT_EQ(opened->cm_document->getCurrentProfile()->name(), c.rgb);
    }
}

// A CMYK picture carrying its own profile opens through it, without a
// question, into the RGB profile the settings give, which the document carries
// into the files it saves: a JPEG (its samples inverted inks, with Adobe's
// marker or without) as a TIFF.
TEST_F(ProgramColorManagementSettings, ACmykPictureOpensThroughItsOwnProfile) {
    const std::vector<uint8_t> press = cm_test::cmykProfile();
    // One ink mixture over the whole picture: cyan, magenta, yellow, black.
    const std::vector<uint8_t> mixture = {55, 225, 135, 165};
    std::vector<uint8_t> inks, samples;
    for (int i = 0; i < 9 * 4; ++i) inks.insert(inks.end(), mixture.begin(), mixture.end());
    for (uint8_t ink : mixture) samples.push_back(uint8_t(255 - ink));
    auto jpeg = [&](bool adobe) {
        const std::string bytes = orvella_test::EncodeFlatJpeg({9, 4, samples, adobe, false}, press);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"pressed.tif", format_tests::cmykTiff(press, inks, 9, 4)},
        {"pressed.jpg", jpeg(true)},
        {"unmarked.jpg", jpeg(false)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = scratch.path() + "/" + file.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        dialogs.asked.clear();
        ASSERT_EQ(shell->handle({"open", path}), "");
        EXPECT_TRUE(dialogs.asked.empty()) << "nothing to ask";
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_EQ(opened->width, 9);
        ASSERT_NE(opened->cm_document, nullptr);
        const std::vector<uint8_t> document = Embedded();
        ColorMgmt::Profile cmyk, rgb;
        ASSERT_TRUE(cmyk.init(press.data(), press.size()));
        ASSERT_TRUE(rgb.init(document.data(), document.size()));
        EXPECT_TRUE(rgb.isRGB());
        EXPECT_EQ(rgb.name(), opened->cm_document->getCurrentProfile()->name());
        // The inks as LittleCMS converts them from the picture's profile to
        // the document's.
        ColorMgmt::Transform expected;
        ASSERT_TRUE(expected.buildConvertTransform(cmyk, rgb, ColorMgmt::getCurrentCMMSignature(),
                                                   uint32_t(ColorMgmt::getRenderingIntent())));
        uint32_t want = 0;
        expected.apply(mixture.data(), 4, &want, 4, 1, 1);
        unsigned int got[9] = {};
        ASSERT_TRUE(tile_store::get_row(opened->pixel_db.get(), 2, 0, 9, got));
        for (int x = 0; x < 9; ++x) EXPECT_EQ(got[x] & 0xFFFFFFu, want & 0xFFFFFFu) << x;
        EXPECT_NE(want & 0xFFFFFFu, 71u << 16 | 11u << 8 | 42u) << "the plain conversion's colour";
        // Saved, the picture is tagged with the profile its colours are in.
        const std::string saved = scratch.folder("saved") + "/" + file.name + ".png";
        ASSERT_EQ(shell->handle({"save", saved}), "");
        const Zantiq::Orvella::Formats::ReadResult back = Zantiq::Orvella::Formats::ReadPictureFile(saved);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_TRUE(back.picture.iccProfile == document);
        EXPECT_EQ(back.picture.rgba[0] << 16 | back.picture.rgba[1] << 8 | back.picture.rgba[2], want & 0xFFFFFFu);
    }
}

// Opened with its profile kept, a document saves it into every format that
// carries one and reopens in it, byte for byte.
TEST_F(ProgramColorManagementSettings, ProfilesTravelThroughEveryFormatThatCarriesOne) {
    const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
    ASSERT_EQ(shell->handle({"open", Picture("wide.png", wide)}), "");
    ASSERT_TRUE(Embedded() == wide);
    // File > Clone makes a copy in the same profile.
    Picture::canvas* source = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(shell->handle({"command", "MenuFile|Clone"}), "");
    ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), source);
    EXPECT_TRUE(Embedded() == wide);
    // A picture pasted into a new image keeps the colours it was copied in.
    Picture::canvas* clone = Picture::canvas::GetCanvasMainBuffer();
    for (const char* item : {"MenuSelect|All", "MenuEdit|Copy", "MenuEdit|Paste_In_New_Image"})
        ASSERT_EQ(shell->handle({"command", item}), "") << item;
    ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), clone);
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
    ColorMgmt::SettingsDialogData& settings = ColorMgmt::SettingsDialogData::instance();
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
        Picture::canvas* front = Picture::canvas::GetCanvasMainBuffer();
        const std::string answer = shell->handle({"open", *c.path});
        EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{c.layout});
        EXPECT_EQ(answer.empty(), c.opens) << answer;
        if (!c.opens) {
            EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), front) << "no document was made";
            continue;
        }
        Picture::ICMDocument* state = Picture::canvas::GetCanvasMainBuffer()->cm_document;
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
    EXPECT_TRUE(Picture::canvas::GetCanvasMainBuffer()->cm_document->doNotColorManage());
    doc = Picture::canvas::GetCanvasMainBuffer();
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
        Choose("Dialog-CMConvertToProfile-RGBProfiles-Selected", ColorMgmt::CMSManager::getDefaultRGBProfile());
        return 1;
    };
    doc->changes = false;
    ASSERT_EQ(shell->handle({"command", "MenuCanvas|CM_ConvertProfile"}), "");
    EXPECT_TRUE(doc->changes);
    EXPECT_EQ(doc->cm_document->getCurrentProfile()->name(), ColorMgmt::CMSManager::getDefaultRGBProfile());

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

// File > Place of a picture whose profile is named otherwise than the
// document's asks a person in the window: keep the document's (the picture
// converts into it), adopt the picture's (the document converts), no colour
// management, or Cancel (nothing placed). A picture in the document's own
// profile is placed without a question.
TEST_F(ProgramColorManagementSettings, PlacingAPictureInAnotherProfileAsksInTheWindow) {
    struct Attended : Zantiq::Orvella::App::IDocumentWindowOpener {
        bool attended() override { return true; }
    } attended;
    auto* before = Registered<Zantiq::Orvella::App::IDocumentWindowOpener>::set(&attended);
    struct Panels : Zantiq::Orvella::App::IFilePanels {
        std::string chooseFileToOpen(const std::string&) override { return path; }
        std::string path;
    } panels;
    Zantiq::Orvella::App::FilePanels::set(&panels);
    const std::vector<uint8_t> own = Embedded();
    const std::wstring ownName = doc->cm_document->getCurrentProfile()->name();
    const std::vector<uint8_t> wideData = cm_test::wideRgbProfile();
    const std::vector<uint8_t> orange = {200, 120, 40, 255};
    const std::string wide = Picture("wide.png", wideData, orange);
    const uint32_t read = 0xC87828u;
    ColorMgmt::Profile wideProfile, ownProfile;
    ASSERT_TRUE(wideProfile.init(wideData.data(), wideData.size()));
    ASSERT_TRUE(ownProfile.init(own.data(), own.size()));
    ColorMgmt::Transform into;
    ASSERT_TRUE(into.buildConvertTransform(wideProfile, ownProfile, ColorMgmt::getCurrentCMMSignature(),
                                           uint32_t(ColorMgmt::getRenderingIntent())));
    uint32_t converted = read;
    into.applyRows(&converted, 4, 1, 1);
    ASSERT_NE(converted & 0xFFFFFFu, read & 0xFFFFFFu);
    struct Case {
        const char* label;
        std::string path;
        std::wstring choice;
        int answer;
        bool asked, placed;
        uint32_t pixel;
        std::wstring documentProfile;
        bool managed;
    };
    const Case cases[] = {
        {"cancel", wide, L"DocumentProfile", 0, true, false, 0, ownName, true},
        {"keep the document's", wide, L"DocumentProfile", 1, true, true, converted, ownName, true},
        {"adopt the picture's", wide, L"ImageProfile", 1, true, true, read, L"Wide test RGB", true},
        {"no colour management", wide, L"NoProfile", 1, true, true, read, ownName, false},
        {"the document's own profile", Picture("own.png", own, orange), L"", 1, false, true, read, ownName, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::wstring useImage, useDocument;
        dialogs.asked.clear();
        dialogs.work = [&] {
            if (auto* caption = app_test::RegisteredSource<std::wstring>("Dialog-PlaceProfileMismatch-UseImage-Caption"))
                useImage = caption->getValue();
            if (auto* caption = app_test::RegisteredSource<std::wstring>("Dialog-PlaceProfileMismatch-UseDocument-Caption"))
                useDocument = caption->getValue();
            Choose("Dialog-PlaceProfileMismatch-Selector", c.choice);
            return c.answer;
        };
        panels.path = c.path;
        const int layers = countqueue(&doc->children);
        alerts.texts.clear();
        ASSERT_EQ(shell->handle({"command", "MenuFile|Place"}), "");
        EXPECT_EQ(dialogs.asked.empty(), !c.asked);
        if (c.asked) {
            EXPECT_EQ(dialogs.asked, std::vector<std::wstring>{L"ColorManagement/CM Place Profile Mismatch"});
            EXPECT_NE(useImage.find(L"Wide test RGB"), std::wstring::npos);
            EXPECT_NE(useDocument.find(ownName), std::wstring::npos);
        }
        ASSERT_EQ(countqueue(&doc->children), layers + (c.placed ? 1 : 0));
        if (c.placed) {
            auto* placed = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
            ASSERT_NE(placed, nullptr);
            unsigned int pixel = 0;
            ASSERT_TRUE(tile_store::get_row_extended(placed->pixel_db.get(), placed->bounds.top + 3 - placed->v,
                                                     placed->bounds.left + 4 - placed->h, 1, &pixel));
            EXPECT_EQ(pixel, c.pixel);
        } else {
            ASSERT_FALSE(alerts.texts.empty());
            EXPECT_NE(alerts.texts.back().find("could not be placed"), std::string::npos) << alerts.texts.back();
        }
        EXPECT_EQ(doc->cm_document->getCurrentProfile()->name(), c.documentProfile);
        EXPECT_EQ(doc->cm_document->doNotColorManage(), !c.managed);
        // The next case starts from the document as it was.
        doc->cm_document->setProfile(own.data(), (unsigned long)own.size());
        doc->cm_document->doNotColorManage(false);
        doc->cm_document->enabled(true);
    }
    Zantiq::Orvella::App::FilePanels::set(nullptr);
    Registered<Zantiq::Orvella::App::IDocumentWindowOpener>::set(before);
}

// A picture carrying the 3,144-byte "sRGB IEC61966-2.1" profile of 1998
// (its stand-in, which libpng takes for the original) saves as a PNG whichever
// format it was opened from, and the PNG reopens in that profile with the
// pixels the document had.
TEST_F(ProgramColorManagementSettings, TheOld3144ByteSrgbProfileSavesAsPngFromEveryFormat) {
    std::ifstream in(orvella_test::test_data_path("profiles/hp_srgb_media_relative.icc"), std::ios::binary);
    const std::vector<uint8_t> old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(old.size(), 3144u);
    ASSERT_EQ(shell->handle({"open", Picture("old.png", old, {200, 120, 40, 255})}), "");
    ASSERT_TRUE(Embedded() == old);
    const std::string folder = scratch.folder("saved");
    for (const char* name : {"a.tif", "a.psd", "a.rif", "a.png", "a.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(shell->handle({"save", folder + "/" + name}), "");
        ASSERT_EQ(shell->handle({"open", folder + "/" + name}), "");
        ASSERT_TRUE(Embedded() == old);
        const std::vector<uint32_t> pixels = Read(Picture::canvas::GetCanvasMainBuffer());
        const std::string png = folder + "/from_" + name + ".png";
        ASSERT_EQ(shell->handle({"save", png}), "");
        ASSERT_EQ(shell->handle({"open", png}), "");
        EXPECT_TRUE(Embedded() == old);
        EXPECT_EQ(Read(Picture::canvas::GetCanvasMainBuffer()), pixels);
    }
}

// A CMYK profile given to a document is refused with a word: the document
// keeps its RGB profile, and what it saves reads back in it. A native file
// that carries a CMYK profile (as older ones may) opens in the default RGB
// profile and says why.
TEST_F(ProgramColorManagementSettings, ADocumentRefusesACmykProfileAndANativeFileCarryingOneSaysSo) {
    const std::string press = InstallPress();
    ASSERT_FALSE(press.empty());
    const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
    ASSERT_EQ(shell->handle({"open", Picture("wide.png", wide)}), "");
    ASSERT_TRUE(Embedded() == wide);
    alerts.texts.clear();
    Picture::canvas::GetCanvasMainBuffer()->cm_document->setProfile(press);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "The colour profile \"" + press +
                                   "\" is a CMYK profile, and a document takes only an RGB profile: it keeps its "
                                   "profile \"Wide test RGB\".");
    EXPECT_TRUE(Embedded() == wide);
    const std::string saved = scratch.folder("saved") + "/kept.rif";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    ASSERT_EQ(shell->handle({"open", saved}), "");
    EXPECT_TRUE(Embedded() == wide);

    // A native file written with a CMYK profile record.
    namespace FileIO = Zantiq::Orvella::FileIO;
    struct CmykRecord : FileIO::ChainedNativeDocumentRecords {
        bool pack(Picture::canvas& c, uint32_t type, std::vector<uint8_t>& record) override {
            if (type != FileIO::kProfileType) return next().pack(c, type, record);
            record = cm_test::cmykProfile();
            return true;
        }
        bool unpack_noted(Picture::canvas& c, uint32_t type, const std::vector<uint8_t>& record, std::string& note) override {
            return next().unpack_noted(c, type, record, note);
        }
    } cmykRecord;
    const std::string older = scratch.folder("saved") + "/older.rif";
    {
        cmykRecord.before = &Registered<FileIO::INativeDocumentRecords>::get();
        orvella_test::ScopedSlot<Registered<FileIO::INativeDocumentRecords>> slot(&cmykRecord);
        ASSERT_EQ(shell->handle({"save", older}), "");
    }
    reporter.lines.clear();
    ASSERT_EQ(shell->handle({"open", older}), "");
    EXPECT_EQ(reporter.lines, std::vector<std::string>{older + ": the document's colour profile was left out: it is a "
                                                               "CMYK profile, and the document is RGB; the document "
                                                               "takes the default RGB profile"});
    const Picture::ICMProfile* profile = Picture::canvas::GetCanvasMainBuffer()->cm_document->getCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isRGB());
    EXPECT_EQ(profile->name(), ColorMgmt::CMSManager::getDefaultRGBProfile());
}

}  // namespace program_color_management_settings_test

namespace program_color_management_settings_test {

// One CMYK JPEG gives one colour on every road that reads it: opened as a
// document (through the CMYK settings), pasted from the clipboard, and
// decoded by the picture decoder of content libraries, plug-ins and
// previews, as an Adobe file without a profile read through the default
// CMYK profile and as one read through the profile it carries.
TEST_F(ProgramColorManagementSettings, ACmykJpegGivesOneColourOnEveryRoad) {
    const std::string press = InstallPress();
    ASSERT_FALSE(press.empty());
    Write("Dialog-CMSettings-CMYKPolicy", 1);
    Check("Dialog-CMSettings-MissingProfile", false);
    Check("Dialog-CMSettings-MismatchProfile", false);
    Choose("Dialog-CMSettings-DefaultCMYK-Selected", L"Test CMYK press");
    const std::vector<uint8_t> samples = {200, 30, 120, 90};
    const uint32_t plain = 71u << 16 | 11u << 8 | 42u;
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "its own profile" : "no profile");
        const std::string file = orvella_test::EncodeFlatJpeg(
            {5, 3, samples, true, false}, embedded ? cm_test::cmykProfile("Other test press") : std::vector<uint8_t>{});
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        const std::string path = scratch.path() + "/roads.jpg";
        std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
        ASSERT_EQ(shell->handle({"open", path}), "");
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_EQ(opened->width, 5);
        unsigned int word = 0;
        ASSERT_TRUE(tile_store::get_row(opened->pixel_db.get(), 0, 0, 1, &word));
        const uint32_t document = word & 0xFFFFFFu;
        EXPECT_NE(document, plain) << "the document road reads the inks through a profile";

        Zantiq::Orvella::Formats::PictureDescription pasted;
        std::string error;
        ASSERT_TRUE(Zantiq::Orvella::CanvasEdit::decode_clipboard_picture(
            bytes, Zantiq::Orvella::CanvasEdit::PasteboardFlavour::jpeg, pasted, error))
            << error;
        EXPECT_EQ(uint32_t(pasted.rgba[0]) << 16 | uint32_t(pasted.rgba[1]) << 8 | pasted.rgba[2], document)
            << "the clipboard";

        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
        unsigned char* pixels = nullptr;
        size_t w = 0, h = 0;
        ASSERT_TRUE(KvoDecodeImagePremultiplied(provider, [](size_t n) { return std::malloc(n); }, &pixels, &w, &h));
        CGDataProviderRelease(provider);
        EXPECT_EQ(uint32_t(pixels[0]) << 16 | uint32_t(pixels[1]) << 8 | pixels[2], document)
            << "the picture decoder";
        EXPECT_EQ(pixels[3], 255);
        std::free(pixels);
    }
}

} // namespace program_color_management_settings_test
