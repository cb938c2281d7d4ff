// The auto-painting engine's clone behaviour: it is made exactly when the
// presets feature is on, a new document for a clone image keeps within the
// longest side, a style's colour value chooses a preset or a colour scheme,
// a preset button makes the style of its name current and the current style
// names the preset of its name, random strokes follow the style's stroke
// mode, and a stop without the embedded picture leaves the cloner.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ap_style_test_support.h"
#include "autopaint/ap_style_files.h"
#include "autopaint/ap_styles.h"
#include "autopaint/autopainting.h"
#include "autopaint/autopainting_clone.h"
#include "commands/palette_dispatch.h"
#include "autopaint/autopainting_controls.h"
#include "autopaint/autopainting_default.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "document/document_host.h"
#include "tools/tool_selector.h"

namespace autopainting_clone_test {
namespace {

namespace AP = Zantiq::Orvella::AutoPaint;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
namespace Doc = Zantiq::Orvella::Document;

// FitCloneDocumentSize changes both sides in place and returns whether the result can be used. A
// false result does not mean the sides were left alone: 40000 x 1 comes back as 16382 x 0, while
// sides that start at zero or below come back untouched.
TEST(CloneDocumentSize, TheLongerSideIsHeldToTheLimitWithTheRatioKept) {
    struct Row {
        int32_t width, height;
        int32_t wantWidth, wantHeight;
        bool made;
    };
    // The scaled side drops its fraction: 100000 x 90000 gives 16382 * 90000 / 100000 = 14743.8,
    // expected as 14743. For 40000 x 1 the short side scales to about 0.4, so it becomes 0 and the
    // size is refused. 16383 x 16383 lies one past the limit and 16382 x 16382 exactly on it.
    const Row rows[] = {
        {20000, 10000, 16382, 8191, true}, {10000, 20000, 8191, 16382, true}, {16382, 16382, 16382, 16382, true},
        {16383, 16383, 16382, 16382, true}, {640, 480, 640, 480, true},       {1, 1, 1, 1, true},
        {40000, 1, 16382, 0, false},       {0, 10, 0, 10, false},             {10, -4, 10, -4, false},
        {100000, 90000, 16382, 14743, true},
    };
    for (const Row& r : rows) {
        // The call overwrites its arguments, so it gets copies and the row keeps the input for the
        // failure messages.
        int32_t w = r.width, h = r.height;
        EXPECT_EQ(AP::FitCloneDocumentSize(w, h), r.made) << r.width << " x " << r.height;
        EXPECT_EQ(w, r.wantWidth) << r.width << " x " << r.height;
        EXPECT_EQ(h, r.wantHeight) << r.width << " x " << r.height;
    }
    // One orientation alone, in the 16-bit sides a document keeps.
    int16_t a = 20000, b = 10000;
    // Only the first argument is measured against the limit; the second follows its ratio, here
    // 10000 * 16382 / 20000 = 8191. The pair below has its long side second and stays as it is, so
    // a caller must pass the longer side first.
    AP::clampAndScale(a, b);
    EXPECT_EQ(a, 16382);
    EXPECT_EQ(b, 8191);
    a = 16382, b = 30000;
    AP::clampAndScale(a, b);
    EXPECT_EQ(a, 16382) << "a side within the limit is left alone";
    EXPECT_EQ(b, 30000);
}

TEST(StyleColour, BelowFourteenAPresetFromFourteenAColourSchemeWithTheNeutralPreset) {
    // The entry column is the value less one in each row, even for 0 and -3, which gives -1 and
    // -4. A caller cannot take the entry as a valid list index without checking it.
    struct Row {
        int16_t value;
        int16_t preset, scheme;
        int entry;
    };
    // From 14 on the scheme is the value less 13, so 14 gives scheme 1, 20 gives 7 and 32767 gives
    // 32754, while the preset stays 0. From 1 to 13 the value is the preset itself. Zero and
    // negative values choose neither.
    const Row rows[] = {
        {13, 13, 0, 12}, {14, 0, 1, 13}, {1, 1, 0, 0}, {20, 0, 7, 19}, {0, 0, 0, -1}, {-3, 0, 0, -4},
        {32767, 0, 32754, 32766},
    };
    for (const Row& r : rows) {
        const AP::StyleColourChoice c = AP::ChoiceForStyleColour(r.value);
        EXPECT_EQ(c.preset, r.preset) << r.value;
        EXPECT_EQ(c.colourScheme, r.scheme) << r.value;
        EXPECT_EQ(c.listEntry, r.entry) << r.value;
    }
}

TEST(PresetStyleNumber, IsThePositionOfTheStyleFileOfTheSameName) {
    const std::vector<std::wstring> files = {L"/res/Auto Painting Styles/Impressionist.xml",
                                             L"/res/Auto Painting Styles/Pointillist.xml",
                                             L"/res/Auto Painting Styles/Sketch.xml"};
    struct Row {
        const wchar_t* preset;
        int number;
    };
    // A miss returns the number of files, which here is also the number of the last style:
    // Watercolour and Sketch both give 3. The result alone therefore cannot tell a caller whether
    // a style was found.
    const Row rows[] = {
        {L"/res/Auto Painting Presets/Sketch.xml", 3},
        {L"/res/Auto Painting Presets/Impressionist.png", 1},
        {L"/res/Auto Painting Presets/Pointillist", 2},
        {L"/res/Auto Painting Presets/Watercolour.xml", 3}, // no match: the number of files
        {L"/res/Auto Painting Presets/sketch.xml", 3},      // names match exactly
    };
    for (const Row& r : rows) EXPECT_EQ(AP::StyleNumberForPreset(r.preset, files), r.number);
    EXPECT_EQ(AP::StyleNumberForPreset(L"/p/Sketch.xml", {}), 0) << "no style files";
}

// Answers the feature "AutoPaintingPresets" as the test sets it.
struct PresetsHost final : Doc::IDocumentHost {
    // Any other feature name is answered with off, even while the flag is on. The name is turned
    // into a string so that its characters are compared and not the pointers.
    bool featureEnabled(const char* name) override { return on && std::string(name) == "AutoPaintingPresets"; }
    // The flag is read at each question, so a test can flip it while the host stays installed; an
    // engine that already exists does not change with it.
    bool on = true;
};

// Gives each test a newly made engine and underpainting whose presets feature the test controls.
// The engine, the underpainting objects and the document host are shared by the whole process, so
// both ends of the fixture reset them.
class CloneBehaviorTest : public autopaint_test::StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        // An engine left by an earlier test would keep the behaviour it was made with, so the
        // shared objects are dropped before the new host is installed.
        AP::AutoPainting::finalize();
        Fx::UnderpaintingUI::finalize();
        Fx::UnderpaintingBehavior::finalize();
        // The host has to be in place before the engine is first asked for, because the feature is
        // read when the engine is made. The previous host is kept for TearDown.
        before = Doc::DocumentHost::set(&host);
        AP::AttachAutoPaintingControls();
    }
    void TearDown() override {
        AP::DetachAutoPaintingControls();
        AP::AutoPainting::finalize();
        Fx::UnderpaintingUI::finalize();
        Fx::UnderpaintingBehavior::finalize();
        // The installed host is a member of this fixture and dies with it, so the earlier one goes
        // back before the shared pointer can dangle.
        Doc::DocumentHost::set(before);
        (void)Zantiq::Orvella::Tools::set_tool(1);
        StyleTest::TearDown();
    }
    // Asking for the instance makes the engine if there is none. The cast gives null when the
    // default behaviour was made, so tests assert on the result before they use it.
    AP::AutoPaintingCloneBehavior* Clone() { return dynamic_cast<AP::AutoPaintingCloneBehavior*>(AP::AutoPainting::instance()); }

