// Image-hose items stamped into a picture: the item the rank values choose,
// where it lands (on the item grid too), the straight copy with its
// clipping, the turned copy, the span writer's clipping, the
// transparent-layer pixel forms, a stamp that stops whole when a cell
// under it cannot be saved for undo, and stamps into a channel, weighed by
// the brush's opacity and tinted by its grain whenever they may vary.
#include <cstdint>
#include <vector>

#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/hose_placement.h"
#include "brush/engine/image_hose.h"
#include "picture/paint_surface.h"
#include "picture/undo_fixture.h"
#include "rip/picture_database.h"
#include "support/current_brush.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace hose_placement_tests {

constexpr int F = 65536;

// The record of a grid of `columns` items per row, with buffers and
// counters of its own.
struct Nozzle {
    explicit Nozzle(Picture::picture* source, int16_t columns, int16_t width, int16_t height, int16_t ranks,
                    std::vector<int16_t> counts) {
        params.source = source;
        params.columns = columns;
        params.item_width = width;
        params.item_height = height;
        params.index_rank = ranks;
        for (std::size_t i = 0; i < counts.size() && i < 3; ++i) params.rank_counts[i] = counts[i];
        params.buffer_width = &bufferWidth;
        for (int i = 0; i < 3; ++i) {
            params.item_buffers[i] = &buffers[i];
            params.last_item[i] = &counters[i];
        }
    }
    Brush::StructuredCloneParams params;
    int32_t bufferWidth = 0;
    std::vector<uint32_t> buffers[3];
    int32_t counters[3] = {0, 0, 0};
};

TEST(HosePlacementTest, RankValuesChooseTheItem) {
    Nozzle three(nullptr, 3, 10, 10, 1, {3});
    std::vector<int> sequence;
    for (int i = 0; i < 6; ++i)
        sequence.push_back(hose_item_index(three.params, Brush::kSequentialRank, 0, 0, true));
    EXPECT_EQ(sequence, (std::vector<int>{1, 2, 0, 1, 2, 0})) << "the first stamp after a load takes 1";
    EXPECT_EQ(hose_item_index(three.params, Brush::kSequentialRank, 0, 0, false), 0)
        << "without a step it repeats";
    EXPECT_EQ(hose_item_index(three.params, Brush::kSequentialRank, 0, 0, false), 0);

    struct Case {
        const char* what;
        int16_t ranks;
        std::vector<int16_t> counts;
        int r1, r2, r3, item;
    } const cases[] = {
        {"65535 of 4 items", 1, {4}, 65535, 0, 0, 3},
        {"0 of 4 items", 1, {4}, 0, 0, 0, 0},
        {"two ranks of 3 and 2 at 2 and 1", 2, {3, 2}, 50000, 40000, 0, 5},
        {"three ranks of 2, 3, 4 at 1, 2, 3", 3, {2, 3, 4}, 40000, 50000, 60000, 1 + 2 * (2 + 3 * 3)},
        {"a value beyond 16 bits is held to the last item", 1, {4}, 1 << 20, 0, 0, 3},
    };
    for (const Case& c : cases) {
        Nozzle n(nullptr, 8, 10, 10, c.ranks, c.counts);
        EXPECT_EQ(hose_item_index(n.params, c.r1, c.r2, c.r3, true), c.item) << c.what;
    }
}

