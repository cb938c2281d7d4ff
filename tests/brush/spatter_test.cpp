// Spatter drops (particles and single pixels into colour, pigment and
// wetness buffers) and the spatter brushes that throw them along a stroke:
// drop counts, where drops land, streaks and liquid-ink drops through their
// slots, the selection, repeatable random streams and the brushes' look.
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "brush/media/spatter_brush.h"
#include "brush/media/spatter_drops.h"
#include "spray_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// A tile of w x h pixels held by the test.
struct LocalTile {
    // pixels is initialised first because it is declared first, and pigment and wetness take their
    // length from it. The tile keeps raw pointers into the three vectors, so a copied LocalTile
    // would still paint into the buffers of the one it was copied from.
    LocalTile(int w, int h) : pixels(size_t(w) * size_t(h), 0x00FFFFFFu), pigment(pixels.size(), 0),
                              wetness(pixels.size(), 0.0f) {
        tile.pixels = pixels.data();
        tile.pigment = pigment.data();
        tile.wetness = wetness.data();
        tile.width = w;
        tile.height = h;
        // The stride counts pixels, not bytes, so the pixel in column x of row y is at y * w + x
        // in all three buffers.
        tile.stride = w;
        // The tile points at the active brush's state and definition, so what a test changes there
        // after building the tile is still seen by the next drop.
        tile.state = &active_brush().BSR;
        tile.brush = &active_brush().bdef;
    }
    std::vector<uint32_t> pixels, pigment;
    std::vector<float> wetness;
    spray_tile tile;
};

class SpatterTest : public SprayTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so that the brush and spray settings below are the ones
        // each case starts from.
        SprayTest::SetUp();
        active_brush().bdef.radius = 10.0f;
        active_brush().bdef.opacity = 1.0f;
        active_brush().bdef.profile = 6;
        active_brush().bdef.feature_size = 2.0f;
        spray_def.spread = 0.5f;
        // This is the number of drops per segment at full strength. The bound of 60 changed pixels
        // for a stroke of three segments rests on this 20 and on min_flow leaving it alone.
        spray_def.flow = 20.0f;
        spray_def.min_flow = 0.0f;
        // Absorption falls as the channel value rises: a channel of 0 absorbs 255 * 64 = 16320, a
        // channel of 255 absorbs 0. The largest entry still fits a 16-bit short.
        for (int i = 0; i < 256; ++i) absorption[size_t(i)] = int16_t(255 - i) * 64;
        // The brush state borrows this array, so the table has to live as long as the strokes of
        // the test; as a fixture member it does.
        active_brush().BSR.atab = absorption.data();
    }
    std::unique_ptr<CSpatterBrush> Make(CBrushType kind) {
        // The cast is unchecked: pass a kind for which Create builds a CSpatterBrush. The caller
        // owns the tool, which works with the fixture's globals, so a seed set there steers its
        // drops.
        return std::unique_ptr<CSpatterBrush>(static_cast<CSpatterBrush*>(CSpatterBrush::Create(kind, &globals)));
    }
    static void AddPlanes(Picture::picture* p) {
        // Gives the picture the four extra planes at its own size. A failed assertion leaves this
        // helper alone, not the calling test, which would carry on with planes missing.
        for (Picture::picture_database* db : {&p->water_db, &p->depth_db, &p->wet_db, &p->marker_db})
            ASSERT_TRUE(Picture::picture_database::new_database(*db, p, p->width, p->height, 0, RIP::tile_data_pixels, true,
                                                       0, 0) &&
                        db->valid());
    }
    std::array<short, 256> absorption{};
};

// ---- drops

