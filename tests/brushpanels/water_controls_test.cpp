// The water controls: a settled change sets the brush, shows it and records
// one token; dragging records nothing; script lines read, write and replay;
// a chosen variant rebuilds the sliders; the wind direction's token, degree
// text and palette source.
#include "brushpanels/water_controls.h"

#include "../brushparams/brushparams_fixture.h"
#include "brushdef/brush_definition.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "../commands/quiet_palette_object.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushpanels_test {
namespace {

// Keeps the last value and live flag shown for each category, so a second update of a category
// replaces the first. Reading a category that was never shown yields 0 and false, which is why the
// tests check the value beside the flag.
class CountingControls : public IBrushControls {
public:
    void update_fixed(int16_t category, int32_t value, bool live) override { shown[category] = {value, live}; }
    // Short values are widened into the same map as the fixed-point ones, so for one category the
    // tests can tell a raw slider value from a whole number.
    void update_short(int16_t category, int16_t value, bool live) override { shown[category] = {value, live}; }
    void update_bool(int16_t category, bool value, bool live) override { shown[category] = {value, live}; }
    void update_variant_preview() override { ++previews; }
    std::map<int, std::pair<int32_t, bool>> shown;
    int previews = 0;
};

// A slider or check box that reports a value.
class ValueControl : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasBool() override { return true; }
    bool GetBool() override { return on; }
    int fixed = 0;
    bool on = false;
};

// Looks for the part as an unbroken run of bytes at any offset, without regard to where a token
// starts. An empty part would match everything, so callers pass at least a token's leading bytes.
bool contains(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Puts a recorder in the place of the brush controls and clears the water values, which outlive a
// single test, both before and after each one.
class WaterControls : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        water_controls_init();
        // Zeroed after the init call, so a test that expects 0 or a freshly loaded value does not
        // see what an earlier step left there.
        water_control_values() = WaterControlValues{};
    }
    void TearDown() override {
        water_control_values() = WaterControlValues{};
        BrushParamsTest::TearDown();
    }
    CountingControls controls;
    // Declared after the recorder it points at: members are destroyed in reverse order, so the
    // slot goes first and never outlives its target.
    orvella_test::ScopedSlot<Registered<IBrushControls>> slot{&controls};
};

// Contrasts the settled path (set, then respond) with the live path (changeproc alone). Both
// change the brush, but the live step leaves the preview count and the recording as they were.
TEST_F(WaterControls, ASettledChangeRecordsOneTokenAndDraggingNone) {
    orvella_test::RecordingChannel recording;
    // Slider values are 16.16 fixed point: 500 * 65536 is 0x01F40000, whose four bytes, high byte
    // first, end the token expected below.
    set_wetness(500 * 65536);
    wetness_respond_proc();
    EXPECT_FLOAT_EQ(active_brush().bdef.wetness, 500.0f);
    EXPECT_EQ(controls.shown[90].first, 500 * 65536);
    EXPECT_FALSE(controls.shown[90].second);
    EXPECT_EQ(controls.previews, 1);
    // The slider moves the global itself; the live step records nothing.
    water_control_values().pickup = 22938;
    // 22938 / 65536 is about 0.350006, the nearest fixed-point step to 0.35. The step reads the
    // value already stored in the global, so the global must be written before the call.
    pickup_changeproc();
    EXPECT_FLOAT_EQ(active_brush().bdef.pickup, 22938 / 65536.0f);
    EXPECT_TRUE(controls.shown[77].second);
    EXPECT_EQ(controls.previews, 1);
    diffuse_accurate_changeproc(0, true);
    const std::vector<unsigned char> bytes = recording.bytes();
    EXPECT_TRUE(contains(bytes, {0x00, 0x05, 0x00, 0x8E, 0x00, 0x00, 0x00, 0x0C, 0x01, 0xF4, 0x00, 0x00}));
    EXPECT_TRUE(contains(bytes, {0x00, 0x06, 0x00, 0x96, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x01}));
    // The token's leading bytes are enough here, since no pickup token may appear whatever its
    // value.
    EXPECT_FALSE(contains(bytes, {0x00, 0x05, 0x00, 0x8F})); // the dragged pickup
}