TEST(HosePlacementTest, TransparentLayerPixelsDecodeAndEncode) {
    int16_t t = -1, r = -1, g = -1, b = -1;
    EXPECT_FALSE(Brush::trans_mask_load(0x00102030u, 0, t, r, g, b));
    EXPECT_EQ(t, -1) << "no coverage touches nothing";
    ASSERT_TRUE(Brush::trans_mask_load(0x00102030u, 128, t, r, g, b));
    EXPECT_EQ((std::vector<int>{t, r, g, b}), (std::vector<int>{0, 0x10, 0x20, 0x30})) << "opaque: unchanged";
    ASSERT_TRUE(Brush::trans_mask_load(0xFF102030u, 100, t, r, g, b));
    EXPECT_EQ((std::vector<int>{t, r, g, b}), (std::vector<int>{155, 255, 255, 255})) << "clear: white, 255 - d";
    EXPECT_EQ(Brush::trans_mask_encode(0, 1, 2, 3), 0x00010203u);
    EXPECT_EQ(Brush::trans_mask_encode(255, 1, 2, 3), 0xFF010203u);
    // Half clear over grey: the least value becomes the transparency.
    const uint32_t half = Brush::trans_mask_encode(100, 200, 150, 120);
    EXPECT_EQ(half >> 24, 100u);
    ASSERT_TRUE(Brush::trans_mask_load(Brush::trans_mask_encode(0, 90, 80, 70), 255, t, r, g, b));
    EXPECT_EQ((std::vector<int>{t, r, g, b}), (std::vector<int>{0, 90, 80, 70}));
}

// Strokes here open no undo entry: the cells are made resident, not saved.
class NoUndoHost : public Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

class HoseStampTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Brush::BrushHost::set(&host);
    }
    void TearDown() override {
        Brush::BrushHost::set(nullptr);
        UndoTest::TearDown();
    }
    // A nozzle of 2 x 2 opaque items of 30 x 30, item k of colour
    // kColours[k]; `marked`: item k's pixel (x, y) is Marked(k, x, y) instead.
    Picture::canvas* MakeNozzle(bool marked = false) {
        Picture::canvas* source = Document(60, 60, 0);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const int k = (y / 30) * 2 + x / 30;
                SetPixel(source, x, y, marked ? Marked(k, x % 30, y % 30) : kColours[k]);
            }
        return source;
    }
    static uint32_t Marked(int k, int x, int y) { return uint32_t(k << 16 | y << 8 | x); }
    static constexpr uint32_t kColours[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00404040u};
    static constexpr uint32_t kPaper = 0x00FFFFFFu;
    NoUndoHost host;
};

TEST_F(HoseStampTest, AStraightItemLandsCentredAndClipped) {
    Picture::canvas* source = MakeNozzle(true);
    struct Case {
        const char* what;
        int32_t x, y; // 16.16 centre
        bool grid;
        int angle;
        Rect written;
        int sourceLeft, sourceTop; // the source pixel at the written corner, inside the item
    } const cases[] = {
        {"centred", 100 * F, 80 * F, false, 0, {65, 85, 95, 115}, 0, 0},
        {"a whole turn copies straight", 100 * F, 80 * F, false, F, {65, 85, 95, 115}, 0, 0},
        {"half above and left of the corner", 0, 0, false, 0, {0, 0, 15, 15}, 15, 15},
        {"on the grid from 44.6", int32_t(44.6 * F), int32_t(44.6 * F), true, 0, {30, 30, 60, 60}, 0, 0},
        {"on the grid from 44.4", int32_t(44.4 * F), int32_t(44.4 * F), true, 0, {30, 30, 60, 60}, 0, 0},
        {"on the grid from 14.4", int32_t(14.4 * F), int32_t(14.4 * F), true, 0, {0, 0, 30, 30}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::canvas* target = Document(200, 200, kPaper);
        Nozzle n(source, 2, 30, 30, 1, {4});
        n.params.grid = c.grid ? 1 : 0;
        const int32_t at[2] = {c.x, c.y};
        Rect out = {};
        // Item 3 (the bottom right cell) for a value of 65535.
        ASSERT_TRUE(structured_clone_store(engine(), active_brush(), target, at, 65535, 0, 0, c.angle, F, &out, true, n.params));
        EXPECT_EQ(out.top, c.written.top);
        EXPECT_EQ(out.left, c.written.left);
        EXPECT_EQ(out.bottom, c.written.bottom);
        EXPECT_EQ(out.right, c.written.right);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool inside = y >= out.top && y < out.bottom && x >= out.left && x < out.right;
                const uint32_t item = Marked(3, x - out.left + c.sourceLeft, y - out.top + c.sourceTop);
                ASSERT_EQ(PixelAt(target, x, y), inside ? item : kPaper) << x << "," << y;
            }
    }
}