TEST(SpatterDrops, RectanglesOfParticlesAndPixelsAreClippedToThePicture) {
    // The clipping needs no pixels, so a picture with just its width and height set is enough.
    Picture::picture p;
    p.width = 40;
    p.height = 30;
    struct Case {
        const char* name;
        bool particle;
        float x, y, size;
        bool empty;
        int left, top, right, bottom;
    };
    // Sizes are diameters: at x 10.5 with size 4 the disc spans 8.5 to 12.5, and the columns
    // inside it are 9 to 12, hence left 9 and an exclusive right of 13. Pixels round half up: -0.5
    // goes to column 0 and stays, while 39.5 goes to 40, one past the last column, and is dropped.
    const Case cases[] = {
        {"particle inside", true, 10.5f, 12.0f, 4.0f, false, 9, 10, 13, 14},
        {"particle straddling the left and top edges", true, 0.5f, 1.0f, 6.0f, false, 0, 0, 4, 4},
        {"particle straddling the right edge", true, 39.0f, 15.0f, 4.0f, false, 37, 13, 40, 17},
        {"particle wholly outside", true, -10.0f, 5.0f, 4.0f, true, 0, 0, 0, 0},
        {"pixel at -0.5 rounds to column 0", false, -0.5f, 3.2f, 0, false, 0, 3, 1, 4},
        {"pixel at width - 0.5 is dropped", false, 39.5f, 3.0f, 0, true, 0, 0, 0, 0},
        {"pixel just inside the right edge", false, 39.49f, 29.4f, 0, false, 39, 29, 40, 30},
        {"pixel above the picture", false, 5.0f, -0.6f, 0, true, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Utility::CRect r;
        if (k.particle)
            ParticleRect(&p, k.x, k.y, k.size, r);
        else
            PixelRect(&p, k.x, k.y, r);
        ASSERT_EQ(r.IsEmpty(), k.empty);
        // The edges of an empty rectangle are left open, so they are not compared.
        if (k.empty) continue;
        EXPECT_EQ(r.left, k.left);
        EXPECT_EQ(r.top, k.top);
        EXPECT_EQ(r.right, k.right);
        EXPECT_EQ(r.bottom, k.bottom);
    }
}

TEST(SpatterDrops, ParticleProfilesFallFromTheCentreToTheRim) {
    struct Case {
        int profile;
        float rho, r, weight;
    };
    // Profile 6 is the one whose rows show the radius at work: (1 - 0.9) * 4 gives 0.4, and (1 -
    // 0.2) * 4 = 3.2 is held at 1, which fits a soft rim about one pixel wide. Profile 2 falls in
    // a straight line, 1 - 0.5 = 0.5, and reaches 0 at the rim.
    const Case cases[] = {
        {1, 0.5f, 4, 0.75f},  {2, 0.5f, 4, 0.5f},  {2, 1.0f, 4, 0.0f},  {3, 0.25f, 4, 0.75f},
        {4, 0.5f, 4, 0.25f},  {6, 0.9f, 4, 0.4f},  {6, 0.2f, 4, 1.0f},  {5, 0.3f, 4, 0.3f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.profile);
        EXPECT_NEAR(spatter_particle_weight(k.profile, k.rho, k.r), k.weight, 1e-5f);
    }
}

TEST_F(SpatterTest, ParticlesPaintTheirDiscAndTinyOnesMayCoverNoPixel) {
    LocalTile t(32, 32);
    Utility::CRect changed;
    // The two flags choose the buffer: both false paints colours, the first true pigment, the
    // second true wetness. The size of 8 is a diameter, so the disc reaches from column 6 to
    // column 14.
    RenderParticle(t.tile, false, false, 10.0f, 10.0f, 0x00102030, 8.0f, 1.0f, 2, changed, false);
    EXPECT_EQ(changed.left, 6);
    EXPECT_EQ(changed.right, 14);
    EXPECT_EQ(t.pixels[10 * 32 + 10], 0x00102030u) << "full weight at the centre";
    EXPECT_EQ(t.pixels[10 * 32 + 6], 0x00FFFFFFu) << "the rim (rho 1) is left";
    // Column 8 is 2 pixels from the centre of a disc of radius 4, so rho is 0.5 and profile 2
    // gives half weight: a mix that equals neither the paper nor the drop's colour.
    EXPECT_NE(t.pixels[10 * 32 + 8], 0x00FFFFFFu);
    EXPECT_NE(t.pixels[10 * 32 + 8], 0x00102030u);

    // A particle smaller than a pixel whose one pixel lies beyond its rim:
    // its rectangle is reported though nothing is painted.
    LocalTile s(32, 32);
    // The pixel at 11, 11 is 0.2 away on each axis, about 0.28 in all, which is more than the
    // radius of 0.25. Callers may therefore get a rectangle that holds no changed pixel.
    RenderParticle(s.tile, false, false, 10.8f, 10.8f, 0x00102030, 0.5f, 1.0f, 2, changed, false);
    EXPECT_FALSE(changed.IsEmpty());
    EXPECT_EQ(s.pixels, LocalTile(32, 32).pixels);
}

TEST_F(SpatterTest, PigmentChannelsGainByAbsorptionAndStopAt1023WetnessGainsWater) {
    LocalTile t(16, 16);
    spray_def.wetness = 0.5f;
    // A pigment cell packs three 10-bit channels: blue in the low bits, green in the middle, red
    // on top. Red starts full at 1023 and green close to it, so a carry into a neighbouring
    // channel would show.
    t.pigment[5 * 16 + 5] = (1023u << 20) | (1000u << 10) | 3u;
    Utility::CRect changed;
    // Colour: blue 0 (absorption 16320), green 255 (0), red 128.
    const CPixel colour = 0x0080FF00;
    RenderParticle(t.tile, true, false, 5.0f, 5.0f, colour, 4.0f, 1.0f, 2, changed, false);
    RenderParticle(t.tile, false, true, 5.0f, 5.0f, colour, 4.0f, 1.0f, 2, changed, false);
    const uint32_t p = t.pigment[5 * 16 + 5];
    // At full weight blue gains its whole absorption: 3 + 16320 is far over the range and stops at
    // 1023. Green absorbs 0 and keeps its 1000; red absorbs 127 * 64 = 8128 but is already full.
    EXPECT_EQ(p & 0x3FF, std::min(1023u, 3u + 16320u * 65536u / 65536u));
    EXPECT_EQ((p >> 10) & 0x3FF, 1000u);
    EXPECT_EQ((p >> 20) & 0x3FF, 1023u);
    // The centre has weight 1, so it gains the spray's whole wetness: 0 + 0.5.
    EXPECT_FLOAT_EQ(t.wetness[5 * 16 + 5], 0.5f);
    EXPECT_EQ(t.pixels, LocalTile(16, 16).pixels) << "colours are not touched";
    EXPECT_EQ(t.pigment[0], 0u);
}

TEST_F(SpatterTest, DropsOnALayerObeyTheCanvasSelectionUnlessTheModeIgnoresIt) {
    Picture::canvas* c = Document(40, 40);
    // Rectangles are given as top, left, bottom, right, so this fills columns 0 to 19 of all 40
    // rows. The top byte of a canvas pixel carries the selection, and 0xFF there means selected.
    Fill(c, {0, 0, 40, 20}, 0xFFFFFFFFu); // selected on the left half
    Picture::canvas* layer = Document(40, 40);
    active_brush().BSR.transparent_target = 1;
    struct Case {
        int mode;
        bool left, right;
    };
    // Mode 1 ignores the selection, mode 2 paints where the canvas is selected and mode 3 where it
    // is not. The particle lands at column 10, inside the selection, and the pixel at column 30,
    // outside it.
    for (const Case& k : {Case{1, true, true}, Case{2, true, false}, Case{3, false, true}}) {
        SCOPED_TRACE(k.mode);
        // The layer is wiped for each mode, or a drop painted under an earlier one would pass for
        // this one's.
        Fill(layer, {0, 0, 40, 40}, 0x00FFFFFFu);
        active_brush().BSR.span_mode = uint8_t(k.mode);
        Utility::CRect changed;
        // Both calls below add to the same rectangle, so it has to start out empty.
        changed.Nullify();
        PictureRenderParticle(active_brush(), layer, c, 10.0f, 20.0f, 0x00102030, 3.0f, 1.0f, 2,
                              changed, false);
        PictureRenderPixel(active_brush(), layer, c, 30.0f, 20.0f, 0x00102030, 1.0f, changed, false);
        const auto px = Pixels(layer);
        EXPECT_EQ(px[20 * 40 + 10] != 0x00FFFFFFu, k.left);
        EXPECT_EQ(px[20 * 40 + 30] != 0x00FFFFFFu, k.right);
        // The size of 3 acts as a radius here, unlike the diameter RenderParticle takes: 10 - 3 =
        // 7. The right edge comes from the single pixel, 30 + 1 = 31. Both hold in all three
        // modes, so the rectangle also covers drops that the selection kept out.
        EXPECT_EQ(changed.left, 7);
        EXPECT_EQ(changed.right, 31);
    }
}

TEST_F(SpatterTest, ParticlesOnAPigmentLayerFillItsBuffersNotItsColours) {
    Picture::canvas* c = Document(48, 48);
    Picture::canvas* layer = Document(48, 48);
    AddPlanes(layer);
    struct PigmentLayers : ISpatterMedia {
        bool is_pigment_layer(Picture::picture* p) override { return p->water_db.valid(); }
    } pigment_layers;
    // The media object is a local that the spray code reaches through a pointer, so it has to
    // outlive the drops painted with it.
    SpatterMedia::set(&pigment_layers);
    spray_def.wetness = 1.0f;
    const auto colours = Pixels(layer);
    Utility::CRect changed;
    changed.Nullify();
    PictureRenderParticle(active_brush(), layer, c, 20.0f, 20.0f, 0x00000000, 4.0f, 1.0f, 2,
                          changed, false);
    EXPECT_EQ(Pixels(layer), colours);
    const auto pigment = Pixels(layer, layer->wet_db);
    const auto wet = Pixels(layer, layer->water_db);
    // Black absorbs 16320 in each channel, so one drop at full weight fills all three to 1023. The
    // pigment is found in wet_db and the water in water_db.
    EXPECT_EQ(pigment[20 * 48 + 20], (1023u << 20) | (1023u << 10) | 1023u);
    float water = 0;
    // A water cell holds the bits of a float in a 32-bit integer, so the bits are copied; a plain
    // conversion would turn the bit pattern into a huge number.
    std::memcpy(&water, &wet[20 * 48 + 20], sizeof water);
    EXPECT_FLOAT_EQ(water, 1.0f);
    EXPECT_EQ(pigment[2 * 48 + 2], 0u);
}

// ---- the brushes

TEST_F(SpatterTest, EachSegmentSpraysItsDropsAndTheFirstSampleNone) {
    // Document takes the height before the width: this canvas is 140 wide and 100 high, which is
    // why the loop below divides by 140. Stroke samples are given as x, y.
    Picture::canvas* c = Document(100, 140);
    auto tool = Make(CSpatterBrush::kPixels);
    const auto before = Pixels(c);
    // Drops belong to the segment between two samples, so a lone sample has nowhere to spray and
    // reports no update.
    Stroke(*tool, c, c, {{30, 50}});
    EXPECT_EQ(Pixels(c), before);
    EXPECT_TRUE(tools.updates.empty());

    Stroke(*tool, c, c, {{30, 50}, {60, 50}, {90, 50}, {110, 50}});
    EXPECT_EQ(tools.updates.size(), 3u) << "four samples spray three segments";
    const auto after = Pixels(c);
    int changed = 0;
    EXPECT_TRUE(ChangesInsideUpdates(before, after, c->width, changed));
    // Three segments of 20 drops make at most 60 changed pixels. Drops may land on the same pixel,
    // so the lower bound leaves plenty of room.
    EXPECT_GT(changed, 30);
    EXPECT_LE(changed, 60) << "one pixel a drop";
    // A vertical spray covers a disc of the brush radius around the path.
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        const float x = float(i % 140), y = float(i / 140);
        // The extra half is for rounding: a drop thrown the full 10 pixels away can end up on a
        // pixel centre up to half a pixel further out.
        EXPECT_LE(std::abs(y - 50.0f), 10.5f);
        EXPECT_GE(x, 30.0f - 10.5f);
        EXPECT_LE(x, 110.0f + 10.5f);
    }
}

