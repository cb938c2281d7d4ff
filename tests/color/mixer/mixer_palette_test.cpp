// The mixer palette: the brush size with its controls, recording and script
// line; the commands' effects on the pad, its flags and the swatches; the
// swatch image; the reset the workspace manager calls; the palette reached
// through the program's command table, control functions and procedures;
// and the colour area's quit step that saves the mixer.
#include "color/mixer/mixer_palette.h"

#include "../color_fixture.h"
#include "app/feature.h"
#include "app/missing_services.h"
#include "app/quit.h"
#include "brush/engine/mixer_brush_wells.h"
#include "color/color_area.h"
#include "color/color_neighbours.h"
#include "color/color_sets.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "commands/command_table.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "commands/quiet_palette_object.h"
#include "commands/update_dispatch.h"
#include "content/content_folders.h"
#include "platform/classic/memory.h"
#include "platform/services/color_mixer.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "support/alert_recorder.h"
#include "support/test_support.h"
#include "platform/strings/string_conversions.h"
#include "utility/pixel_blocks.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

using namespace color_test;
using namespace Zantiq::Orvella::Color;

namespace {

// A control that notes what its update category sends it.
class CategoryWatcher : public orvella_test::QuietPaletteObject<> {
public:
    void Update(bool flag) override { calls.push_back(std::string("Update") + (flag ? "(t)" : "(f)")); }
    void SetFixed(int value, bool flag) override {
        calls.push_back("SetFixed(" + std::to_string(value) + (flag ? ",t)" : ",f)"));
    }
    void SetBool(bool value, bool flag) override {
        calls.push_back(std::string("SetBool(") + (value ? "1" : "0") + (flag ? ",t)" : ",f)"));
    }
    std::vector<std::string> calls;
};

// A control carrying a slider or radio value, as the palette reports it.
class ValueControl : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    bool HasShort() override { return true; }
    int GetFixed() override { return fixed; }
    short GetShort() override { return value; }
    int fixed = 0;
    short value = 0;
};

// The colour picker: accepts with `colour`, or is cancelled.
class Picker : public IColorNeighbours {
public:
    bool chooseColor(uint32_t initial, uint32_t& chosen, const std::string&) override {
        offered = initial;
        if (accept) chosen = colour;
        return accept;
    }
    bool accept = false;
    uint32_t colour = 0;
    uint32_t offered = 0;
};

std::vector<unsigned char> Name(const char* text) {
    std::vector<unsigned char> name{static_cast<unsigned char>(std::strlen(text))};
    name.insert(name.end(), text, text + std::strlen(text));
    return name;
}

} // namespace

class MixerPalette : public ColorTest {
protected:
    void SetUp() override {
        ColorTest::SetUp();
        RegisterColorArea();
        attach_script_handler("proc_MixerBrushSize_slider", &proc_MixerBrushSize_slider);
        Mixer::State().somethingChanged = false;
        Mixer::State().loadedPrefs = false;
        MixerBrushSizeSetting() = 0x00180000;
        MixerSwatchColours::instance().Reset();
        MixerSwatchColours::instance().SetCurrent(-1);
        for (short category : {kMixerBrushSizeCategory, kUseMixerPickUpColorCategory, kMixerSwatchesCategory})
            update_table_manager(true, category, &watcher);
        ColorNeighbours::set(&picker);
    }
    void TearDown() override {
        ColorNeighbours::set(nullptr);
        for (short category : {kMixerBrushSizeCategory, kUseMixerPickUpColorCategory, kMixerSwatchesCategory})
            update_table_manager(false, category, &watcher);
        CColorMixCanvas::ResetScale();
        MixerBrushSizeSetting() = 0x00180000;
        Mixer::State().somethingChanged = false;
        ColorTest::TearDown();
    }
    static float ToolSize() { return CColorMixCanvas::instance().OilPaintTool().ToolSize(); }
    CategoryWatcher watcher;
    Picker picker;
};