TEST_F(HoseStampTest, ItemsOutsideTheTargetOrTheNozzleAreNotPlaced) {
    Picture::canvas* source = MakeNozzle();
    Picture::canvas* target = Document(100, 100, kPaper);
    Rect out = {};
    // Wholly left of the target.
    Nozzle n(source, 2, 30, 30, 1, {4});
    const int32_t left[2] = {-40 * F, 50 * F};
    EXPECT_FALSE(structured_clone_store(engine(), active_brush(), target, left, 0, 0, 0, 0, F, &out, true, n.params));
    // A rank of 5 items on a grid of 4: alert 388, nothing written.
    Nozzle five(source, 2, 30, 30, 1, {5});
    const int32_t middle[2] = {50 * F, 50 * F};
    EXPECT_FALSE(structured_clone_store(engine(), active_brush(), target, middle, 65535, 0, 0, 0, F, &out, true, five.params));
    // No nozzle.
    Nozzle none(nullptr, 2, 30, 30, 1, {4});
    EXPECT_FALSE(structured_clone_store(engine(), active_brush(), target, middle, 0, 0, 0, 0, F, &out, true, none.params));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(target, x, y), kPaper);
}

TEST_F(HoseStampTest, ATurnedOrScaledItemGoesThroughTheStepper) {
    Picture::canvas* source = MakeNozzle();
    Picture::canvas* target = Document(200, 200, kPaper);
    Nozzle n(source, 2, 30, 30, 1, {4});
    const int32_t at[2] = {100 * F, 100 * F};
    Rect out = {};
    // Twice the size: about 60 x 60 of the item's colour around the centre.
    ASSERT_TRUE(structured_clone_store(engine(), active_brush(), target, at, 0, 0, 0, 0, 2 * F, &out, true, n.params));
    EXPECT_NEAR(out.bottom - out.top, 60, 2);
    EXPECT_NEAR(out.right - out.left, 61, 2);
    EXPECT_EQ(PixelAt(target, 100, 100), kColours[0]);
    EXPECT_EQ(PixelAt(target, 75, 75), kColours[0]);
    EXPECT_EQ(PixelAt(target, 60, 100), kPaper);
    EXPECT_GE(n.bufferWidth, out.right - out.left + 2) << "the record's buffers grew";
    // A quarter turn of item 1 lands on the same centre.
    Picture::canvas* turned = Document(200, 200, kPaper);
    ASSERT_TRUE(structured_clone_store(engine(), active_brush(), turned, at, 20000, 0, 0, 0x4000, F, &out, true, n.params));
    EXPECT_EQ(PixelAt(turned, 100, 100), kColours[1]);
    EXPECT_EQ(PixelAt(turned, 100, 130), kPaper);
}

// The engine's hose samples its nozzle from the pixels it holds in memory:
// the same pixels as samples read through the tile store.
TEST_F(HoseStampTest, TheHeldNozzlePixelsSampleAsTheTileStoreDoes) {
    Picture::canvas* source = MakeNozzle(true);
    Brush::ImageHoseStore& hose = Brush::image_hose();
    ASSERT_TRUE(hose.install(source, Brush::NozzleGrid{30, 30, 2, 2, 1, {4, 1, 1}}, {}));
    ASSERT_NE(hose.held_pixels(), nullptr);
    Brush::StructuredCloneParams held = hose.params();
    Nozzle read(source, 2, 30, 30, 1, {4});
    Picture::canvas* a = Document(200, 200, kPaper);
    Picture::canvas* b = Document(200, 200, kPaper);
    for (int i = 0; i < 6; ++i) {
        const int32_t at[2] = {(30 + 25 * i) * F + 12345, (60 + 17 * i) * F + 999};
        const int angle = 5000 * i + 77, scale = F * 7 / 10 + 3000 * i;
        Rect out = {};
        ASSERT_TRUE(structured_clone_store(engine(), active_brush(), a, at, 16384 * (i % 4), 0, 0, angle, scale, &out, true, held));
        ASSERT_TRUE(structured_clone_store(engine(), active_brush(), b, at, 16384 * (i % 4), 0, 0, angle, scale, &out, true, read.params));
    }
    hose.release();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(PixelAt(a, x, y), PixelAt(b, x, y)) << x << "," << y;
}