TEST_F(SpatterTest, FlowThatRoundsToNothingSpraysNothing) {
    Picture::canvas* c = Document(60, 60);
    auto tool = Make(CSpatterBrush::kParticles);
    const auto before = Pixels(c);
    struct Case {
        float flow, min_flow;
    };
    // A flow of 0.4 rounds to 0 drops. A min_flow of 1 does not rescue a flow of 0, so it is no
    // minimum number of drops, and a negative flow must not turn into a count.
    for (const Case& k : {Case{0.4f, 0.0f}, Case{0.0f, 1.0f}, Case{-3.0f, 0.5f}}) {
        spray_def.flow = k.flow;
        spray_def.min_flow = k.min_flow;
        Stroke(*tool, c, c, {{20, 20}, {40, 40}, {50, 20}});
        EXPECT_EQ(Pixels(c), before);
    }
    EXPECT_TRUE(tools.updates.empty());
}

TEST_F(SpatterTest, FlatSpraysStillLandTheirDropsAndAFlatConeOfNoWidthGivesUp) {
    Picture::canvas* c = Document(200, 200);
    auto tool = Make(CSpatterBrush::kPixels);
    spray_def.spread = 0.4f;
    spray_def.flow = 10.0f;
    // Most rays of a cone this flat miss the canvas; each drop is thrown
    // again until one lands.
    const float tilt = float(M_PI / 2) - 0.2f;
    const auto before = Pixels(c);
    Stroke(*tool, c, c, {{100, 100, 1, tilt, 0}, {101, 100, 1, tilt, 0}});
    int changed = 0;
    EXPECT_TRUE(ChangesInsideUpdates(before, Pixels(c), 200, changed));
    // Rays this flat carry many drops off the picture; some land on it.
    EXPECT_GT(changed, 0);

    // A cone of no width lying on the horizon never reaches the canvas.
    spray_def.spread = 0.0f;
    // The snapshot is taken again and the updates cleared because the first stroke has already
    // painted here.
    const auto now = Pixels(c);
    tools.updates.clear();
    // With both samples at a tilt of a quarter turn and no spread, each retry throws the same
    // hopeless ray. The retries therefore have to be limited, or this stroke would not end.
    Stroke(*tool, c, c, {{100, 100, 1, float(M_PI / 2), 0}, {101, 100, 1, float(M_PI / 2), 0}});
    EXPECT_EQ(Pixels(c), now);
    EXPECT_TRUE(tools.updates.empty());
}

