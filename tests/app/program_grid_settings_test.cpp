// The grid settings in the started program outlast it: the quit saves them in
// the workspace's presets file and the next start reads them back; a saved
// record the grid refuses, or a presets file that cannot be written, is shown
// as an alert and the grid keeps the settings it has. So do the function
// keys' records and the remembered quick-switch layouts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/docking_offsets.h"
#include "app/function_keys.h"
#include "app/palette_layouts.h"
#include "document/grid.h"
#include "picture/guide_overlay.h"
#include "platform/classic/memory.h"
#include "prefs/presets_store.h"
#include "resources/preset_records.h"
#include "platform/services/app_services.h"
#include "prefs/settings_store.h"
#include "program_run.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace program_grid_settings_test {

using app_test::Program;

class ProgramGridSettings : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        builtIn = pack_grid_settings();
    }
    void TearDown() override {
        Program::TearDown();
        ForgetGrid();
    }
    // The grid as a new process starts with it.
    void ForgetGrid() {
        ASSERT_EQ(unpack_grid_settings(builtIn.data(), builtIn.size()), Picture::guide_record_status::ok);
    }
    // Changes what the grid options set: spacing, colour and line thickness.
    static void ChangeGrid() {
        Picture::global_grid_data().h_spacing = 48.0f;
        Picture::global_grid_data().v_spacing = 24.0f;
        Picture::global_grid_data().grid_color = 0x00FF0000;
        grid_extras().thickness = 3.0f;
    }
    void StartAndQuit() {
        MakeShell();
        ASSERT_TRUE(shell->launch({})) << (alerts.texts.empty() ? std::string() : alerts.texts.front());
        ChangeGrid();
        ASSERT_TRUE(shell->requestQuit());
        shell->terminated();
        shell.reset();
    }
    // Puts a "CurrentGrid" record of these bytes in the presets file of the
    // running program's workspace.
    static void StoreGridRecord(const std::vector<uint8_t>& bytes) {
        OstBasedPresets* presets = OstBasedPresets::instance();
        Handle h = NewHandle(Size(bytes.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, bytes.data(), bytes.size());
        presets->DeletePreset(kGridSettingsType, TKvoStringUTF8(kGridSettingsName));
        EXPECT_TRUE(presets->AddUniquIdPreset(h, kGridSettingsType, TKvoStringUTF8(kGridSettingsName)));
        DisposeHandle(h);
    }
    bool Alerted(const std::string& words) const {
        for (const std::string& text : alerts.texts)
            if (text.find(words) != std::string::npos) return true;
        return false;
    }
    std::vector<uint8_t> builtIn;
};

TEST_F(ProgramGridSettings, TheQuitSavesThemAndTheNextStartReadsThemBack) {
    StartAndQuit();
    const std::vector<uint8_t> changed = pack_grid_settings();
    ASSERT_NE(changed, builtIn);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    // The quit takes its presets file with it: what runs later in the process
    // (a part started on its own) writes no presets there.
    EXPECT_FALSE(Zantiq::Orvella::Resources::PresetRecordStoreSlot::isRegistered());

    ForgetGrid();
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(pack_grid_settings(), changed);
    EXPECT_EQ(Picture::global_grid_read().h_spacing, 48.0f);
    EXPECT_EQ(grid_extras().thickness, 3.0f);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    // Kept in the workspace's presets file, under the private data folder.
    const std::string presets = OstBasedPresets::instance()->UserPresetsPath().StrGet();
    EXPECT_EQ(presets.rfind(scratch.path() + "/data/", 0), 0u) << presets;
    EXPECT_TRUE(std::filesystem::is_regular_file(presets));
}

// A saved record the grid cannot use is named in an alert; the grid starts
// from its built-in settings and the start goes on.
TEST_F(ProgramGridSettings, ARefusedSavedRecordIsShownAndTheBuiltInSettingsStay) {
    std::vector<uint8_t> notANumber = builtIn;
    std::memset(notANumber.data() + 8, 0xFF, 4); // the horizontal spacing
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"short", std::vector<uint8_t>(builtIn.begin(), builtIn.begin() + 20), "wrong length"},
        {"spacing not a number", notANumber, "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A run leaves the record behind; the next one starts with it.
        MakeShell();
        ASSERT_TRUE(shell->launch({}));
        StoreGridRecord(c.bytes);
        shell.reset();
        alerts.texts.clear();
        MakeShell();
        ASSERT_TRUE(shell->launch({}));
        EXPECT_EQ(pack_grid_settings(), builtIn);
        ASSERT_TRUE(Alerted("grid settings")) << (alerts.texts.empty() ? "no alert" : alerts.texts.front());
        EXPECT_TRUE(Alerted(c.reason)) << alerts.texts.front();
        shell.reset();
    }
}