TEST_F(MixerPalette, BrushSizeReachesTheToolsAndTheControls) {
    SetMixerBrushSize(0x00200000);
    EXPECT_EQ(MixerBrushSizeSetting(), 0x00200000);
    EXPECT_EQ(ToolSize(), 32.0f);
    EXPECT_EQ(CColorMixCanvas::instance().SmearTool().ToolSize(), 32.0f);
    EXPECT_EQ(watcher.calls, (std::vector<std::string>{"SetFixed(2097152,t)", "SetFixed(2097152,f)"}));

    // The slider edits the setting in place, then its change procedure runs.
    watcher.calls.clear();
    *MixerBrushSize_stuffer(nullptr) = 0x00080000;
    MixerBrushSize_changeproc();
    EXPECT_EQ(ToolSize(), 8.0f);
    EXPECT_EQ(watcher.calls, std::vector<std::string>{"SetFixed(524288,t)"});

    // After the palette set a value the change is recorded.
    watcher.calls.clear();
    MixerBrushSizeSetting() = 0x00180000;
    Recording recording;
    MixerBrushSize_respond_proc();
    EXPECT_EQ(watcher.calls, (std::vector<std::string>{"SetFixed(1572864,t)", "SetFixed(1572864,f)"}));
    EXPECT_EQ(recording.text(), "mixer_brush_size_slider 2400 percent\n");
}

TEST_F(MixerPalette, ScriptLineReadsPlaysAndRefuses) {
    bool ok = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text("mixer_brush_size_slider 3200 percent\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(orvella_test::session_to_text(bytes), "mixer_brush_size_slider 3200 percent\n");
    {
        Recording recording;
        ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "mixer", false));
        EXPECT_EQ(MixerBrushSizeSetting(), 0x00200000);
        EXPECT_EQ(ToolSize(), 32.0f);
        // Played back, the size is recorded again.
        EXPECT_EQ(recording.text(), "mixer_brush_size_slider 3200 percent\n");
    }
    EXPECT_EQ(watcher.calls, (std::vector<std::string>{"SetFixed(2097152,t)", "SetFixed(2097152,f)"}));

    for (const char* line : {"mixer_brush_size_slider -5 percent\n", "mixer_brush_size_slider 40000 percent\n",
                             "mixer_brush_size_slider 20\n", "mixer_brush_size_slider percent\n"}) {
        SCOPED_TRACE(line);
        bool read = true;
        orvella_test::session_from_text(line, &read);
        EXPECT_FALSE(read);
    }

    // A damaged token (a negative size) plays nothing.
    MixerBrushSizeSetting() = 0x00180000;
    ASSERT_GE(bytes.size(), 12u);
    bytes[8] = 0xFF;
    playback_session(bytes.data(), bytes.size(), "mixer", false);
    EXPECT_EQ(MixerBrushSizeSetting(), 0x00180000);
    // A token cut short plays nothing either.
    bytes.resize(10);
    playback_session(bytes.data(), bytes.size(), "mixer", false);
    EXPECT_EQ(MixerBrushSizeSetting(), 0x00180000);
}

TEST_F(MixerPalette, ZoomAndItsDoubleClick) {
    DoMixerPaletteZoomIn();
    EXPECT_TRUE(Mixer::State().somethingChanged);
    const float zoomed = CColorMixCanvas::Scale();
    ASSERT_NE(zoomed, 1.0f);
    DoMixerPaletteToolDoubleClick(3);
    EXPECT_EQ(CColorMixCanvas::Scale(), zoomed);
    DoMixerPaletteToolDoubleClick(kMixerToolZoom);
    EXPECT_EQ(CColorMixCanvas::Scale(), 1.0f);
}