TEST_F(SpatterTest, SeededStreamGivesTheSamePixelsOnEveryRunAndThreadCount) {
    const std::vector<SpraySample> stroke = {{20, 30, 1, 0.3f, 1.0f}, {50, 35, 0.8f, 0.4f, 1.2f}, {80, 30}};
    auto run = [&](int threads, int seed) {
        omp_set_num_threads(threads);
        Picture::canvas* c = Document(64, 100);
        // The random stream belongs to the globals and moves on with each stroke, so it is reset
        // before each run; the fresh canvas removes the marks of the previous one.
        globals.random->Reset(seed);
        auto tool = Make(CSpatterBrush::kParticles);
        Stroke(*tool, c, c, stroke);
        return Pixels(c);
    };
    // Read before the first run, since omp_set_num_threads changes what this call returns. The
    // checks below do not leave the test when they fail, so the thread count is put back for the
    // tests that follow.
    const int saved = omp_get_max_threads();
    const auto one = run(1, 777);
    EXPECT_EQ(run(4, 777), one);
    EXPECT_EQ(run(1, 777), one);
    // Another seed has to give other pixels; otherwise the equalities above would also hold for a
    // spray that ignored the stream.
    EXPECT_NE(run(1, 778), one);
    omp_set_num_threads(saved);
}