// The brush field is a whole number while the slider is fixed point. 163840 is 2.5 and rounds up
// to 3; 2.49 rounds down to 2.
TEST_F(WaterControls, PostDiffusionRoundsToAWholeNumber) {
    const struct {
        int32_t slider;
        int16_t field;
    } cases[] = {{163840, 3}, {int32_t(2.49 * 65536), 2}, {0, 0}, {20 * 65536, 20}};
    for (const auto& c : cases) {
        set_post_diffuse(c.slider);
        EXPECT_EQ(active_brush().bdef.post_diffuse, c.field) << c.slider;
        // While the slider moves, the raw fixed-point value is shown. After the respond step the
        // same category holds the whole number itself, so 2.5 goes from 163840 to 3, not to 3 *
        // 65536.
        EXPECT_EQ(controls.shown[348].first, c.slider);
        post_diffuse_respond_proc();
        EXPECT_EQ(controls.shown[348].first, c.field) << "the settled value shows as the whole number";
    }
}

// Each line goes from text to token bytes and back and must match character for character. That
// includes the padding: plain decimals fill ten columns after the separating blank, so 0.05000 has
// four blanks before it.
TEST_F(WaterControls, LinesReadBackAsTheyWereWritten) {
    const char* const lines[] = {
        "wetness_slider 500\n",          "pickup_slider 35 percent\n",
        "dry_rate_slider 10 percent\n",  "capillary_factor_slider    0.05000\n",
        "wet_fringe_slider    0.50000\n", "post_diffuse_slider    3.00000\n",
        "diffuse_accurate checked\n",    "delayed_diffuse unchecked\n",
        "wind_direction 1.000000\n",
    };
    for (const char* line : lines) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        // Stops the test on a failed read, because the bytes compared next would then mean
        // nothing.
        ASSERT_TRUE(ok) << line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
    // One line lacks its value, one has a word too many and one lacks the percent word that the
    // pickup slider requires.
    const char* const refused[] = {"wind_direction\n", "wind_direction 1.0 east\n", "pickup_slider 35\n"};
    for (const char* line : refused) EXPECT_TRUE(Refused(line)) << line;
}

// A refused slider or check box line stops the reading with the reader's
// message, the script's last line too.
TEST_F(WaterControls, ARefusedLineIsReportedEvenAsTheLastLine) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    // Installed after the recording presenter is built and removed before it is destroyed, so
    // alerts raised in between land in its list.
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> presenter(&alerts);
    const struct {
        const char* line;
        const char* message; // a part of the alert's text, or null for any
    } cases[] = {
        {"diffuse_accurate maybe\n", "Expected checked or unchecked"},
        {"delayed_diffuse\n", "Expected checked or unchecked"},
        {"delayed_diffuse 1\n", "Expected checked or unchecked"},
        {"pickup_slider 35\n", nullptr},
        {"pickup_slider -5 percent\n", nullptr},
        {"wetness_slider many\n", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        alerts.shown.clear();
        // Starts as true, so the check below fails if the reader does not report the refusal
        // through it.
        bool ok = true;
        orvella_test::session_from_text(k.line, &ok);
        EXPECT_FALSE(ok);
        // Asks for exactly one alert, not one per stage of the failure, and stops here otherwise
        // because the first entry is read next.
        ASSERT_EQ(alerts.shown.size(), 1u);
        if (k.message) EXPECT_NE(alerts.shown[0].find(k.message), std::string::npos) << alerts.shown[0];
    }
}

