// The stroke attributes palette: which of its controls can be used, the
// amounts recorded in 16.16, a refresh from a variant that runs only the
// handlers of the values that changed, and the switch turned off.
#include "brushpanels/stroke_attributes.h"

#include "../brushparams/brushparams_fixture.h"
#include "brushdef/brush_definition.h"
#include "brush/engine/engine_context.h"
#include "brushpanels/brush_control_commands.h"
#include "brushpanels/well_controls.h"
#include "../commands/quiet_palette_object.h"
#include "commands/palette_dispatch.h"
#include "support/session_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushpanels_test {
namespace {

using Zantiq::Orvella::BrushPanels::BrushDynamicSettingsPalette;

// Counts the requests for the two previews instead of drawing them. The fixture registers it as
// the brush controls, so the palette's handlers reach it.
class StrokeAttributesSpy : public IBrushControls {
public:
    void invalidate_brush_preview() override { ++dabPreviews; }
    void update_variant_preview() override { ++previews; }
    int dabPreviews = 0, previews = 0;
};

bool stroke_bytes_contain(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& part) {
    // The part must appear as one unbroken run, but may start anywhere in the recording; tokens
    // before and after it don't matter.
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// The parameter-change tokens: a long value (type 5) and a short one (type 6).
std::vector<unsigned char> LongToken(short parameter, int32_t v) {
    // All numbers are written high byte first: type, parameter, the length of the whole token (12
    // bytes) and the value. Parameter 209 with 32768 gives 00 05 00 D1, 00 00 00 0C, 00 00 80 00.
    return {0x00, 0x05, uint8_t(parameter >> 8), uint8_t(parameter), 0x00, 0x00, 0x00, 0x0C,
            uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
// Stops before the length and the value, so a search for it finds the parameter whatever value was
// recorded. That is what a check for absence needs.
std::vector<unsigned char> ParameterHeader(short type, short parameter) {
    return {0x00, uint8_t(type), uint8_t(parameter >> 8), uint8_t(parameter)};
}

class StrokeAttributes : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        well_controls_init();
        palette().Update();
        // Zeroed last, so previews requested while the palette is being set up don't count in the
        // test.
        spy = StrokeAttributesSpy{};
    }
    void TearDown() override {
        well_controls_detach();
        BrushParamsTest::TearDown();
        // The palette is a single instance that outlives the fixture. Updating it after the base
        // teardown lets it take the brush as that teardown leaves it.
        palette().Update();
    }
    static BrushDynamicSettingsPalette& palette() { return BrushDynamicSettingsPalette::instance(); }
    StrokeAttributesSpy spy;
    // Declared after the spy, so it is destroyed first and the slot never outlasts the object it
    // points to.
    orvella_test::ScopedSlot<Registered<IBrushControls>> slot{&spy};
};

TEST_F(StrokeAttributes, TheSwitchEnablesTheAmountsAndTheAngleExpressionTheDirection) {
    const struct {
        int8_t animator;
        bool on, amounts, direction;
    } cases[] = {{3, true, true, true}, {4, true, true, false}, {3, false, false, false}, {1, false, false, false}};
    for (const auto& c : cases) {
        active_brush().bdef.opacity_animator = c.animator;
        // Setting the opposite first makes the next call a real change, whatever the row before
        // left behind. The expression is written straight into the brush, so this change is also
        // what makes the palette work out its states again.
        BrushDynamicSettingsPalette::SetUseStrokeAttributes(!c.on);
        BrushDynamicSettingsPalette::SetUseStrokeAttributes(c.on);
        EXPECT_EQ(active_brush().bdef.use_stroke_attributes, c.on ? 1 : 0);
        EXPECT_EQ(palette().strokeAttributesEnabled().getValue(), c.amounts) << int(c.animator) << c.on;
        EXPECT_EQ(palette().opacityDirectionEnabled().getValue(), c.direction) << int(c.animator) << c.on;
    }
}

// The opacity expression chosen in its popup: the direction applies under
// the angle expression (item 2, stored 3) only.
TEST_F(StrokeAttributes, TheOpacityExpressionPopupSwitchesTheDirectionState) {
    // Reports that it holds a short and hands out the item, which the test sets before each
    // dispatch.
    class Popup : public orvella_test::QuietPaletteObject<> {
    public:
        bool HasShort() override { return true; }
        short GetShort() override { return item; }
        short item = 0;
    } popup;
    // The command is reached by its name below, so the commands must be attached first.
    attach_brush_control_commands();
    active_brush().bdef.opacity_animator = 1;
    BrushDynamicSettingsPalette::SetUseStrokeAttributes(true);
    ASSERT_FALSE(palette().opacityDirectionEnabled().getValue());
    // Goes on, off and on again, so the state has to follow the popup in both directions. Item 2
    // is stored as 3, the angle expression; item 3 is stored as 4, which has no direction.
    for (const auto& [item, direction] : {std::pair{2, true}, std::pair{3, false}, std::pair{2, true}}) {
        popup.item = short(item);
        function_dispatcher("Set Expression Opacity", &popup, 0, 0);
        EXPECT_EQ(active_brush().bdef.opacity_animator, item + 1);
        EXPECT_EQ(palette().opacityDirectionEnabled().getValue(), direction) << item;
    }
}

TEST_F(StrokeAttributes, AmountsAreRecordedIn16Dot16AndOnlyWhenTheyChange) {
    palette().EnableUseStrokeAttributes(true);
    EXPECT_TRUE(palette().useStrokeAttributesEnabled().getValue());
    // Done before the recording starts, so the repeat inside it is no change and a token for 0.25
    // would be an error.
    BrushDynamicSettingsPalette::SetStrokeOpacity(0.25f);
    std::vector<unsigned char> bytes;
    {
        orvella_test::RecordingChannel recording;
        BrushDynamicSettingsPalette::SetStrokeOpacity(0.25f); // what it holds
        // The enable, the first amount and the repeat have together requested one preview by now.
        EXPECT_EQ(spy.previews, 1);
        BrushDynamicSettingsPalette::SetStrokeOpacity(0.5f);
        BrushDynamicSettingsPalette::SetDabOpacity(0.75f);
        bytes = recording.bytes();
    }
    EXPECT_FLOAT_EQ(active_brush().bdef.stroke_opacity, 0.5f);
    EXPECT_FLOAT_EQ(active_brush().bdef.dab_opacity, 0.75f);
    // Amounts are multiplied by 65536: 0.5 gives 32768 for parameter 209, and 0.75 gives 49152 for
    // 210 below. The 0.25 that must be absent would be 16384.
    EXPECT_TRUE(stroke_bytes_contain(bytes, LongToken(209, 32768)));
    EXPECT_FALSE(stroke_bytes_contain(bytes, LongToken(209, 16384))) << "the unchanged value is not recorded";
    EXPECT_TRUE(stroke_bytes_contain(bytes, LongToken(210, 49152)));
    EXPECT_EQ(spy.dabPreviews, 1) << "only the dab amount redraws the dab preview";
}

TEST_F(StrokeAttributes, AChosenVariantRunsOnlyTheHandlersOfWhatChanged) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    // These fields are written past the palette, as a variant would replace them. The first update
    // takes them in, so hardness is the only difference left for the second.
    b.use_stroke_attributes = 1;
    b.stroke_opacity = 0.5f;
    b.dab_opacity = 0.5f;
    b.hardness = 0.5f;
    palette().Update();
    b.hardness = 0.25f;
    // Drops the previews that the first update may have requested.
    spy = StrokeAttributesSpy{};
    std::vector<unsigned char> bytes;
    {
        orvella_test::RecordingChannel recording;
        palette().Update();
        bytes = recording.bytes();
    }
    EXPECT_FLOAT_EQ(palette().hardness().getValue(), 0.25f);
    EXPECT_TRUE(stroke_bytes_contain(bytes, LongToken(211, 16384)));
    // Only the headers are searched for, so a token for either opacity fails the test whatever its
    // value.
    for (short other : {209, 210})
        EXPECT_FALSE(stroke_bytes_contain(bytes, ParameterHeader(5, other))) << other;
    // 207 is the switch itself, recorded as a short. It was already on, so the update must not
    // record it again.
    EXPECT_FALSE(stroke_bytes_contain(bytes, ParameterHeader(6, 207)));
    EXPECT_EQ(spy.dabPreviews, 1);
    EXPECT_EQ(spy.previews, 1);
}

TEST_F(StrokeAttributes, TurningTheSwitchOffRecordsOnlyWhenItWasOn) {
    const struct {
        bool was_on;
        bool recorded;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        // Set before the channel opens, so the token for this step can't be mistaken for the one
        // under test.
        BrushDynamicSettingsPalette::SetUseStrokeAttributes(c.was_on);
        std::vector<unsigned char> bytes;
        {
            orvella_test::RecordingChannel recording;
            palette().EnableUseStrokeAttributes(false);
            BrushDynamicSettingsPalette::SetUseStrokeAttributes(false);
            bytes = recording.bytes();
        }
        EXPECT_EQ(active_brush().bdef.use_stroke_attributes, 0);
        EXPECT_FALSE(palette().useStrokeAttributesEnabled().getValue());
        // A whole short token: type 6, parameter 0x00CF, which is 207, a length of 10 bytes and
        // the value 0 for off.
        EXPECT_EQ(stroke_bytes_contain(bytes, {0x00, 0x06, 0x00, 0xCF, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00}),
                  c.recorded)
            << c.was_on;
    }
}

} // namespace
} // namespace brushpanels_test
