/*
 * Checks sampling through a document's stack of layers, and the two-by-two neighbourhood fetch and
 * interpolation beneath it. The composited samplers combine the canvas with its visible children,
 * and the below-floater form stops under the layer it is given. Hidden flags and layer bounds are
 * changed between samples, and the next sample must reflect them at once. The later tests need
 * plain pictures or bare words alone.
 */
#include "resample/composited.h"
#include "resample/pixel_loads.h"

#include "resample_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

constexpr int kUnit = 0x10000;
constexpr int kCentre = 0x8000;

// The red layer has top byte 0 and hides the canvas completely, so each answer tells whether the
// layer was counted.
TEST_F(SamplingTest, CompositedSamplesTakeVisibleLayersUpToTheFloater) {
    Picture::canvas* c = Document(4, 4, 0x00202020u);
    Picture::layer* l = Layer(c, 0x00FF0000u);
    const int x = kUnit + kCentre, y = kUnit + kCentre;
    EXPECT_EQ(pb_get_tmap_composited(c, x, y), 0x00FF0000u);
    EXPECT_EQ(pb_get_tmap_composited_below_floater(c, l, x, y), 0x00202020u);
    short out[3] = {};
    pb_get_tmap_color_composited(c, x, y, out);
    EXPECT_EQ(out[0], 255 * 16);
    EXPECT_EQ(out[1], 0);
    l->flags |= Picture::kCruiserHidden;
    EXPECT_EQ(pb_get_tmap_composited(c, x, y), 0x00202020u);
    l->flags &= ~uint32_t(Picture::kCruiserHidden);
    // Outside the layer's bounds only the canvas counts.
    l->bounds = Rect{0, 0, 1, 1};
    EXPECT_EQ(pb_get_tmap_composited(c, 3 * kUnit + kCentre, 3 * kUnit + kCentre), 0x00202020u);
    EXPECT_EQ(pb_get_tmap_composited(nullptr, 0, 0), 0u);
}

// The members of a hidden group take no part, whether the floater is above
// the group or inside it.
TEST_F(SamplingTest, CompositedSamplesLeaveOutHiddenGroups) {
    Picture::canvas* c = Document(4, 4, 0x00202020u);
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    group->flags |= Picture::kCruiserHidden;
    // Appended before the layer called above, so the group lies beneath it and falls within the
    // below-floater sample.
    append_cruiser(&c->children, group);
    Picture::layer* inside = Picture::make_picture_scrap(c->height, c->width, 0x00FF0000u, false);
    ASSERT_NE(inside, nullptr);
    inside->opacity = 0xFFFF;
    inside->bounds = Rect{0, 0, c->height, c->width};
    append_cruiser(&group->children, inside);
    Picture::layer* above = Layer(c, 0x000000FFu);
    const int x = kUnit + kCentre, y = kUnit + kCentre;
    EXPECT_EQ(pb_get_tmap_composited_below_floater(c, above, x, y), 0x00202020u);
    EXPECT_EQ(pb_get_tmap_composited(c, x, y), 0x000000FFu);
    group->flags &= ~uint32_t(Picture::kCruiserHidden);
    EXPECT_EQ(pb_get_tmap_composited_below_floater(c, above, x, y), 0x00FF0000u);
    // Taken off the group's list first, so that the list holds no pointer to the layer once it is
    // disposed of.
    Utility::remqueue(&inside->link);
    dispose_cruiser(inside);
}

TEST_F(SamplingTest, NeighbourhoodsClampToTheBoundsGiven) {
    std::vector<unsigned int> words;
    // Word i is column i % 4, row i / 4, so 5 is column 1, row 1.
    for (int i = 0; i < 16; ++i) words.push_back(unsigned(i));
    Picture::picture* p = Picture(4, 4, words);
    unsigned int top[2] = {99, 99}, bottom[2] = {99, 99};
    // Starts at 1 so that the 0 expected below proves the fraction was written.
    unsigned short fx = 1, fy = 1;
    pb_get_tmap_neighborhood(p, kPlaneImage, 0, 0, top, bottom, &fx, &fy, nullptr, 0);
    EXPECT_EQ(top[0], 0u);
    EXPECT_EQ(bottom[1], 5u);
    EXPECT_EQ(fx, 0);
    // Leaves columns 1 and 2 and the same rows, a single neighbourhood. Near and far positions
    // therefore return the same words and differ in the fraction: 0 at one end, 32767 at the
    // other.
    FixRect inner{kUnit, kUnit, 3 * kUnit, 3 * kUnit};
    pb_get_tmap_neighborhood(p, kPlaneImage, 0, 0, top, bottom, &fx, &fy, &inner, 0);
    EXPECT_EQ(top[0], 5u);
    EXPECT_EQ(bottom[1], 10u);
    pb_get_tmap_neighborhood(p, kPlaneImage, 50 * kUnit, 50 * kUnit, top, bottom, &fx, &fy, &inner, 0);
    EXPECT_EQ(top[0], 5u); // the last pair inside the bounds
    EXPECT_EQ(fx, 32767);
    // A plane the picture lacks leaves the rows alone.
    top[0] = 77;
    pb_get_tmap_neighborhood(p, kPlaneDepth, 0, 0, top, bottom, &fx, &fy, nullptr, 0);
    EXPECT_EQ(top[0], 77u);
}

// 16384 of 32768 is one half, and 127.5 floors to 0x7F in all four bytes, with no carry between
// them. The fractional form keeps seven more bits, so the same half is exact.
TEST(Neighbourhood, InterpolationsFloorEveryStep) {
    unsigned int top[2] = {0x00000000u, 0xFFFFFFFFu};
    unsigned int bottom[2] = {0x00000000u, 0xFFFFFFFFu};
    EXPECT_EQ(interpolate_neighborhood(top, bottom, 16384, 0), 0x7F7F7F7Fu);
    int red = 0, green = 0, blue = 0;
    interpolate_neighborhood_frac(top, bottom, 16384, 0, &red, &green, &blue);
    EXPECT_EQ(red, 16320); // 255 * 128 / 2
    EXPECT_EQ(blue, 16320);
    // Falling from 255 to 0 must give the same half as rising, which a floor on a negative
    // difference could upset.
    unsigned int falling_top[2] = {0x00FF0000u, 0x00000000u};
    unsigned int falling_bottom[2] = {0x00FF0000u, 0x00000000u};
    interpolate_neighborhood_frac(falling_top, falling_bottom, 16384, 0, &red, &green, &blue);
    EXPECT_EQ(red, 16320);
    EXPECT_EQ(green, 0);
}

} // namespace