TEST_F(SpatterTest, ParticlesOnTheCanvasStayInsideTheSelection) {
    Picture::canvas* c = Document(80, 80);
    Fill(c, {0, 0, 80, 40}, 0xFFFFFFFFu);
    active_brush().BSR.span_mode = 2;
    auto tool = Make(CSpatterBrush::kParticles);
    spray_def.flow = 60.0f;
    // The path runs down column 40, right on the edge of the selection, so the spray reaches to
    // both sides and mode 2 has something to keep out.
    Stroke(*tool, c, c, {{40, 30}, {40, 50}});
    const auto px = Pixels(c);
    int inside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint32_t v = px[size_t(y) * 80 + size_t(x)];
            // Outside the selection the whole pixel must be untouched, top byte included. Inside,
            // the top byte holds the selection, so the colour is compared without it.
            if (x >= 40) EXPECT_EQ(v, 0x00FFFFFFu) << x << "," << y;
            else if ((v & 0xFFFFFF) != 0xFFFFFF) ++inside;
        }
    EXPECT_GT(inside, 10);
}

// What the streak slot was asked to draw.
std::vector<spatter_streak> g_streaks;
// Draws nothing, but returns the box around both ends as a real slot would. The right and bottom
// edges are exclusive: x from 20.3 to 25.7 gives 20 to 26, and even a streak of no length keeps a
// box of one pixel.
Utility::CRect record_streak(const spatter_streak& s) {
    g_streaks.push_back(s);
    Utility::CRect r;
    r.left = int(std::floor(std::min(s.x0, s.x1)));
    r.top = int(std::floor(std::min(s.y0, s.y1)));
    r.right = int(std::floor(std::max(s.x0, s.x1))) + 1;
    r.bottom = int(std::floor(std::max(s.y0, s.y1))) + 1;
    return r;
}

