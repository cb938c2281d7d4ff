// The Correct Colours dialog over a document: what opening it publishes and
// shows, the pointer on its curve control for each method, brightness and
// contrast held per channel, the tone fields' conversions, the presets and
// their re-runs, the method groups, Reset, Cancel, and OK burning the tables
// in as one step of its own; and its curve control's reading and picture.
#include "effects_fixture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/tonal/color_correction_dialog.h"
#include "platform/binding/data_binding_events.h"
#include "platform/ui/mouse_event_arguments.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Im = Zantiq::Orvella::Imaging;
using Dialog = Fx::ColorCorrectionDialog;
using Mouse = Zantiq::Orvella::Framework::MouseEventArguments;

// Correct Colours keeping the requests of its runs.
struct RequestKeepingCorrection : Fx::ColorCorrectionEffect {
    // The request is noted before the real run, because it is back at kCorrectionNoChange
    // afterwards. Arguments of another type aren't noted but are still passed on.
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        if (const auto* args = Fx::ColorCorrectionArguments::of(a)) requests.push_back(args->request);
        return Fx::ColorCorrectionEffect::execute(a, r, p, m, d);
    }
    std::vector<int16_t> requests;
};

// The display's tables as the dialog leaves them, and what was applied.
struct CorrectionKeptTransfer : Fx::ICorrectionTransfer {
    // Keeps a copy of the last tables shown, so a test can look at the display without a screen.
    void preview(const Im::CorrectionTables& t) override { shown = t; }
    // Every application is kept in order and reported as a success; no pixel of the document is
    // touched here.
    Applied apply(const Im::CorrectionTables& t, short) override {
        applied.push_back(t);
        return Applied::applied;
    }
    void reset() override { shown = Im::CorrectionTables::identity(); }
    Im::CorrectionTables shown = Im::CorrectionTables::identity();
    std::vector<Im::CorrectionTables> applied;
};

// Builds "0,1,2" and so on up to 255, with no comma at the end: the text of a line whose curve
// changes nothing.
std::string CorrectionIdentityLine() {
    std::string text;
    for (int i = 0; i < 256; ++i) text += (i ? "," : "") + std::to_string(i);
    return text;
}