TEST_F(HoseStampTest, ASpanStartingLeftOfTheTargetIsCutThere) {
    Picture::canvas* target = Document(20, 20, kPaper);
    std::vector<uint32_t> span;
    for (uint32_t i = 0; i < 10; ++i) span.push_back(i);
    output_image_hose_span(engine(), active_brush().BSR, target, span.data(), -5, 3, 10, false, false, false);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(PixelAt(target, x, 3), x < 5 ? uint32_t(x + 5) : kPaper) << x;
    output_image_hose_span(engine(), active_brush().BSR, target, span.data(), 15, 4, 10, false, false, false);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(PixelAt(target, x, 4), x >= 15 ? uint32_t(x - 15) : kPaper) << x;
    output_image_hose_span(engine(), active_brush().BSR, target, span.data(), 0, -1, 10, false, false, false);
    output_image_hose_span(engine(), active_brush().BSR, target, span.data(), 0, 20, 10, false, false, false);
}

// A surface whose undo saves fail, as when the undo store is full.
class UnsavingSurface : public Picture::IPaintSurface {
public:
    Picture::pixel_status save_cell(RIP::IPictureDatabase*, int, int, bool, RIP::IPictureDatabase*) override {
        ++refused;
        return Picture::pixel_status::unsaved;
    }
    int refused = 0;
};

// A stamp whose cells could not be saved for undo would change pixels that
// undo cannot give back: it writes nothing and answers false, straight or
// turned.
TEST_F(HoseStampTest, AStampWhoseCellsCannotBeSavedForUndoWritesNothing) {
    Picture::canvas* source = MakeNozzle();
    Picture::canvas* target = Document(300, 300, kPaper);
    UnsavingSurface surface;
    orvella_test::ScopedSlot<Picture::PaintSurface> slot(&surface);
    for (const int scale : {F, 3 * F / 2}) {
        SCOPED_TRACE(scale);
        Nozzle n(source, 2, 30, 30, 1, {4});
        // Across a cell boundary (240): two columns of cells.
        const int32_t at[2] = {240 * F, 100 * F};
        Rect out = {};
        EXPECT_FALSE(structured_clone_store(engine(), active_brush(), target, at, 0, 0, 0, 0, scale, &out, true, n.params));
        for (int y = 60; y < 140; ++y)
            for (int x = 200; x < 280; ++x) ASSERT_EQ(PixelAt(target, x, y), kPaper) << x << "," << y;
    }
    EXPECT_GE(surface.refused, 2);
}

// Strokes paint into a channel whose values lie on the canvas from
// (`area.left`, `area.top`).
class ChannelHost : public NoUndoHost {
public:
    Brush::drawing_mask main_drawing_mask() override { return {true, 2, channel}; }
    Rect main_drawing_mask_area() override { return area; }
    RIP::IPictureDatabase* channel = nullptr;
    Rect area = {0, 0, 0, 0};
};

