// The brush's classic controls reached by their command names: a settled
// slider change sets the brush and records one token, a check box flips its
// flag, a popup stores its item; every control of the brush settings table
// with a command has its action, and every slider its live step and value.
#include "brushpanels/brush_control_commands.h"
#include "brushpanels/media_controls.h"

#include "../brushparams/brushparams_fixture.h"
#include "../commands/quiet_palette_object.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
#include "brushparams/shape_sliders.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brush_control_commands_test {
namespace {

using Zantiq::Orvella::Commands::ControlProcedures;
using Zantiq::Orvella::Commands::PaletteActions;

// A control that reports a slider value, a check box state and a popup item.
class ValueControl : public orvella_test::QuietPaletteObject<> {
public:
    // All three Has answers are true, so one control can stand in for a slider, a check box or a
    // popup. A test fills in only the value its command reads, and the other two stay at zero or
    // off.
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasBool() override { return true; }
    bool GetBool() override { return on; }
    bool HasShort() override { return true; }
    short GetShort() override { return item; }
    // Slider position in 16.16 fixed point, where 65536 is 1.0. The tests pass 32768 for 0.5 and 3
    // * 65536 for 3.0, so the range does not end at one.
    int fixed = 0;
    bool on = false;
    short item = 0;
};
using SliderControl = ValueControl;

// The parameter word of a change token.
std::vector<unsigned char> parameter_word(int n) {
    // The low eight bits stay in place and bits 8 to 12 move up by one, which leaves bit 8 of the
    // word clear; anything above bit 12 is dropped. For example 300 (0x12C) becomes 0x022C, while
    // a number below 256 such as 168 is unchanged.
    const int w = (n & 0xFF) | ((n & 0x1F00) << 1);
    return {uint8_t(w >> 8), uint8_t(w)};
}
// Builds the expected token for a 32-bit value: 0 5, the parameter word, a four-byte 12 that
// equals the token's whole length, then the value with its high byte first. Parameter 168 with
// 32768 gives 00 05 00 A8 00 00 00 0C 00 00 80 00.
std::vector<unsigned char> long_token(int parameter, int32_t v) {
    std::vector<unsigned char> t{0, 5};
    const auto w = parameter_word(parameter);
    t.insert(t.end(), w.begin(), w.end());
    t.insert(t.end(), {0, 0, 0, 12, uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16),
                       uint8_t(uint32_t(v) >> 8), uint8_t(v)});
    return t;
}
// Same layout as the long token, but it starts with 0 6 and carries a two-byte value, so the
// length is 10. Parameter 133 with 1 gives 00 06 00 85 00 00 00 0A 00 01.
std::vector<unsigned char> short_token(int parameter, int16_t v) {
    std::vector<unsigned char> t{0, 6};
    const auto w = parameter_word(parameter);
    t.insert(t.end(), w.begin(), w.end());
    t.insert(t.end(), {0, 0, 0, 10, uint8_t(uint16_t(v) >> 8), uint8_t(v)});
    return t;
}
// Counts matches at any byte position, without parsing the stream into tokens. After a hit the
// search resumes one byte further on, so overlapping matches count too.
size_t occurrences(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& part) {
    size_t n = 0;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), part.begin(), part.end())) != bytes.end(); ++at)
        ++n;
    return n;
}

// Makes a length-prefixed name for the slider lookups. No terminating zero is added, so the length
// byte alone tells where the name ends, and a name may have at most 255 characters.
std::vector<unsigned char> pascal(const char* name) {
    // The braces make a vector of one element holding the length; parentheses would make that many
    // zero bytes instead.
    std::vector<unsigned char> p{uint8_t(std::strlen(name))};
    p.insert(p.end(), name, name + std::strlen(name));
    return p;
}

class ShapeSliderCommands : public brushparams_test::BrushParamsTest {
protected:
    // The base fixture goes first, so the commands and media controls are attached on top of what
    // it has prepared. TearDown runs in the opposite order and detaches the media controls while
    // the base fixture still stands.
    void SetUp() override {
        BrushParamsTest::SetUp();
        attach_brush_control_commands();
        media_controls_init();
    }
    void TearDown() override {
        media_controls_detach();
        BrushParamsTest::TearDown();
    }
};