// Gives null when the source holds another type than T. Most callers use the result at once, so T
// must match the published type exactly, short and int included.
template <class T> DB::TypedDataSource<T>* CorrectionSource(const char* name) {
    return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

DB::ListDataSource<Fx::ColorCorrectionMethod>* CorrectionList(const char* name) {
    return dynamic_cast<DB::ListDataSource<Fx::ColorCorrectionMethod>*>(
        DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

// The order is that of the channel numbers, 0 red, 1 green, 2 blue and 3 master, because Line
// indexes it by channel.
const char* const kCorrectionLineNames[4] = {Dialog::kRedLineName, Dialog::kGreenLineName, Dialog::kBlueLineName,
                                   Dialog::kMasterLineName};

class ColorCorrectionDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        doc = Shown(24, 16);
        original = Noise(16, 24, 9);
        Write(doc, original);
        auto keeping = std::make_unique<RequestKeepingCorrection>();
        effect = keeping.get();
        // The manager takes ownership and `effect` stays behind as a plain pointer for reading the
        // requests. It is registered under the real name before any dialog exists, so the dialogs
        // run this one.
        ASSERT_TRUE(manager->registerEffect(Fx::kColorCorrectionName, std::move(keeping)));
        previousTransfer = Fx::CorrectionTransfer::set(&transfer);
    }
    void TearDown() override {
        // The slot points at a member of this fixture, so the former transfer goes back before the
        // fixture is gone.
        Fx::CorrectionTransfer::set(previousTransfer);
        EffectsTest::TearDown();
    }
    static std::string Line(int channel) { return CorrectionSource<std::string>(kCorrectionLineNames[channel])->getValue(); }
    // Calls the handler as the control would. x is the input level and y counts down from the top,
    // so the level under the pointer is 255 - y: y 127 is level 128.
    static void Press(Dialog& d, int x, int y) {
        const Mouse at(x, y);
        d.onPickCurveLine(nullptr, &at);
    }
    static void Drag(Dialog& d, int x, int y) {
        const Mouse at(x, y);
        d.onMouseDrag(nullptr, &at);
    }
    // The handler takes a drag to (-1000, -1000) as the end of the gesture, so a release goes
    // through the same call as a drag.
    static void Release(Dialog& d) { Drag(d, -1000, -1000); }
    // The shipped list files give the lists their items.
    static void Choose(const char* list, Fx::ColorCorrectionMethod key) {
        ASSERT_NE(CorrectionList(list), nullptr) << list;
        // Loaded only while empty, so choosing a second time keeps the list and its current
        // selection.
        if (CorrectionList(list)->empty()) CorrectionList(list)->load();
        ASSERT_TRUE(CorrectionList(list)->setSelectedKey(key)) << list;
    }

    // Members are constructed before SetUp runs, so the resource folder and the language are in
    // place before a list is loaded or a dialog opened.
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    orvella_test::ScopedEnv language{"LANG", "en_US.UTF-8"};
    Picture::canvas* doc = nullptr;
    Image original;
    RequestKeepingCorrection* effect = nullptr;
    CorrectionKeptTransfer transfer;
    Fx::ICorrectionTransfer* previousTransfer = nullptr;
};

TEST_F(ColorCorrectionDialogTest, OpeningPublishesIdentityLinesAndShowsTheCurveControls) {
    Dialog dialog;
    // The constructor already publishes the four line sources with a placeholder of "1"; the
    // curves appear with initialize.
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Line(ch), "1") << "nothing before set-up";
    ASSERT_TRUE(dialog.initialize());
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Line(ch), CorrectionIdentityLine()) << ch;
    // Opening makes exactly one run, and with the request that changes nothing. Later tests count
    // their runs from there.
    EXPECT_EQ(effect->requests, std::vector<int16_t>{Fx::kCorrectionNoChange}) << "one first run";
    EXPECT_TRUE(CorrectionSource<bool>(Dialog::kGroupVisibleNames[0])->getValue());
    EXPECT_FALSE(CorrectionSource<bool>(Dialog::kGroupVisibleNames[1])->getValue());
    EXPECT_FALSE(CorrectionSource<bool>(Dialog::kGroupVisibleNames[2])->getValue());
    EXPECT_TRUE(CorrectionSource<bool>(Dialog::kPresetVisibleName)->getValue());
    EXPECT_EQ(CorrectionSource<short>(Dialog::kChannelName)->getValue(), 3);
    EXPECT_EQ(CorrectionSource<std::string>(Dialog::kColorSelectName)->getValue(), "gray");
    EXPECT_EQ(dialog.arguments().radius, 128);

    // The channel radio sets the edited channel and the curve's colour.
    const char* const colours[4] = {"red", "green", "blue", "gray"};
    // The dialog opens on channel 3, so 3 comes last: in this order each value differs from the
    // one before and counts as a change.
    for (short ch : {short(1), short(0), short(2), short(3)}) {
        CorrectionSource<short>(Dialog::kChannelName)->setValue(ch, nullptr);
        EXPECT_EQ(dialog.arguments().channel, ch);
        EXPECT_EQ(CorrectionSource<std::string>(Dialog::kColorSelectName)->getValue(), colours[ch]);
    }
    EXPECT_EQ(effect->requests.size(), 1u) << "choosing a channel runs nothing";
}

