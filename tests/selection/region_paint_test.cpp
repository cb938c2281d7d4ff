// Painting a found region into a document: the plain, feathered, cel and
// outside-rectangle fills, their undo, a fill that cannot start, and the
// bucket's choice of search and painter for a click.
#include "selection/region_paint.h"

#include "selection/bucket_fill.h"

#include "selection_fixture.h"

#include "picture/picture_create.h"

#include "picture/undo.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace region_paint_test {

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

// The searches take a SearchControl; this one keeps the base behaviour unchanged.
class Quiet : public SearchControl {};

// A 13 x 5 picture of one colour, held in memory.
class Pixels13 : public RegionSource {
public:
    // A width that is not a multiple of 8 leaves three spare bits in the second byte of each bit
    // row, which the growing test looks at.
    int width() const override { return 13; }
    int height() const override { return 5; }
    uint32_t value(int, int) override { return 0x00112233u; }
};

class RegionPaint : public SelectionTest {
protected:
    // Zeroes the search's bits and marks the region of like colour around (x, y).
    static void ColourSearchFrom(SeedSearch& s, int x, int y) {
        // The bits are zeroed first so that no earlier region remains. A failed ASSERT returns
        // from this helper only, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        ASSERT_TRUE(s.zerobitset());
        Quiet q;
        ASSERT_EQ(s.colour_search(x, y, q), SearchResult::complete);
    }
    static uint32_t At(Picture::picture* p, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        return v;
    }
    static void Put(Picture::picture* p, int x, int y, uint32_t v) {
        EXPECT_TRUE(tile_store::put_row(p->pixel_db.get(), y, x, 1, &v));
    }
    // A 16 x 12 canvas, every pixel `ground`, with a box of `box` at
    // columns 4..9, rows 3..7 (selection byte 255 everywhere).
    Picture::canvas* Boxed(uint32_t ground, uint32_t box) {
        Picture::canvas* c = Document(12, 16);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) Put(c, x, y, (x >= 4 && x < 10 && y >= 3 && y < 8) ? box : ground);
        return c;
    }
};

class FailingSource : public FillSource {
public:
    bool start(const Rect&) override { return false; }
    void get(int, int, int count, uint32_t* out) override { std::fill(out, out + count, 0u); }
};

TEST_F(RegionPaint, PlainFillPaintsTheRegionKeepsTransparencyAndUndoes) {
    Picture::canvas* c = Boxed(0xFF000000u, 0xFF204060u);
    const std::vector<unsigned int> before = Pixels(c);
    PictureRegionSource src(c, LayerReading::as_stored);
    SeedSearch s(src, MatchSettings{MatchType::exact});
    ASSERT_NO_FATAL_FAILURE(ColourSearchFrom(s, 5, 5));
    // The 0xAA in the source's top byte must not reach the picture: painted pixels keep their
    // 0xFF.
    ColourSource colour(0xAA112233u);
    RegionFill fill{c, c, &colour};
    ASSERT_TRUE(fillbitset(s, fill));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool in = x >= 4 && x < 10 && y >= 3 && y < 8;
            EXPECT_EQ(At(c, x, y), in ? 0xFF112233u : 0xFF000000u) << x << "," << y;
        }
    ASSERT_NE(newest_undo_entry(c), nullptr);
    Picture::undo(false);
    EXPECT_EQ(Pixels(c), before);
}

TEST_F(RegionPaint, AFillThatCannotStartPaintsNothingAndLeavesNoUndo) {
    Picture::canvas* c = Boxed(0xFF000000u, 0xFF204060u);
    const std::vector<unsigned int> before = Pixels(c);
    PictureRegionSource src(c, LayerReading::as_stored);
    SeedSearch s(src, MatchSettings{MatchType::exact});
    ASSERT_NO_FATAL_FAILURE(ColourSearchFrom(s, 5, 5));
    FailingSource failing;
    RegionFill fill{c, c, &failing};
    // The region is already found, so a false comes from the source's refusal. The four painters
    // can share one search, as none of them gets to paint.
    EXPECT_FALSE(fillbitset(s, fill));
    EXPECT_FALSE(cel_fillbitset(s, fill));
    EXPECT_FALSE(feather_fillbitset(s, fill));
    EXPECT_FALSE(filloutsideselection(s, fill, Rect{0, 0, 1, 1}));
    EXPECT_EQ(Pixels(c), before);
    EXPECT_EQ(newest_undo_entry(c), nullptr);
}