    PresetsHost host;
    Doc::IDocumentHost* before = nullptr;
};

TEST_F(CloneBehaviorTest, TheFeatureDecidesTheBehaviourWhenTheEngineIsMade) {
    AP::AutoPaintingCloneBehavior* clone = Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->ShouldWarnMergeWithCanvas());
    EXPECT_FLOAT_EQ(clone->GetYieldSpeedSetting(), 0.99f);
    EXPECT_EQ(clone->CreateAutoPaintingSettings(), nullptr);
    host.on = false;
    EXPECT_EQ(AP::AutoPainting::instance(), clone) << "the behaviour never changes once made";
    // Flipping the feature has no effect until the old engine is dropped; the next request for the
    // instance then reads the feature again and makes the default behaviour.
    AP::AutoPainting::finalize();
    AP::AutoPainting* plain = AP::AutoPainting::instance();
    EXPECT_NE(dynamic_cast<AP::AutoPaintingDefaultBehavior*>(plain), nullptr);
    EXPECT_TRUE(plain->ShouldWarnMergeWithCanvas());
}

TEST_F(CloneBehaviorTest, APresetButtonMakesTheStyleOfItsNameCurrentAndIgnoresOtherArguments) {
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        Ship(std::string("Auto Painting Styles/") + name + ".xml", autopaint_test::StyleFile(name, ""));
    // Makes the engine before the click, so that the responder works with the clone behaviour.
    ASSERT_NE(Clone(), nullptr);
    AP::ClickAutopaintingPresetButton responder;
    const std::wstring preset = AP::AutoPaintingPresetsFolder() + L"Gamma.xml";
    AP::PresetButtonArguments click(preset);
    responder.onClick(nullptr, &click);
    EXPECT_EQ(State().currentStyle, 3);
    EXPECT_EQ(AP::CurrentAutopaintingPreset().getValue(), preset);

    // An unmatched preset still counts as a click. The style falls back to the number of style
    // files, 3, and the preset becomes the current one, as the last check of this test relies on.
    AP::PresetButtonArguments unknown(AP::AutoPaintingPresetsFolder() + L"Delta.xml");
    responder.onClick(nullptr, &unknown);
    EXPECT_EQ(State().currentStyle, 3) << "no style of that name: the number of style files";

    // Anything but a preset path changes nothing.
    State().currentStyle = 1;
    // The style was set back to 1 first, so a click wrongly taken as an unknown preset would show
    // up as 3. An empty path and null arguments must both leave the Delta preset current.
    AP::PresetButtonArguments empty(L"");
    responder.onClick(nullptr, &empty);
    responder.onClick(nullptr, nullptr);
    EXPECT_EQ(State().currentStyle, 1);
    EXPECT_EQ(AP::CurrentAutopaintingPreset().getValue(), AP::AutoPaintingPresetsFolder() + L"Delta.xml");
}

