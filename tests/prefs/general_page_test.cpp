// Tests of the General page group: what it shows of the preference record,
// the shape preferences, the user defaults, the tablet preferences and the
// brush and script switches, and what Commit writes back.
#include "prefs/general_page.h"
#include "prefs_dialog_fixture.h"

namespace TabletPrefs = Zantiq::Orvella::Prefs::TabletPrefs;

namespace orvella_prefs_test {
namespace {

using GeneralPageTest = PrefsDialogTest;
namespace F = PD::PrefsField;

TEST_F(GeneralPageTest, ShowsTheCurrentSettings) {
    mRecord[F::simplified_claw] = 3;
    mRecord[F::no_layer_convert_warning] = 1;
    mRecord[F::save_backup] = 0;
    PD::setField<SInt16>(mRecord, F::script_autosave, 5);
    PD::setField<float>(mRecord, F::brush_size_increment, 2.5f);
    mRecord[F::clone_flags] = 0x10 | 0x40 | 0x04; // close, clear, switch brush
    mRecord[F::misc_flags] = 0x0C;                // crosshair off
    PD::setField<SInt32>(shapes, PD::ShapeField::brush_path_tolerance, 16384);
    shapes[PD::ShapeField::paint_hidden_shapes] = 2;
    recording.setValue(true, nullptr);
    snapToView.setValue(false, nullptr);
    snapFeature.setValue(true, nullptr);
    host.userDefaults[PD::kAutomaticUpdateChecksKey] = true;
    TabletPrefs::setWinGesturesEnabled(true);
    TabletPrefs::setRtsEnabled(true);

    GeneralDataSources page;
    const std::pair<const char*, bool> flags[] = {
        {"preferences-general-simplified-claw", true},
        {"preferences-general-auto-record-script", true},
        {"preferences-general-constrain-brushstroke", true},
        {"preferences-general-disable-feature-scaling", false},
        {"preferences-general-warn-layer-convert", false},
        {"preferences-general-save-backup", false},
        {"preferences-general-paint-hidden-shapes", true},
        {"preferences-general-clone-source-close", true},
        {"preferences-general-clone-source-panel", false},
        {"preferences-general-clone-source-clear", true},
        {"preferences-general-clone-tracing-paper", false},
        {"preferences-general-clone-switch-brush", true},
        {"preferences-general-clone-color", false},
        {"preferences-general-clone-color-enabled", false},
        {"preferences-general-clone-crosshair", false},
        {"preferences-general-auto-updates", true},
        {"preferences-general-mft-enabled", true},
        {"preferences-general-gestures", false},
        {"preferences-general-force-orvella-tablet", false},
        {"preferences-general-show-fullscreen-dialog", true},
        {"preferences-general-show-using-audio-expression-dialog", true},
    };
    for (const auto& [name, value] : flags)
        EXPECT_EQ(shown<bool>(name), value) << name;
    EXPECT_FLOAT_EQ(shown<float>("preferences-general-scripts-autosave"), 5.0f);
    EXPECT_FLOAT_EQ(shown<float>("preferences-general-brush-size-increment"), 2.5f);
    EXPECT_FLOAT_EQ(shown<float>("preferences-general-brush-path-tolerance"), 0.25f);
    EXPECT_EQ(shown<std::wstring>("wacom-rts-tablet-mode"), L"RTS");
    EXPECT_EQ(shown<std::wstring>("wacom-windows-multitouch-mode"), L"WindowsGestures");
}

TEST_F(GeneralPageTest, CommittingUnchangedValuesKeepsTheRecords) {
    mRecord[F::no_layer_convert_warning] = 1;
    mRecord[F::clone_flags] = 0x77 | 0x80;
    const Snapshot before = snapshot();
    {
        GeneralDataSources page;
        EXPECT_FALSE(shown<bool>("preferences-general-warn-layer-convert"));
        page.Commit();
    }
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(mRecord[F::no_layer_convert_warning], 1);
}

TEST_F(GeneralPageTest, CommitConvertsNumbers) {
    struct Case {
        float autosave, tolerance;
        SInt16 storedAutosave;
        SInt32 storedTolerance;
    };
    const Case cases[] = {
        {2.9f, 20.0f, 2, 1310720},
        {1.0f, 0.25f, 1, 16384},
        {-1.7f, 10.0f, -1, 655360},
        // Beyond the fields' ranges the values saturate instead of wrapping.
        {1e9f, 1e6f, 32767, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        GeneralDataSources page;
        edit<float>("preferences-general-scripts-autosave", c.autosave);
        edit<float>("preferences-general-brush-path-tolerance", c.tolerance);
        edit<float>("preferences-general-brush-size-increment", 3.25f);
        page.Commit();
        EXPECT_EQ(PD::getField<SInt16>(mRecord, F::script_autosave), c.storedAutosave);
        EXPECT_EQ(PD::getField<SInt32>(shapes, PD::ShapeField::brush_path_tolerance),
                  c.storedTolerance);
        EXPECT_FLOAT_EQ(PD::getField<float>(mRecord, F::brush_size_increment), 3.25f);
    }
}

TEST_F(GeneralPageTest, CommitWritesFlagsAndBitsOnly) {
    mRecord[F::clone_flags] = 0x80 | 0x01; // bits the page does not own
    mRecord[F::misc_flags] = 0x0C;
    GeneralDataSources page;
    for (const char* name :
         {"preferences-general-clone-source-panel", "preferences-general-clone-tracing-paper",
          "preferences-general-clone-color", "preferences-general-clone-crosshair",
          "preferences-general-simplified-claw", "preferences-general-paint-hidden-shapes"})
        edit<bool>(name, true);
    edit<bool>("preferences-general-warn-layer-convert", true);
    edit<bool>("preferences-general-save-backup", false);
    page.Commit();
    EXPECT_EQ(mRecord[F::clone_flags], 0x80 | 0x01 | 0x20 | 0x02 | 0x08);
    EXPECT_EQ(mRecord[F::misc_flags], 0x0D);
    EXPECT_EQ(mRecord[F::simplified_claw], 1);
    EXPECT_EQ(shapes[PD::ShapeField::paint_hidden_shapes], 1);
    EXPECT_EQ(mRecord[F::no_layer_convert_warning], 0);
    EXPECT_EQ(mRecord[F::save_backup], 0);
}

TEST_F(GeneralPageTest, SwitchBrushDisablesCloneColourAtOnce) {
    mRecord[F::clone_flags] = 0;
    GeneralDataSources page;
    EXPECT_TRUE(shown<bool>("preferences-general-clone-color-enabled"));
    edit<bool>("preferences-general-clone-switch-brush", true);
    EXPECT_FALSE(shown<bool>("preferences-general-clone-color-enabled"));
    EXPECT_EQ(mRecord[F::clone_flags], 0); // nothing committed
}

TEST_F(GeneralPageTest, SwitchesOfOtherSubsystemsAreNegatedWhereShownNegated) {
    GeneralDataSources page;
    edit<bool>("preferences-general-auto-record-script", true);
    edit<bool>("preferences-general-constrain-brushstroke", true);
    EXPECT_FALSE(recording.getValue());
    page.Commit();
    EXPECT_TRUE(recording.getValue());
    EXPECT_FALSE(snapToView.getValue());
}

TEST_F(GeneralPageTest, FeatureScalingFollowsTheBrushAndTheSwitch) {
    host.usesFeatureSize = true;
    snapFeature.setValue(false, nullptr);
    RecordingListener<bool> heard;
    usesScaling.registerForChangeNotifications(&heard, false);
    {
        GeneralDataSources page;
        EXPECT_TRUE(shown<bool>("preferences-general-disable-feature-scaling"));
        edit<bool>("preferences-general-disable-feature-scaling", false);
        page.Commit();
    }
    EXPECT_TRUE(snapFeature.getValue());
    EXPECT_EQ(heard.values, std::vector<bool>{true});
    GeneralDataSources().Commit();
    EXPECT_EQ(heard.values, std::vector<bool>{true});
    // A brush without feature size turns it off again.
    host.usesFeatureSize = false;
    GeneralDataSources().Commit();
    EXPECT_EQ(heard.values, (std::vector<bool>{true, false}));
}

TEST_F(GeneralPageTest, TabletModesCommitByExactText) {
    struct Case {
        std::wstring rts, multitouch;
        bool rtsEnabled, gestures;
    };
    const Case cases[] = {{L"RTS", L"WindowsGestures", true, true},
                          {L"Wacom", L"WacomMFT", false, false},
                          {L"rts", L"WindowsGestures ", false, false},
                          {L"RTS", L"", true, false}};
    for (const Case& c : cases) {
        GeneralDataSources page;
        edit<std::wstring>("wacom-rts-tablet-mode", c.rts);
        edit<std::wstring>("wacom-windows-multitouch-mode", c.multitouch);
        edit<bool>("preferences-general-mft-enabled", false);
        edit<bool>("preferences-general-auto-updates", true);
        page.Commit();
        EXPECT_EQ(TabletPrefs::getRtsEnabled(), c.rtsEnabled);
        EXPECT_EQ(TabletPrefs::getWinGesturesEnabled(), c.gestures);
        EXPECT_FALSE(TabletPrefs::getMftEnabled());
        EXPECT_TRUE(host.userDefaults.at(PD::kAutomaticUpdateChecksKey));
    }
}

TEST_F(GeneralPageTest, DialogStateSwitchesPersistOnTheirOwn) {
    {
        GeneralDataSources page;
        edit<bool>("preferences-general-show-fullscreen-dialog", false);
        edit<bool>("preferences-general-gestures", true);
    }
    EXPECT_EQ(storedText("preferences-general-show-fullscreen-dialog"), "0");
    EXPECT_EQ(storedText("preferences-general-gestures"), "<absent>");
    GeneralDataSources again;
    EXPECT_FALSE(shown<bool>("preferences-general-show-fullscreen-dialog"));
    EXPECT_FALSE(shown<bool>("preferences-general-gestures"));
}

} // namespace
} // namespace orvella_prefs_test
