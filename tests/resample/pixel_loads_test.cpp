/*
 * These tests drive the pixel loads and saves over small pictures whose words are known
 * beforehand, from a single point up through averages to whole layer stacks. A point first goes
 * through the coordinate rule, which clamps or wraps it, and then the chosen plane is read or
 * written. The averages gather a cross of five such pixels, and the composite loads merge the
 * canvas with its layers or a group's members. In the colour words the top byte runs backwards:
 * 0x00 is opaque and 0xFF is clear.
 */
#include "resample/pixel_loads.h"

#include "picture/paint_surface.h"
#include "support/test_support.h"

#include "resample_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

// A word that names its own position.
unsigned int PositionWord(int x, int y) {
    // x fills the low byte and y the next, so (3, 4) gives 0x00AA0403 and words stay distinct up
    // to 256 pixels a side. The fixed third byte keeps even (0, 0) from looking like a load that
    // returned zero.
    return unsigned(x) | unsigned(y) << 8 | 0x00AA0000u;
}

// Rows come one after another, the order the fixture's Picture expects; height is the first
// argument in both.
std::vector<unsigned int> PositionWords(int height, int width) {
    std::vector<unsigned int> words;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) words.push_back(PositionWord(x, y));
    return words;
}

// One point before and after the coordinate rule, with the pattern settings that apply to it.
struct CoordCase {
    bool pattern;
    int type;
    int offset;
    int h, v;
    int want_h, want_v;
};

// Type 1 wraps each axis alone: 45 mod 20 is 5, and -11 lands on 9 in a height of 10. Type 2 also
// moves h by the offset for each tile row crossed, so v = -1 turns h = 0 into -5, which wraps to
// 15. Type 3 moves v for each tile column crossed; as 5 is half the height, both directions land
// on 5.
TEST_F(SamplingTest, CoordinateRuleClampsPlainPicturesAndWrapsPatterns) {
    // A 20 x 10 picture.
    const CoordCase cases[] = {
        {false, 0, 0, -5, -5, 0, 0},
        {false, 0, 0, 23, 0, 19, 0},
        {false, 0, 0, 7, 40, 7, 9},
        {true, 1, 0, -1, 10, 19, 0},
        {true, 1, 0, 45, -11, 5, 9},
        {true, 2, 5, 0, -1, 15, 9},   // the row of tiles above is shifted left
        {true, 2, 5, 0, 10, 5, 0},
        {true, 3, 5, -1, 0, 19, 5},
        {true, 3, 5, 20, 0, 0, 5},
        {true, 7, 0, 33, -2, 33, -2}, // unknown type: left as given
    };
    Picture::picture* p = Picture(10, 20);
    for (const CoordCase& c : cases) {
        // The cases share one picture, so all three settings are written each time and nothing
        // carries over from the case before.
        p->is_pattern = c.pattern;
        p->pattern_type = int16_t(c.type);
        p->pattern_shift = int16_t(c.offset);
        int h = c.h, v = c.v;
        // The rule changes its arguments in place, hence the copies; the originals are still
        // needed for the failure messages.
        Resample::wrap_coord(*p, h, v);
        EXPECT_EQ(h, c.want_h) << c.h << "," << c.v << " type " << c.type;
        EXPECT_EQ(v, c.want_v) << c.h << "," << c.v << " type " << c.type;
    }
}

TEST_F(SamplingTest, PointLoadsReadTheWrappedWordAndMissingPlanesReadZero) {
    Picture::picture* p = Picture(10, 20, PositionWords(10, 20));
    EXPECT_EQ(load_pixel(p, 3, 4), PositionWord(3, 4));
    EXPECT_EQ(load_pixel(p, -5, -5), PositionWord(0, 0));
    EXPECT_EQ(load_pixel(p, 23, 0), PositionWord(19, 0));
    // The same picture now wraps: (0, -1) lies one tile row up, so h becomes -5 and then 15, and v
    // becomes 9.
    p->is_pattern = true;
    p->pattern_type = 2;
    p->pattern_shift = 5;
    EXPECT_EQ(load_pixel(p, 0, -1), PositionWord(15, 9));
    // Masks, the canvas under a layer, unknown kinds and absent planes.
    for (int kind : {int(kPlaneMask), int(kPlaneUnderCanvas), 9, int(kPlaneWater), int(kPlaneDepth)})
        EXPECT_EQ(load_pixel_layer(p, kind, 1, 1), 0u) << kind;
    EXPECT_EQ(load_pixel(nullptr, 0, 0), 0u);
    // Only the low byte of the kind counts.
    EXPECT_EQ(load_pixel_layer(p, 0x100, 3, 4), PositionWord(3, 4));
}

