// The Fill, Custom Tile, Woodcut and Depth of Field argument records: their
// defaults, the Custom Tile sizes read as whole numbers (truncated, never
// rounded), the Woodcut effect's ranges, and each Woodcut record's own copy
// of the default colour options.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "effects/fill/fill_tile_arguments.h"
#include "effects/woodcut_depth_arguments.h"

namespace argument_records_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;

TEST(ArgumentRecords, FillAndDepthOfFieldDefaults) {
    const Fx::FillEffectArguments fill;
    EXPECT_EQ(fill.fillSource, 0);
    EXPECT_EQ(fill.amount, 1.0f);
    EXPECT_EQ(fill.colour, 0u);
    // The record is passed as its base type and must come back at the same address, so the lookup
    // returns the caller's own object and not a copy.
    EXPECT_EQ(Fx::FillEffectArguments::of(static_cast<const Fx::IEffectArguments*>(&fill)), &fill);

    const Fx::DepthOfFieldArguments depth;
    EXPECT_EQ(depth.maximum, 20.0f);
    EXPECT_EQ(depth.minimum, 1.0f);
    EXPECT_EQ(depth.usingSource, 2);
    // Copying is ruled out through type traits, so a record that became copyable would show up as
    // a failed expectation while this file still compiles.
    EXPECT_FALSE(std::is_copy_constructible_v<Fx::DepthOfFieldArguments>);
    EXPECT_FALSE(std::is_copy_assignable_v<Fx::WoodcutArguments>);
}

TEST(ArgumentRecords, CustomTileSizesAreTruncatedTowardZero) {
    const Fx::CustomTileEffectArguments tile;
    EXPECT_EQ(tile.usingSource, 8);
    EXPECT_EQ(tile.angle, 0.0f);
    EXPECT_TRUE(tile.useGrout);
    EXPECT_EQ(tile.groutColour, 0u);
    EXPECT_EQ(tile.getBrickWidthAsInt(), 12);
    EXPECT_EQ(tile.getBrickHeightAsInt(), 6);
    EXPECT_EQ(tile.getScaleAsInt(), 10);
    EXPECT_EQ(tile.getBlurRadiusAsInt(), 2);
    EXPECT_EQ(tile.getBlurPassesAsInt(), 2);
    EXPECT_EQ(tile.getThresholdAsInt(), 128);
    EXPECT_EQ(tile.getGroutThiknessAsInt(), 1);

    // The rows separate truncation from its neighbours: 12.9 gives 12 where rounding gives 13, and
    // -7.99 gives -7 where both rounding and floor give -8. A plain cast of 3e10 or of a NaN to
    // int32_t is undefined in C++, so the getters have to pin values beyond the range to the
    // nearest limit and turn a NaN into 0.
    const struct {
        float value;
        int32_t whole;
    } cases[] = {
        {12.9f, 12},
        {-0.5f, 0},
        {-7.99f, -7},
        {3e10f, std::numeric_limits<int32_t>::max()},
        {-3e10f, std::numeric_limits<int32_t>::min()},
        {std::nanf(""), 0},
    };
    for (const auto& c : cases) {
        Fx::CustomTileEffectArguments t;
        t.brickWidth = t.brickHeight = t.scale = t.blurRadius = t.blurPasses = t.threshold = t.groutThickness = c.value;
        SCOPED_TRACE(c.value);
        // The braced list compiles only while all the getters in it return one and the same type.
        for (int32_t got : {t.getBrickWidthAsInt(), t.getBrickHeightAsInt(), t.getScaleAsInt(), t.getBlurRadiusAsInt(),
                            t.getBlurPassesAsInt(), t.getThresholdAsInt(), t.getGroutThiknessAsInt()})
            EXPECT_EQ(got, c.whole);
    }
}

TEST(ArgumentRecords, WoodcutDefaultsPassTheEffectsRangesAndEdgesOutsideDoNot) {
    Fx::WoodcutArguments defaults;
    EXPECT_TRUE(defaults.outputBlack);
    EXPECT_TRUE(defaults.outputColor);
    EXPECT_EQ(defaults.colorOptions, L"1");
    EXPECT_EQ(defaults.blackEdge, 40.0f);
    EXPECT_EQ(defaults.erosionTime, 4.0f);
    EXPECT_EQ(defaults.erosionEdge, 2.0f);
    EXPECT_EQ(defaults.heaviness, 0.5f);
    EXPECT_EQ(defaults.numberOfColors, 16.0f);
    EXPECT_EQ(defaults.colorEdge, 3.0f);
    // The cases below each change one field of a default record, so a refusal there can be blamed
    // on that field only because the untouched defaults pass here.
    EXPECT_TRUE(Fx::woodcut_arguments_valid(defaults));

    const float nan = std::nanf("");
    // Limits are probed from both sides where it matters: 1 and 256 colours pass, 0 and 257 do
    // not. A NaN compares false with everything, so a check written as "below the least or above
    // the most" would let it through; the two NaN rows hold the check to refusing it.
    const struct {
        const char* what;
        float Fx::WoodcutArguments::*field;
        float value;
        bool valid;
    } cases[] = {
        {"no colours", &Fx::WoodcutArguments::numberOfColors, 0.0f, false},
        {"one colour", &Fx::WoodcutArguments::numberOfColors, 1.0f, true},
        {"a full table", &Fx::WoodcutArguments::numberOfColors, 256.0f, true},
        {"past the table", &Fx::WoodcutArguments::numberOfColors, 257.0f, false},
        {"heaviness 1.5", &Fx::WoodcutArguments::heaviness, 1.5f, false},
        {"heaviness 1", &Fx::WoodcutArguments::heaviness, 1.0f, true},
        {"heaviness not a number", &Fx::WoodcutArguments::heaviness, nan, false},
        {"erosion time 0", &Fx::WoodcutArguments::erosionTime, 0.0f, true},
        {"erosion time 21", &Fx::WoodcutArguments::erosionTime, 21.0f, false},
        {"black edge 0.5", &Fx::WoodcutArguments::blackEdge, 0.5f, false},
        {"erosion edge 101", &Fx::WoodcutArguments::erosionEdge, 101.0f, false},
        {"colour edge 100", &Fx::WoodcutArguments::colorEdge, 100.0f, true},
        {"colour edge not a number", &Fx::WoodcutArguments::colorEdge, nan, false},
    };
    for (const auto& c : cases) {
        Fx::WoodcutArguments a;
        // Member access binds tighter than .*, so this reads as a.*(c.field) and needs no
        // brackets.
        a.*c.field = c.value;
        EXPECT_EQ(Fx::woodcut_arguments_valid(a), c.valid) << c.what;
    }
}

TEST(ArgumentRecords, EachWoodcutRecordStartsFromTheDefaultTextWhateverAnEarlierOneDid) {
    Fx::WoodcutArguments first;
    // The character is overwritten in place, not by assigning a new string, so text shared between
    // records would change for all of them.
    first.colorOptions[0] = L'0';
    // Built only after the write above, otherwise a changed default could not reach it.
    const Fx::WoodcutArguments second;
    EXPECT_EQ(second.colorOptions, L"1");
    EXPECT_EQ(Fx::woodcut_default_colour_options(), L"1");
    EXPECT_EQ(first.colorOptions, L"0");
}

} // namespace
} // namespace argument_records_test