TEST_F(ColorCorrectionDialogTest, ACurveDragRaisesTheMasterAroundThePressAndTheReleaseEndsIt) {
    Dialog dialog;
    ASSERT_TRUE(dialog.initialize());
    // Level 128 at input 128 lies on the untouched curve. The press starts the drag at phase 0,
    // the first move makes it 1 and the release -1.
    Press(dialog, 128, 127);
    EXPECT_EQ(dialog.arguments().dragPhase, 0);
    EXPECT_TRUE(dialog.arguments().pressed);
    Drag(dialog, 128, 47); // the pointer 80 levels higher
    EXPECT_EQ(dialog.arguments().dragPhase, 1);
    // A reference into the dialog's own arguments, so the checks after the release see the live
    // curve and not a copy.
    const auto& master = dialog.arguments().curves[Im::kCurveMaster].levels;
    // y 47 is level 208, which is the 128 of the press plus the 80 the pointer moved up.
    EXPECT_EQ(master[128], 208);
    EXPECT_GT(master[100], 100);
    // The reach is 128 levels and input 0 is exactly 128 away from the press, so it doesn't move.
    EXPECT_EQ(master[0], 0) << "outside the reach";
    EXPECT_NE(Line(3), CorrectionIdentityLine()) << "the edited line is published";
    EXPECT_EQ(Line(0), CorrectionIdentityLine());
    EXPECT_EQ(transfer.shown.table[3][128], 208) << "the preview shows the new curve";
    EXPECT_EQ(Read(doc), original) << "a preview changes no pixel";
    Release(dialog);
    EXPECT_EQ(dialog.arguments().dragPhase, -1);
    EXPECT_FALSE(dialog.arguments().pressed);
    // Counted after the release, so the drag and release that follow must add nothing.
    const size_t runs = effect->requests.size();
    Drag(dialog, 10, 10);
    Release(dialog);
    EXPECT_EQ(effect->requests.size(), runs) << "a drag or release after the release does nothing";
    EXPECT_EQ(master[128], 208);

    // Arguments that are not the pointer's are ignored.
    const DB::PropertyChangedEventArgs other("selection");
    dialog.onPickCurveLine(nullptr, &other);
    dialog.onMouseDrag(nullptr, &other);
    EXPECT_EQ(effect->requests.size(), runs);
}

TEST_F(ColorCorrectionDialogTest, TonePointsArePickedWithinThreeLevelsAfterClamping) {
    Dialog dialog;
    ASSERT_TRUE(dialog.initialize());
    Choose(Fx::kCorrectionMethodList, Fx::cm_advanced);
    EXPECT_FALSE(CorrectionSource<bool>(Dialog::kPresetVisibleName)->getValue()) << "no presets with tone points";
    EXPECT_TRUE(CorrectionSource<bool>(Dialog::kGroupVisibleNames[2])->getValue());
    EXPECT_FALSE(CorrectionSource<bool>(Dialog::kGroupVisibleNames[0])->getValue());
    struct Case {
        int x;
        bool picks;
        int16_t point;
    } cases[] = {{255, true, 4}, {4, false, 0}, {-5, true, 0}, {61, true, 1}, {131, true, 2}, {196, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        const size_t runs = effect->requests.size();
        Press(dialog, k.x, 100);
        EXPECT_EQ(dialog.arguments().pressed, k.picks);
        // A press that picks a point makes one run; a miss makes none and leaves `pressed` false.
        EXPECT_EQ(effect->requests.size(), runs + (k.picks ? 1u : 0u));
        if (k.picks) EXPECT_EQ(dialog.arguments().pickedPoint, k.point);
        // Ends the gesture even after a miss, so each case starts from the same state.
        Release(dialog);
    }
    // A drag of the midtone point moves its field with it.
    Press(dialog, 128, 127);
    Drag(dialog, 128, 60);
    EXPECT_NE(CorrectionSource<float>(Dialog::kToneNames[2])->getValue(), 0.0f);
    // The field shows the stored offset of the point itself, so field and curve can't drift apart
    // during a drag.
    EXPECT_EQ(CorrectionSource<float>(Dialog::kToneNames[2])->getValue(),
              float(dialog.arguments().curves[Im::kCurveMaster].offsets[2]));
    Release(dialog);
    Choose(Fx::kCorrectionMethodList, Fx::cm_curve);
    EXPECT_TRUE(CorrectionSource<bool>(Dialog::kPresetVisibleName)->getValue());
    EXPECT_TRUE(CorrectionSource<bool>(Dialog::kGroupVisibleNames[0])->getValue());
}

TEST_F(ColorCorrectionDialogTest, FreehandBeginsWithTheFirstDragAndShowsThePointer) {
    Dialog dialog;
    ASSERT_TRUE(dialog.initialize());
    Choose(Fx::kCorrectionMethodList, Fx::cm_freehand);
    // Taken after the method was chosen, so a run made by that choice isn't counted against the
    // press.
    const size_t runs = effect->requests.size();
    Press(dialog, 50, 50);
    Release(dialog);
    EXPECT_EQ(effect->requests.size(), runs) << "a press and a release alone change nothing";
    EXPECT_EQ(Line(3), CorrectionIdentityLine());
    // No press comes before this drag: in this method the first drag itself opens the gesture with
    // phase 0, where the curve method ignores a drag after the release. y 55 is level 200.
    Drag(dialog, 50, 55);
    EXPECT_EQ(dialog.arguments().dragPhase, 0);
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveMaster].levels[50], 200);
    // The pointer's position is published in 16.16 fixed point, and its height also as a share of
    // 255.
    EXPECT_EQ(CorrectionSource<int>(Dialog::kLocalXName)->getValue(), 50 * 65536);
    EXPECT_EQ(CorrectionSource<int>(Dialog::kLocalYName)->getValue(), 200 * 65536);
    EXPECT_FLOAT_EQ(CorrectionSource<float>(Dialog::kPerYName)->getValue(), 200.0f / 255.0f);
    Drag(dialog, 60, 65);
    EXPECT_EQ(dialog.arguments().dragPhase, 1);
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveMaster].levels[60], 190);
    // Inputs 51 to 59 had no sample of their own. 55 is halfway between (50, 200) and (60, 190),
    // so the joining segment gives 195.
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveMaster].levels[55], 195) << "a segment joins the points";
    Release(dialog);
    EXPECT_EQ(dialog.arguments().dragPhase, -1);
}