TEST_F(SpatterTest, StreaksStartAtTheDropAndPointAwayFromTheirSegmentPoint) {
    Picture::canvas* c = Document(100, 100);
    g_streaks.clear();
    struct RecordedStreaks : ISpatterMedia {
        bool draws_streaks() override { return true; }
        Utility::CRect draw_streak(const spatter_streak& s) override { return record_streak(s); }
    } streaks;
    SpatterMedia::set(&streaks);
    spray_def.flow = 4.0f;
    auto tool = Make(CSpatterBrush::kStreaks);
    Stroke(*tool, c, c, {{20, 50}, {70, 50}});
    // One segment at a flow of 4 throws four drops. They are spaced by fifths, so drop 0 sits on
    // the first sample and none on the last.
    ASSERT_EQ(g_streaks.size(), 4u);
    for (size_t i = 0; i < g_streaks.size(); ++i) {
        SCOPED_TRACE(i);
        const spatter_streak& s = g_streaks[i];
        // Drop i belongs to the point i / 5 of the way along the segment.
        const float px = 20.0f + 50.0f * float(i) / 5.0f, py = 50.0f;
        // The streak is as long as the drop's distance from its point and runs on in the same
        // direction. Drop 1 belongs to x = 20 + 50 / 5 = 30, so if it landed at 33 its streak
        // would end at 36.
        EXPECT_NEAR(s.x1 - s.x0, s.x0 - px, 1e-3f);
        EXPECT_NEAR(s.y1 - s.y0, s.y0 - py, 1e-3f);
        // A vertical streak spray reaches half the brush radius.
        EXPECT_LE(std::hypot(s.x0 - px, s.y0 - py), 5.0f + 1e-3f);
        EXPECT_EQ(s.color_proc, &CSpatterBrush::GradientProc);
        EXPECT_EQ(s.blend_mode, 1);
    }
    // The rectangles of the four streaks are joined into one update for the segment.
    EXPECT_EQ(tools.updates.size(), 1u);
    // Once the stroke has ended its line is gone: nothing more is drawn.
    OwnedTrackingState a = State({20, 50}), b = State({70, 50});
    PaintVectorArgs args;
    tool->PaintVector(0, &a, &b, false, kBlendCover, false, nullptr, args);
    EXPECT_EQ(g_streaks.size(), 4u);
}

