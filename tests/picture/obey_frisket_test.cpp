// Selection-obeying writes: the blends, puts through the selection on the
// canvas and on layers, the in-memory restore, reads from before the undo
// entry, and run buffers used from worker threads.
#include <omp.h>

#include "picture/display_scratch.h"
#include "picture/obey_frisket.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace display_scratch = Zantiq::Orvella::Picture::display_scratch;

namespace {

// Tests writes weighed by a selection in the top byte of a pixel: 0xFF protects, 0 lets the result
// through, and values between them blend. Most tests seed pixels directly in the tile store, send
// a result run through one of the obeying puts and read the store back. A canvas is weighed by its
// own mask bytes, while a layer is weighed by those of the canvas under it, shifted by the layer's
// position. The canvas limits colour only while frisket_drawing is on. The last tests cover reads
// of pixels from before an undo entry and run buffers shared between threads.
class ObeyFrisketTest : public UndoTest {
protected:
    static void Row(Picture::picture* p, int y, const std::vector<unsigned int>& v) {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, int(v.size()), v.data()));
    }
    static std::vector<unsigned int> Get(Picture::picture* p, int y, int x, int n) {
        std::vector<unsigned int> v(static_cast<size_t>(n));
        // ASSERT needs a function returning void, so a helper that returns the run has to use
        // EXPECT.
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, n, v.data()));
        return v;
    }
};

TEST_F(ObeyFrisketTest, ChannelMixRoundsAndReachesItsEnds) {
    struct Case {
        int a, b;
        unsigned m;
        unsigned expected;
    };
    for (const Case& k : {Case{0, 255, 0, 0}, Case{0, 255, 255, 255}, Case{200, 10, 255, 10},
                          Case{10, 200, 128, 105}, Case{200, 10, 128, 105}, Case{7, 7, 77, 7}}) {
        // The weight m moves a towards b: 10 to 200 at 128 gives 10 + 190 * 128 / 255, about
        // 105.4. The tolerance of 1 leaves the rounding direction open.
        EXPECT_NEAR(int(Picture::frisket_mix_channel(k.a, k.b, k.m)), int(k.expected), 1)
            << k.a << " " << k.b << " " << k.m;
    }
    unsigned int result = 0x80000000u, weights = 0x80000000u;
    Picture::mask_restore_alpha_only(&result, &weights, 1);
    // Mask 128 moved 128/255 of the way to 255 is 128 + 127 * 128 / 255, about 191.7, which rounds
    // to 192.
    EXPECT_EQ(result >> 24, 192u);
}

TEST_F(ObeyFrisketTest, CanvasPutObeysTheSelectionMaskAndKeepsIt) {
    Picture::canvas* c = Document(10, 10);
    c->frisket_drawing = true;
    Row(c, 0, {0xFF102030u, 0x00102030u, 0x80102030u});
    std::vector<unsigned int> result(3, 0x00F0E0D0u);
    ASSERT_TRUE(Picture::pic_put_obey_frisket(c, 0, 0, 3, result.data(), nullptr));
    const auto got = Get(c, 0, 0, 3);
    EXPECT_EQ(got[0], 0xFF102030u);                  // protected: unchanged
    EXPECT_EQ(got[1], 0x00F0E0D0u);                  // selected: the result, mask kept
    EXPECT_EQ(got[2] >> 24, 0x80u);
    // Mask 0x80 lets 127/255 of the result through, so red becomes 16 + 224 * 127 / 255, about
    // 127.6, against the 128 computed here.
    EXPECT_NEAR(int((got[2] >> 16) & 0xFF), (0xF0 + 0x10) / 2, 2);
    // Drawing not limited: colour written, every mask byte kept.
    c->frisket_drawing = false;
    // The result's top byte is 0x11, which no pixel on the row holds, so a mask overwritten from
    // the result would show.
    std::vector<unsigned int> plain(3, 0x11ABCDEFu);
    ASSERT_TRUE(Picture::pic_put_obey_frisket(c, 0, 0, 3, plain.data(), nullptr));
    EXPECT_EQ(Get(c, 0, 0, 3), (std::vector<unsigned int>{0xFFABCDEFu, 0x00ABCDEFu, 0x80ABCDEFu}));
}

TEST_F(ObeyFrisketTest, LayerPutIsWeighedByTheCanvasSelectionAndItsFillBeyondTheEdge) {
    Picture::canvas* c = Document(10, 10, 0xFF000000u); // everything protected
    c->frisket_drawing = true;
    Row(c, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // row 2 fully selected
    Picture::layer* l = Picture::make_picture_scrap(5, 20, 0x00000000u, false);
    // Layer column x of row 0 lies over canvas column x + 5 of row 2, so columns 0 to 4 meet the
    // selected row and column 5 falls on canvas column 10, just past the edge.
    l->h = 5;
    l->v = 2;
    // The layer must hang below the canvas, whose selection weighs its writes.
    append_cruiser(&c->children, l);
    std::vector<unsigned int> result(20, 0x00FFFFFFu);
    ASSERT_TRUE(pic_put_obey_frisket(l, 0, 0, 20, result.data(), nullptr));
    const auto got = Get(l, 0, 0, 20);
    EXPECT_EQ(got[0], 0x00FFFFFFu); // canvas column 5 of row 2: selected
    EXPECT_EQ(got[4], 0x00FFFFFFu);
    EXPECT_EQ(got[5], 0u);          // beyond the canvas: its fill value protects
    // The effect form weighs a layer by its own mask byte instead.
    Picture::effect_target target{l->pixel_db.get(), 5, 3, false};
    // Layer row 1 lies over canvas row 3, which is protected. The write still goes through because
    // the layer's own mask bytes are 0, which tells the two forms apart.
    std::vector<unsigned int> second(20, 0x00000011u);
    ASSERT_TRUE(pic_put_obey_frisket(&target, 1, 0, 20, second.data(), nullptr));
    EXPECT_EQ(Get(l, 1, 0, 1)[0], 0x00000011u);
}

TEST_F(ObeyFrisketTest, ColumnPutMatchesTheRowPut) {
    Picture::canvas* c = Document(10, 10);
    c->frisket_drawing = true;
    for (int y = 0; y < 3; ++y) {
        // Only row 0 of the column is protected, so the put must take a weight for each row
        // instead of one for the whole run.
        unsigned int v = y == 0 ? 0xFF000000u : 0x00000000u;
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 4, 1, &v));
    }
    std::vector<unsigned int> result(3, 0x00FFFFFFu);
    ASSERT_TRUE(Picture::pic_put_column_obey_frisket(c, 0, 4, 3, result.data(), nullptr));
    std::vector<unsigned int> column(3);
    ASSERT_TRUE(tile_store::get_column(c->pixel_db.get(), 0, 4, 3, column.data()));
    EXPECT_EQ(column, (std::vector<unsigned int>{0xFF000000u, 0x00FFFFFFu, 0x00FFFFFFu}));
}

