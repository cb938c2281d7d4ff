// Liquid ink: metaball weights, the five field operations on a real layer's
// ink fields, the selection, softening of metaballs larger than the usual
// soften buffer, concurrent updates of one pixel, the nine ink types of a
// dab, the even spacing of metaballs along paths on any thread count, and
// the field tiles had once per band of tile rows.
#include <omp.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/media/liquid_ink.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/golden_image.h"
#include "support/test_support.h"
#include "utility/random.h"
#include "utility/small_routines.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace liquid_ink_tests {

TEST(LiquidInkRounding, TrueFloorAndCeiling) {
    struct Case {
        float v;
        int floor, ceiling;
    } cases[] = {{-0.5f, -1, 0}, {3.0f, 3, 3}, {2.3f, 2, 3}, {-2.7f, -3, -2}, {0.0f, 0, 0}, {1e9f, 32767, 32767}};
    for (const Case& c : cases) {
        EXPECT_EQ(Brush::TrueFloor(c.v), c.floor) << c.v;
        EXPECT_EQ(Brush::TrueCeiling(c.v), c.ceiling) << c.v;
    }
}

// The row forms on one run of words: the four-pixel colour form against the
// scalar one (its weight rounds to nearest, so a channel may differ by one;
// only 0xFF000000 is bare to it), and the selection row weighting a change.
TEST(LiquidInkRowForms, FourPixelColourFormAgreesWithTheScalarRow) {
    Brush::liquid_ink_fields none(nullptr);
    Brush::metaball m;
    m.x = 6.0f, m.y = 0.5f, m.radius = 5.0f, m.smoothness = 0.5f, m.volume = 1.0f;
    none.Synchronize(&m);
    const unsigned colour = 0x00C08040u;
    std::vector<uint32_t> row = {0x00FFFFFFu, 0x00102030u, 0x40506070u, 0xFF000000u, 0x80FFFFFFu, 0x00000000u,
                                 0x10203040u, 0x00FFFFFFu, 0x20406080u, 0xFF000000u, 0x00808080u, 0x00FFFFFFu,
                                 0x00123456u, 0x7F7F7F7Fu};
    std::vector<uint32_t> scalar = row, four = row;
    Brush::liquid_ink_fields::AddColorMetaballVector(&m, colour, 0.7f, 0.5f, 1.0f, 0.5f, int(row.size()), scalar.data(),
                                             nullptr);
    Brush::liquid_ink_fields::AddColorMetaballVector_SSE2(&m, colour, 0.7f, 0.5f, 1.0f, 0.5f, int(row.size()), four.data());
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int(scalar[i] >> shift & 255) - int(four[i] >> shift & 255)), 1);
    }
    EXPECT_NE(scalar[2], row[2]);
    EXPECT_EQ(scalar[13], row[13]); // beyond the outer radius
    EXPECT_EQ(four[13], row[13]);

    // A pixel with no colour but some red in its word is bare to the scalar
    // rule only.
    std::vector<uint32_t> a(4, 0xFF120000u), b = a;
    m.x = 2.0f;
    Brush::liquid_ink_fields::AddColorMetaballVector(&m, colour, 1.0f, 0.5f, 1.0f, 0.5f, 4, a.data(), nullptr);
    Brush::liquid_ink_fields::AddColorMetaballVector_SSE2(&m, colour, 1.0f, 0.5f, 1.0f, 0.5f, 4, b.data());
    EXPECT_EQ(a[1], Utility::TransMix(colour, 0xFF120000u, 65536));
    EXPECT_EQ(b[1], Utility::TransMixExactBare(colour, 0xFF120000u, 65536));
}

TEST(LiquidInkRowForms, TheSelectionRowWeightsHeightByItsMode) {
    Brush::liquid_ink_fields none(nullptr);
    Brush::metaball m;
    m.x = 1.0f, m.y = 0.0f, m.radius = 4.0f, m.smoothness = 0.0f, m.volume = 2.0f;
    none.Synchronize(&m);
    const int16_t saved = active_brush().BSR.span_mode;
    const uint32_t selection[3] = {0x00000000u, 0xFF000000u, 0x80000000u};
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        active_brush().BSR.span_mode = int16_t(mode);
        m.span_mode = int16_t(mode);
        const float zero = 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &zero, 4);
        std::vector<uint32_t> heights(3, bits);
        Brush::liquid_ink_fields::AddHeightMetaballVector(&m, 0.0f, 1.0f, 0.0f, 3, heights.data(), selection);
        float h[3];
        std::memcpy(h, heights.data(), sizeof h);
        EXPECT_FLOAT_EQ(h[0], mode == 2 ? 0.0f : 2.0f);
        EXPECT_FLOAT_EQ(h[1], mode == 2 ? 2.0f : 0.0f);
        EXPECT_NEAR(h[2], mode == 2 ? 2.0f * 128 / 255 : 2.0f * 127 / 255, 1e-5);
    }
    active_brush().BSR.span_mode = saved;
}