// A presets file that cannot be written is named in an alert at the quit,
// which still goes through.
TEST_F(ProgramGridSettings, APresetsFileThatCannotBeWrittenIsShownAtTheQuit) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const std::string presets = OstBasedPresets::instance()->UserPresetsPath().StrGet();
    ASSERT_FALSE(presets.empty());
    std::filesystem::remove(presets);
    ASSERT_TRUE(std::filesystem::create_directories(presets));
    ChangeGrid();
    EXPECT_TRUE(shell->requestQuit());
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(Alerted("grid settings cannot be saved")) << (alerts.texts.empty() ? "no alert" : alerts.texts.front());
    EXPECT_TRUE(Alerted(presets));
    shell->terminated();
}

// The function keys' records of the settings load at the start; a record
// whose text runs past its field, or that is too short for its four texts,
// is refused with a message and its key stays empty.
TEST_F(ProgramGridSettings, FunctionKeyRecordsLoadAndMalformedOnesAreRefused) {
    using namespace Zantiq::Orvella::App;
    const auto record = [](std::vector<std::string> texts, int overLength) {
        std::vector<uint8_t> bytes(kFunctionKeyRecordBytes, 0);
        for (size_t i = 0; i < texts.size(); ++i) {
            bytes[i * 64] = uint8_t(texts[i].size());
            std::memcpy(bytes.data() + i * 64 + 1, texts[i].data(), texts[i].size());
        }
        if (overLength >= 0) bytes[size_t(overLength) * 64] = 64;
        return bytes;
    };
    const std::string longest(63, 'k');
    const struct {
        short key;
        std::vector<uint8_t> bytes;
    } stored[] = {
        {1, record({"Brush", "", "Eraser", longest}, -1)},
        {2, record({"a", "b", "c", "d"}, 1)},
        {3, std::vector<uint8_t>(100, 1)},
    };
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    for (const auto& r : stored) {
        Handle h = NewHandle(Size(r.bytes.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, r.bytes.data(), r.bytes.size());
        EXPECT_TRUE(OrvellaSettings::UpdateByOstAndId(h, kFunctionKeyRecordType, r.key, TKvoStringUTF8("")));
        DisposeHandle(h);
    }
    shell.reset();
    alerts.texts.clear();
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(function_keys()[0], (FunctionKeyEntry{"Brush", "", "Eraser", longest}));
    EXPECT_EQ(function_keys()[1], FunctionKeyEntry{}) << "refused";
    EXPECT_EQ(function_keys()[2], FunctionKeyEntry{}) << "refused";
    EXPECT_EQ(function_keys()[3], FunctionKeyEntry{}) << "no record";
    EXPECT_TRUE(Alerted("function key F2")) << (alerts.texts.empty() ? "no alert" : alerts.texts.front());
    EXPECT_TRUE(Alerted("claims 64 bytes"));
    EXPECT_TRUE(Alerted("function key F3"));
}


// Started without docked palettes, the docking offsets are the margins alone
// (10 at the top, 40 at the left): a maximised window's rectangle loses them,
// and the services object's request measures the same again.
TEST_F(ProgramGridSettings, DocumentWindowsKeepTheDockingMarginsFree) {
    using namespace Zantiq::Orvella::App;
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const auto expectMargins = [](const char* when) {
        const DockingOffsets& d = docking_offsets();
        EXPECT_EQ((std::array<int32_t, 4>{d.top, d.left, d.bottom, d.right}),
                  (std::array<int32_t, 4>{10, 40, 0, 0}))
            << when;
        ::Rect r{0, 0, 1080, 1920};
        trim_framework_palettes(r);
        EXPECT_EQ((std::array<int16_t, 4>{r.top, r.left, r.bottom, r.right}),
                  (std::array<int16_t, 4>{10, 40, 1080, 1920}))
            << when;
    };
    expectMargins("after the start");
    _AppServices()->adjust_docking_windows(true);
    expectMargins("after the framework's request");
}

// The remembered quick-switch layouts outlast the program: the quit stores
// them in the settings and the next start reads them back, a name with a bar
// in it too; one never chosen keeps its stock default.
TEST_F(ProgramGridSettings, TheRememberedQuickSwitchLayoutsOutlastTheProgram) {
    using Zantiq::Orvella::Commands::LayoutDef;
    namespace App = Zantiq::Orvella::App;
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(App::getTabletDataSource()->getValue(), (LayoutDef{true, L"Tablet.xml"}));
    App::getTabletDataSource()->setValue(LayoutDef{false, L"Mine|2.xml"}, nullptr);
    ASSERT_TRUE(shell->requestQuit());
    shell->terminated();
    shell.reset();
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(App::getTabletDataSource()->getValue(), (LayoutDef{false, L"Mine|2.xml"}));
    EXPECT_EQ(App::getWorkstationDataSource()->getValue(), (LayoutDef{true, L"Workstation.xml"}));
    ASSERT_TRUE(shell->requestQuit());
    shell->terminated();
}

} // namespace program_grid_settings_test