TEST_F(RegionPaint, FeatherCoverageFollowsDistanceToleranceAndEdges) {
    struct Case {
        int d, tolerance, feather;
        bool edge;
        int coverage;
    };
    // Coverage runs up to 256. Past the feather band it is 256 - ((d - tolerance) x 256) / (256 -
    // tolerance) in whole numbers: distance 31 with tolerance 20 gives 256 - 2816 / 236 = 256 - 11
    // = 245. Even at distance 255 the ramp leaves 2, not 0.
    const Case cases[] = {
        {25, 20, 10, false, 128}, // 256 - (5 x 256) / 10
        {20, 20, 10, false, 256}, {0, 20, 10, false, 256},
        {31, 20, 10, false, 245}, // past tolerance + feather: the edge ramp
        {40, 20, 0, true, 256 - (20 * 256) / 236},
        {10, 20, 0, true, 256}, // an edge pixel within the tolerance keeps all
        {255, 20, 0, true, 2},  {200, 0, 0, true, 56},
    };
    for (const Case& c : cases)
        EXPECT_EQ(feather_coverage(c.d, c.tolerance, c.feather, c.edge), c.coverage)
            << c.d << " " << c.tolerance << " " << c.feather << " " << c.edge;
    EXPECT_EQ(fill_luminance(0x00FF0000u), 77u);
    EXPECT_EQ(fill_luminance(0x00FFFFFFu), 255u);
}

TEST_F(RegionPaint, AntialiasBlendsTheRingAndLeavesFarColours) {
    // Box 0x404040; left of it a near colour (distance 30), elsewhere black
    // (distance 64). Tolerance 20: the ring takes 256 - (10 x 256) / 236 of
    // the near colour and 256 - (44 x 256) / 236 of black.
    Picture::canvas* c = Boxed(0xFF000000u, 0xFF404040u);
    for (int y = 3; y < 8; ++y) Put(c, 3, y, 0xFF5E5E5Eu);
    PictureRegionSource src(c, LayerReading::as_stored);
    SeedSearch s(src, MatchSettings{MatchType::tolerance, 20, 0, 0});
    ASSERT_NO_FATAL_FAILURE(ColourSearchFrom(s, 6, 5));
    ASSERT_FALSE(s.bits().test(3, 5));
    ColourSource white(0x00FFFFFFu);
    RegionFill fill{c, c, &white, true};
    ASSERT_TRUE(feather_fillbitset(s, fill));
    // a is out of 256, so 256 gives pure white and 0 the old value. The near colour has a = 246
    // and gives (246 x 255 + 10 x 94) >> 8 = 248; black has a = 209 and gives 208.
    auto mixed = [](int a, unsigned o) {
        const unsigned v = (unsigned(a) * 255u + unsigned(256 - a) * o) >> 8;
        return 0xFF000000u | v << 16 | v << 8 | v;
    };
    const int aNear = 256 - (10 * 256) / 236, aFar = 256 - (44 * 256) / 236;
    EXPECT_EQ(At(c, 3, 5), mixed(aNear, 0x5E)); // ring, near colour
    EXPECT_EQ(At(c, 10, 5), mixed(aFar, 0));    // ring, black
    EXPECT_EQ(At(c, 6, 5), 0xFFFFFFFFu);        // inside: full
    EXPECT_EQ(At(c, 4, 5), 0xFFFFFFFFu);        // region edge within tolerance: full
    EXPECT_EQ(At(c, 2, 5), 0xFF000000u);        // beyond the ring
    EXPECT_EQ(At(c, 3, 2), 0xFF000000u);        // diagonal: not in the 4-neighbour ring
}