// Writes liquid-ink settings into the current variant, where the render
// calls read them.
void UseInk(const Brush::liquid_ink_settings& s) {
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.liquid_ink_type = int16_t(s.type);
    b.smoothness = s.smoothness;
    b.volume = s.volume;
    b.min_volume = s.min_volume;
    b.random_volume = s.random_volume;
    b.random_size = s.random_size;
    b.bristle_fraction = s.bristle_fraction;
    b.advance = s.advance;
    b.clone_sample = s.clone_sample ? 1 : 0;
    b.volume_animator = int8_t(s.volume_animator);
    b.direction_volume = s.direction_volume;
    b.behavior_flags = s.volume_invert ? b.behavior_flags | (1 << 20) : b.behavior_flags & ~(1 << 20);
    b.audio.volume.enabled = s.volume_audio;
    b.audio.volume.multiplier = s.volume_audio ? 1.0f : -1.0f;
}

class InkHost : public Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

class LiquidInkTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        saved_state = active_brush().BSR;
        saved_brush = active_brush().bdef;
        UseInk(Brush::liquid_ink_settings{});
        active_brush().BSR.span_mode = 1;
        active_brush().BSR.opacity = 0x10000;
        Brush::BrushHost::set(&host);
        doc = Document(300, 300, 0x00FFFFFFu);
        NewInk(300, 300);
    }
    void TearDown() override {
        ink.reset();
        for (Picture::layer* l : scraps) dispose_picture_scrap(l);
        Brush::BrushHost::set(nullptr);
        active_brush().BSR = saved_state;
        active_brush().bdef = saved_brush;
        UndoTest::TearDown();
    }
    void NewInk(int height, int width) {
        ink.reset();
        Picture::layer* l = Picture::make_picture_scrap(short(height), short(width), 0u, false);
        ASSERT_NE(l, nullptr);
        scraps.push_back(l);
        ink = std::make_unique<Brush::liquid_ink_fields>(l);
        ASSERT_TRUE(ink->valid());
        ink->target_canvas = doc;
    }
    float Height(int x, int y) {
        unsigned v = 0;
        EXPECT_TRUE(tile_store::get_row(ink->height_db, y, x, 1, &v));
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    unsigned Color(int x, int y) {
        unsigned v = 0;
        EXPECT_TRUE(tile_store::get_row(ink->color_db, y, x, 1, &v));
        return v;
    }
    std::vector<unsigned> Field(RIP::IPictureDatabase* db) {
        std::vector<unsigned> all(size_t(ink->layer->width) * size_t(ink->layer->height));
        for (int y = 0; y < ink->layer->height; ++y)
            EXPECT_TRUE(tile_store::get_row(db, y, 0, ink->layer->width, &all[size_t(y) * size_t(ink->layer->width)]));
        return all;
    }
    Brush::metaball Ball(float x, float y, float radius, float smoothness, float volume) {
        Brush::metaball m;
        m.x = x, m.y = y, m.radius = radius, m.smoothness = smoothness, m.volume = volume;
        // Laid as a stroke of the current brush state lays it.
        m.span_mode = active_brush().BSR.span_mode;
        ink->Synchronize(&m);
        return m;
    }

    InkHost host;
    Picture::canvas* doc = nullptr;
    std::vector<Picture::layer*> scraps;
    std::unique_ptr<Brush::liquid_ink_fields> ink;
    Brush::brush_state_record saved_state;
    Brush::brush_def_record saved_brush;
    Brush::liquid_ink_settings settings;
};

