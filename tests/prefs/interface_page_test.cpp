// Tests of the Interface page group: the texts it shows for the preference
// record, the cursor mode and style rules, the arrangement switches and their
// repair, and what Commit writes, redraws and rebuilds.
#include "prefs/interface_page.h"
#include "prefs_dialog_fixture.h"

namespace orvella_prefs_test {
namespace {

using InterfacePageTest = PrefsDialogTest;
namespace F = PD::PrefsField;
using I = InterfaceDataSources;

// Sets the switches of the three groups (6 + 4 + 4, in group order).
void setArrangement(const std::vector<bool>& values) {
    const auto switches = PrefsDialogTest::arrangementSwitches();
    for (std::size_t i = 0; i < switches.size(); ++i)
        switches[i]->getValueDirect() = values[i];
}

std::vector<bool> arrangement() {
    std::vector<bool> values;
    for (auto* sw : PrefsDialogTest::arrangementSwitches())
        values.push_back(sw->getValue());
    return values;
}

TEST_F(InterfacePageTest, ShowsTheRecordAsTexts) {
    struct Case {
        unsigned char iconMode, tooltips;
        const wchar_t* icons;
        const wchar_t* tooltipText;
    };
    const Case cases[] = {{1, 1, L"Stroke", L"TextAndVisual"},
                          {2, 2, L"Category", L"TextOnly"},
                          {4, 0, L"Text", L"TextAndVisual"},
                          {3, 3, L"Stroke", L"TextAndVisual"}};
    for (const Case& c : cases) {
        mRecord[F::custom_palette_icon_mode] = c.iconMode;
        mRecord[F::tooltips_mode] = c.tooltips;
        InterfaceDataSources page;
        EXPECT_EQ(shown<std::wstring>("preferences-interface-custom-pal-brush-icons-mode"),
                  c.icons);
        EXPECT_EQ(shown<std::wstring>("preferences-general-tooltips-mode"), c.tooltipText);
    }
}

TEST_F(InterfacePageTest, ShowsViewThemeUnitsColours) {
    singleView.setValue(true, nullptr);
    theme.setValue(2, nullptr);
    PD::setField<SInt16>(mRecord, F::units, 1);
    PD::setField<UInt32>(mRecord, F::cursor_color, 0xABCDEF);
    host.palettes.workspace_color = 0x202020;
    InterfaceDataSources page;
    EXPECT_EQ(shown<std::wstring>("preferences-interface-view-mode"), L"FullScreen");
    EXPECT_EQ(shown<short>("preferences-interface-themes"), 2);
    EXPECT_EQ(shown<short>("preferences-interface-units"), 0);
    EXPECT_EQ(shown<unsigned int>("preferences-interface-cursor-color"), 0xABCDEFu);
    EXPECT_EQ(shown<unsigned int>("preferences-interface-workspace-color"), 0x202020u);
}

TEST_F(InterfacePageTest, CursorModeAndStyleWhenReading) {
    struct Case {
        unsigned char enhanced, ghost;
        SInt16 type, shape;
        const wchar_t* mode;
        short style;
        bool iconic;
    };
    const Case cases[] = {
        {1, 1, 1, 3, L"EnhancedBrushGhost", 6, false},
        {0, 1, 0, 3, L"BrushGhost", 2, false},
        {0, 0, 1, 2, L"SinglePixel", 6, false},
        {0, 0, 0, 5, L"Iconic", 4, true},
    };
    for (const Case& c : cases) {
        mRecord[F::enhanced_brush_ghost] = c.enhanced;
        mRecord[F::brush_ghost] = c.ghost;
        PD::setField<SInt16>(mRecord, F::cursor_type, c.type);
        PD::setField<SInt16>(mRecord, F::cursor_shape, c.shape);
        InterfaceDataSources page;
        EXPECT_EQ(shown<std::wstring>("preferences-interface-cursor-mode"), c.mode);
        EXPECT_EQ(shown<short>("preferences-interface-cursor-style"), c.style);
        EXPECT_EQ(shown<bool>("preferences-interface-cursor-iconic-enabled"), c.iconic);
    }
}

TEST_F(InterfacePageTest, CursorModeAndStyleWhenCommitting) {
    struct Case {
        const wchar_t* mode;
        short style;
        unsigned char ghost, enhanced;
        SInt16 type, shape;
    };
    const Case cases[] = {
        {L"EnhancedBrushGhost", 0, 1, 1, 0, 1}, {L"BrushGhost", 6, 1, 0, 1, 7},
        {L"SinglePixel", 2, 0, 0, 1, 7},        {L"Iconic", 2, 0, 0, 0, 3},
        {L"Something", 4, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        InterfaceDataSources page;
        edit<std::wstring>("preferences-interface-cursor-mode", c.mode);
        edit<short>("preferences-interface-cursor-style", c.style);
        page.Commit();
        EXPECT_EQ(mRecord[F::brush_ghost], c.ghost) << c.style;
        EXPECT_EQ(mRecord[F::enhanced_brush_ghost], c.enhanced) << c.style;
        EXPECT_EQ(PD::getField<SInt16>(mRecord, F::cursor_type), c.type) << c.style;
        EXPECT_EQ(PD::getField<SInt16>(mRecord, F::cursor_shape), c.shape) << c.style;
    }
}

TEST_F(InterfacePageTest, SinglePixelCursorSurvivesAnUnchangedCommit) {
    PD::setField<SInt16>(mRecord, F::cursor_type, 1);
    PD::setField<SInt16>(mRecord, F::cursor_shape, 3);
    mRecord[F::brush_ghost] = 0;
    mRecord[F::enhanced_brush_ghost] = 0;
    InterfaceDataSources page;
    EXPECT_EQ(shown<short>("preferences-interface-cursor-style"), 6);
    page.Commit();
    EXPECT_EQ(PD::getField<SInt16>(mRecord, F::cursor_type), 1);
    EXPECT_EQ(PD::getField<SInt16>(mRecord, F::cursor_shape), 7);
}

TEST_F(InterfacePageTest, IconicSwitchFollowsTheModeAtOnce) {
    InterfaceDataSources page;
    EXPECT_FALSE(shown<bool>("preferences-interface-cursor-iconic-enabled"));
    edit<std::wstring>("preferences-interface-cursor-mode", L"Iconic");
    EXPECT_TRUE(shown<bool>("preferences-interface-cursor-iconic-enabled"));
    EXPECT_EQ(mRecord[F::brush_ghost], 1); // nothing committed
}

TEST_F(InterfacePageTest, ArrangementStylesReadAndCommit) {
    // toolbox: double vertical; media: none on; command bar: last two on.
    setArrangement({false, false, false, true, true, false, false, false, false, false, false,
                    false, true, true});
    InterfaceDataSources page;
    EXPECT_EQ(shown<short>("preferences-interface-toolbox-style"), 3);
    EXPECT_EQ(shown<short>("preferences-interface-media-style"), 0);
    EXPECT_EQ(shown<short>("preferences-interface-commandbar-style"), 2);

    struct Case {
        short toolbox, media, commandBar;
        std::vector<bool> result;
    };
    const Case cases[] = {
        {7, 2, 2, {0, 0, 1, 0, 0, 0, /**/ 0, 0, 1, 0, /**/ 0, 0, 1, 0}},
        {-1, 9, 3, {0, 0, 1, 0, 0, 0, /**/ 0, 0, 1, 0, /**/ 0, 0, 0, 1}},
        {5, 3, 1, {0, 0, 0, 0, 0, 1, /**/ 0, 0, 0, 1, /**/ 0, 1, 0, 0}},
        {0, 1, 0, {1, 0, 0, 0, 0, 0, /**/ 0, 1, 0, 0, /**/ 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        edit<short>("preferences-interface-toolbox-style", c.toolbox);
        edit<short>("preferences-interface-media-style", c.media);
        edit<short>("preferences-interface-commandbar-style", c.commandBar);
        page.Commit();
        EXPECT_EQ(arrangement(), c.result) << c.toolbox;
    }
    EXPECT_TRUE(shown<bool>("commandbar-horizontal-single") == false);
}

TEST_F(InterfacePageTest, ResetRepairsEmptyGroupsSilently) {
    setArrangement({false, false, false, false, false, false, false, true, false, false, false,
                    false, false, false});
    {
        InterfaceDataSources page;
        EXPECT_EQ(shown<short>("preferences-interface-toolbox-style"), 0);
    }
    RecordingListener<bool> heard;
    I::mToolboxVerticalSingle.registerForChangeNotifications(&heard, false);
    reset_interface_datasources();
    EXPECT_EQ(arrangement(), (std::vector<bool>{0, 0, 1, 0, 0, 0, /**/ 0, 1, 0, 0,
                                                /**/ 1, 0, 0, 0}));
    EXPECT_TRUE(heard.values.empty());
    I::mToolboxVerticalSingle.unregisterForChangeNotifications(&heard);
    // A group with a switch on is left alone.
    setArrangement({0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0});
    I::Reset();
    EXPECT_EQ(arrangement(), (std::vector<bool>{0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}));
}

TEST_F(InterfacePageTest, UnitsViewThemeAndTooltips) {
    PD::setField<SInt16>(mRecord, F::units, 1);
    RecordingListener<bool> heard;
    singleView.registerForChangeNotifications(&heard, false);
    {
        InterfaceDataSources page;
        EXPECT_EQ(shown<short>("preferences-interface-units"), 0);
        edit<short>("preferences-interface-units", 0);
        edit<std::wstring>("preferences-interface-view-mode", L"FullScreen");
        edit<short>("preferences-interface-themes", 4);
        edit<std::wstring>("preferences-general-tooltips-mode", L"TextOnly");
        edit<std::wstring>("preferences-interface-custom-pal-brush-icons-mode", L"Bogus");
        page.Commit();
    }
    EXPECT_EQ(PD::getField<SInt16>(mRecord, F::units), 1);
    EXPECT_TRUE(singleView.getValue());
    EXPECT_EQ(theme.getValue(), 4);
    EXPECT_EQ(mRecord[F::tooltips_mode], 2);
    EXPECT_FALSE(tooltips.getValue());
    EXPECT_EQ(mRecord[F::custom_palette_icon_mode], 4);
    InterfaceDataSources().Commit(); // the same again tells nobody
    EXPECT_EQ(heard.values, std::vector<bool>{true});
    singleView.unregisterForChangeNotifications(&heard);
}

TEST_F(InterfacePageTest, TooltipsSourceMissingOrOfAnotherType) {
    tooltips.finalize(); // leaves the registry
    DB::DataSource<short> wrongType("graphical-tooltips-enabled", 7, false);
    InterfaceDataSources page;
    edit<std::wstring>("preferences-general-tooltips-mode", L"TextOnly");
    page.Commit();
    EXPECT_EQ(mRecord[F::tooltips_mode], 2);
    EXPECT_EQ(wrongType.getValue(), 7);
}

TEST_F(InterfacePageTest, CommitRedrawsUpToTheFirstWindowlessDocument) {
    TestEditArea first, second, after;
    host.documents = {&first, &second, nullptr, &after};
    InterfaceDataSources page;
    edit<unsigned int>("preferences-interface-workspace-color", 0x00FF00);
    page.Commit();
    EXPECT_EQ(first.redraws, 1);
    EXPECT_EQ(second.redraws, 1);
    EXPECT_TRUE(first.wholeArea && second.wholeArea);
    EXPECT_EQ(after.redraws, 0);
    EXPECT_EQ(host.windowColor, 0x00FF00u);
    EXPECT_EQ(host.palettes.workspace_color, 0x00FF00u);
    EXPECT_EQ(host.palettes.values[0], 1); // the rest of the record travels along
    EXPECT_EQ(host.log, (std::vector<std::string>{"write_palettes_settings", "init_cursors"}));
}

TEST_F(InterfacePageTest, CursorRotationIsPersistentAndUntouchedByCommit) {
    I::mCursorRotate.setValue(45.0f, nullptr);
    EXPECT_FLOAT_EQ(get_cursor_rotate_angle(), 45.0f);
    InterfaceDataSources page;
    page.Commit();
    EXPECT_FLOAT_EQ(get_cursor_rotate_angle(), 45.0f);
    EXPECT_TRUE(I::mCursorRotate.isPersistent());
    EXPECT_EQ(shown<float>("preferences-interface-cursor-rotate"), 45.0f);
}

} // namespace
} // namespace orvella_prefs_test