TEST_F(MixerPalette, SwatchCommands) {
    MixerSwatchColours& swatches = MixerSwatchColours::instance();
    const unsigned int first = swatches.GetColour(0);
    swatches.SetColour(0, first ^ 0x00FFFFFFu);
    reset_mixer_swatches();
    EXPECT_EQ(swatches.GetColour(0), first);
    EXPECT_TRUE(Mixer::State().somethingChanged);
    EXPECT_EQ(watcher.calls, std::vector<std::string>{"Update(t)"});

    // With no swatch current the colour set gets black.
    ColorSets& sets = ColorSets::instance();
    sets.currentSet() = ColorSet{};
    add_mixer_swatch_to_colset();
    ASSERT_EQ(sets.currentSet().entries.size(), 1u);
    EXPECT_EQ(sets.currentSet().entries[0].colour & 0xFFFFFFu, 0u);
    // The current swatch's colour otherwise.
    swatches.SetColour(7, 0x00123456u);
    swatches.SetCurrent(7);
    add_mixer_swatch_to_colset();
    ASSERT_EQ(sets.currentSet().entries.size(), 2u);
    EXPECT_EQ(sets.currentSet().entries[1].colour & 0xFFFFFFu, 0x123456u);
    sets.currentSet() = ColorSet{};
    sets.color_set_changes = false;
}

TEST_F(MixerPalette, BackgroundColourFromThePicker) {
    const unsigned int before = CColorMixCanvas::CanvasColor();
    picker.accept = false;
    change_mixer_background();
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), before);
    EXPECT_TRUE(Mixer::State().somethingChanged) << "a cancelled dialog still marks the mixer";
    EXPECT_EQ(picker.offered, before & 0xFFFFFFu);

    picker.accept = true;
    picker.colour = 0x00123456u;
    change_mixer_background();
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), 0xFF123456u);
    CColorMixCanvas::SetCanvasColor(before);
}

TEST_F(MixerPalette, SwatchImageFramesOnlyTheCurrentSwatch) {
    MixerSwatchColours& swatches = MixerSwatchColours::instance();
    swatches.SetColour(3, 0x00FFFFFFu);
    swatches.SetColour(4, 0x00FFFFFFu);
    swatches.SetCurrent(3);
    Handle block = NewHandle(8 + 8 * 8 * 4);
    ASSERT_NE(block, nullptr);
    const int16_t header[4] = {0, 0, 8, 8};
    std::memcpy(*block, header, sizeof header);
    auto pixel = [&](int i, int j) {
        uint32_t v = 0;
        std::memcpy(&v, *block + 8 + (i * 8 + j) * 4, 4);
        return v;
    };
    SetMixerSwatchColour(block, nullptr, 3);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const bool inner = i >= 2 && i < 6 && j >= 2 && j < 6;
            EXPECT_EQ(pixel(i, j), inner ? 0x00FFFFFFu : 0x007F7F7Fu) << i << "," << j;
        }
    SetMixerSwatchColour(block, nullptr, 4);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) EXPECT_EQ(pixel(i, j), 0x00FFFFFFu) << i << "," << j;

    // A header claiming more rows than the handle holds leaves it alone.
    const int16_t tooTall[4] = {0, 0, 9, 8};
    std::memcpy(*block, tooTall, sizeof tooTall);
    std::memset(*block + 8, 0, 8 * 8 * 4);
    SetMixerSwatchColour(block, nullptr, 4);
    EXPECT_EQ(pixel(0, 0), 0u);
    SetMixerSwatchColour(nullptr, nullptr, 4);
    DisposeHandle(block);
}

TEST_F(MixerPalette, ResetClearsTheFlagsAndWithAPadTheSwatchesAndThePad) {
    MixerSwatchColours& swatches = MixerSwatchColours::instance();
    const unsigned int first = swatches.GetColour(5);
    // The pad is made once per process: a run of this file alone starts
    // without one.
    if (CColorMixCanvas::Canvas() == nullptr) {
        swatches.SetColour(5, 0x00010203u);
        Mixer::State().somethingChanged = true;
        Mixer::State().loadedPrefs = true;
        ResetColorMixer();
        EXPECT_FALSE(Mixer::State().somethingChanged);
        EXPECT_FALSE(Mixer::State().loadedPrefs);
        EXPECT_EQ(swatches.GetColour(5) & 0xFFFFFFu, 0x010203u) << "no pad: the swatches stay";
    }
    CColorMixCanvas::instance().Clear();
    ASSERT_NE(CColorMixCanvas::Canvas(), nullptr);
    swatches.SetColour(5, first ^ 0x00FFFFFFu);
    CColorMixCanvas::Canvas()->Row(10)[10] = CPixel(0xFF123456u);
    Mixer::State().somethingChanged = true;
    Mixer::State().loadedPrefs = true;
    ResetColorMixer();
    EXPECT_FALSE(Mixer::State().somethingChanged);
    EXPECT_FALSE(Mixer::State().loadedPrefs);
    EXPECT_EQ(swatches.GetColour(5), first);
    EXPECT_NE(uint32_t(CColorMixCanvas::Canvas()->Row(10)[10]), 0xFF123456u);
}