TEST_F(CloneBehaviorTest, APresetButtonCountsOnlyTheStylesTheListShows) {
    // Beside the styles: a note and a backup sorting first, a damaged style,
    // and a folder. The list skips them all; the number must too.
    Ship("Auto Painting Styles/0 read me.txt", "notes");
    // Sorted by name the folder holds the note, Alpha.xml, its backup, Beta.xml, Beta2 and
    // Gamma.xml. Counting raw entries would put Gamma sixth, but the list holds just Alpha and
    // Gamma, so its number must be 2.
    Ship("Auto Painting Styles/Alpha.xml", autopaint_test::StyleFile("Alpha", ""));
    Ship("Auto Painting Styles/Alpha.xml.bak", autopaint_test::StyleFile("Old Alpha", ""));
    Ship("Auto Painting Styles/Beta.xml", "<not a style");
    Ship("Auto Painting Styles/Beta2/Inner.xml", autopaint_test::StyleFile("Inner", ""));
    Ship("Auto Painting Styles/Gamma.xml", autopaint_test::StyleFile("Gamma", ""));
    ASSERT_TRUE(AP::ReadAutoPaintingStylesFrom(AP::AutoPaintingStylesFolder()));
    ASSERT_EQ(State().styles.count, 2);
    ASSERT_NE(Clone(), nullptr);
    AP::ClickAutopaintingPresetButton responder;
    struct Row {
        const wchar_t* preset;
        int number;
    };
    // Delta has no style and falls back to the number of listed styles, 2, not to the number of
    // files in the folder. That keeps the fallback a number the list can resolve.
    for (const Row& r : {Row{L"Gamma.xml", 2}, Row{L"Alpha.png", 1}, Row{L"Delta.xml", 2}}) {
        State().currentStyle = 1;
        AP::PresetButtonArguments click(AP::AutoPaintingPresetsFolder() + r.preset);
        responder.onClick(nullptr, &click);
        EXPECT_EQ(State().currentStyle, r.number) << w_to_utf8(r.preset);
        const AP::AutoPaintingStyle* shown = State().styles.number(State().currentStyle);
        ASSERT_NE(shown, nullptr) << w_to_utf8(r.preset);
        // Gamma and Delta both end on number 2, so this check also covers the fallback: the last
        // listed style is the one shown.
        if (r.number == 2) EXPECT_EQ(shown->name, L"Gamma");
    }
}