TEST_F(ShapeSliderCommands, ASettledSqueezeIsSetAndRecordedOnce) {
    orvella_test::RecordingChannel recording;
    SliderControl slider;
    slider.fixed = 32768;
    // The command goes through the dispatcher by name, with the control supplying the value: 32768
    // / 65536 is the 0.5 expected in the brush and the 50 percent expected in the recorded text.
    function_dispatcher("Set Brush Angle Squeeze", &slider, 0, 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.thinness, 0.5f);
    const std::string text = recording.text();
    const size_t first = text.find("thinness_slider 50 percent\n");
    EXPECT_NE(first, std::string::npos) << text;
    // The second search starts one character after the first hit. If there was no hit, npos + 1
    // wraps to 0 and the whole text is searched, so the line stays well defined after a failed
    // expectation.
    EXPECT_EQ(text.find("thinness_slider", first + 1), std::string::npos) << "recorded once";
}

TEST_F(ShapeSliderCommands, TheSliderLookupsFindEachSlidersProcedures) {
    // 0x17 is 23, the number of characters in the name. The escape ends there because S is not a
    // hexadecimal digit.
    const unsigned char squeeze[] = "\x17Set Brush Angle Squeeze";
    EXPECT_EQ(sldr_changeproc_dispatcher(squeeze), &squeeze_changeproc);
    ASSERT_NE(sldr_stuffingproc_dispatcher(squeeze), nullptr);
    // The stuffing procedure returns the address of the slider's value. Comparing pointers proves
    // that the lookup reaches the very same storage, not just an equal number.
    EXPECT_EQ(sldr_stuffingproc_dispatcher(squeeze)(nullptr), squeeze_stuffer());
}

bool is_left_out(int16_t command) {
    for (const BrushControlLeftOut& l : brush_controls_left_out())
        if (l.command == command) return true;
    return false;
}

// Walks the table: every control with a command, but those another panel
// not attached here attaches, runs an action; every slider's procedures are
// bound to its command and found by its command name.
TEST_F(ShapeSliderCommands, EveryControlOfTheTableWithACommandIsAttached) {
    const PaletteActions& actions = PaletteActions::instance();
    const ControlProcedures& named = ControlProcedures::instance();
    size_t controls = 0;
    for (const BrushDef::BrushSetting& row : BrushDef::brush_settings()) {
        const BrushDef::BrushSettingControl& c = row.control;
        // A negative command means the control has none. A left-out control is skipped only while
        // nothing has attached an action for it; once it has one, it is checked like the others.
        if (c.command < 0 || (is_left_out(c.command) && actions.find(c.command) == nullptr)) continue;
        ++controls;
        EXPECT_NE(actions.find(c.command), nullptr) << c.item << " (" << c.command << ") has no action";
        if (c.kind != BrushDef::BrushControlKind::kSlider) continue;
        const auto [change, stuffer] = named.bound_slider(c.command);
        EXPECT_NE(change, nullptr) << c.item;
        // This one must stop the test because the next line calls through the pointer; the change
        // procedure is only compared, so a plain expectation is enough for it.
        ASSERT_NE(stuffer, nullptr) << c.item;
        EXPECT_NE(stuffer(nullptr), nullptr) << c.item << " binds no value";
        const std::vector<unsigned char> name = pascal(c.item);
        EXPECT_EQ(sldr_changeproc_dispatcher(name.data()), change) << c.item;
        EXPECT_EQ(sldr_stuffingproc_dispatcher(name.data()), stuffer) << c.item;
    }
    for (const BrushDef::BrushFlagControl& f : BrushDef::brush_flag_controls()) {
        if (is_left_out(f.command)) continue;
        ++controls;
        EXPECT_NE(actions.find(f.command), nullptr) << f.item << " (" << f.command << ") has no action";
    }
    // With empty tables the loops above would pass without checking anything, so the count guards
    // against that.
    EXPECT_GT(controls, 100u) << "the walk reached the table";
    // The list of controls left to other panels names controls of the table.
    for (const BrushControlLeftOut& l : brush_controls_left_out()) {
        // A left-out command may belong to either table, so both are searched. This catches an
        // entry whose command no longer exists in them.
        const bool in_table =
            std::any_of(BrushDef::brush_settings().begin(), BrushDef::brush_settings().end(),
                        [&](const BrushDef::BrushSetting& s) { return s.control.command == l.command; }) ||
            std::any_of(BrushDef::brush_flag_controls().begin(), BrushDef::brush_flag_controls().end(),
                        [&](const BrushDef::BrushFlagControl& f) { return f.command == l.command; });
        EXPECT_TRUE(in_table) << l.command << ": " << l.reason;
    }
}