// What the program's colour area registers: the engine's wells, the pad for
// the framework, the commands, the control functions and the quit's step.
TEST_F(MixerPalette, TheProgramReachesThePalette) {
    EXPECT_TRUE(Brush::MixerBrushWells::isRegistered());
    EXPECT_EQ(Zantiq::Orvella::Framework::ColorMixerSource::get().getColorMixer(), &CColorMixCanvas::instance());
    for (const char* key : {"MenuMixerPal|Clear_Mixer_Pad", "MenuMixerPal|Reset_Mixer_Colors",
                            "MenuMixerPal|Change_Mixer_Background", "MenuMixerPal|Dirty_Brush_Mode",
                            "MenuMixerPal|Save_Mixer_Pad", "MenuMixerPal|Load_Mixer_Colors"})
        EXPECT_TRUE(command_available(key)) << key;

    // The menu's reset of the swatches runs through the command table.
    get_handler("MenuMixerPal|Reset_Mixer_Colors")(
        CMDParams{});
    EXPECT_TRUE(Mixer::State().somethingChanged);

    // The menu's switches: brush loading tells its control, the mixing mode
    // marks the mixer changed.
    watcher.calls.clear();
    const bool loading = CColorMixCanvas::IsMixerBrushLoading();
    EXPECT_EQ(is_command_checked("MenuMixerPal|Dirty_Brush_Mode", ""), loading);
    get_handler("MenuMixerPal|Dirty_Brush_Mode")(CMDParams{});
    EXPECT_EQ(is_command_checked("MenuMixerPal|Dirty_Brush_Mode", ""), !loading) << "the check mark follows";
    get_handler("MenuMixerPal|Dirty_Brush_Mode")(CMDParams{});
    EXPECT_EQ(CColorMixCanvas::IsMixerBrushLoading(), loading);
    EXPECT_EQ(watcher.calls, (std::vector<std::string>{loading ? "SetBool(0,f)" : "SetBool(1,f)",
                                                        loading ? "SetBool(1,f)" : "SetBool(0,f)"}));
    Mixer::State().somethingChanged = false;
    const bool subtractive = CColorMixCanvas::IsSubtractiveMode();
    EXPECT_EQ(is_command_checked("MenuMixerPal|Use_Subtractive_Mixing", ""), subtractive);
    get_handler("MenuMixerPal|Use_Subtractive_Mixing")(CMDParams{});
    EXPECT_NE(CColorMixCanvas::IsSubtractiveMode(), subtractive);
    EXPECT_EQ(is_command_checked("MenuMixerPal|Use_Subtractive_Mixing", ""), !subtractive);
    EXPECT_TRUE(Mixer::State().somethingChanged);
    get_handler("MenuMixerPal|Use_Subtractive_Mixing")(CMDParams{});
    // A pads menu choice beyond the listed pads loads nothing.
    Mixer::State().somethingChanged = false;
    get_handler("MenuMixerPal|MixerPads_Click")(CMDParams(0, 500, "MenuMixerPal|MixerPads_Click", "", ""));
    EXPECT_FALSE(Mixer::State().somethingChanged);

    // The slider's control function sets the size and records it.
    ValueControl slider;
    slider.fixed = 0x00100000;
    {
        Recording recording;
        function_dispatcher("Set Mixer Brush Size", &slider, 0, 0);
        EXPECT_EQ(MixerBrushSizeSetting(), 0x00100000);
        EXPECT_EQ(recording.text(), "mixer_brush_size_slider 1600 percent\n");
    }
    EXPECT_EQ(ToolSize(), 16.0f);

    // The slider's procedures and the tool group's double click by name.
    const std::vector<unsigned char> size = Name("Set Mixer Brush Size");
    ASSERT_NE(sldr_stuffingproc_dispatcher(size.data()), nullptr);
    EXPECT_EQ(sldr_stuffingproc_dispatcher(size.data())(nullptr), &MixerBrushSizeSetting());
    EXPECT_EQ(sldr_changeproc_dispatcher(size.data()), &MixerBrushSize_changeproc);
    const std::vector<unsigned char> group = Name("Mixer Tool");
    EXPECT_EQ(rb_dblclick_proc_dispatcher(group.data()), &DoMixerPaletteToolDoubleClick);

    // The zoom buttons.
    function_dispatcher("Mixer Palette Zoom In", nullptr, 0, 0);
    EXPECT_NE(CColorMixCanvas::Scale(), 1.0f);

    // The tool radio group.
    slider.value = kMixerToolSmear;
    function_dispatcher("Set Mixer Tool", &slider, 0, 0);
    EXPECT_EQ(CColorMixCanvas::GetMixerPaletteTool(), kMixerToolSmear);
}