TEST_F(LiquidInkTest, SmoothnessShapesTheWeightFromCentreToRim) {
    Brush::metaball hard = Ball(50, 50, 5, 0, 1);
    EXPECT_FLOAT_EQ(hard.inner_radius, 5);
    EXPECT_FLOAT_EQ(hard.outer_radius, 5);
    ink->AddHeightMetaball(&hard);
    EXPECT_FLOAT_EQ(Height(50, 50), 0.5f);
    EXPECT_FLOAT_EQ(Height(54, 50), 0.5f);
    EXPECT_FLOAT_EQ(Height(56, 50), -0.5f);
    Brush::metaball soft = Ball(150, 50, 5, 1, 1);
    EXPECT_FLOAT_EQ(soft.inner_radius, 0);
    EXPECT_FLOAT_EQ(soft.outer_radius, 10);
    EXPECT_EQ(soft.bounds.left, 140);
    EXPECT_EQ(soft.bounds.right, 160);
    ink->AddHeightMetaball(&soft);
    EXPECT_FLOAT_EQ(Height(150, 50), 0.5f);
    EXPECT_NEAR(Height(155, 50), 0.0f, 1e-6); // half way: weight 1/2
    EXPECT_FLOAT_EQ(Height(160, 50), -0.5f);
    EXPECT_FLOAT_EQ(Height(150, 61), -0.5f);
}

TEST_F(LiquidInkTest, EraseResistAndColourActOnTheirOwnField) {
    Brush::metaball m = Ball(100, 100, 6, 0, 1.2f);
    ink->AddHeightMetaball(&m);
    EXPECT_FLOAT_EQ(Height(100, 100), 0.7f);
    m.volume = 1;
    ink->AddEraseMetaball(&m);
    EXPECT_FLOAT_EQ(Height(100, 100), -0.5f); // full weight and volume 1: no ink left
    m.resist = true;
    ink->AddHeightMetaball(&m);
    EXPECT_FLOAT_EQ(Height(100, 100), -1.5f);
    const Brush::metaball before = m;
    ink->AddColorMetaball(engine().processor, &m, 0x00336699, 1.0f);
    EXPECT_EQ(Color(100, 100), 0xFF000000u); // resist lays no colour
    EXPECT_EQ(m.radius, before.radius);
    m.resist = false;
    ink->AddColorMetaball(engine().processor, &m, 0x00336699, 1.0f);
    EXPECT_EQ(Color(100, 100), Utility::TransMix(0x00336699, 0xFF000000u, 65536));
    EXPECT_EQ(Color(100, 100) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(Color(120, 100), 0xFF000000u);
    EXPECT_EQ(m.radius, before.radius); // the caller's radius comes back
    // A metaball wholly outside the layer changes nothing.
    Brush::metaball outside = Ball(-100, -100, 5, 0, 1);
    ink->AddHeightMetaball(&outside);
    ink->AddColorMetaball(engine().processor, &outside, 0x00FF0000, 1.0f);
    EXPECT_FLOAT_EQ(outside.radius, 5);
}

TEST_F(LiquidInkTest, TheSelectionWeightsEveryChange) {
    std::vector<unsigned> row(300, 0xFFFFFFFFu); // canvas top byte 255 everywhere
    for (int y = 0; y < 300; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 300, row.data()));
    struct Case {
        int mode;
        float height;
    } cases[] = {{1, 0.5f}, {2, 0.5f}, {3, -0.5f}};
    for (const Case& c : cases) {
        NewInk(100, 100);
        active_brush().BSR.span_mode = uint8_t(c.mode);
        Brush::metaball m = Ball(40, 40, 5, 0, 1);
        ink->AddHeightMetaball(&m);
        EXPECT_FLOAT_EQ(Height(40, 40), c.height) << c.mode;
    }
}

// A metaball whose block is larger than the usual soften buffer (30,000
// floats for two copies) is softened over its whole area, not shrunk.
TEST_F(LiquidInkTest, LargeSoftenMetaballsAreSoftenedWhole) {
    std::vector<unsigned> row(300);
    float one = 1.0f, none = -0.5f;
    unsigned one_bits, none_bits;
    std::memcpy(&one_bits, &one, 4);
    std::memcpy(&none_bits, &none, 4);
    for (int x = 0; x < 300; ++x) row[size_t(x)] = x < 150 ? one_bits : none_bits;
    for (int y = 0; y < 300; ++y) ASSERT_TRUE(tile_store::put_row(ink->height_db, y, 0, 300, row.data()));
    Brush::metaball m = Ball(150, 150, 100, 0, 1);
    ASSERT_GT((m.bounds.right - m.bounds.left) * (m.bounds.bottom - m.bounds.top), Brush::liquid_ink_fields::kSoftenBufSize / 2);
    ink->AddSoftenMetaball(&m, 8.0f);
    // 80 pixels from the centre, beyond the reach a shrunk metaball would
    // have (outer radius 60), the step is softened too.
    for (int y : {150, 230, 70}) {
        EXPECT_LT(Height(149, y), 1.0f) << y;
        EXPECT_GT(Height(150, y), -0.5f) << y;
        EXPECT_GT(Height(149, y), Height(150, y)) << y;
    }
    EXPECT_FLOAT_EQ(Height(20, 150), 1.0f);   // outside the metaball
    EXPECT_FLOAT_EQ(Height(149, 260), 1.0f);
    // Colour softening takes the same road.
    Brush::metaball c = Ball(150, 150, 100, 0, 1);
    ink->AddColorMetaball(engine().processor, &c, 0x000000FF, 1.0f);
    Brush::metaball left = Ball(100, 150, 30, 0, 1);
    ink->AddColorMetaball(engine().processor, &left, 0x00FF0000, 1.0f);
    ink->AddColorSoftenMetaball(&c, 8.0f, 1.0f);
    EXPECT_NE(Color(131, 150) & 0xFF, 0xFFu - 0); // blue mixed in at the red disc's edge
    EXPECT_GT((Color(131, 150) >> 16) & 0xFF, 0u);
}