// The opposite direction of the button: InitAutoPaintingPreset starts from the current style
// number and looks for a preset file with that style's name.
TEST_F(CloneBehaviorTest, TheCurrentStyleNamesThePresetOfItsOwnName) {
    // The styles folder as above: only Alpha and Gamma are listed. The
    // presets folder holds a note sorting first and presets in another order.
    Ship("Auto Painting Styles/0 read me.txt", "notes");
    Ship("Auto Painting Styles/Alpha.xml", autopaint_test::StyleFile("Alpha", ""));
    Ship("Auto Painting Styles/Beta.xml", "<not a style");
    Ship("Auto Painting Styles/Gamma.xml", autopaint_test::StyleFile("Gamma", ""));
    Ship("Auto Painting Presets/0 read me.txt", "notes");
    Ship("Auto Painting Presets/Alpha.png", "picture");
    Ship("Auto Painting Presets/Beta.png", "picture");
    Ship("Auto Painting Presets/Gamma.png", "picture");
    ASSERT_TRUE(AP::ReadAutoPaintingStylesFrom(AP::AutoPaintingStylesFolder()));
    ASSERT_NE(Clone(), nullptr);
    const std::wstring presets = AP::AutoPaintingPresetsFolder();
    struct Row {
        int style;
        std::wstring preset;
    };
    // Style 2 is Gamma while the second picture in the presets folder is Beta, so matching by
    // position would name the wrong file. Numbers 3, 0 and -1 name no listed style and must clear
    // the preset that the row for Gamma left behind.
    for (const Row& r : {Row{1, presets + L"Alpha.png"}, Row{2, presets + L"Gamma.png"}, Row{3, L""}, Row{0, L""},
                         Row{-1, L""}}) {
        State().currentStyle = r.style;
        Clone()->InitAutoPaintingPreset();
        EXPECT_EQ(AP::CurrentAutopaintingPreset().getValue(), r.preset) << "style " << r.style;
    }
    // A click on a preset and the preset the style then names agree.
    AP::ClickAutopaintingPresetButton responder;
    AP::PresetButtonArguments click(presets + L"Gamma.png");
    responder.onClick(nullptr, &click);
    Clone()->InitAutoPaintingPreset();
    EXPECT_EQ(AP::CurrentAutopaintingPreset().getValue(), presets + L"Gamma.png");
    // A style with no preset of its name names none.
    std::filesystem::remove(std::filesystem::path(w_to_utf8(presets + L"Gamma.png")));
    // The style is still Gamma and only its picture is gone, so an empty result shows that the
    // folder is looked up again and the earlier path is not kept.
    Clone()->InitAutoPaintingPreset();
    EXPECT_EQ(AP::CurrentAutopaintingPreset().getValue(), L"");
}

TEST_F(CloneBehaviorTest, RandomStrokesAreOnExactlyForStrokeModeThree) {
    AP::AutoPaintingCloneBehavior* clone = Clone();
    ASSERT_NE(clone, nullptr);
    // One engine goes through all the modes and keeps its settings between them. Mode 3 comes
    // first and again in the middle, so the flags must switch off after it, on again, and off once
    // more for 4 and -1.
    for (int16_t mode : {int16_t(3), int16_t(0), int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(-1)}) {
        AP::AutoPaintingStyle style = AP::AutoPaintingInitStyle();
        style.customStrokeMode = mode;
        clone->ActivateRandomStrokesIfNeeded(style);
        EXPECT_EQ(clone->settings().randomStrokes, mode == 3) << "mode " << mode;
        EXPECT_EQ(clone->settings().smartStrokes, mode != 3) << "mode " << mode;
    }
}