TEST_F(ColorCorrectionDialogTest, BrightnessAndContrastBelongToTheirChannel) {
    Dialog dialog;
    ASSERT_TRUE(dialog.initialize());
    CorrectionSource<short>(Dialog::kChannelName)->setValue(0, nullptr);
    CorrectionSource<float>(Dialog::kBrightnessName)->setValue(0.5f, nullptr);
    CorrectionSource<float>(Dialog::kContrastName)->setValue(-1.0f, nullptr);
    // A slider runs from -1 to 1 and is stored as 50 + 50 times its value: 0.5 gives 75 and -1
    // gives 0. Neutral is 50.
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveRed].brightness, 75);
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveRed].contrast, 0);
    EXPECT_EQ(effect->requests.back(), Fx::kCorrectionContrast);
    EXPECT_NE(Line(0), CorrectionIdentityLine());
    EXPECT_EQ(Line(1), CorrectionIdentityLine());
    CorrectionSource<short>(Dialog::kChannelName)->setValue(1, nullptr);
    // Changing the channel makes the sliders show what that channel holds.
    EXPECT_EQ(CorrectionSource<float>(Dialog::kBrightnessName)->getValue(), 0.0f) << "green's own, neutral";
    EXPECT_EQ(CorrectionSource<float>(Dialog::kContrastName)->getValue(), 0.0f);
    // Showing a channel sets the same sources as the user does. If that ran the handlers, the
    // values of one channel could be stored in another.
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveGreen].brightness, 50) << "showing ran no handler";
    CorrectionSource<short>(Dialog::kChannelName)->setValue(0, nullptr);
    // Red's sliders are filled again from its stored levels, 75 and 0.
    EXPECT_EQ(CorrectionSource<float>(Dialog::kBrightnessName)->getValue(), 0.5f);
    EXPECT_EQ(CorrectionSource<float>(Dialog::kContrastName)->getValue(), -1.0f);
}