TEST_F(ObeyFrisketTest, RestoreBlendsInMemoryByMode) {
    Picture::canvas* c = Document(10, 10);
    std::vector<unsigned int> prior = {0xFF000000u, 0x00000000u};
    struct Case {
        Picture::FrisketBlendMode mode;
        std::vector<unsigned int> expected;
    };
    // The prior pixels supply the weights. The colour blend keeps the prior mask byte, the full
    // blend mixes the mask byte as well, and the mask-only mode mixes just that byte and leaves
    // the result's colour, hence 0xFFFFFFFF for the protected pixel.
    for (const Case& k : {Case{Picture::kFrisketColourBlend, {0xFF000000u, 0x00FFFFFFu}},
                          Case{Picture::kFrisketFullBlend, {0xFF000000u, 0x22FFFFFFu}},
                          Case{Picture::kFrisketMaskOnly, {0xFFFFFFFFu, 0x22FFFFFFu}}}) {
        // The blend overwrites its input, so each mode needs a fresh run.
        std::vector<unsigned int> result(2, 0x22FFFFFFu);
        restore_frisket_mask(c, 0, 0, 2, result.data(), prior.data(), k.mode);
        EXPECT_EQ(result, k.expected) << k.mode;
    }
    std::vector<unsigned int> untouched(2, 0x22FFFFFFu);
    // A mode outside the three handled ones must leave the run as it is.
    restore_frisket_mask(c, 0, 0, 2, untouched.data(), prior.data(), Picture::FrisketBlendMode(7));
    EXPECT_EQ(untouched, std::vector<unsigned int>(2, 0x22FFFFFFu));
}

TEST_F(ObeyFrisketTest, ReadBeforeTheEntryGivesSavedTilesAndCurrentPixelsElsewhere) {
    Picture::canvas* c = Document(300, 600, 0x00000001u);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    // Tile 0 has to be saved after the undo entry opens and before the paint; a later save would
    // hold the painted pixels.
    ASSERT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 0);
    Paint(c, Rect{0, 0, 10, 480}, 5); // tile 1 changed without a save
    std::vector<unsigned int> run(480);
    // The run spans two tiles: columns 0 to 239 come from the saved copy, and 240 onwards from the
    // current store.
    ASSERT_TRUE(Picture::pb_get_xundo(c, 5, 0, 480, run.data()));
    EXPECT_EQ(run[0], 0x00000001u);
    EXPECT_EQ(run[239], 0x00000001u);
    EXPECT_EQ(run[240], Get(c, 5, 240, 1)[0]);
    Picture::done_with_undo();
}

TEST_F(ObeyFrisketTest, WorkerThreadsWithLongerRunsNeverResizeSharedBuffers) {
    Picture::canvas* c = Document(64, 2000);
    c->frisket_drawing = true;
    display_scratch::ensure();
    // The shared buffer holds 16 pixels while the shortest run has 500, so every put in the loop
    // needs more room than it offers.
    ASSERT_TRUE(Picture::prepare_obey_frisket_buffers(16));
    unsigned int* shared = Picture::get_ppof_buf();
    bool all = true;
    // Four threads whatever the machine has: on one processor the runtime's
    // team of one is no parallel region, and the loop would be the caller's.
#pragma omp parallel for num_threads(4) reduction(&& : all)
    for (int y = 0; y < 64; ++y) {
        std::vector<unsigned int> result(size_t(500 + y * 20), 0x00123456u);
        // The put stands before the && so that it runs even after an earlier failure. Each thread
        // works on its own copy of all, and the reduction joins them.
        all = Picture::pic_put_obey_frisket(c, short(y), 0, short(result.size()), result.data(), nullptr) && all;
    }
    EXPECT_TRUE(all);
    // An unchanged address and count show that no worker reallocated the buffer while another
    // might be using it.
    EXPECT_EQ(Picture::get_ppof_buf(), shared);
    EXPECT_EQ(Picture::get_ppof_pixel_cnt(), 16);
    // Row 63 has the longest run, 500 + 63 * 20 = 1760 pixels, so column 1759 is its last.
    EXPECT_EQ(Get(c, 63, 1759, 1)[0], 0x00123456u);
    ASSERT_TRUE(Picture::prepare_obey_frisket_buffers(4000)); // before a loop: resized
    EXPECT_EQ(Picture::get_ppof_pixel_cnt(), 4000);
}

} // namespace