// The quit asks the colour area to keep the mixer; a save that cannot be
// written stops it.
TEST_F(MixerPalette, AQuitWhoseMixerSaveFailsStops) {
    using namespace Zantiq::Orvella::Content;
    orvella_test::ScratchFolder scratch{"orvella-mixer-quit-"};
    // Whatever a quit writes stays in the scratch folder.
    orvella_test::ScopedEnv dataHome{"XDG_DATA_HOME", scratch.folder("data")};
    orvella_test::ScopedEnv home{"HOME", scratch.folder("home")};
    const ContentRoots roots{utf8_to_w(scratch.folder("app") + "/"), utf8_to_w(scratch.folder("app/Resources") + "/"),
                             utf8_to_w(scratch.folder("data") + "/")};
    ASSERT_EQ(ContentsManager::GetInstance()->Initialize(roots, kResetNone), 0);
    // Folders stand where the mixer's files go, so nothing can be written.
    for (int domain : {int(ContentDomain::Workspace), int(ContentDomain::UserFolder)})
        for (const TKvoStringUTF8& path : {MixerPadFilePath(domain), MixerColorsFilePath(domain)}) {
            std::filesystem::create_directories(std::string(path.GetUTF8()) + "/blocked");
        }
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    Zantiq::Orvella::App::setFeaturesEnabled({"ColorMixerPersistData"});
    Mixer::State().somethingChanged = true;
    can_quit = true;
    were_done = false;
    EXPECT_FALSE(Registered<Zantiq::Orvella::App::IColorState>::get().ColorMixPersistData());
    EXPECT_FALSE(quit_check());
    EXPECT_FALSE(were_done);
    EXPECT_TRUE(Mixer::State().somethingChanged) << "the unsaved changes are still to be saved";
    EXPECT_FALSE(alerts.shown.empty()) << "the user is told why";
    can_quit = false;
    Zantiq::Orvella::App::setFeaturesEnabled({});
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    ContentsManager::finalize();
}

// The brush engine's grid reaches the pad's wells through the registered
// interface in its row-major layout: cell (x, y) at x * 100 + y.
TEST_F(MixerPalette, TheEnginesGridReachesThePadsWells) {
    std::vector<uint32_t> grid(size_t(kMixerGridWells) * kMixerGridWells);
    for (int x = 0; x < kMixerGridWells; ++x)
        for (int y = 0; y < kMixerGridWells; ++y) grid[size_t(x) * kMixerGridWells + y] = 0xFF000000u | uint32_t(x << 8 | y);
    Brush::MixerBrushWells::get().copy_to_2d_brush_wells(grid.data());
    const CColorMixCanvas& pad = CColorMixCanvas::instance();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 97}, std::pair{97, 3}, std::pair{99, 99}})
        EXPECT_EQ(pad.GridWell(x, y) & 0xFFFFu, uint32_t(x << 8 | y)) << x << "," << y;
    Brush::MixerBrushWells::get().invalidate_wells();
}