TEST_F(RegionPaint, GrowingStaysInsideTheLimitAndThePicture) {
    Pixels13 p;
    SeedSearch s(p, MatchSettings{MatchType::exact});
    ASSERT_TRUE(s.zerobitset());
    // The limit admits columns 2 to 12. The picture has one colour throughout, so only the limit
    // and the picture's edges can hold the region back.
    s.set_limit(Rect{0, 2, 5, 13});
    Quiet q;
    ASSERT_EQ(s.colour_search(12, 0, q), SearchResult::complete);
    ASSERT_TRUE(grow_bitset_area(s));
    const Rect& t = s.bits().totrect;
    EXPECT_GE(t.top, 0);
    EXPECT_LE(t.right, 13);
    for (int y = 0; y < 5; ++y) {
        // Columns 8 to 15 share the second byte of a row, leftmost in the highest bit, so 0x07
        // picks columns 13 to 15, which the picture does not have.
        EXPECT_EQ(s.bits().row(y)[1] & 0x07, 0) << "beyond the width, row " << y;
        EXPECT_FALSE(s.bits().test(1, y)) << "left of the limit, row " << y;
    }
    EXPECT_TRUE(s.bits().test(10, 1)); // the ring below the seed row's run
}

TEST_F(RegionPaint, CelFillDarkensWhereTheLineIs) {
    Picture::canvas* c = Document(4, 8);
    // Top bytes: paper 255, half line 128 at column 3; the boundary at 5.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) Put(c, x, y, x == 5 ? 0x10000000u : x == 3 ? 0x80000000u : 0xFF000000u);
    PictureRegionSource src(c, LayerReading::as_stored);
    // The last setting is the threshold on the top byte: the half line at 128 passes 100 and is
    // painted, while the boundary at 16 stops the search.
    SeedSearch s(src, MatchSettings{MatchType::cel, 0, 0, 100});
    ASSERT_TRUE(s.zerobitset());
    Quiet q;
    ASSERT_EQ(s.seed_fill_search(0, 0, q), SearchResult::complete);
    ColourSource colour(0x00C86432u);
    RegionFill fill{c, c, &colour};
    ASSERT_TRUE(cel_fillbitset(s, fill));
    // 257 stretches m to 16 bits. For 0xC8 and 128 the result is (200 x 128 x 257) >> 16 = 100. At
    // m = 255 the formula would give 199, so the full paper pixel is compared with the unscaled
    // colour instead.
    auto scaled = [](unsigned ch, unsigned m) { return (ch * m * 257u) >> 16; };
    EXPECT_EQ(At(c, 0, 1), 0xFFC86432u); // the canvas keeps its selection byte
    EXPECT_EQ(At(c, 3, 1), 0x80000000u | scaled(0xC8, 128) << 16 | scaled(0x64, 128) << 8 | scaled(0x32, 128));
    EXPECT_EQ(At(c, 5, 1), 0x10000000u);
    // Column 6 is paper like column 0, but the boundary crosses every row, so the search cannot
    // get round it.
    EXPECT_EQ(At(c, 6, 1), 0xFF000000u);
}

TEST_F(RegionPaint, OutsideARectangleKeepsTheRectangle) {
    Picture::canvas* c = Boxed(0xFF000000u, 0xFF000000u);
    PictureRegionSource src(c, LayerReading::as_stored);
    SeedSearch s(src, MatchSettings{MatchType::exact});
    ASSERT_TRUE(s.zerobitset());
    // Only totrect is set, with no bit marked. The painter goes by this rectangle less the inner
    // one and not by the bits, which leaves a frame within rows 1 to 9 and columns 2 to 13.
    s.bits().totrect = Rect{1, 2, 10, 14};
    ColourSource colour(0x00ABCDEFu);
    RegionFill fill{c, c, &colour};
    const Rect inner{3, 4, 8, 10};
    ASSERT_TRUE(filloutsideselection(s, fill, inner));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inTot = y >= 1 && y < 10 && x >= 2 && x < 14;
            const bool inInner = y >= 3 && y < 8 && x >= 4 && x < 10;
            EXPECT_EQ(At(c, x, y), inTot && !inInner ? 0xFFABCDEFu : 0xFF000000u) << x << "," << y;
        }
}

} // namespace region_paint_test