TEST_F(SamplingTest, WetPlaneReadsClearWhereNoPaintLiesExceptForPlugins) {
    Picture::picture* p = Picture(8, 8);
    EXPECT_EQ(load_pixel_layer(p, kPlaneWet, 1, 1), 0u); // no wet plane at all
    // A new wet plane is all zeros in store. The ordinary load turns that into 0xFFFFFFFF, clear,
    // while the plugin load hands out the bare 0.
    ASSERT_TRUE(Picture::picture_database::new_database(p->wet_db, p, 8, 8, 0, RIP::tile_data_pixels, true, 0, 0));
    EXPECT_EQ(load_pixel_layer(p, kPlaneWet, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(load_pixel_layer_plugin(p, kPlaneWet, 1, 1), 0u);
    save_pixel_layer(p, kPlaneWet, 2, 3, 0x12345678u);
    EXPECT_EQ(load_pixel_layer(p, kPlaneWet, 2, 3), 0x12345678u);
}

TEST_F(SamplingTest, SavesWriteTheClampedPixelAndNothingForMasks) {
    Picture::picture* p = Picture(6, 6);
    // The picture is plain, so (9, -3) is clamped to (5, 0) and the word lands there instead of
    // being dropped.
    save_pixel(p, 9, -3, 0x01020304u);
    EXPECT_EQ(Word(p, 5, 0), 0x01020304u);
    // Neither kind may fall through to the image plane, so (1, 1) keeps its initial 0.
    save_pixel_layer(p, kPlaneMask, 1, 1, 0xFFFFFFFFu);
    save_pixel_layer(p, kPlaneUnderCanvas, 1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Word(p, 1, 1), 0u);
    save_pixel(nullptr, 0, 0, 1); // nothing to write into
}

// A surface whose row writes fail, counting them as the stroke's losses.
class PointSaveUnwritableSurface : public Picture::IPaintSurface {
public:
    // Nothing is stored; the failure is noted and returned, so the count depends only on the saves
    // reaching this surface.
    Picture::pixel_status write_row(RIP::IPictureDatabase*, int, int, int, const uint32_t*) override {
        note_failure(Picture::pixel_status::unwritable);
        return Picture::pixel_status::unwritable;
    }
};

// A point save that cannot be written is counted as the stroke's loss, so
// the stroke is known to have lost paint.
TEST_F(SamplingTest, UnwrittenPointSavesCountAsTheStrokesLosses) {
    Picture::picture* p = Picture(6, 6);
    PointSaveUnwritableSurface unwritable;
    orvella_test::ScopedSlot<Picture::PaintSurface> failing(&unwritable);
    unwritable.begin_stroke();
    // One save goes straight to the picture and one through the image plane. Each ends in a single
    // failed row write, which makes the count 2.
    save_pixel(p, 2, 2, 0x01020304u);
    save_pixel_layer(p, kPlaneImage, 2, 3, 0x12345678u);
    EXPECT_EQ(unwritable.stroke_losses().failed_writes, 2u);
}

// Radii are 16.16 fixed point, so 0x18000 is 1.5 pixels. Below that the centre word comes back
// whole; from there on the reach is half the radius, rounded, and the averaged word has a zero top
// byte. At (3, 5) a reach of 1 stops at column 4 and sees only black, while a reach of 2 finds the
// white pixel.
TEST_F(SamplingTest, AveragesTakeTheCrossFromOneAndAHalfPixels) {
    // A white pixel at (5, 5) in black; the cross reaches 1 or 2 pixels.
    std::vector<unsigned int> words(100, 0x7F000000u);
    words[5 * 10 + 5] = 0x7FFFFFFFu;
    Picture::picture* p = Picture(10, 10, words);
    struct Case {
        int radius, h, v;
        unsigned int want;
    } cases[] = {
        {0x17FFF, 5, 5, 0x7FFFFFFFu}, // single pixel, top byte kept
        {0x18000, 5, 5, 0x00333333u}, // (255 + 3) / 5 = 51
        {0x18000, 4, 5, 0x00333333u}, // reach 1: the right neighbour is white
        {0x18000, 3, 5, 0x00000000u},
        {0x30000, 3, 5, 0x00333333u}, // half of 3 pixels rounds up to 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(load_averaged_pixel(p, short(c.h), short(c.v), c.radius), c.want) << c.radius;
}

TEST_F(SamplingTest, DepthAverageTruncatesTheLowHalves) {
    Picture::picture* p = Picture(5, 5);
    EXPECT_EQ(load_averaged_pixel_depth(p, 2, 2, 0x20000), 0); // no depth plane
    ASSERT_TRUE(Picture::picture_database::new_database(p->depth_db, p, 5, 5, 0, RIP::tile_data_pixels, true, 0, 0));
    // The high half is set only here, to tell the two paths apart: a radius of one pixel returns
    // the whole word as a signed number, while the average adds the low halves alone.
    save_pixel_layer(p, kPlaneDepth, 2, 2, 0xFFFF0009u);
    save_pixel_layer(p, kPlaneDepth, 3, 2, 0x00000005u);
    EXPECT_EQ(load_averaged_pixel_depth(p, 2, 2, 0x10000), int32_t(0xFFFF0009u));
    EXPECT_EQ(load_averaged_pixel_depth(p, 2, 2, 0x20000), 2); // (9 + 5) / 5
}

// Each pixel's colour counts by its opacity, so the clear green around an opaque red adds nothing.
// The result's top byte is 255 less the smallest opacity met, which is why one clear neighbour
// makes it 0xFF. A radius of 0 still averages five pixels here, unlike the plain average.
TEST_F(SamplingTest, OpacityWeightedAverageCarriesTheLeastOpacity) {
    struct Case {
        unsigned int centre, around;
        int radius;
        unsigned int want;
        float min_alpha;
    } cases[] = {
        {0xFF123456u, 0xFF000000u, 0, 0xFF000000u, 0.0f},       // all clear
        {0x00FF0000u, 0xFF00FF00u, 0, 0xFFFF0000u, 0.0f},       // only the centre counts
        {0x00FF0000u, 0x0000FF00u, 0, 0x0033CC00u, 1.0f},       // all opaque: (255 / 5, 4 * 255 / 5)
        {0x80FF0000u, 0x00FF0000u, 0x38000, 0x80FF0000u, 127.0f / 255.0f}, // top byte 255 - 127
    };
    for (const Case& c : cases) {
        std::vector<unsigned int> words(81, c.around);
        words[4 * 9 + 4] = c.centre;
        Picture::picture* p = Picture(9, 9, words);
        // No opacity can be negative, so a call that never sets the value fails the check below.
        float min_alpha = -1.0f;
        EXPECT_EQ(load_averaged_pixel_alpha_pickup_min_alpha(p, 4, 4, c.radius, min_alpha), c.want);
        EXPECT_NEAR(min_alpha, c.min_alpha, 1e-6f);
        EXPECT_EQ(load_averaged_pixel_alpha(p, 4, 4, c.radius), c.want);
    }
}

TEST_F(SamplingTest, AlphaCrossReachesTwoPixelsFromThreeAndAHalf) {
    // Opaque red two pixels left of the centre, clear elsewhere.
    std::vector<unsigned int> words(81, 0xFF000000u);
    // This is (2, 4), inside a reach of 2 from (4, 4) but outside a reach of 1. Once reached, it
    // alone has weight and gives its red, while the clear pixels still hold the top byte at 0xFF.
    words[4 * 9 + 2] = 0x00FF0000u;
    Picture::picture* p = Picture(9, 9, words);
    EXPECT_EQ(load_averaged_pixel_alpha(p, 4, 4, 0x38000), 0xFFFF0000u);
    EXPECT_EQ(load_averaged_pixel_alpha(p, 4, 4, 0x20000), 0xFF000000u);
}

// The 0x7F top byte survives only while the canvas has no children; once a layer is merged the
// result is an opaque word.
TEST_F(SamplingTest, CompositeKeepsTheCanvasWordOnlyWithoutLayers) {
    Picture::canvas* c = Document(8, 8, 0x7F102030u);
    EXPECT_EQ(load_pixel_composited(c, 3, 3), 0x7F102030u);
    Layer(c, 0x00405060u);
    EXPECT_EQ(load_pixel_composited(c, 3, 3), 0x00405060u);
    EXPECT_EQ(load_averaged_pixel_composited(c, 3, 3, 0x20000), 0x00405060u);
    EXPECT_EQ(load_pixel_composited(nullptr, 0, 0), 0u);
}

TEST_F(SamplingTest, BelowAFloaterOnlyTheLayersUnderItCount) {
    Picture::canvas* c = Document(8, 8, 0x7F102030u);
    Picture::layer* bottom = Layer(c, 0x00405060u);
    Picture::layer* top = Layer(c, 0x00A0B0C0u);
    // Unlike the load without layers, this one clears the canvas's top byte even when nothing lies
    // between. With a null floater, further down, the whole stack counts and the top layer shows.
    EXPECT_EQ(load_pixel_composited_below_floater(c, bottom, 3, 3), 0x00102030u); // the canvas alone
    EXPECT_EQ(load_pixel_composited_below_floater(c, top, 3, 3), 0x00405060u);
    EXPECT_EQ(load_pixel_composited_below_floater(c, nullptr, 3, 3), 0x00A0B0C0u);
    // Positions outside the canvas are brought to its edge first.
    EXPECT_EQ(load_pixel_composited_below_floater(c, top, -4, 40), 0x00405060u);
    bottom->flags |= Picture::kCruiserHidden;
    EXPECT_EQ(load_pixel_composited_below_floater(c, top, 3, 3), 0x00102030u);
    EXPECT_EQ(load_pixel_composited_below_floater(nullptr, top, 3, 3), 0u);
}

} // namespace

namespace {

// The pixel below a layer is the layers model's composite below it: the
// members of a hidden group do not show.
TEST_F(SamplingTest, BelowAFloaterAHiddenGroupHidesItsMembers) {
    Picture::canvas* c = Document(8, 8, 0x7F102030u);
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    group->flags |= Picture::kCruiserHidden;
    append_cruiser(&c->children, group);
    // Made directly because the fixture's Layer would append it to the canvas instead of the
    // group.
    Picture::layer* inside = Picture::make_picture_scrap(c->height, c->width, 0x00405060u, false);
    ASSERT_NE(inside, nullptr);
    inside->opacity = 0xFFFF;
    inside->bounds = Rect{0, 0, c->height, c->width};
    append_cruiser(&group->children, inside);
    Picture::layer* top = Layer(c, 0x00A0B0C0u);
    EXPECT_EQ(load_pixel_composited_below_floater(c, top, 3, 3), 0x00102030u);
    group->flags &= ~Picture::kCruiserHidden;
    EXPECT_EQ(load_pixel_composited_below_floater(c, top, 3, 3), 0x00405060u);
    // Unlinking comes first so that the group's list does not point at freed memory when TearDown
    // disposes the group.
    Utility::remqueue(&inside->link);
    dispose_cruiser(inside);
}

TEST_F(SamplingTest, GroupCompositesTakeTheMembersAloneOverClearWhite) {
    Picture::canvas* c = Document(8, 8, 0x00102030u);
    Picture::cruiser_group group;
    group.kind = Picture::kCruiserGroup;
    // The group lives on the stack, so its list head must be set up by hand before a load walks
    // it.
    initqueue(&group.children);
    EXPECT_EQ(load_pixel_composited_group(&group, 1, 1), 0xFFFFFFFFu); // empty
    // One opaque member over the canvas's rows 2.. and columns 3..5.
    Picture::layer* member = Picture::make_picture_scrap(6, 3, 0x00A0B0C0u, false);
    ASSERT_NE(member, nullptr);
    member->kind = Picture::kCruiserImage;
    member->opacity = 0xFFFF;
    member->h = 3;
    member->v = 2;
    member->bounds = Rect{2, 3, 8, 6};
    append_cruiser(&group.children, member);
    group.h = 2; // group point (1, 1) is canvas point (3, 2)
    group.v = 1;
    EXPECT_EQ(load_pixel_composited_group(&group, 1, 1), 0x00A0B0C0u);
    // Group point (0, 1) is canvas point (2, 2), one column short of the member. A group with
    // members gives opaque white there, even when the member is hidden; only an empty or null
    // group gives 0xFFFFFFFF.
    EXPECT_EQ(load_pixel_composited_group(&group, 0, 1), 0x00FFFFFFu); // left of the member
    member->flags |= Picture::kCruiserHidden;
    EXPECT_EQ(load_pixel_composited_group(&group, 1, 1), 0x00FFFFFFu);
    // The member must leave the list before it is disposed, since the group itself outlives it
    // until the end of the test.
    Utility::remqueue(&member->link);
    dispose_picture_scrap(member);
    EXPECT_EQ(load_pixel_composited_group(nullptr, 0, 0), 0xFFFFFFFFu);
    (void)c;
}

TEST_F(SamplingTest, OneLayerOverPaperShowsThePaperWhereItIsClear) {
    Picture::canvas* c = Document(4, 4, 0x00FFFFFFu);
    c->paper_color = 0x00112233u;
    Picture::layer* l = Layer(c, 0xFF00FF00u); // clear, hidden green
    // The canvas's own white must not show either: a clear layer pixel, or no layer at all, gives
    // the paper colour.
    EXPECT_EQ(load_pixel_with_paper(c, l, 1, 1), 0x00112233u);
    save_pixel(l, 1, 1, 0x00FF0000u);   // opaque red
    EXPECT_EQ(load_pixel_with_paper(c, l, 1, 1), 0x00FF0000u);
    EXPECT_EQ(load_pixel_with_paper(c, nullptr, 1, 1), 0x00112233u);
}

} // namespace