// A straight item on a channel: each value under it takes the item's
// luminance, moved by the item's opacity, by the brush's opacity whenever
// something may vary it and toward the background's luminance by the grain;
// the colour stays, and the values outside the item too.
TEST_F(HoseStampTest, AStraightItemOnAChannelMixesItsLuminanceIn) {
    Picture::canvas* source = MakeNozzle();
    const Brush::brush_def_record brushBefore = active_brush().bdef;
    const uint16_t opacityBefore = active_brush().BSR.opacity_u16, grainBefore = active_brush().BSR.grain_u16;
    const uint32_t backgroundBefore = active_brush().BSR.bkg_color;
    constexpr int8_t kPressure = 4;
    struct Case {
        const char* what;
        void (*set)(Brush::brush_def_record&, Brush::brush_state_record&);
        int value; // the channel's value under red (luminance 77) from 255
    } const cases[] = {
        {"full opacity, nothing varies it",
         [](Brush::brush_def_record&, Brush::brush_state_record&) {}, 77},
        {"an opacity animator",
         [](Brush::brush_def_record& b, Brush::brush_state_record&) {
             b.opacity_animator = kPressure;
         },
         78},
        {"opacity jitter",
         [](Brush::brush_def_record& b, Brush::brush_state_record&) { b.opacity_jitter = 0.5f; },
         78},
        {"an opacity expression of sound",
         [](Brush::brush_def_record& b, Brush::brush_state_record&) {
             b.audio.opacity.enabled = true;
             b.audio.opacity.multiplier = 0.0f;
         },
         78},
        {"half opacity",
         [](Brush::brush_def_record&, Brush::brush_state_record& s) { s.opacity_u16 = 0x8000; },
         166},
        {"half grain toward white",
         [](Brush::brush_def_record&, Brush::brush_state_record& s) { s.grain_u16 = 0x8000; }, 166},
        {"a grain animator alone leaves full grain",
         [](Brush::brush_def_record& b, Brush::brush_state_record&) {
             b.grain_animator = kPressure;
         },
         77},
    };
    ChannelHost channelHost;
    Brush::BrushHost::set(&channelHost);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        active_brush().bdef = brushBefore;
        active_brush().BSR.opacity_u16 = 0xFFFF;
        active_brush().BSR.grain_u16 = 0xFFFF;
        active_brush().BSR.bkg_color = 0x00FFFFFFu;
        c.set(active_brush().bdef, active_brush().BSR);
        // A layer 100 x 100 at (20, 10) on a canvas whose channel covers
        // 160 x 120 from (0, 0), all 255.
        Picture::canvas* target = Document(100, 100, kPaper);
        target->h = 20;
        target->v = 10;
        Picture::picture_database channel;
        Picture::picture_database::new_database(channel, target, short(160 / 4), short(120), 0xFFFFFFFFu, RIP::tile_data_pixels,
                                       false, 0.0, 0.0);
        ASSERT_TRUE(channel.valid());
        channelHost.channel = channel.get();
        channelHost.area = {0, 0, 120, 160};
        Nozzle n(source, 2, 30, 30, 1, {4});
        const int32_t at[2] = {50 * F, 40 * F}; // item 0 over layer pixels 35 to 64 and 25 to 54
        Rect out = {};
        ASSERT_TRUE(structured_clone_store(engine(), active_brush(), target, at, 0, 0, 0, 0, F, &out, true, n.params));
        for (int y = 0; y < 120; ++y) {
            std::vector<uint8_t> row(160);
            ASSERT_EQ(channel->pb_get_mask_packed(short(y), 0, 160, row.data(), false), RIP::PixelStatus::done);
            for (int x = 0; x < 160; ++x) {
                const bool under = x >= 35 + 20 && x < 65 + 20 && y >= 25 + 10 && y < 55 + 10;
                ASSERT_EQ(int(row[size_t(x)]), under ? c.value : 255) << x << "," << y;
            }
        }
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(target, x, y), kPaper) << "the colour stays";
        channel.dispose();
    }
    Brush::BrushHost::set(&host);
    active_brush().bdef = brushBefore;
    active_brush().BSR.opacity_u16 = opacityBefore;
    active_brush().BSR.grain_u16 = grainBefore;
    active_brush().BSR.bkg_color = backgroundBefore;
}

} // namespace hose_placement_tests