TEST(SpatterStreak, ColourProcedureLaysATentOfTheDropsOpacity) {
    // This test has no fixture to restore the engine, so it resets the shared state itself, here
    // and again at the end.
    orvella_test::ResetEngineAndBrush();
    CSpatterBrush::streak_record r;
    r.drop_colour = 0x00123456;
    r.drop_opacity = 32768;
    struct Case {
        int t, opacity;
    };
    // t runs from 0 to 65536 along the streak and the opacity peaks halfway. At a quarter, 16384,
    // it is half of the drop's 32768, which is 16384, and it falls back the same way to 0.
    for (const Case& k : {Case{0, 0}, Case{16384, 16384}, Case{32768, 32768}, Case{49152, 16384}, Case{65536, 0}}) {
        SCOPED_TRACE(k.t);
        // Starting values that none of the cases expect, so a procedure that wrote nothing would
        // fail.
        CPixel colour = 0;
        int opacity = -1;
        CSpatterBrush::GradientProc(&r, k.t, colour, opacity, false);
        EXPECT_EQ(opacity, k.opacity);
        EXPECT_EQ(colour.value, 0x00123456u);
    }
    // Other colour sources leave the colour as given.
    r.brush_source = 3;
    CPixel colour = 0x00ABCDEF;
    int opacity = 0;
    CSpatterBrush::GradientProc(&r, 100, colour, opacity, false);
    EXPECT_EQ(colour.value, 0x00ABCDEFu);
    // The last argument set to true forces the drop's colour in, whatever the colour source.
    CSpatterBrush::GradientProc(&r, 100, colour, opacity, true);
    EXPECT_EQ(colour.value, 0x00123456u);
    orvella_test::ResetEngineAndBrush();
}

// What the liquid-ink slot was asked to lay.
struct InkDrop {
    Picture::picture* layer;
    float x, y, radius;
    const brush_engine* engine; // the engine the drop is laid through
};
std::vector<InkDrop> g_ink;
Picture::picture* g_ink_layer = nullptr;

TEST_F(SpatterTest, LiquidInkDropsGoOnlyIntoALiquidInkLayer) {
    Picture::canvas* c = Document(60, 60);
    Picture::canvas* ink = Document(60, 60);
    g_ink.clear();
    // A local class cannot use the local variables of the function around it, so the ink layer
    // reaches InkLayer through this global.
    g_ink_layer = ink;
    struct InkLayer : ISpatterMedia {
        bool is_liquid_ink_layer(Picture::picture* p) override { return p == g_ink_layer; }
        Utility::CRect render_liquid_ink(brush_engine& e, const ActiveBrush&,
                                         Picture::picture* layer, float x, float y, float radius,
                                         CPixel, float) override {
            g_ink.push_back({layer, x, y, radius, &e});
            // The order is top, left, bottom, right, so y comes first. A rectangle that is not
            // empty is what makes the segment report an update.
            return Utility::CRect{int(y), int(x), int(y) + 1, int(x) + 1};
        }
    } ink_media;
    SpatterMedia::set(&ink_media);
    spray_def.flow = 5.0f;
    active_brush().bdef.feature_size = 0.0f;
    auto tool = Make(CSpatterBrush::kLiquidInk);
    // The first picture is the one painted on, the second the canvas of the document. The layer
    // test looks at the first, so the stroke further down that passes c twice finds no ink layer.
    Stroke(*tool, ink, c, {{30, 30}, {35, 30}});
    ASSERT_EQ(g_ink.size(), 5u);
    for (const InkDrop& d : g_ink) {
        EXPECT_EQ(d.layer, ink);
        EXPECT_FLOAT_EQ(d.radius, 0.1f) << "a feature size of 0 gives drops of 0.1";
        EXPECT_EQ(d.engine, &engine()) << "the stroke's engine";
    }
    ASSERT_EQ(tools.updates.size(), 1u);
    // The next stroke, on a picture that is not an ink layer, lays nothing.
    const auto before = Pixels(c);
    Stroke(*tool, c, c, {{30, 30}, {35, 30}});
    EXPECT_EQ(g_ink.size(), 5u);
    EXPECT_EQ(Pixels(c), before);
}

TEST_F(SpatterTest, ParticleKindsPaintTheDepthPassAsTheirFlagsSay) {
    struct Case {
        CBrushType kind;
        bool colour_changes, depth_changes;
    };
    const Case cases[] = {
        {CSpatterBrush::kParticles, true, true},
        {CSpatterBrush::kPixels, true, true},
        {CSpatterBrush::kParticlesOnce, true, false},
    };
    spray_def.draw_depth = true;
    active_brush().BSR.depth_step = 3000;
    active_brush().bdef.depth = 1.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.kind));
        Picture::canvas* c = Document(60, 60);
        // The depth plane has to exist before the snapshot below, which is what the painted plane
        // is compared with.
        AddPlanes(c);
        const auto colours = Pixels(c), depth = Pixels(c, c->depth_db);
        auto tool = Make(k.kind);
        Stroke(*tool, c, c, {{30, 30}, {32, 30}});
        EXPECT_EQ(Pixels(c) != colours, k.colour_changes);
        EXPECT_EQ(Pixels(c, c->depth_db) != depth, k.depth_changes);
    }
}