TEST_F(ColorCorrectionDialogTest, ControlValuesConvertAsTheRecordHoldsThem) {
    struct Slider {
        float value;
        int16_t level;
    } sliders[] = {{-1.0f, 0}, {0.0f, 50}, {1.0f, 100}, {0.5f, 75}, {-0.31f, 35}, {0.03f, 51}};
    for (const Slider& k : sliders) EXPECT_EQ(Dialog::SliderToLevel(k.value), k.level) << k.value;
    // Levels must survive the way to the slider and back, or switching channels would slowly
    // change them.
    for (int16_t level : {int16_t(0), int16_t(50), int16_t(100), int16_t(75)})
        EXPECT_EQ(Dialog::SliderToLevel(Dialog::LevelToSlider(level)), level);
    struct Field {
        float value;
        int32_t offset;
    } fields[] = {{150.0f, 100}, {-12.5f, -13}, {12.5f, 12}, {-100.0f, -100}, {-1.0e30f, -100}, {0.4f, 0}};
    for (const Field& k : fields) EXPECT_EQ(Dialog::FieldToOffset(k.value), k.offset) << k.value;
    EXPECT_EQ(Dialog::ReachLevels(0x800000), 128);
    // The reach is 16.16 fixed point rounded to whole levels: 5.5 becomes 6.
    EXPECT_EQ(Dialog::ReachLevels(0x8000 + 5 * 65536), 6);

    // A field stores its offset, rebuilds the curve and runs with its own request.
    Dialog dialog;
    ASSERT_TRUE(dialog.initialize());
    CorrectionSource<float>(Dialog::kToneNames[4])->setValue(-150.0f, nullptr);
    // The limited value is held twice, in the edited curve and in the shown fields, and both must
    // agree.
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveMaster].offsets[4], -100);
    EXPECT_EQ(dialog.arguments().toneValues[4], -100);
    // The effect saw the request of this field, and the record is back at no change after the run,
    // so a later run doesn't repeat it by accident.
    EXPECT_EQ(effect->requests.back(), Fx::kCorrectionLastTone);
    EXPECT_EQ(dialog.arguments().request, Fx::kCorrectionNoChange);
    // Offsets aren't counted in levels: -100 takes the last point all the way from 255 to 0.
    EXPECT_EQ(dialog.arguments().curves[Im::kCurveMaster].levels[255], 0);
}

TEST_F(ColorCorrectionDialogTest, PresetsRunOnceAndAgainWhenThePreviewComesBack) {
    // A picture of middle greys: the automatic points close in on them.
    Image greys(original.size());
    // Adds the same step of 0 to 63 to the three colour bytes, so they run from 0x60 to 0x9F and
    // never carry into each other.
    for (size_t i = 0; i < greys.size(); ++i) greys[i] = 0x00606060u + uint32_t(i % 64) * 0x010101u;
    Write(doc, greys);
    Dialog dialog;
    ASSERT_TRUE(dialog.initialize());
    const size_t runs = effect->requests.size();
    Choose(Fx::kCorrectionPresetList, Fx::u_none);
    Choose(Fx::kCorrectionPresetList, Fx::u_autoset);
    ASSERT_EQ(effect->requests.size(), runs + 1) << "u_none runs nothing";
    EXPECT_EQ(effect->requests.back(), Fx::kCorrectionAutomatic);
    // The automatic preset works on red, green and blue separately and leaves the master alone.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NE(Line(ch), CorrectionIdentityLine()) << ch;
    EXPECT_EQ(Line(3), CorrectionIdentityLine());
    // A copy, because the preview is switched off and on below and the shown tables change with
    // it.
    const Im::CorrectionTables automatic = transfer.shown;
    // 0x60 is the darkest level in the picture, so the automatic black point sends it to 0.
    EXPECT_EQ(automatic.table[0][0x60], 0);

    CorrectionSource<bool>(Fx::EffectsDialog::kPreviewName)->setValue(false, nullptr);
    EXPECT_EQ(transfer.shown, Im::CorrectionTables::identity()) << "no preview: the document as it is";
    CorrectionSource<bool>(Fx::EffectsDialog::kPreviewName)->setValue(true, nullptr);
    EXPECT_EQ(effect->requests.back(), Fx::kCorrectionAutomatic) << "the preset runs again";
    // Two runs in all, one for the choice and one for the preview's return; switching the preview
    // off made none.
    EXPECT_EQ(effect->requests.size(), runs + 2);
    EXPECT_EQ(transfer.shown, automatic);
}

