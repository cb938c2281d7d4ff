// Which background a brush's sample stroke is painted on, and the cache of
// the last six finished previews.
#include "brushpanels/stroke_preview.h"

#include <gtest/gtest.h>

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "platform/image/image_buffer.h"

#include <cstring>
#include <functional>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace stroke_preview_backgrounds_test {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::BrushPanels;

// Impasto draw-to settings: colour and depth, depth only, erasing depth.
void ColourAndDepth(BrushDef::BrushDefinition& d) { d.z_drawing_mask = 3; }
// 2 is the depth bit alone; the 3 used for colour and depth adds the low bit.
void DepthOnly(BrushDef::BrushDefinition& d) { d.z_drawing_mask = 2; }
// Has the same mask as depth only, so the drawing type is what tells the two apart.
void ErasingDepth(BrushDef::BrushDefinition& d) {
    d.z_drawing_mask = 2;
    d.z_drawing_type = 2;
}
// Stores the name with its length in the first byte and no terminator, so it must fit the field
// and be no longer than 255. The rules want the whole name: "Comb Brush" finds its ground, while
// the same name without its last letter falls back to 1.
void Identifier(BrushDef::BrushDefinition& d, const char* name) {
    d.identifier[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(d.identifier + 1, name, std::strlen(name));
}

// A row changes only what it is about, starting from the plain brush, and names the ground number
// that must come out.
struct Case {
    const char* what;
    std::function<void(BrushDef::BrushDefinition&)> set;
    int expected;
};

// Fixes the fields that the rows depend on, so a row's result doesn't hang on what the engine's
// start brush holds. With full resat and no bleed this brush gets ground 1.
BrushDef::BrushDefinition Plain() {
    BrushDef::BrushDefinition d = Brush::engine_start_brush();
    d.dab_type = 0;
    d.stroke_type = 0;
    d.pen_type = 1;
    d.z_drawing_mask = 0;
    d.clone_sample = 0;
    d.resat = 1.0f;
    d.bleed = 0.0f;
    return d;
}

// Some settings outrank little resat: a cloning brush stays on 1 at 0.05, though 0.2 alone gives
// 7. Numbers with no rule of their own, such as dab types 53 and -3 or method 30, also end at 1
// and must not be used as an index unchecked.
TEST(StrokePreviewBackgrounds, RulesPickTheGroundTheBrushNeeds) {
    // Resat is looked at first, then bleed: 0.05 with 0.5 gives 7, and with 0.8 gives 23. Drawing
    // colour and depth turns these into 9 and 25. The float nearest to 0.26 is about 0.25999999,
    // so it is below a limit held as a double; a limit held as a float would make them equal and
    // change the ground. The float for 0.59 is also a little low, so it doesn't exceed its limit.
    const Case cases[] = {
        {"plain", [](BrushDef::BrushDefinition&) {}, 1},
        {"little resat picks up paint", [](BrushDef::BrushDefinition& d) { d.resat = 0.2f; }, 7},
        {"little resat, much bleed smears from the left", [](BrushDef::BrushDefinition& d) { d.resat = 0.05f; d.bleed = 0.8f; }, 23},
        {"little resat, some bleed", [](BrushDef::BrushDefinition& d) { d.resat = 0.05f; d.bleed = 0.5f; }, 7},
        {"stored 0.26 counts as below 0.26", [](BrushDef::BrushDefinition& d) { d.resat = 0.26f; }, 7},
        {"stored 0.59 bleed is not above 0.59", [](BrushDef::BrushDefinition& d) { d.resat = 0.05f; d.bleed = 0.59f; }, 7},
        {"impasto", [](BrushDef::BrushDefinition& d) { ColourAndDepth(d); }, 1},
        {"impasto, little resat", [](BrushDef::BrushDefinition& d) { ColourAndDepth(d); d.resat = 0.2f; }, 9},
        {"impasto smearing", [](BrushDef::BrushDefinition& d) { ColourAndDepth(d); d.resat = 0.05f; d.bleed = 0.8f; }, 25},
        {"impasto, some bleed", [](BrushDef::BrushDefinition& d) { ColourAndDepth(d); d.resat = 0.05f; d.bleed = 0.5f; }, 9},
        {"cloning", [](BrushDef::BrushDefinition& d) { d.clone_sample = 1; d.resat = 0.05f; }, 1},
        {"layer merge", [](BrushDef::BrushDefinition& d) { d.use_stroke_attributes = 1; d.merge_mode = 3; }, 13},
        {"merge mode 8 is no layer merge", [](BrushDef::BrushDefinition& d) { d.use_stroke_attributes = 1; d.merge_mode = 8; }, 1},
        {"method 16 masks", [](BrushDef::BrushDefinition& d) { d.pen_type = 16; }, 2},
        {"method 16 erasing depth", [](BrushDef::BrushDefinition& d) { d.pen_type = 16; ErasingDepth(d); }, 40},
        {"method 16 depth only", [](BrushDef::BrushDefinition& d) { d.pen_type = 16; DepthOnly(d); }, 11},
        {"gel method", [](BrushDef::BrushDefinition& d) { d.pen_type = 3; }, 4},
        {"gel, little resat", [](BrushDef::BrushDefinition& d) { d.pen_type = 3; d.resat = 0.2f; }, 15},
        {"gel impasto erasing", [](BrushDef::BrushDefinition& d) { d.pen_type = 3; ColourAndDepth(d); d.z_drawing_type = 2; }, 48},
        {"method 23", [](BrushDef::BrushDefinition& d) { d.pen_type = 23; }, 41},
        {"watercolour method", [](BrushDef::BrushDefinition& d) { d.pen_type = 25; }, 6},
        {"method 17 impasto", [](BrushDef::BrushDefinition& d) { d.pen_type = 17; ColourAndDepth(d); }, 9},
        {"unused method 30", [](BrushDef::BrushDefinition& d) { d.pen_type = 30; }, 1},
        {"eraser dab", [](BrushDef::BrushDefinition& d) { d.dab_type = 6; }, 41},
        {"eraser dab, depth only", [](BrushDef::BrushDefinition& d) { d.dab_type = 6; DepthOnly(d); }, 47},
        {"bleed-only dab, much bleed", [](BrushDef::BrushDefinition& d) { d.dab_type = 15; d.bleed = 0.95f; }, 23},
        {"bleed-only dab, some bleed", [](BrushDef::BrushDefinition& d) { d.dab_type = 15; d.bleed = 0.6f; }, 7},
        {"bleed-only dab, little bleed", [](BrushDef::BrushDefinition& d) { d.dab_type = 15; d.bleed = 0.4f; }, 1},
        {"oil, dry", [](BrushDef::BrushDefinition& d) { d.dab_type = 32; d.oil_load = 0.0f; }, 27},
        {"oil, loaded", [](BrushDef::BrushDefinition& d) { d.dab_type = 32; d.oil_load = 0.5f; }, 13},
        {"oil impasto, dry", [](BrushDef::BrushDefinition& d) { d.dab_type = 32; d.oil_load = 0.0f; ColourAndDepth(d); }, 31},
        {"liquid ink resist", [](BrushDef::BrushDefinition& d) { d.dab_type = 20; d.liquid_ink_type = 7; }, 49},
        {"liquid ink softening", [](BrushDef::BrushDefinition& d) { d.dab_type = 21; d.liquid_ink_type = 4; }, 22},
        {"liquid ink", [](BrushDef::BrushDefinition& d) { d.dab_type = 20; d.liquid_ink_type = 1; }, 5},
        {"watercolour dab", [](BrushDef::BrushDefinition& d) { d.dab_type = 26; }, 6},
        {"particles glowing", [](BrushDef::BrushDefinition& d) { d.dab_type = 37; d.particle_use_glow = 1; }, 36},
        {"unknown dab type", [](BrushDef::BrushDefinition& d) { d.dab_type = 53; }, 1},
        {"negative dab type", [](BrushDef::BrushDefinition& d) { d.dab_type = -3; }, 1},
        {"plug-in comb", [](BrushDef::BrushDefinition& d) { d.stroke_type = 10; Identifier(d, "XQZ WQK Comb Brush"); }, 7},
        {"plug-in glow", [](BrushDef::BrushDefinition& d) { d.pen_type = 101; Identifier(d, "XQZ VKJ Glow Brush"); }, 36},
        {"plug-in twirl", [](BrushDef::BrushDefinition& d) { d.stroke_type = 10; Identifier(d, "XQZ WQK Left Twirl Brush"); }, 51},
        {"plug-in unknown", [](BrushDef::BrushDefinition& d) { d.stroke_type = 10; Identifier(d, "XQZ WQK Comb Brus"); }, 1},
        {"image hose stroke", [](BrushDef::BrushDefinition& d) { d.stroke_type = 3; }, 1},
    };
    for (const Case& c : cases) {
        // A new brush for each row, so no setting carries over into the next.
        BrushDef::BrushDefinition d = Plain();
        c.set(d);
        // Selection 0 forces nothing and leaves the choice to the rules.
        EXPECT_EQ(StrokePreview::RequirementsFor(d, 0), c.expected) << c.what;
    }
}

TEST(StrokePreviewBackgrounds, ThePreviewModeListForcesAGroundByItsLowByte) {
    BrushDef::BrushDefinition d = Plain();
    // Makes the rules answer 7, so a forced 5 can't be confused with their own choice.
    d.resat = 0.2f;
    // 5 + 256 is 0x105, whose low byte is still 5. By the same reckoning 256 has low byte 0 and -1
    // has 255, so neither of those forces a ground.
    for (long selected : {5L, 5L + 256L}) EXPECT_EQ(StrokePreview::RequirementsFor(d, selected), 5);
    // Low byte 0, above 127, or no selection: the rules decide.
    for (long selected : {0L, 256L, 200L, -1L}) EXPECT_EQ(StrokePreview::RequirementsFor(d, selected), 7) << selected;
}

// The word serves as a label: reading one pixel back tells which stored picture was returned.
Platform::ImageBuffer Solid(unsigned int word) {
    Platform::ImageBuffer image;
    image.makeSolidPicture(4, 2, word);
    return image;
}

// Brushes made here differ in radius alone, which is enough to make them separate entries in the
// cache.
BrushDef::BrushDefinition WithRadius(float radius) {
    BrushDef::BrushDefinition d = Plain();
    d.radius = radius;
    return d;
}

// The sample stroke's colours: a mid grey over an orange.
constexpr SampleColours kGrey{0x7E7E7E, 0xF1A710};

TEST(StrokePreviewCache, KeepsTheSixStoredLastAndRefreshesOnAStoreNotALookup) {
    // The cache is shared by the whole program, so the test empties it before it counts and again
    // when it ends.
    StrokePreview::forget_cached_previews();
    // Seven stores go into six places, so 1 is dropped and 2 to 7 remain.
    for (int i = 1; i <= 7; ++i) StrokePreview::cache_preview(WithRadius(float(i)), kGrey, Solid(unsigned(i)));
    EXPECT_EQ(StrokePreview::cached_previews(), 6u);
    // 99 is the label of no stored picture, so a miss that wrote to the buffer would show.
    Platform::ImageBuffer out = Solid(99);
    EXPECT_FALSE(StrokePreview::output_cached_preview(WithRadius(1), kGrey, out));
    EXPECT_EQ(out.getSinglePixel(0, 0), 99u); // a miss leaves the buffer
    ASSERT_TRUE(StrokePreview::output_cached_preview(WithRadius(2), kGrey, out));
    // Reads the far corner of the 4 by 2 picture, so the whole of it has to have arrived.
    EXPECT_EQ(out.getSinglePixel(3, 1), 2u);
    // The lookup did not refresh 2: storing 1 again drops it, the oldest.
    StrokePreview::cache_preview(WithRadius(1), kGrey, Solid(11));
    // The order from oldest to newest is now 3, 4, 5, 6, 7, 1. Had the lookup counted as use, 3
    // would have gone instead of 2.
    EXPECT_FALSE(StrokePreview::output_cached_preview(WithRadius(2), kGrey, out));
    // Storing a stored definition again replaces its picture and keeps it.
    StrokePreview::cache_preview(WithRadius(3), kGrey, Solid(33));
    // Storing 3 again moved it behind 1, so 4 is now the oldest and makes way for 8. If 3 had kept
    // its place, it would be lost here.
    StrokePreview::cache_preview(WithRadius(8), kGrey, Solid(8));
    ASSERT_TRUE(StrokePreview::output_cached_preview(WithRadius(3), kGrey, out));
    EXPECT_EQ(out.getSinglePixel(0, 0), 33u);
    // Storing 3 again replaced its entry and didn't add a second one, so the count stays at the
    // limit.
    EXPECT_EQ(StrokePreview::cached_previews(), 6u);
    // Within the definitions' tolerance a definition is the stored one.
    ASSERT_TRUE(StrokePreview::output_cached_preview(WithRadius(8.000005f), kGrey, out));
    StrokePreview::forget_cached_previews();
}

// A preview is painted in the current colours: the same brush in another
// main or background colour is another preview.
TEST(StrokePreviewCache, ThePicturesOfOtherColoursAreOtherPictures) {
    StrokePreview::forget_cached_previews();
    // Red and blue differ only in the first colour, and red over black differs from red only in
    // the second, so each half of the pair is tested by itself.
    const SampleColours red{0xC83C28, 0xFFFFFF}, blue{0x1E3CAA, 0xFFFFFF}, redOverBlack{0xC83C28, 0};
    StrokePreview::cache_preview(WithRadius(4), red, Solid(1));
    StrokePreview::cache_preview(WithRadius(4), blue, Solid(2));
    EXPECT_EQ(StrokePreview::cached_previews(), 2u);
    Platform::ImageBuffer out = Solid(99);
    ASSERT_TRUE(StrokePreview::output_cached_preview(WithRadius(4), red, out));
    EXPECT_EQ(out.getSinglePixel(0, 0), 1u);
    ASSERT_TRUE(StrokePreview::output_cached_preview(WithRadius(4), blue, out));
    EXPECT_EQ(out.getSinglePixel(0, 0), 2u);
    // The brush and its main colour are both in the cache, but not with this background, so the
    // lookup must miss.
    EXPECT_FALSE(StrokePreview::output_cached_preview(WithRadius(4), redOverBlack, out));
    EXPECT_FALSE(StrokePreview::output_cached_preview(WithRadius(4), kGrey, out));
    // Still the blue picture: neither miss touched the buffer.
    EXPECT_EQ(out.getSinglePixel(0, 0), 2u);
    StrokePreview::forget_cached_previews();
}

} // namespace stroke_preview_backgrounds_test