namespace bucket_fill_test {

using namespace Zantiq::Orvella::Selection;
using namespace region_paint_test;

TEST_F(RegionPaint, BucketClickChoosesTheSearchAndThePainter) {
    struct Case {
        const char* name;
        BucketSettings settings;
        uint32_t boxPixel; // what a box pixel becomes
        BucketResult result;
    };
    BucketSettings exact;
    exact.fill_tolerance = 0;
    exact.fill_antialias = false;
    BucketSettings locked = exact;
    locked.do_lockout = true;
    // The box pixels have 0xFF on top and this colour has 0, yet they must match: the top byte
    // plays no part in the lock-out.
    locked.lockout_pix = 0x00204060u;
    BucketSettings cel = exact;
    cel.layer_to_fill = 1;
    // This threshold is on a 16-bit scale, where 100 x 257 = 25700 corresponds to the byte 100.
    cel.mask_threshold = 100 * 257;
    const Case cases[] = {
        {"exact colour fill", exact, 0xFF112233u, BucketResult::filled},
        {"lock-out colour", locked, 0xFF204060u, BucketResult::locked_out},
        {"cel fill over paper", cel, 0xFF112233u, BucketResult::filled},
    };
    for (const Case& k : cases) {
        // One picture suits the three cases: the box differs from the ground in colour, and its
        // top byte is 255 against 0, on either side of the cel threshold. A new canvas for each
        // case keeps earlier fills out of the undo check.
        Picture::canvas* c = Boxed(0x00000000u, 0xFF204060u);
        ColourSource colour(0x00112233u);
        Quiet q;
        EXPECT_EQ(bucket_region_fill(c, c, 5, 5, k.settings, colour, q), k.result) << k.name;
        EXPECT_EQ(At(c, 6, 6), k.boxPixel) << k.name;
        EXPECT_EQ(At(c, 1, 1), 0x00000000u) << k.name;
        EXPECT_EQ(newest_undo_entry(c) != nullptr, k.result == BucketResult::filled) << k.name;
    }
    // A failing source: nothing painted, no undo entry.
    Picture::canvas* c = Boxed(0x00000000u, 0xFF204060u);
    FailingSource failing;
    Quiet q;
    // A source's refusal has its own result, distinct from the lock-out, though both leave the
    // picture and the undo alone.
    EXPECT_EQ(bucket_region_fill(c, c, 5, 5, exact, failing, q), BucketResult::not_started);
    EXPECT_EQ(At(c, 6, 6), 0xFF204060u);
    EXPECT_EQ(newest_undo_entry(c), nullptr);
}

TEST_F(RegionPaint, BucketOnAClearLayerPixelFillsByTransparency) {
    Picture::canvas* c = Boxed(0xFF000000u, 0xFF000000u);
    Picture::layer* l = Picture::make_picture_scrap(c->height, c->width, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    l->bounds = Rect{0, 0, c->height, c->width};
    // The box gets top byte 0, opaque on a layer. The click at 0, 0 lands on a clear pixel, so the
    // fill spreads over the clear pixels around the box to the far corner.
    for (int y = 3; y < 8; ++y)
        for (int x = 4; x < 10; ++x) Put(l, x, y, 0x00FF0000u);
    BucketSettings exact;
    exact.fill_tolerance = 0;
    exact.fill_antialias = false;
    ColourSource colour(0x00112233u);
    Quiet q;
    EXPECT_EQ(bucket_region_fill(c, l, 0, 0, exact, colour, q), BucketResult::filled);
    EXPECT_EQ(At(l, 0, 0), 0x00112233u); // clear pixels become the colour, opaque
    EXPECT_EQ(At(l, 15, 11), 0x00112233u);
    EXPECT_EQ(At(l, 6, 5), 0x00FF0000u); // the opaque box is not matched
    dispose_picture_scrap(l);
}

} // namespace bucket_fill_test