TEST_F(ColorCorrectionDialogTest, ResetAndCancelPutTheCurvesBack) {
    Dialog dialog;
    ASSERT_TRUE(dialog.initialize());
    CorrectionSource<short>(Dialog::kChannelName)->setValue(2, nullptr);
    CorrectionSource<float>(Dialog::kBrightnessName)->setValue(0.7f, nullptr);
    // Adds a dragged curve to the brightness, so Reset has two kinds of change to take back on one
    // channel.
    Press(dialog, 100, 100);
    Drag(dialog, 100, 20);
    Release(dialog);
    ASSERT_NE(Line(2), CorrectionIdentityLine());
    dialog.onResetEffect(nullptr, nullptr);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Line(ch), CorrectionIdentityLine()) << ch;
    EXPECT_EQ(CorrectionSource<float>(Dialog::kBrightnessName)->getValue(), 0.0f);
    EXPECT_EQ(transfer.shown, Im::CorrectionTables::identity());
    EXPECT_EQ(dialog.arguments().channel, 2) << "the channel stays";

    // With tone points Reset zeroes the fields.
    Choose(Fx::kCorrectionMethodList, Fx::cm_advanced);
    CorrectionSource<float>(Dialog::kToneNames[1])->setValue(30.0f, nullptr);
    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_EQ(CorrectionSource<float>(Dialog::kToneNames[1])->getValue(), 0.0f);

    // Leaves a change pending, so that Cancel has something to undo.
    CorrectionSource<float>(Dialog::kToneNames[3])->setValue(-40.0f, nullptr);
    const int steps = Steps(doc);
    dialog.onCancel();
    // Goes through the curves of all channels, not only the edited one.
    for (const auto& c : dialog.arguments().curves)
        for (int i = 0; i < 256; ++i) ASSERT_EQ(c.levels[size_t(i)], i);
    EXPECT_EQ(effect->requests.back(), Fx::kCorrectionCancel);
    EXPECT_EQ(transfer.shown, Im::CorrectionTables::identity());
    EXPECT_TRUE(transfer.applied.empty());
    EXPECT_EQ(Read(doc), original);
    EXPECT_EQ(Steps(doc), steps);
    // The sources outlive the cancelled run, so setting one must no longer reach the effect.
    const size_t runs = effect->requests.size();
    CorrectionSource<float>(Dialog::kBrightnessName)->setValue(0.2f, nullptr);
    EXPECT_EQ(effect->requests.size(), runs) << "unbound after Cancel";
}

TEST_F(ColorCorrectionDialogTest, ADialogEndedWithoutItsCancelLeavesTheDisplayWithoutItsTables) {
    {
        Dialog dialog;
        ASSERT_TRUE(dialog.initialize());
        Press(dialog, 128, 127);
        Drag(dialog, 128, 40);
        // Makes sure that the display carries an edited curve; otherwise the identity found after
        // the block would prove nothing.
        ASSERT_NE(transfer.shown, Im::CorrectionTables::identity());
        dialog.cancelEffect(); // the modal form's Cancel
    }
    // Checked after the dialog is destroyed, so both the cancelled effect and the destructor have
    // had their turn.
    EXPECT_EQ(transfer.shown, Im::CorrectionTables::identity());
    EXPECT_FALSE(manager->runOpen());
    EXPECT_EQ(Read(doc), original);
}

TEST_F(ColorCorrectionDialogTest, OkEndsItsOwnRunBeforeTheTablesAreApplied) {
    // Puts the fixture's transfer aside and keeps it, so it can return before `checking` goes out
    // of scope.
    Fx::ICorrectionTransfer* dialogs = Fx::CorrectionTransfer::set(previousTransfer);
    // The program's own application: it refuses while another run is open.
    struct RunCheckingTransfer : CorrectionKeptTransfer {
        Applied apply(const Im::CorrectionTables& t, short code) override {
            // Notes whether a run is open at the very moment of the call. After onOK has returned
            // the run is closed anyway, so a later look couldn't tell the order.
            runOpenAtApply = Fx::EffectsManager::getInstance()->runOpen();
            if (runOpenAtApply) return Applied::unavailable;
            return CorrectionKeptTransfer::apply(t, code);
        }
        // Starts true, so the check fails too if apply is never called.
        bool runOpenAtApply = true;
    } checking;
    Fx::CorrectionTransfer::set(&checking);
    {
        Dialog dialog;
        ASSERT_TRUE(dialog.initialize());
        Press(dialog, 64, 191);
        Drag(dialog, 64, 100);
        Release(dialog);
        // Taken before onOK, while the dialog still holds the curves as edited.
        const Im::CorrectionTables edited = Im::correction_tables(dialog.arguments().curves);
        dialog.onOK();
        EXPECT_FALSE(checking.runOpenAtApply);
        ASSERT_EQ(checking.applied.size(), 1u);
        EXPECT_EQ(checking.applied[0], edited);
        EXPECT_FALSE(dialog.ownsEffect());
        EXPECT_FALSE(manager->runOpen());
    }
    Fx::CorrectionTransfer::set(dialogs);
}