// Many workers adding overlapping metaballs to the same pixels lose no
// update: every sum is exact in float here, whatever the order.
TEST_F(LiquidInkTest, OverlappingMetaballsFromManyThreadsLoseNoUpdate) {
    ink->PretouchTiles(Rect{0, 0, 300, 300});
    const int saved = omp_get_max_threads();
    omp_set_num_threads(8);
    const int kBalls = 4000;
#pragma omp parallel for schedule(static, 1)
    for (int i = 0; i < kBalls; ++i) {
        Brush::metaball m;
        m.x = 120 + float(i % 3), m.y = 120, m.radius = 6, m.smoothness = 0, m.volume = 0.25f;
        ink->Synchronize(&m);
        ink->AddHeightMetaball(&m);
    }
    omp_set_num_threads(saved);
    EXPECT_FLOAT_EQ(Height(121, 120), -0.5f + 0.25f * kBalls);
}

TEST_F(LiquidInkTest, EachInkTypeAppliesItsOperations) {
    enum Effect { kSame, kUp, kDown };
    struct Case {
        int type;
        Effect height;
        bool colour;
    } cases[] = {{1, kUp, true},    {2, kUp, false},    {3, kSame, true},  {4, kSame, false}, {5, kSame, false},
                 {6, kSame, false}, {7, kDown, false},  {8, kSame, false}, {9, kUp, true}};
    for (const Case& c : cases) {
        NewInk(100, 100);
        settings.type = c.type;
        settings.smoothness = 0.5f;
        settings.volume = 1.0f;
        UseInk(settings);
        Rect r;
        ink->RenderLiquidInk(engine(), active_brush(), 50, 50, 8, 0x00204080, 1.0f, r);
        EXPECT_EQ(r.left, c.colour ? 37 : 38) << c.type; // colour reaches half a pixel further
        EXPECT_EQ(r.right, c.colour ? 63 : 62) << c.type;
        const float h = Height(50, 50);
        EXPECT_EQ(h > -0.5f ? kUp : h < -0.5f ? kDown : kSame, c.height) << c.type;
        EXPECT_EQ(Color(50, 50) != 0xFF000000u, c.colour) << c.type;
        // Nothing changes outside the reported rectangle.
        const std::vector<unsigned> heights = Field(ink->height_db), colours = Field(ink->color_db);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) continue;
                ASSERT_EQ(heights[size_t(y) * 100 + size_t(x)], 0xBF000000u) << c.type << " " << x << "," << y;
                ASSERT_EQ(colours[size_t(y) * 100 + size_t(x)], 0xFF000000u) << c.type << " " << x << "," << y;
            }
    }
    for (int type : {0, 10}) {
        NewInk(100, 100);
        settings.type = type;
        UseInk(settings);
        Rect r;
        ink->RenderLiquidInk(engine(), active_brush(), 50, 50, 8, 0x00204080, 1.0f, r);
        EXPECT_EQ(r.top, 32767);
        EXPECT_EQ(r.bottom, -32768);
        EXPECT_FLOAT_EQ(Height(50, 50), -0.5f);
    }
    // An erase pulls existing ink back to none.
    NewInk(100, 100);
    Brush::metaball m = Ball(50, 50, 8, 0, 2);
    ink->AddHeightMetaball(&m);
    settings.type = 8;
    settings.smoothness = 0;
    UseInk(settings);
    Rect r;
    ink->RenderLiquidInk(engine(), active_brush(), 50, 50, 8, 0, 1.0f, r);
    EXPECT_FLOAT_EQ(Height(50, 50), -0.5f);
}