// Every slider's settled change records one value token; the setters of
// the bristle clumpiness, thickness, hair scale and scale size record by
// themselves, so their settled change records the token twice.
TEST_F(ShapeSliderCommands, EverySettledSliderChangeRecordsOneToken) {
    // These are row numbers of the settings table, matched against row.number below, not command
    // numbers.
    const int16_t recorded_by_setter[] = {22, 23, 24, 25};
    for (const BrushDef::BrushSetting& row : BrushDef::brush_settings()) {
        const BrushDef::BrushSettingControl& c = row.control;
        if (c.kind != BrushDef::BrushControlKind::kSlider || c.command < 0 || is_left_out(c.command)) continue;
        orvella_test::RecordingChannel recording;
        SliderControl slider;
        // A row with a script keyword is set to its own maximum; the others get 65536, which is
        // 1.0.
        slider.fixed = c.script.keyword ? c.script.maximum : 65536;
        function_dispatcher(c.item, &slider, 0, 0);
        const std::vector<unsigned char> bytes = recording.bytes();
        size_t tokens = 0;
        // Looks for the fixed bytes of a long token and skips the two parameter bytes, so a value
        // token for any parameter counts. Writing the bound as at + 8 keeps it correct for fewer
        // than eight recorded bytes, where size() - 8 would wrap.
        for (size_t at = 0; at + 8 <= bytes.size(); ++at)
            if (bytes[at] == 0 && bytes[at + 1] == 5 && bytes[at + 4] == 0 && bytes[at + 5] == 0 &&
                bytes[at + 6] == 0 && bytes[at + 7] == 12)
                ++tokens;
        const bool twice = std::find(std::begin(recorded_by_setter), std::end(recorded_by_setter), row.number) !=
                           std::end(recorded_by_setter);
        EXPECT_EQ(tokens, twice ? 2u : 1u) << c.item;
    }
}

struct SliderCase {
    const char* item;
    int32_t value;
    std::function<float(const BrushDef::BrushDefinition&)> field;
    float expected;
    int parameter;
};

TEST_F(ShapeSliderCommands, ASliderCommandSetsTheFieldAndRecordsItsToken) {
    const SliderCase cases[] = {
        {"Set Oil Load", 32768, [](const BrushDef::BrushDefinition& b) { return b.oil_load; }, 0.5f, 168},
        // the squeeze with the pen upright is stored as the "max" field
        {"Set HMin Squeeze", 16384, [](const BrushDef::BrushDefinition& b) { return b.max_x_squeeze; }, 0.25f, 189},
        {"Set Mouse Pressure", 65536, [](const BrushDef::BrushDefinition& b) { return b.mouse_pressure; }, 1.0f, 99},
        {"Set Impasto Plow", 49152, [](const BrushDef::BrushDefinition& b) { return b.plow; }, 0.75f, 123},
        {"Set Feature Size", 3 * 65536, [](const BrushDef::BrushDefinition& b) { return b.feature_size; }, 3.0f, 103},
        {"Set Brush Opacity", 32768, [](const BrushDef::BrushDefinition& b) { return b.opacity; }, 0.5f, 2},
        {"Set Brush DM Rigidity", 16384, [](const BrushDef::BrushDefinition& b) { return b.dm_rigidity; }, 0.25f, 184},
    };
    for (const SliderCase& c : cases) {
        orvella_test::RecordingChannel recording;
        SliderControl slider;
        slider.fixed = c.value;
        function_dispatcher(c.item, &slider, 0, 0);
        EXPECT_FLOAT_EQ(c.field(active_brush().bdef), c.expected) << c.item;
        // The match covers parameter and value together, so the token must carry the raw
        // fixed-point number: a feature size of 3.0 is recorded as 00 03 00 00.
        EXPECT_EQ(occurrences(recording.bytes(), long_token(c.parameter, c.value)), 1u) << c.item;
    }
}

// Dragging a plain slider moves its field through the live step and records
// nothing; binding a slider gives it the current brush's value.
TEST_F(ShapeSliderCommands, APlainSlidersLiveStepMovesTheFieldWithoutRecording) {
    // Set before the slider is bound, so that the stuffing procedure has a known value to convert:
    // 0.25 * 65536 is 16384.
    active_brush().bdef.oil_viscosity = 0.25f;
    const std::vector<unsigned char> name = pascal("Set Oil Viscosity");
    int32_t* value = sldr_stuffingproc_dispatcher(name.data())(nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 16384);
    orvella_test::RecordingChannel recording;
    *value = 49152;
    // The change procedure takes no argument; it picks up the 49152 just written through the
    // pointer, as it would during a drag, and stores 0.75.
    sldr_changeproc_dispatcher(name.data())();
    EXPECT_FLOAT_EQ(active_brush().bdef.oil_viscosity, 0.75f);
    EXPECT_EQ(occurrences(recording.bytes(), long_token(169, 49152)), 0u);
}

struct CheckBoxCase {
    const char* item;
    // A function rather than a member pointer, because some flags fill a whole field and others
    // are a single bit of a mask.
    std::function<bool(const BrushDef::BrushDefinition&)> flag;
    int parameter;
};