TEST_F(ColorCorrectionDialogTest, TheCurveControlReadsOnlyWholeLinesAndDrawsTheEditedCurveInItsColour) {
    std::array<int16_t, 256> levels{};
    const std::string identity = CorrectionIdentityLine();
    std::string high = identity;
    // Replaces only the last number, 255, with 256: the count is still right and just the range is
    // broken.
    high.replace(high.rfind(',') + 1, std::string::npos, "256");
    const struct {
        std::string text;
        bool read;
    } texts[] = {{identity, true},          {"1", false},
                 {identity + ",", false},   {identity + ",7", false},
                 {identity.substr(0, identity.rfind(',')), false},
                 {high, false},             {" " + identity, false},
                 {"00000" + identity.substr(1), false}, {"", false}};
    // A line is read only if it holds exactly 256 numbers of 0 to 255 and nothing else. A comma at
    // the end, a 257th number, a missing one, a leading space and a zero written with five digits
    // are each refused.
    for (const auto& k : texts) EXPECT_EQ(Fx::correction_line_levels(k.text, levels), k.read) << k.text.substr(0, 12);
    ASSERT_TRUE(Fx::correction_line_levels(identity, levels));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(levels[size_t(i)], i);

    Dialog dialog;
    const auto* picture = CorrectionSource<Zantiq::Orvella::Platform::ImageBuffer*>(Dialog::kCurveImageName);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(dialog.initialize());
    std::vector<unsigned int> pixels(256 * 256);
    // The picture's first row is level 255, so the row is 255 - level. The top byte is masked off
    // and only the colour compared.
    const auto At = [&](int x, int level) { return pixels[size_t(255 - level) * 256 + size_t(x)] & 0x00FFFFFFu; };
    Press(dialog, 128, 127);
    Drag(dialog, 128, 47);
    ASSERT_TRUE(picture->getValue()->dumpPixels(pixels.data(), 256, 256));
    EXPECT_EQ(At(128, 208), 0x000000u) << "the master in black where it was dragged to";
    // The master has left this place, but red, green and blue still lie on the diagonal, so it is
    // neither black nor white.
    EXPECT_NE(At(128, 128), 0x000000u);
    EXPECT_NE(At(128, 128), 0xFFFFFFu) << "the other curves under it";
    // The release comes as the control's own event.
    DB::Event released;
    // Binding to the control's name with "-up" connects this event to the dialog's handler. The
    // pointer is at an ordinary place, so here the event ends the gesture and not the special
    // position that Release sends.
    ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(std::string(Dialog::kCurveImageName) + "-up", &released));
    const Mouse anywhere(5, 5);
    released.fireEvent(nullptr, &anywhere);
    EXPECT_EQ(dialog.arguments().dragPhase, -1);
    EXPECT_FALSE(dialog.arguments().pressed);
    CorrectionSource<short>(Dialog::kChannelName)->setValue(0, nullptr);
    ASSERT_TRUE(picture->getValue()->dumpPixels(pixels.data(), 256, 256));
    // Red, green and blue share the diagonal at (60, 60). Red shows there because the edited
    // channel is drawn on top.
    EXPECT_EQ(At(60, 60), 0xE00000u) << "the edited red curve in red";
}

} // namespace
} // namespace effects_test