// Plays text through the reader and playback, then checks the brush, the slider values, the
// palette and what was recorded on the way. The recording is opened first so that it catches what
// playback emits.
TEST_F(WaterControls, PlayedLinesChangeTheBrushAndAreRecordedAgain) {
    orvella_test::RecordingChannel recording;
    ASSERT_TRUE(Play("wetness_slider 500\npickup_slider 35 percent\npost_diffuse_slider 2.5\n"
                     "diffuse_accurate unchecked\ndelayed_diffuse checked\nwind_direction 7.5\n"));
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_FLOAT_EQ(b.wetness, 500.0f);
    // 0.35 * 65536 is 22937.6, which is stored as 22938.
    EXPECT_EQ(water_control_values().pickup, 22938);
    EXPECT_EQ(b.post_diffuse, 3);
    EXPECT_EQ(b.diffuse_accurate, 0);
    EXPECT_EQ(b.delayed_diffuse, 1);
    EXPECT_FLOAT_EQ(b.diffuse_direction, 6.2831855f) << "an angle beyond 2 pi is clamped";
    // The palette must hold the clamped angle too; if it kept 7.5, brush and palette would
    // disagree.
    EXPECT_FLOAT_EQ(Zantiq::Orvella::BrushPanels::WaterBrushSettingsPalette::instance()->angle().getValue(), 6.2831855f);
    const std::string text = recording.text();
    EXPECT_NE(text.find("wetness_slider 500\n"), std::string::npos);
    EXPECT_NE(text.find("delayed_diffuse checked\n"), std::string::npos);
    EXPECT_EQ(text.find("wind_direction"), std::string::npos) << "a replayed wind token is not recorded again";
}

// Loading depends on both the pen type and the stroke type. Pen type 41 counts as digital with
// stroke type 0 but not with 3.
TEST_F(WaterControls, AChosenVariantRebuildsTheSliders) {
    const struct {
        int16_t pen_type, stroke_type;
        bool digital;
    } cases[] = {{41, 0, true}, {45, 1, true}, {41, 3, false}, {5, 0, false}};
    for (const auto& c : cases) {
        // Cleared for each row, so the values checked below can only come from this row's reload.
        water_control_values() = WaterControlValues{};
        BrushDef::BrushDefinition& b = active_brush().bdef;
        b.pen_type = c.pen_type;
        b.stroke_type = c.stroke_type;
        b.wetness = 0.35f;
        b.wet_fringe = 0.25f;
        b.post_diffuse = 4;
        update_brush_globals();
        EXPECT_EQ(water_control_values().wetness, 22938);
        // For the rows that are not digital the brush's own 0.25 and 4 are ignored: the fringe
        // slider goes to 1.0 (65536) and post diffusion to 0. Wetness is loaded from the brush in
        // both cases.
        EXPECT_EQ(water_control_values().wet_fringe, c.digital ? 16384 : 65536) << c.pen_type << " " << c.stroke_type;
        EXPECT_EQ(water_control_values().post_diffuse, c.digital ? 4 * 65536 : 0);
    }
}

// Degrees are cut, not rounded up: 1.0 radian is 57.3 degrees and shows 57. A full turn shows 359,
// and angles outside the range take the nearer end, so -1.0 gives 0 and 1e30 gives 359.
TEST_F(WaterControls, TheWindAngleShowsInWholeDegrees) {
    const struct {
        float radians;
        int degrees;
    } cases[] = {{6.2831855f, 359}, {1.0f, 57}, {0.0f, 0}, {3.1415927f, 180}, {-1.0f, 0}, {1e30f, 359}};
    for (const auto& c : cases) EXPECT_EQ(wind_direction_degrees(c.radians), c.degrees) << c.radians;
    EXPECT_NE(wind_direction_text(1.0f).find(L"57"), std::wstring::npos);
}

TEST_F(WaterControls, ThePaletteRecordsOnlyARealChange) {
    auto* palette = Zantiq::Orvella::BrushPanels::WaterBrushSettingsPalette::instance();
    active_brush().bdef.diffuse_direction = 1.0f;
    // Loads the palette from the brush before the recording opens, so the next call offers a value
    // that the palette already holds.
    palette->Update();
    EXPECT_FLOAT_EQ(palette->angle().getValue(), 1.0f);
    orvella_test::RecordingChannel recording;
    // Setting the value already held must stop before the preview is refreshed.
    palette->angle().setValue(1.0f, nullptr);
    EXPECT_EQ(controls.previews, 0);
    palette->angle().setValue(2.0f, nullptr);
    EXPECT_FLOAT_EQ(active_brush().bdef.diffuse_direction, 2.0f);
    EXPECT_EQ(controls.previews, 1);
    unsigned char angle[4];
    const float two = 2.0f;
    std::memcpy(angle, &two, 4);
    const std::vector<unsigned char> bytes = recording.bytes();
    // The token stores the float high byte first, so on a little-endian machine the copied bytes
    // are listed in reverse. 2.0 gives 0x40 and three zeros.
    EXPECT_TRUE(contains(bytes, {0x01, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, angle[3], angle[2], angle[1], angle[0]}));
}