TEST_F(ShapeSliderCommands, ACheckBoxCommandFlipsItsFlagAndRecordsIt) {
    const CheckBoxCase cases[] = {
        {"Toggle Oil Dirty Mode", [](const BrushDef::BrushDefinition& b) { return b.oil_dirty_mode != 0; }, 177},
        {"Toggle Use Clone Color 2", [](const BrushDef::BrushDefinition& b) { return b.clone_sample != 0; }, 18},
        {"Toggle Expression Size Invert", [](const BrushDef::BrushDefinition& b) { return (b.behavior_flags & 0x8) != 0; },
         85},
        {"Toggle Impasto Negative Depth", [](const BrushDef::BrushDefinition& b) { return (b.z_drawing_mask & 0x8) != 0; },
         122},
        {"Toggle Spread Bristles", [](const BrushDef::BrushDefinition& b) { return b.pressure_radius != 0; }, 38},
    };
    for (const CheckBoxCase& c : cases) {
        // Both states are sent, so at least one of them changes the flag whatever the brush
        // started with. The flag must end up equal to the box's state, not merely inverted.
        for (const bool on : {true, false}) {
            const int32_t flags_before = active_brush().bdef.behavior_flags;
            orvella_test::RecordingChannel recording;
            ValueControl box;
            box.on = on;
            function_dispatcher(c.item, &box, 0, 0);
            EXPECT_EQ(c.flag(active_brush().bdef), on) << c.item;
            EXPECT_EQ(occurrences(recording.bytes(), short_token(c.parameter, on ? 1 : 0)), 1u) << c.item;
            if (c.parameter == 85)
                EXPECT_EQ(active_brush().bdef.behavior_flags & ~0x8, flags_before & ~0x8) << "other bits kept";
        }
    }
}

struct PopupCase {
    const char* item;
    short chosen;
    std::function<int(const BrushDef::BrushDefinition&)> field;
    int stored;
    int parameter;
    // Needed where token and field differ: the ink type's item 1 is stored as 2 but recorded as 1.
    // The other rows leave it out and expect the stored value in the token.
    int recorded = -1; // -1: the stored value
};

// In these rows the stored value is the chosen item plus one. The limit depends on the popup: item
// 10 is accepted for the nozzle rank and stored as 11, while the expression size refuses the same
// item in the next test.
TEST_F(ShapeSliderCommands, APopupCommandStoresTheChosenItem) {
    const PopupCase cases[] = {
        {"Set Expression Size", 2, [](const BrushDef::BrushDefinition& b) { return int(b.radius_animator); }, 3, 19},
        {"Set Nozzle Rank 2", 10, [](const BrushDef::BrushDefinition& b) { return int(b.rank2_animator); }, 11, 53},
        {"Set Impasto Draw To", 1, [](const BrushDef::BrushDefinition& b) { return b.z_drawing_mask & 3; }, 2, 119},
        {"Set Impasto Depth Method", 0, [](const BrushDef::BrushDefinition& b) { return int(b.z_drawing_type); }, 1, 120},
        // the ink type's item is its stored value - 1, which its token carries
        {"Set Brush Liquid Ink Type", 1, [](const BrushDef::BrushDefinition& b) { return int(b.liquid_ink_type); }, 2, 133, 1},
        // through the liquid ink panel's expression list
        {"Set Expression Volume", 2, [](const BrushDef::BrushDefinition& b) { return int(b.volume_animator); }, 3, 135},
    };
    for (const PopupCase& c : cases) {
        orvella_test::RecordingChannel recording;
        ValueControl popup;
        popup.item = c.chosen;
        function_dispatcher(c.item, &popup, 0, 0);
        EXPECT_EQ(c.field(active_brush().bdef), c.stored) << c.item;
        const int recorded = c.recorded >= 0 ? c.recorded : c.stored;
        EXPECT_EQ(occurrences(recording.bytes(), short_token(c.parameter, int16_t(recorded))), 1u) << c.item;
    }
}

TEST_F(ShapeSliderCommands, AnItemOutsideAnExpressionPopupChangesNothing) {
    // Kept for comparison, so the test does not depend on which controller the fixture's brush
    // starts with.
    const int8_t before = active_brush().bdef.radius_animator;
    orvella_test::RecordingChannel recording;
    ValueControl popup;
    popup.item = 10; // stored 11: beyond the controllers 1 to 10
    function_dispatcher("Set Expression Size", &popup, 0, 0);
    EXPECT_EQ(active_brush().bdef.radius_animator, before);
    EXPECT_EQ(occurrences(recording.bytes(), short_token(19, 11)), 0u);
}

} // namespace
} // namespace brush_control_commands_test