Brush::OwnedTrackingState PenAt(float x, float y, float pressure = 1.0f) {
    Brush::OwnedTrackingState s;
    s.pnt.x = int32_t(x * 65536);
    s.pnt.y = int32_t(y * 65536);
    s.pnt.pressure = int32_t(pressure * 65536);
    return s;
}

TEST_F(LiquidInkTest, PathMetaballsFallAtTheCarriedSpacing) {
    settings = Brush::liquid_ink_settings{};
    settings.type = Brush::kLiquidInkOnly;
    settings.smoothness = 0;
    settings.bristle_fraction = 1;
    settings.advance = 1; // step = advance x fraction x size factor = 4
    UseInk(settings);
    Brush::TVectorizationState state{10, 40, 1, 0, 0, 0, 3};
    Brush::OwnedTrackingState pen = PenAt(20, 40);
    Utility::CRandom random;
    random.Reset(5);
    Rect r;
    ink->RenderLiquidInkVector(engine(), active_brush(), &state, &pen, 20, 40, 1, 4, 1, 0, r,
                               &random);
    // Metaballs of radius 4 at 13 and 17; a carry of 1 is left.
    EXPECT_FLOAT_EQ(Height(13, 40), 0.5f);
    EXPECT_FLOAT_EQ(Height(15, 40), 1.5f);
    EXPECT_FLOAT_EQ(Height(10, 40), 0.5f);
    EXPECT_FLOAT_EQ(Height(20, 40), 0.5f);
    EXPECT_FLOAT_EQ(Height(21, 40), -0.5f);
    EXPECT_FLOAT_EQ(state.distance, 1.0f);
    EXPECT_FLOAT_EQ(state.x, 20.0f);
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.right, 21);
    // A segment shorter than the carry paints nothing and shortens it.
    state.distance = 5;
    Brush::OwnedTrackingState near = PenAt(22, 40);
    ink->RenderLiquidInkVector(engine(), active_brush(), &state, &near, 22, 40, 1, 4, 1, 0, r,
                               &random);
    EXPECT_FLOAT_EQ(state.distance, 3.0f);
    EXPECT_EQ(r.top, 32767);
    EXPECT_FLOAT_EQ(Height(22, 40), -0.5f);
    // No spacing at all: one call stops after 10,001 metaballs.
    settings.advance = 0;
    settings.volume = 1.0f / 1024;
    UseInk(settings);
    Brush::TVectorizationState still{60, 60, 1, 0, 0, 0, 0};
    Brush::OwnedTrackingState far = PenAt(65, 60);
    ink->RenderLiquidInkVector(engine(), active_brush(), &still, &far, 65, 60, 1, 1, 1, 0, r,
                               &random);
    EXPECT_FLOAT_EQ(Height(60, 60), -0.5f + 10001.0f / 1024);
    EXPECT_GE(still.distance, 0.0f) << "no carry below zero";
}

// On a pattern target both a dab and a path also lay their ink at the
// wrap-around copies: a metaball by the left edge inks the right edge too, and
// the changed area reaches it.
TEST_F(LiquidInkTest, PatternTargetsTakeTheInkAtTheWrapAroundCopies) {
    settings = Brush::liquid_ink_settings{};
    settings.type = Brush::kLiquidInkOnly;
    settings.smoothness = 0;
    settings.volume = 1;
    settings.bristle_fraction = 1;
    settings.advance = 1;
    UseInk(settings);
    for (const bool pattern : {false, true}) {
        SCOPED_TRACE(pattern);
        doc->is_pattern = pattern;
        doc->pattern_type = 1;
        NewInk(300, 300);
        Rect r;
        ink->RenderLiquidInk(engine(), active_brush(), 2, 100, 6, 0, 1.0f, r);
        EXPECT_GT(Height(4, 100), -0.5f);
        EXPECT_EQ(Height(298, 100) > -0.5f, pattern);
        EXPECT_EQ(r.right >= 299, pattern) << r.right;

        Brush::TVectorizationState state{-3, 200, 1, 0, 0, 0, 3};
        Brush::OwnedTrackingState pen = PenAt(5, 200);
        Utility::CRandom random;
        random.Reset(5);
        ink->RenderLiquidInkVector(engine(), active_brush(), &state, &pen, 5, 200, 1, 4, 1, 0, r,
                                   &random);
        EXPECT_GT(Height(2, 200), -0.5f);
        EXPECT_EQ(Height(299, 200) > -0.5f, pattern);
        EXPECT_EQ(r.right >= 299, pattern) << r.right;
    }
    doc->is_pattern = false;
}