// Follows one change from the panel: the command name picks the handler, which takes the value
// from the control object and updates the brush, the global, the preview and the recording.
TEST_F(WaterControls, APanelChangeArrivesByTheCommandName) {
    orvella_test::RecordingChannel recording;
    ValueControl control;
    control.fixed = 500 * 65536;
    function_dispatcher("Set Brush Wetness", &control, 0, 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.wetness, 500.0f);
    EXPECT_EQ(water_control_values().wetness, 500 * 65536);
    EXPECT_EQ(controls.previews, 1);
    control.on = false;
    function_dispatcher("Toggle Delayed Diffuse", &control, 0, 0);
    EXPECT_EQ(active_brush().bdef.delayed_diffuse, 0);
    const std::string text = recording.text();
    EXPECT_NE(text.find("wetness_slider 500\n"), std::string::npos);
    EXPECT_NE(text.find("delayed_diffuse unchecked\n"), std::string::npos);
    // The slider lookups find the live step and the global by the command name.
    const unsigned char name[] = "\x11Set Brush Wetness";
    // The name is a Pascal string whose first byte is its length: 0x11 is 17, the letters and
    // blanks of the command.
    EXPECT_EQ(sldr_changeproc_dispatcher(name), &wetness_changeproc);
    // The lookup yields the address of the global, not a copy, so a dragged slider can write there
    // before it calls the live step.
    EXPECT_EQ(sldr_stuffingproc_dispatcher(name)(nullptr), &water_control_values().wetness);
    const unsigned char unknown[] = "\x07Nothing";
    // An unknown name gives null, so a caller has to test the result before calling it.
    EXPECT_EQ(sldr_changeproc_dispatcher(unknown), nullptr);
}

// The token is cut inside its value, so playback must drop it whole instead of applying a value
// pieced together from what is left.
TEST_F(WaterControls, ATokenCutShortChangesNothing) {
    for (const char* line : {"wetness_slider 500\n", "wind_direction 1.0\n", "diffuse_accurate unchecked\n"}) {
        bool ok = false;
        std::vector<unsigned char> bytes =
            orvella_test::session_from_text(std::string(brushparams_test::kScriptHeader) + line, &ok);
        ASSERT_TRUE(ok) << line;
        // The value's last bytes are gone.
        bytes.resize(bytes.size() - 2);
        const BrushDef::BrushDefinition before = active_brush().bdef;
        playback_session(bytes.data(), bytes.size(), "brush", false);
        EXPECT_EQ(active_brush().bdef.wetness, before.wetness) << line;
        EXPECT_EQ(active_brush().bdef.diffuse_direction, before.diffuse_direction) << line;
        EXPECT_EQ(active_brush().bdef.diffuse_accurate, before.diffuse_accurate) << line;
        // The slider's global must stay at the zero set by the fixture; checking the brush alone
        // would miss a half-applied change.
        EXPECT_EQ(water_control_values().wetness, 0) << line;
    }
}

TEST_F(WaterControls, ARecordedOutOfRangeValueIsRefused) {
    // A pickup of 2.0 (beyond its 0 to 1) in a token is not applied.
    orvella_test::RecordingChannel source;
    // Writes the token directly with 2.0 in fixed point, so the range check under test is the one
    // made at playback, not one made by a text line or slider.
    rec_long_parameter_change(143, 2 * 65536);
    std::vector<unsigned char> bytes = source.bytes();
    const float before = active_brush().bdef.pickup;
    playback_session(bytes.data(), bytes.size(), "brush", false);
    EXPECT_EQ(active_brush().bdef.pickup, before);
}

} // namespace
} // namespace brushpanels_test