TEST_F(CloneBehaviorTest, AStyleColourValueReachesTheUnderpaintingAsPresetOrScheme) {
    AP::AutoPaintingCloneBehavior* clone = Clone();
    ASSERT_NE(clone, nullptr);
    struct Row {
        int16_t value;
        int scheme;
    };
    // The order makes a left-over scheme visible: 13 follows 14 and must bring scheme 1 back to 0,
    // and 0 follows 20 and must clear scheme 7.
    for (const Row& r : {Row{14, 1}, Row{13, 0}, Row{20, 7}, Row{0, 0}}) {
        AP::AutoPaintingStyle style = AP::AutoPaintingInitStyle();
        style.colorScheme = r.value;
        style.edgeEffect = 2;
        clone->UpdateUnderPaintingSettings(style);
        // The scheme is held in two places, the behaviour that uses it and the choice shown in the
        // controls. Both are checked, since one could change without the other.
        EXPECT_EQ(Fx::UnderpaintingBehavior::instance()->m_ColorScheme, r.scheme) << r.value;
        EXPECT_EQ(Fx::UnderpaintingUI::instance()->colorSchemeChoice(), r.scheme) << r.value;
        EXPECT_EQ(Fx::UnderpaintingUI::instance()->edgeTypeChoice(), 2) << r.value;
    }
}

// Choosing a colour in the auto-painting panel (entry 1 to 14 a photo-enhance
// preset, from 15 a colour scheme) applies it to the underpainting as a
// style's colour does: the scheme is selected in the underpainting controls,
// not only stored.
TEST_F(CloneBehaviorTest, AColourChosenInThePanelSelectsTheSchemeOrThePreset) {
    constexpr short kCmdColor = 806;
    // The action is looked up by its command number and called directly, so the test needs no
    // palette control.
    const Zantiq::Orvella::Commands::PaletteAction* choose =
        Zantiq::Orvella::Commands::PaletteActions::instance().find(kCmdColor);
    ASSERT_NE(choose, nullptr);
    struct Row {
        short item;
        int scheme;
    };
    // Panel entries count from one, so an entry is the style colour value plus one: entry 15 is
    // value 14 and gives scheme 1, and entry 21 is value 20 and gives scheme 7. Entries 14, 2 and
    // 1 follow or precede schemes and must leave scheme 0.
    for (const Row& r : {Row{15, 1}, Row{21, 7}, Row{14, 0}, Row{2, 0}, Row{16, 2}, Row{1, 0}}) {
        const CMDParams params;
        const Zantiq::Orvella::Commands::PaletteCall call{params, nullptr, 0, r.item, false, TKvoStringUTF8()};
        (*choose)(call);
        EXPECT_EQ(Fx::UnderpaintingBehavior::instance()->m_ColorScheme, r.scheme) << r.item;
        EXPECT_EQ(Fx::UnderpaintingUI::instance()->colorSchemeChoice(), r.scheme) << r.item;
    }
}

TEST_F(CloneBehaviorTest, AStopWithoutTheEmbeddedPictureLeavesTheClonerForTheBrush) {
    AP::AutoPaintingCloneBehavior* clone = Clone();
    ASSERT_NE(clone, nullptr);
    namespace Tools = Zantiq::Orvella::Tools;
    // Tool 26 has to be current first; otherwise the change to tool 1 after the stop would prove
    // nothing.
    ASSERT_TRUE(Tools::set_tool(26));
    ASSERT_EQ(Tools::g_Tool().number(), 26);
    clone->set_stop_state();
    EXPECT_FALSE(AP::AutopaintingDone().getValue());
    EXPECT_EQ(Tools::g_Tool().number(), 1);
    // The default behaviour keeps whatever tool is current.
    AP::AutoPainting::finalize();
    // The engine was dropped just above, so the next request for the instance makes the default
    // behaviour, and stopping that one must leave tool 26 alone.
    host.on = false;
    ASSERT_TRUE(Tools::set_tool(26));
    AP::AutoPainting::instance()->set_stop_state();
    EXPECT_EQ(Tools::g_Tool().number(), 26);
}

} // namespace
} // namespace autopainting_clone_test