// A segment longer than 10,001 steps leaves its end bare, and the next
// segment's metaballs start on that segment, never back over the last one.
TEST_F(LiquidInkTest, ASegmentCutShortByTheCountDoesNotSendTheNextOneBack) {
    settings = Brush::liquid_ink_settings{};
    settings.type = Brush::kLiquidInkOnly;
    settings.smoothness = 0;
    settings.bristle_fraction = 0; // metaballs of 0.0129852 px, a step of a quarter of that
    UseInk(settings);
    const float step = 0.25f * 0.0129852f;
    Utility::CRandom random;
    random.Reset(9);
    Brush::TVectorizationState state{10, 40, 1, 0, 0, 0, 0};
    Rect r;
    Brush::OwnedTrackingState long_way = PenAt(110, 40);
    ink->RenderLiquidInkVector(engine(), active_brush(), &state, &long_way, 110, 40, 1, 1, 1, 0, r,
                               &random);
    const int reached = int(10 + 10001 * step); // 42
    EXPECT_GT(Height(reached - 1, 40), -0.5f);
    EXPECT_FLOAT_EQ(Height(reached + 2, 40), -0.5f) << "past the count the segment is bare";
    EXPECT_GE(state.distance, 0.0f);
    EXPECT_LE(state.distance, step * 1.001f);
    Brush::OwnedTrackingState on = PenAt(120, 40);
    ink->RenderLiquidInkVector(engine(), active_brush(), &state, &on, 120, 40, 1, 1, 1, 0, r,
                               &random);
    for (int x = 111; x <= 119; ++x) EXPECT_GT(Height(x, 40), -0.5f) << x;
    for (int x = reached + 2; x < 110; ++x) ASSERT_FLOAT_EQ(Height(x, 40), -0.5f) << x;
    EXPECT_GE(r.left, 109) << "the next segment painted only itself";
}

// A path laid with a brush other than the current one lays the ink that
// brush's settings lay, whatever the current brush's: here the volume the
// pen's sound drives, by the handed brush's sound multiplier.
TEST_F(LiquidInkTest, APathLaysTheInkOfTheBrushItIsHanded) {
    settings = Brush::liquid_ink_settings{};
    settings.type = Brush::kLiquidInkOnly;
    settings.smoothness = 0;
    settings.bristle_fraction = 1;
    settings.advance = 1;
    settings.volume_audio = true;
    UseInk(settings);
    auto lay = [&](const Brush::ActiveBrush& brush) {
        NewInk(100, 100);
        Brush::TVectorizationState state{10, 40, 1, 0, 0, 0, 3};
        Brush::OwnedTrackingState pen = PenAt(60, 40);
        pen.pnt.audio_level = 0.8f;
        Utility::CRandom random;
        random.Reset(5);
        Rect r;
        ink->RenderLiquidInkVector(engine(), brush, &state, &pen, 60, 40, 1, 4, 1, 0, r, &random);
        return Field(ink->height_db);
    };
    active_brush().bdef.audio.volume.multiplier = 0.5f;
    const std::vector<unsigned> half = lay(active_brush());
    const Brush::ActiveBrush handed = active_brush();
    active_brush().bdef.audio.volume.multiplier = 1.0f;
    const std::vector<unsigned> whole = lay(active_brush());
    EXPECT_NE(whole, half) << "the multiplier changes the ink";
    EXPECT_EQ(lay(handed), half);
}

// The path metaballs' size: "bristle-fraction" of the feature size times the
// bristle's size factor, 0.0129852 of it for a fraction of 0, at least 0.01.
TEST(LiquidInkSizing, PathMetaballRadiusFollowsTheBristleFraction) {
    struct Case {
        float fraction, size, scale, radius;
    } cases[] = {{0.0f, 1.0f, 2.0f, 0.0259704f}, {0.0f, 1.0f, 0.5f, 0.01f},  {0.5f, 1.0f, 2.0f, 1.0f},
                 {1.0f, 0.5f, 4.0f, 2.0f},       {0.75f, 1.0f, 2.0f, 1.5f}, {0.001f, 0.1f, 0.1f, 0.01f}};
    for (const Case& c : cases) {
        Brush::liquid_ink_settings s;
        s.bristle_fraction = c.fraction;
        EXPECT_FLOAT_EQ(liquid_ink_path_radius(s, c.size, c.scale), c.radius) << c.fraction << " " << c.size;
    }
}