TEST_F(SpatterTest, SpatterStrokesKeepTheirLook) {
    struct Case {
        const char* name;
        CBrushType kind;
    };
    const Case cases[] = {
        {"spatter_particles", CSpatterBrush::kParticles},
        {"spatter_pixels", CSpatterBrush::kPixels},
        {"spatter_particles_once", CSpatterBrush::kParticlesOnce},
    };
    // Replaces the fixture's profile 6; the reference images depend on it as they do on the seed.
    active_brush().bdef.profile = 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(64, 96);
        globals.random->Reset(2024);
        auto tool = Make(k.kind);
        const auto before = Pixels(c);
        // Rectangles left by the previous kind could cover a pixel that this stroke changed
        // without reporting it.
        tools.updates.clear();
        Stroke(*tool, c, c, {{15, 30, 1, 0.3f, 0.5f}, {45, 34, 1, 0.5f, 0.8f}, {80, 30, 1, 0.2f, 3.0f}});
        int changed = 0;
        EXPECT_TRUE(ChangesInsideUpdates(before, Pixels(c), 96, changed));
        EXPECT_GT(changed, 0);
        // The reference image takes the width before the height, the reverse of Document.
        ExpectGolden(k.name, Pixels(c), 96, 64);
    }
}

} // namespace

// Every drop sets the depth it paints from the brush's depth and its depth
// kind, whatever the brush state held before: a deeper brush raises the
// plane further, a subtracting one lowers it, inside the reported rectangles.
TEST_F(SpatterTest, DropsPaintTheBrushesDepthAndDepthKind) {
    struct Case {
        const char* name;
        float depth;
        bool subtract;
    };
    // The quarter case has to stay first: the other two are measured against the total it leaves
    // behind.
    const Case cases[] = {{"quarter", 0.25f, false}, {"whole", 1.0f, false}, {"subtract", 1.0f, true}};
    int64_t quarter_total = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(60, 80);
        AddPlanes(c);
        // 32768 is the middle of the 16-bit depth range, which leaves equal room to rise and to
        // sink.
        const std::vector<uint32_t> flat(80, 32768u);
        for (int y = 0; y < 60; ++y) ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, 80, flat.data()));
        spray_def.draw_depth = true;
        active_brush().bdef.depth = k.depth;
        // Bit 8 turns raising into lowering.
        active_brush().bdef.z_drawing_mask = k.subtract ? 2 | 8 : 2;
        // What an earlier stroke left in the brush state.
        active_brush().BSR.depth_step = 0;
        active_brush().BSR.z_drawing_mask = 2;
        const auto before = Pixels(c, c->depth_db);
        tools.updates.clear();
        globals.random->Reset(12345); // the same drops in every case
        auto tool = Make(CSpatterBrush::kPixels);
        Stroke(*tool, c, c, {{20, 30}, {40, 30}, {60, 30}});
        const auto after = Pixels(c, c->depth_db);
        int changed = 0;
        EXPECT_TRUE(ChangesInsideUpdates(before, after, c->width, changed));
        ASSERT_GT(changed, 0);
        int64_t total = 0;
        for (uint32_t d : after) {
            // The depth is in the low 16 bits of a cell, so the rest is masked off before the
            // difference is taken. Cells no drop touched give 0, which both directions accept.
            const int delta = int(d & 0xFFFF) - 32768;
            EXPECT_TRUE(k.subtract ? delta <= 0 : delta >= 0) << delta;
            // Absolute values let the lowering case be measured against the same total as the
            // raising one.
            total += std::abs(delta);
        }
        if (k.depth < 1.0f) {
            quarter_total = total;
        } else {
            // Four times the depth moves the plane about four times as far.
            EXPECT_GT(total, 3 * quarter_total);
            // The band from 3 to 5 times leaves room for rounding of small steps and for drops
            // that overlap.
            EXPECT_LT(total, 5 * quarter_total);
        }
    }
}