// The metaballs take the current variant's ink settings: its type, volume,
// smoothness and spacing, the volume expression's invert bit and its sound.
TEST(LiquidInkSizing, SettingsComeFromTheVariant) {
    BrushDef::BrushDefinition b;
    b.liquid_ink_type = Brush::kLiquidResist;
    b.smoothness = 0.75f;
    b.volume = 0.6f;
    b.min_volume = 0.2f;
    b.random_volume = 0.1f;
    b.random_size = 0.3f;
    b.bristle_fraction = 0.8f;
    b.advance = 0.4f;
    b.clone_sample = 1;
    b.volume_animator = 4;
    b.direction_volume = 1.5f;
    b.behavior_flags = 1 << 20;
    b.audio.volume.enabled = true;
    b.audio.volume.multiplier = 0.5f;
    const Brush::liquid_ink_settings s = Brush::liquid_ink_settings_of(b);
    EXPECT_EQ(s.type, Brush::kLiquidResist);
    EXPECT_FLOAT_EQ(s.smoothness, 0.75f);
    EXPECT_FLOAT_EQ(s.volume, 0.6f);
    EXPECT_FLOAT_EQ(s.min_volume, 0.2f);
    EXPECT_FLOAT_EQ(s.random_volume, 0.1f);
    EXPECT_FLOAT_EQ(s.random_size, 0.3f);
    EXPECT_FLOAT_EQ(s.bristle_fraction, 0.8f);
    EXPECT_FLOAT_EQ(s.advance, 0.4f);
    EXPECT_TRUE(s.clone_sample);
    EXPECT_EQ(s.volume_animator, 4);
    EXPECT_FLOAT_EQ(s.direction_volume, 1.5f);
    EXPECT_TRUE(s.volume_invert);
    EXPECT_TRUE(s.volume_audio);
    b.behavior_flags = 0;
    b.audio.volume.multiplier = -1.0f;
    EXPECT_FALSE(Brush::liquid_ink_settings_of(b).volume_invert);
    EXPECT_FALSE(Brush::liquid_ink_settings_of(b).volume_audio);
}

// Paths of 32 bristles, each with its own stream and apart from the others,
// rendered on 1 and on 4 threads after one pre-touch give the same fields;
// the look is pinned by two golden images.
TEST_F(LiquidInkTest, SeededPathsGiveTheSameInkOnAnyThreadCount) {
    auto render = [&](int threads) {
        NewInk(64, 64);
        settings = Brush::liquid_ink_settings{};
        settings.type = Brush::kLiquidPresoftenedInkPlusColor;
        settings.smoothness = 0.6f;
        settings.volume = 0.4f;
        settings.random_size = 0.5f;
        settings.random_volume = 0.5f;
        settings.bristle_fraction = 1.0f;
        settings.advance = 0.5f;
        UseInk(settings);
        ink->PretouchTiles(Rect{0, 0, 64, 64});
        omp_set_num_threads(threads);
#pragma omp parallel for schedule(static)
        for (int b = 0; b < 32; ++b) {
            Utility::CRandom random;
            random.Reset(100 + b);
            const int lane = b % 8, column = b / 8;
            const float x0 = 2.0f + float(column) * 16, y = 3.0f + float(lane) * 7;
            Brush::TVectorizationState state{x0, y, 0.2f, 0, 0, 0, 0};
            for (int step = 1; step <= 4; ++step) {
                Brush::OwnedTrackingState pen = PenAt(
                    x0 + float(step) * 2.5f, y + 0.3f * float(step), 0.2f + 0.2f * float(step));
                Rect r;
                const unsigned colour = 0x00200000u * unsigned(lane) + 0x00000040u * unsigned(column) + 0x30;
                ink->RenderLiquidInkVector(engine(), active_brush(), &state, &pen, 0, 0, 1, 1.3f, 1,
                                           colour, r, &random);
            }
        }
        return std::make_pair(Field(ink->height_db), Field(ink->color_db));
    };
    const int saved = omp_get_max_threads();
    const auto one = render(1);
    const auto four = render(4);
    omp_set_num_threads(saved);
    EXPECT_EQ(one.first, four.first);
    EXPECT_EQ(one.second, four.second);
    std::vector<uint32_t> heights(one.first.size());
    for (size_t i = 0; i < heights.size(); ++i) {
        float h;
        std::memcpy(&h, &one.first[i], 4);
        const unsigned g = unsigned(std::clamp((h + 0.5f) * 200.0f, 0.0f, 255.0f));
        heights[i] = (g << 16) | (g << 8) | g;
    }
    EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/liquid_ink_height"), heights, 64, 64));
    EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/liquid_ink_colour"), one.second, 64, 64));
}

// A paint surface over the tile store that counts the cells saved in one
// field, can refuse to hold one of its cells, and notes how many of the
// field's cells are held whenever a selection row is read.
class BandCountingSurface : public Picture::IPaintSurface {
public:
    Picture::pixel_status hold_cell(RIP::IPictureDatabase* plane, int column, int row, uint32_t*& words,
                           bool* was_held) override {
        if (plane == field && column == refused.first && row == refused.second) {
            words = nullptr;
            note_failure(Picture::pixel_status::unreadable);
            return Picture::pixel_status::unreadable;
        }
        return Picture::IPaintSurface::hold_cell(plane, column, row, words, was_held);
    }
    Picture::pixel_status save_cell(RIP::IPictureDatabase* plane, int column, int row, bool save,
                           RIP::IPictureDatabase* saved) override {
        if (plane == field) ++saves[{column, row}];
        return Picture::IPaintSurface::save_cell(plane, column, row, save, saved);
    }
    Picture::pixel_status read_row_extended(RIP::IPictureDatabase* plane, int row, int column, int count,
                                   uint32_t* dst) override {
        if (plane != field) most_held_at_a_selection_row = std::max(most_held_at_a_selection_row, HeldCells());
        return Picture::IPaintSurface::read_row_extended(plane, row, column, count, dst);
    }
    int HeldCells() {
        int held = 0;
        for (int r = 0; r < cells_down(field); ++r)
            for (int c = 0; c < cells_across(field); ++c)
                held += tile_store::tile_locked(tile_store::resident_tile(field, c, r)) ? 1 : 0;
        return held;
    }

    RIP::IPictureDatabase* field = nullptr;
    std::pair<int, int> refused{-1, -1};
    std::map<std::pair<int, int>, int> saves;
    int most_held_at_a_selection_row = 0;
};

// A metaball over the corner of four field tiles, drawn under the selection:
// each tile is had once for its band of rows and stays held while the
// selection rows are read, the ink is what the plain surface lays, and a
// tile that cannot be had is a lost read on every row that needed it.
TEST_F(LiquidInkTest, FieldTilesAreHadOncePerBandOfTileRows) {
    std::vector<unsigned> row(300, 0xFFFFFFFFu);
    for (int y = 0; y < 300; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 300, row.data()));
    active_brush().BSR.span_mode = 2;
    const float centre = float(Picture::kPaintCellSize) - 40.0f, radius = 60.0f;
    NewInk(300, 300);
    Brush::metaball plain = Ball(centre, centre, radius, 0, 1);
    ink->AddHeightMetaball(&plain);
    const std::vector<unsigned> expected = Field(ink->height_db);

    NewInk(300, 300);
    BandCountingSurface surface;
    surface.field = ink->height_db;
    {
        orvella_test::ScopedSlot<Picture::PaintSurface> slot(&surface);
        surface.begin_stroke();
        Brush::metaball m = Ball(centre, centre, radius, 0, 1);
        ink->AddHeightMetaball(&m);
        EXPECT_EQ(surface.stroke_losses().failed_reads, 0u);
        EXPECT_EQ(surface.HeldCells(), 0);
    }
    const std::map<std::pair<int, int>, int> once{{{0, 0}, 1}, {{0, 1}, 1}, {{1, 0}, 1}, {{1, 1}, 1}};
    EXPECT_EQ(surface.saves, once);
    EXPECT_EQ(surface.most_held_at_a_selection_row, 2);
    EXPECT_EQ(Field(ink->height_db), expected);

    NewInk(300, 300);
    BandCountingSurface refusing;
    refusing.field = ink->height_db;
    refusing.refused = {1, 1};
    {
        orvella_test::ScopedSlot<Picture::PaintSurface> slot(&refusing);
        refusing.begin_stroke();
        Brush::metaball m = Ball(centre, centre, radius, 0, 1);
        ink->AddHeightMetaball(&m);
        // Rows 240 to 259 reach into the refused tile.
        EXPECT_EQ(refusing.stroke_losses().failed_reads, uint32_t(m.bounds.bottom - Picture::kPaintCellSize));
        EXPECT_EQ(refusing.HeldCells(), 0);
    }
    EXPECT_EQ(Height(int(centre) - 10, int(centre) - 10), 0.5f);
    EXPECT_EQ(Height(Picture::kPaintCellSize + 5, Picture::kPaintCellSize + 5), -0.5f);
}

} // namespace liquid_ink_tests
