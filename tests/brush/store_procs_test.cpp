// Stamping dabs: a dab of a built pen set lands in a real picture across tile
// borders with the pen's coverage, each touched tile saved for undo first;
// dabs that cannot be stored are counted by reason, not lost silently.
#include <omp.h>
#include <vector>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/dab_batch.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "brush/kernels/span_procs.h"
#include "grain_fixture.h"
#include "picture/tile_store.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

// Reference kernel for the tests: the colour's mask byte becomes the
// coverage where that is larger.
void coverage_kernel(VectorBrushMessage* m, brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i) {
        const uint32_t old = dest[i] >> 24;
        // A pixel changes only where the coverage is strictly larger, so a second identical dab
        // leaves it alone and zero coverage never paints. Coverage 128 over 0x00FFFFFF gives
        // 0x80123456 with the fixture's colour.
        if (m->mask[i] > old) dest[i] = (uint32_t(m->mask[i]) << 24) | (state->cur_color & 0xFFFFFF);
    }
}

// Builds a real pen set and stamps its first dab with coverage_kernel, so the expected pixels can
// be worked out from the dab's own bytes. Derived fixtures replace the kernel after calling this
// SetUp.
class StoreProcsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        // The tests compare the counters with exact numbers, so each one has to start from an
        // empty report.
        reset_store_report(engine());
        orvella_test::ResetEngineAndBrush();
        pen_set() = built_pen_set{};
        active_brush().bdef.profile = 3;
        active_brush().bdef.radius = 20.0f;
        ASSERT_EQ(build_brush(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush(), nullptr, nullptr), kBuildDone);
        // Points into the memory of the pen set. A test that disposes of the pens and builds
        // others must fetch it again, or it would stamp a freed dab.
        dab = dab_header(pen_set().pen_vector[0]->dab[0]);
        state.cur_color = 0x00123456;
        engine().stroke.binding.span = coverage_kernel;
    }
    void TearDown() override {
        engine().stroke.binding.store = nullptr;
        engine().stroke.binding.span = nullptr;
        Picture::main_drawing_buffer = nullptr;
        // The pens and buffers are released while the records that lead to them still stand; the
        // empty pen set is assigned only afterwards.
        dispose_brush(engine().pens);
        deallocate_brush_buffers(engine());
        orvella_test::ResetEngineAndBrush();
        pen_set() = built_pen_set{};
        UndoTest::TearDown();
    }
    // Makes a new white document of 720 x 720, which is three by three tiles of 240, and sets it
    // as both the main buffer and the main picture. Each call returns a different document, so
    // loops that call it start from blank pixels.
    Picture::canvas* Target() {
        Picture::canvas* c = Document(720, 720, 0x00FFFFFFu);
        Picture::main_drawing_buffer = c;
        Picture::main_drawing_picture = c;
        return c;
    }
    pen_header* dab = nullptr;
    brush_state_record state;
};

TEST_F(StoreProcsTest, DabReachesTheTilesWithThePensCoverageAndSavesEachTileOnce) {
    Picture::canvas* c = Target();
    const auto before = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    // Fetched while the entry is open. The pointer is used further down to ask which tiles the
    // entry has saved.
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    const Point at = {240, 240}; // on the corner of four tiles
    // A Point lists v before h, and here it is where the dab's hot spot goes. The store therefore
    // paints to all sides of it.
    pen_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    pen_store(g_engine_stroke(), dab, at, nullptr, c,
              &state); // the same tiles again: already saved
    EXPECT_EQ(engine().report.stored, 2u);
    // Zero shows that finding a tile already saved does not count as a failed save.
    EXPECT_EQ(engine().report.tiles_unsaved, 0u);
    Rect r;
    get_pen_rect(dab, at, &r);
    // The coverage bytes follow the header directly, one byte per pixel, with the dab's width as
    // the row step and no padding between rows.
    const unsigned char* coverage = reinterpret_cast<unsigned char*>(dab) + sizeof(pen_header);
    // Two pixels more on each side, so that a dab painted one pixel off or past its rectangle is
    // caught.
    for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left - 2; x < r.right + 2; ++x) {
            const bool inside = y >= r.top && y < r.bottom && x >= r.left && x < r.right;
            const unsigned cov = inside ? coverage[(y - r.top) * dab->width + (x - r.left)] : 0;
            // Zero coverage leaves the white background with its mask byte at 0; any other
            // coverage replaces the whole pixel, colour included.
            const unsigned int expected = cov > 0 ? (cov << 24) | 0x123456u : 0x00FFFFFFu;
            ASSERT_EQ(PixelAt(c, x, y), expected) << x << "," << y;
        }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(tile_store::cell_saved(e->undo_db.get(), col, row), col < 2 && row < 2) << col << row;
    // The entry has to be closed before it can be undone. Both dabs went into this one entry, so a
    // single undo must bring back the blank document.
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(c), before);
}

// A dab saves exactly the tiles its rectangle, clipped to the picture,
// overlaps: rectangles ending on the last column or row of a tile or the
// first of the next, and ones reaching past the picture's edges on every side.
TEST_F(StoreProcsTest, DabSavesExactlyTheTilesItsRectangleOverlaps) {
    // With the hot spot at the origin, left and top are the offsets from the hot spot to the
    // rectangle's edges, which lets the loop place the rectangle by its edge.
    Rect pen;
    get_pen_rect(dab, Point{0, 0}, &pen); // the pen's rectangle about its hot spot
    // Where the rectangle's left (top) edge lies; the other edge follows.
    const int width = pen.right - pen.left, height = pen.bottom - pen.top;
    const struct {
        int left, top;
    } cases[] = {
        {100, 100},                  // inside one tile
        {240 - width, 240 - height}, // ends on the tile's last column and row
        {241 - width, 241 - height}, // ends on the next tile's first
        {240, 480},                  // starts on a tile's first
        {-width + 1, -height + 1},   // only its last column and row on the picture
        {-5, 700},                   // past the left and bottom edges
        {700, -5},                   // past the right and top edges
        {719, 719},                  // only its first column and row on the picture
    };
    for (const auto& k : cases) {
        // A new document and a new entry for each case, or tiles saved by an earlier case would
        // pass for tiles of this one.
        Picture::canvas* c = Target();
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        // Works back from the wanted edge to the hot spot. If the pen's left were -21, a rectangle
        // to start at 240 would need h = 240 + 21 = 261.
        const Point at = {int16_t(k.top - pen.top), int16_t(k.left - pen.left)};
        pen_store(g_engine_stroke(), dab, at, nullptr, c, &state);
        // Clipped to the picture, because parts of the rectangle beyond it must not cause any tile
        // to be saved.
        const int left = std::max(k.left, 0), right = std::min(k.left + width, 720);
        const int top = std::max(k.top, 0), bottom = std::min(k.top + height, 720);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // Both ranges exclude their end. A rectangle ending at 240 has its last pixel at
                // 239 and stays in the first column; one ending at 241 also needs the second.
                const bool overlaps = left < (col + 1) * 240 && right > col * 240 && top < (row + 1) * 240 &&
                                      bottom > row * 240;
                EXPECT_EQ(tile_store::cell_saved(e->undo_db.get(), col, row), overlaps)
                    << "left " << k.left << " top " << k.top << " tile " << col << "," << row;
            }
        Picture::done_with_undo();
    }
}

TEST_F(StoreProcsTest, ALargeDabPaintsTheSameOnOneThreadAndOnSeveral) {
    // A dab large enough that its spans inside one tile are shared among
    // threads: the pixels are the pen's coverage whatever the thread count.
    dispose_brush(engine().pens);
    // A radius of 110 gives roughly 220 x 220 = 48,400 coverage bytes, above the 32,768 asserted
    // below. Centred at 120 the dab reaches from about 10 to 230 and still fits in one 240-pixel
    // tile.
    active_brush().bdef.radius = 110.0f;
    ASSERT_EQ(build_brush(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush(), nullptr, nullptr), kBuildDone);
    // The earlier dab went with the pens disposed of above, so the pointer is taken from the new
    // set.
    dab = dab_header(pen_set().pen_vector[0]->dab[0]);
    ASSERT_GE(int64_t(dab->height) * dab->width, 32768);
    const Point at = {120, 120}; // inside the first tile
    std::vector<uint64_t> pictures[2];
    const int threads[2] = {1, 4};
    // The thread count holds for the whole process; it is put back so that later tests run with
    // the number they expect.
    const int saved = omp_get_max_threads();
    for (int k = 0; k < 2; ++k) {
        Picture::canvas* c = Target();
        const auto blank = Rows(c);
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        omp_set_num_threads(threads[k]);
        pen_store(g_engine_stroke(), dab, at, nullptr, c, &state);
        pictures[k] = Rows(c);
        // Without this check two pictures that were never painted would also compare equal.
        EXPECT_NE(pictures[k], blank);
        Picture::done_with_undo();
    }
    omp_set_num_threads(saved);
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(engine().report.stored, 2u);
}

// A kernel installed after a dab was stored: it must not paint that dab.
std::atomic<int> g_late_kernel_spans{0};
void late_kernel(VectorBrushMessage*, brush_state_record*) {
    // Atomic, because several worker threads may run spans at once. The tests expect the count to
    // stay at zero.
    ++g_late_kernel_spans;
}

// A dab waiting in a dab batch is painted at the flush, on the worker
// threads, with the procedures its store took, whatever the slots hold by
// then.
TEST_F(StoreProcsTest, ABatchedDabPaintsWithTheProceduresItsStoreTook) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(4);
    Picture::canvas* c = Target();
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    engine().stroke.binding.store = pen_store;
    engine_context().batch_dabs = true;
    engine_context().batch_dab_pixels = 1;
    // A brush that is not plain would not be batched, and the rest of the test would then say
    // nothing about waiting dabs.
    ASSERT_TRUE(DabBatch::brush_is_plain(g_engine_stroke(), c));
    g_late_kernel_spans = 0;
    const Point at = {240, 240};
    {
        // The block sets the lifetime of the batch. Nothing flushes it by name: the dab is painted
        // when the batch is destroyed at the closing brace, which is why the pixels are checked
        // only after it.
        DabBatch batch(g_engine_stroke(), true);
        ASSERT_TRUE(batch.is_open());
        pen_store(g_engine_stroke(), dab, at, nullptr, c, &state);
        EXPECT_TRUE(batch.pending());
        // Swapped while the dab is still waiting. If the flush looked up the kernel again it would
        // call this one, the count would rise and the pixels would stay white.
        engine().stroke.binding.span = late_kernel;
    }
    omp_set_num_threads(saved);
    EXPECT_EQ(g_late_kernel_spans.load(), 0);
    Rect r;
    get_pen_rect(dab, at, &r);
    const unsigned char* coverage = reinterpret_cast<unsigned char*>(dab) + sizeof(pen_header);
    // The counter alone would also be zero if the dab had been dropped, so every pixel is compared
    // with the coverage too.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const unsigned cov = coverage[(y - r.top) * dab->width + (x - r.left)];
            ASSERT_EQ(PixelAt(c, x, y), cov > 0 ? (cov << 24) | 0x123456u : 0x00FFFFFFu)
                << x << "," << y;
        }
    Picture::done_with_undo();
}

// A store paints with the procedures of the stroke it is given, whatever the
// engine's own stroke holds, and a batch is judged by that stroke's binding.
TEST_F(StoreProcsTest, StoresPaintWithTheBindingOfTheStrokeTheyAreGiven) {
    Picture::canvas* c = Target();
    // With undo suspended the store needs no open entry.
    c->undo_suspended = true;
    // A second stroke made from the engine's own stroke and the active brush. Its binding is
    // filled in separately so that the two strokes differ in their procedures.
    auto given = std::make_unique<stroke_context>(g_engine_stroke(), active_brush());
    given->binding.store = pen_store;
    given->binding.span = coverage_kernel;
    engine().stroke.binding.store = nullptr;
    // The engine's stroke gets the kernel that must not run and no store procedure, the reverse of
    // the given stroke. Any lookup in the wrong stroke then shows.
    engine().stroke.binding.span = late_kernel;
    engine_context().batch_dabs = true;
    const int saved = omp_get_max_threads();
    omp_set_num_threads(4);
    EXPECT_TRUE(DabBatch::brush_is_plain(*given, c));
    // Same canvas, same thread count and same settings as the line above, so the different answer
    // comes from the binding.
    EXPECT_FALSE(DabBatch::brush_is_plain(g_engine_stroke(), c));
    omp_set_num_threads(saved);
    g_late_kernel_spans = 0;
    const Point at = {240, 240};
    pen_store(*given, dab, at, nullptr, c, &state);
    EXPECT_EQ(g_late_kernel_spans.load(), 0);
    EXPECT_EQ(engine().report.stored, 1u);
    Rect r;
    get_pen_rect(dab, at, &r);
    const unsigned char* coverage = reinterpret_cast<unsigned char*>(dab) + sizeof(pen_header);
    const int y = (r.top + r.bottom) / 2, x = (r.left + r.right) / 2;
    const unsigned cov = coverage[(y - r.top) * dab->width + (x - r.left)];
    // The centre of the dab must have coverage, otherwise the comparison below would expect a
    // colour that the kernel never writes.
    ASSERT_GT(cov, 0u);
    EXPECT_EQ(PixelAt(c, x, y), (cov << 24) | 0x123456u);
    // A stroke without a kernel stores nothing, though the engine's has one.
    given->binding.span = nullptr;
    // The engine's stroke still holds late_kernel here. Falling back to it would raise the span
    // count instead of no_kernel.
    pen_store(*given, dab, at, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
    EXPECT_EQ(g_late_kernel_spans.load(), 0);
}

TEST_F(StoreProcsTest, DabsThatCannotBeStoredAreCounted) {
    Picture::canvas* c = Target();
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    const auto before = Rows(c);
    // A dab of radius 20 around -100 ends well before the picture begins, and h = 900 in the next
    // call lies beyond the width of 720.
    pen_store(g_engine_stroke(), dab, Point{-100, -100}, nullptr, c, &state);
    pen_store(g_engine_stroke(), dab, Point{100, 900}, nullptr, c, &state);
    EXPECT_EQ(engine().report.outside, 2u);
    // A missing dab and a missing picture share one counter, hence the total of two after both
    // calls.
    pen_store(g_engine_stroke(), nullptr, Point{100, 100}, nullptr, c, &state);
    pen_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, nullptr, &state);
    EXPECT_EQ(engine().report.no_target, 2u);
    engine().stroke.binding.span = nullptr;
    pen_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
    // None of the five refused dabs may also be counted as stored.
    EXPECT_EQ(engine().report.stored, 0u);
    EXPECT_EQ(Rows(c), before);
    Picture::done_with_undo();
}

TEST_F(StoreProcsTest, TileWhoseSaveFailsIsLeftUnpaintedAndCounted) {
    Picture::canvas* c = Target();
    const auto before = Rows(c);
    // Undo is on but no entry is open: no tile can be saved.
    pen_store(g_engine_stroke(), dab, Point{240, 240}, nullptr, c, &state);
    // Counted in tiles: the dab sits on the corner where four tiles meet, and none of them can be
    // saved. The next counter is in dabs and so rises by one only.
    EXPECT_EQ(engine().report.tiles_unsaved, 4u);
    EXPECT_EQ(engine().report.nothing_walked, 1u);
    EXPECT_EQ(engine().report.lost, 1u); // the paint surface's region lost its saves
    EXPECT_EQ(engine().report.stored, 0u);
    // A tile that could not be saved must not be painted, since undo would have no way to restore
    // it.
    EXPECT_EQ(Rows(c), before);
    // With undo suspended the dab paints without saving.
    c->undo_suspended = true;
    pen_store(g_engine_stroke(), dab, Point{240, 240}, nullptr, c, &state);
    c->undo_suspended = false;
    EXPECT_EQ(engine().report.stored, 1u);
    // The pixel under the hot spot is fully covered, so its mask byte is 255.
    EXPECT_EQ(PixelAt(c, 240, 240) >> 24, 255u);
}

// Kernel for the mask stores: each addressed byte becomes the coverage
// where that is larger.
void mask_coverage_kernel(VectorBrushMessage* m, brush_state_record* state) {
    auto* dest = static_cast<unsigned char*>(m->dst);
    for (int i = 0; i < m->count; ++i) {
        // The destination steps by the stride the store put into the state: 1 in an 8-bit channel,
        // 4 in a row of colour pixels. The kernel adds no channel offset, so dst must already
        // point at the first byte to change.
        unsigned char& b = dest[i * state->pixel_stride];
        b = std::max(b, m->mask[i]);
    }
}

// Kernel that copies the row the span reads as beneath the target.
void copy_under_kernel(VectorBrushMessage* m, brush_state_record*) {
    // The sel row has one 32-bit pixel per mask byte. When no row was fetched it is the
    // destination row itself, and the copy changes nothing.
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) dest[i] = m->sel[i];
}

// Gives every position its own value as long as h stays below 1024: v = 3, h = 5 is 0x00800C05.
// The top byte is always 0, which the selection test further down relies on.
uint32_t beneath_pattern(int v, int h) { return 0x00800000u | uint32_t(v << 10) | uint32_t(h); }

// Answers the stores with values a test can recognise and notes what was asked, so a test can
// check both the painted result and the calls that led to it.
class MaskStoreHost : public IBrushHost {
public:
    drawing_mask main_drawing_mask() override { return mask; }
    bool main_drawing_undo() override { return undo_on; }
    bool canvas_row_beneath(Picture::picture*, int v, int h, int count, uint32_t* dst) override {
        // Counts calls, not pixels: one dab row that crosses a tile border is asked for once in
        // each tile.
        ++rows_fetched;
        for (int i = 0; i < count; ++i) dst[i] = beneath_pattern(v, h + i);
        return true;
    }
    int32_t load_averaged_pixel_depth(Picture::picture*, int h, int v, int32_t radius) override {
        // Kept in the order h, v, radius, the reverse of a Point's order.
        depth_asked = {h, v, radius};
        return 0x1234;
    }
    bool erase_on_layers() override { return erase_layers; }
    clone_source_info get_clone_info() override { return clone; }
    void composite_start() override { ++composite_starts; }
    bool clone_get_composited(Picture::picture* source, int v, int h, int count, uint32_t* dst) override {
        // Noted first and then passed to the base class, which does the actual read, so the clone
        // tests work on real source pixels.
        source_reads.push_back({v, h, count});
        return IBrushHost::clone_get_composited(source, v, h, count, dst);
    }
    drawing_mask mask;
    bool undo_on = true;
    int rows_fetched = 0;
    std::vector<int32_t> depth_asked;
    clone_source_info clone;
    bool erase_layers = false;
    int composite_starts = 0;
    std::vector<std::vector<int>> source_reads; // v, h, count
};

// Clone kernel: the source pixel wherever the dab covers.
void copy_clone_kernel(VectorBrushMessage* m, brush_state_record*) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    // A span that carries a clone source must have bit 0x4000 set in its flags.
    EXPECT_EQ(m->flags & 0x4000, 0x4000);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0 && m->clone_src != nullptr) dest[i] = m->clone_src[i];
}

// Depth kernel: the depth value becomes the coverage plus the average depth
// under the dab; the colour row is left alone.
void depth_coverage_kernel(VectorBrushMessage* m, brush_state_record* s) {
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) m->depth[i] = uint32_t(s->depth_average) + m->mask[i];
}

// Adds a host and an 8-bit channel to the dab stamping of the base fixture. A test chooses through
// host.mask whether the dab goes to the channel or to the mask byte of the picture's own pixels.
class MaskStoreTest : public StoreProcsTest {
protected:
    void SetUp() override {
        StoreProcsTest::SetUp();
        BrushHost::set(&host);
        // Set after the base SetUp, which installs the colour kernel. Tests that paint colour or
        // read the canvas beneath replace it again.
        engine().stroke.binding.span = mask_coverage_kernel;
    }
    void TearDown() override {
        // The host is a member and may hold the channel in its mask, so it is unhooked before the
        // channel is disposed of.
        BrushHost::set(nullptr);
        dispose_store_contexts(engine());
        if (channel) tile_store::dispose(channel);
        StoreProcsTest::TearDown();
    }
    // The byte of an 8-bit channel at a picture position.
    unsigned ChannelAt(int x, int y) {
        unsigned int word = 0;
        EXPECT_TRUE(tile_store::get_row(channel, y, x / 4, 1, &word));
        // Four values share a word, with the leftmost in the low byte: x = 962 is word 240, byte
        // 2, shifted down by 16.
        return (word >> (8 * (x % 4))) & 0xFF;
    }
    // The dab's coverage at a picture position, for a rectangle that came from get_pen_rect. It is
    // 0 outside the rectangle, so loops may run over a margin without checking the bounds
    // themselves.
    unsigned Coverage(const Rect& r, int x, int y) {
        const bool inside = y >= r.top && y < r.bottom && x >= r.left && x < r.right;
        const unsigned char* cov = reinterpret_cast<unsigned char*>(dab) + sizeof(pen_header);
        return inside ? cov[(y - r.top) * dab->width + (x - r.left)] : 0;
    }
    MaskStoreHost host;
    RIP::IPictureDatabase* channel = nullptr;
};

TEST_F(MaskStoreTest, ChannelDabWritesOneBytePerPixelAcrossTileBorders) {
    Picture::canvas* c = Document(480, 1200, 0x00FFFFFFu);
    Picture::main_drawing_buffer = c;
    Picture::main_drawing_picture = c;
    // Four 8-bit values to a word: 1200 pixels are 300 words, two tile
    // columns of 960 values.
    channel = tile_store::create(300, 480, 0, RIP::tile_data_pixels, 0, 0);
    // Kind 2 sends the dab to the given channel; the next test uses kind 0, with no channel, for
    // the picture's own mask bytes.
    host.mask = drawing_mask{true, 2, channel};
    const auto before = Rows(c);
    host.undo_on = false; // a colour entry is no place for channel tiles
    const Point at = {240, 960}; // on the corner of four channel tiles
    pen_mask_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    EXPECT_EQ(engine().report.tiles_unsaved, 0u);
    // The store writes the stride and offset into the state for the kernel. In a channel the
    // values lie next to each other, hence 1 and 0.
    EXPECT_EQ(state.pixel_stride, 1);
    EXPECT_EQ(state.channel_offset, 0);
    Rect r;
    get_pen_rect(dab, at, &r);
    for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left - 2; x < r.right + 2; ++x)
            ASSERT_EQ(ChannelAt(x, y), Coverage(r, x, y)) << x << "," << y;
    // The colour plane is not the target.
    EXPECT_EQ(Rows(c), before);
}

TEST_F(MaskStoreTest, LayerTransparencyDabWritesOnlyTheMaskByte) {
    Picture::canvas* c = Target();
    host.mask = drawing_mask{true, 0, nullptr};
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    // v = 100, h = 239 puts the dab across the border between two tile columns, so both parts have
    // to use the same stride and offset.
    const Point at = {100, 239};
    pen_mask_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    Picture::done_with_undo();
    EXPECT_EQ(engine().report.stored, 1u);
    EXPECT_EQ(state.pixel_stride, 4);
    // The mask is the top byte of a pixel, which is byte 3 in memory, and the next pixel's mask
    // follows four bytes later.
    EXPECT_EQ(state.channel_offset, 3);
    Rect r;
    get_pen_rect(dab, at, &r);
    for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left - 2; x < r.right + 2; ++x)
            ASSERT_EQ(PixelAt(c, x, y), (Coverage(r, x, y) << 24) | 0x00FFFFFFu) << x << "," << y;
}

TEST_F(MaskStoreTest, MaskDabsThatCannotBeStoredAreCounted) {
    Picture::canvas* c = Target();
    // 180 words of four values cover the 720 pixels of the target. A tile spans 960 values, so the
    // whole width fits in one tile column and the dab touches one tile.
    channel = tile_store::create(180, 720, 0, RIP::tile_data_pixels, 0, 0);
    host.mask = drawing_mask{true, 2, channel};
    // Undo is on but no entry is open: no tile can be saved, nothing painted.
    pen_mask_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.tiles_unsaved, 1u);
    EXPECT_EQ(engine().report.nothing_walked, 1u);
    EXPECT_EQ(ChannelAt(100, 100), 0u);
    // Strokes that do not save paint the mask even with undo suspended.
    host.undo_on = false;
    // With the host reporting undo off, the same dab that was refused above now needs no open
    // entry and is stored.
    pen_mask_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    EXPECT_EQ(ChannelAt(100, 100), 255u);
    pen_mask_store(g_engine_stroke(), dab, Point{-100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.outside, 1u);
    // A missing state is counted as a missing target: the store needs it to pass the stride and
    // offset to the kernel.
    pen_mask_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, nullptr);
    EXPECT_EQ(engine().report.no_target, 1u);
    // A mask kind the walk does not know: the dab is counted, not lost.
    host.mask = drawing_mask{true, 5, channel};
    pen_mask_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    // The second of these; the first came from the dab whose tile could not be saved.
    EXPECT_EQ(engine().report.nothing_walked, 2u);
    engine().stroke.binding.span = nullptr;
    pen_mask_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
}

TEST_F(MaskStoreTest, CanvasBeneathIsFetchedPerThreadWhenTheStateAsksForIt) {
    Picture::canvas* c = Target();
    // These are the rows the canvas beneath is read into. They must exist before the store runs,
    // or the kernel would be given the destination row.
    allocate_store_contexts(engine());
    engine().stroke.binding.span = copy_under_kernel;
    c->undo_suspended = true;
    // Asks the store to fetch the canvas beneath for each span instead of handing over the
    // destination row.
    state.sel_row_fetched = 1;
    const Point at = {240, 240};
    pen_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    Rect r;
    get_pen_rect(dab, at, &r);
    // One row per dab row in each of the two tile columns the dab spans.
    EXPECT_EQ(host.rows_fetched, 2 * dab->height);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Coverage(r, x, y) != 0) {
                ASSERT_EQ(PixelAt(c, x, y), beneath_pattern(y, x)) << x << "," << y;
            }
    // Without the flag the kernel reads the destination row itself.
    state.sel_row_fetched = 0;
    host.rows_fetched = 0;
    // A place the first dab did not reach. Copying the destination row onto itself leaves it
    // white, while a fetched row would have left the pattern.
    pen_store(g_engine_stroke(), dab, Point{500, 500}, nullptr, c, &state);
    EXPECT_EQ(host.rows_fetched, 0);
    EXPECT_EQ(PixelAt(c, 500, 500), 0x00FFFFFFu);
    c->undo_suspended = false;
}

// The spans of a tile find the canvas beneath in the procedures their store
// took (rows per thread, layer, host), not in what is current when they
// run: a tile painted later (a dab batch) or on a worker thread reads what
// the store saw. Without rows there the destination row stands in.
TEST_F(MaskStoreTest, SpansReadTheCanvasBeneathFromTheProceduresTheStoreTook) {
    Picture::canvas* c = Target();
    allocate_store_contexts(engine());
    state.sel_row_fetched = 1;
    // Describes a single tile by hand so that the tile procedure can be called directly, with
    // procedures of the test's choosing and no store in between.
    tileinfo info;
    info.width = info.height = 240;
    info.database[0] = c->pixel_db.get();
    info.words[0] = tile_store::tile_pixels(tile_store::load_tile(info.database[0], 0, 0));
    ASSERT_NE(info.words[0], nullptr);
    engine().stroke.binding.span = copy_under_kernel;
    // Taken while the fixture's host is installed and after the rows were allocated; both go into
    // the copy that is checked next.
    const dab_procs taken = stroke_dab_procs(g_engine_stroke());
    EXPECT_EQ(taken.beneath.host, &host);
    EXPECT_GT(taken.beneath.threads, 0);
    // Afterwards the engine's host changes; the taken one still serves.
    MaskStoreHost later;
    // From here on a lookup of the current host would reach this one and raise its count.
    BrushHost::set(&later);
    const Point at = {10, 20};
    regular_tile(dab, at, &info, c, &state, taken);
    EXPECT_EQ(later.rows_fetched, 0);
    // The dab lies wholly inside the tile, so there is one fetch per dab row.
    EXPECT_EQ(host.rows_fetched, dab->height);
    // For a tile procedure the point is the dab's corner within the tile, not its hot spot as it
    // is for a store. The hot spot is therefore added to find the fully covered centre.
    const uint32_t* row = info.words[0] + size_t(at.v + dab->hot_spot_v) * 240;
    EXPECT_EQ(row[at.h + dab->hot_spot_h], beneath_pattern(at.v + dab->hot_spot_v, at.h + dab->hot_spot_h));
    // No rows taken: the destination row itself.
    dab_procs without = taken;
    without.beneath = canvas_beneath_rows{};
    host.rows_fetched = 0;
    // A colour that occurs nowhere else, so that it can still be recognised if the kernel copies
    // the row onto itself.
    info.words[0][size_t(at.v + dab->hot_spot_v) * 240 + size_t(at.h + dab->hot_spot_h)] = 0x00ABCDEFu;
    regular_tile(dab, at, &info, c, &state, without);
    EXPECT_EQ(host.rows_fetched, 0);
    EXPECT_EQ(row[at.h + dab->hot_spot_h], 0x00ABCDEFu);
    // The later host is a local variable and ends with this test, so the pointer to it must not
    // stay behind.
    BrushHost::set(&host);
}

TEST(ColourRampTest, RunsFromTheBackgroundToTheCurrentColour) {
    struct Case {
        uint32_t cur, bkg;
        uint32_t at0, at128, at255;
    };
    // Each colour byte moves separately from background to current colour. At step 128 a byte
    // going from 255 down to 0 is 0x7F and one going from 0 up to 255 is 0x80. The top bytes of
    // both inputs are dropped: 0xFF0000FF ends as 0x000000FF.
    const Case cases[] = {
        {0x00000000u, 0x00FFFFFFu, 0x00FFFFFFu, 0x007F7F7Fu, 0x00000000u},
        {0xFF0000FFu, 0xFFFF0000u, 0x00FF0000u, 0x007F0080u, 0x000000FFu},
        {0x00123456u, 0x00123456u, 0x00123456u, 0x00123456u, 0x00123456u},
    };
    for (const Case& k : cases) {
        active_brush().BSR.cur_color = k.cur;
        active_brush().BSR.bkg_color = k.bkg;
        build_mask_table(active_brush().BSR);
        const void* first = active_brush().BSR.color_ramp;
        ASSERT_NE(first, nullptr);
        build_mask_table(active_brush().BSR); // rebuilt in place
        // Code that keeps a pointer to the ramp can go on using it after a colour change, as the
        // table is refilled at the same address.
        EXPECT_EQ(active_brush().BSR.color_ramp, first);
        const auto* ramp = static_cast<const uint32_t*>(first);
        EXPECT_EQ(ramp[0], k.at0);
        EXPECT_EQ(ramp[128], k.at128);
        EXPECT_EQ(ramp[255], k.at255);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i] >> 24, 0u) << i;
        if (k.cur == 0 && k.bkg == 0x00FFFFFFu) {
            // From white to black the ramp has no rounding: step i is the grey 255 - i in all
            // three bytes.
            for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i], uint32_t(255 - i) * 0x010101u) << i;
        }
    }
    dispose_mask_table(active_brush().BSR);
    EXPECT_EQ(active_brush().BSR.color_ramp, nullptr);
    // Disposing of a table that is already gone has to be accepted.
    dispose_mask_table(active_brush().BSR);
}

TEST_F(MaskStoreTest, DepthDabPaintsTheDepthPlaneOnTheAverageDepthAndSavesItsTiles) {
    Picture::canvas* c = Target();
    // The depth plane has to exist before init_undo, since the entry sets up its saved planes for
    // what the picture has at that moment.
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    // Depth has a slot of its own. The mask kernel in the span slot stays where it is and must not
    // reach the colour plane.
    engine().stroke.binding.depth_span = depth_coverage_kernel;
    const auto before = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    const Point at = {240, 240};
    pen_depth_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    Picture::done_with_undo();
    // 20 x 0.66 in single precision, as 16.16.
    EXPECT_EQ(host.depth_asked, (std::vector<int32_t>{240, 240, 865075}));
    // The average the host returned is put into the state, where the kernel reads it.
    EXPECT_EQ(state.depth_average, 0x1234);
    Rect r;
    get_pen_rect(dab, at, &r);
    // The entry of a picture with a depth plane saves it alongside.
    ASSERT_NE(e->plane3_db.get(), nullptr);
    EXPECT_EQ(engine().report.stored, 1u);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(tile_store::cell_saved(e->plane3_db.get(), col, row), col < 2 && row < 2) << col << row;
    for (int y = r.top - 1; y <= r.bottom; ++y)
        for (int x = r.left - 1; x <= r.right; ++x) {
            unsigned int d = 0;
            ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), y, x, 1, &d));
            const unsigned cov = Coverage(r, x, y);
            // An uncovered pixel keeps the 0 of a new depth plane. A covered one has the average
            // added: coverage 255 gives 0x1234 + 0xFF = 0x1333.
            ASSERT_EQ(d, cov ? 0x1234u + cov : 0u) << x << "," << y;
        }
    // The colour plane is left to the kernel, which did not touch it.
    EXPECT_EQ(Rows(c), before);
    engine().stroke.binding.depth_span = nullptr;
}

TEST_F(MaskStoreTest, DepthTilesAreNeverSavedIntoTheColourPlanesSavedDatabase) {
    Picture::canvas* c = Target();
    // The entry opened before the picture had depth has no saved depth plane.
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    // Added after the entry was opened, so the entry has no place for depth tiles, which the
    // assertion below confirms.
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    ASSERT_EQ(e->plane3_db.get(), nullptr);
    engine().stroke.binding.depth_span = depth_coverage_kernel;
    pen_depth_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    engine().stroke.binding.depth_span = nullptr;
    EXPECT_EQ(engine().report.tiles_unsaved, 1u);
    EXPECT_EQ(engine().report.nothing_walked, 1u);
    // The colour plane's saved tiles are the nearest other place. A depth tile put there would
    // come back as colour on undo.
    EXPECT_FALSE(tile_store::cell_saved(e->undo_db.get(), 0, 0));
    unsigned int d = 0;
    ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), 100, 100, 1, &d));
    // Since its tile could not be saved, the depth must be left unpainted as well.
    EXPECT_EQ(d, 0u);
    Picture::done_with_undo();
}

TEST_F(MaskStoreTest, DepthDabsWithoutKernelOrDepthPlaneAreCounted) {
    Picture::canvas* c = Target();
    c->undo_suspended = true;
    engine().stroke.binding.depth_span = depth_coverage_kernel;
    // The kernel is set but the picture has no depth plane, which has its own counter.
    pen_depth_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_depth, 1u);
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    engine().stroke.binding.depth_span = nullptr;
    pen_depth_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
    // The kernel is still missing here, yet the dab is counted as outside: its position is judged
    // before its kernel.
    pen_depth_store(g_engine_stroke(), dab, Point{-50, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.outside, 1u);
    EXPECT_EQ(engine().report.stored, 0u);
    // With undo suspended the dab paints without saving.
    engine().stroke.binding.depth_span = depth_coverage_kernel;
    pen_depth_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    engine().stroke.binding.depth_span = nullptr;
    EXPECT_EQ(engine().report.stored, 1u);
    unsigned int d = 0;
    ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), 100, 100, 1, &d));
    // The centre has full coverage, so the depth there is 0x1234 + 255 = 0x1333.
    EXPECT_EQ(d, 0x1234u + 255u);
    c->undo_suspended = false;
}

// Adds a source picture and the clone tile procedure, with a kernel that copies source pixels
// unchanged. The target can then be compared pixel by pixel with the source at the shifted
// position.
class CloneStoreTest : public MaskStoreTest {
protected:
    void SetUp() override {
        MaskStoreTest::SetUp();
        engine().stroke.binding.span = copy_clone_kernel;
        engine().stroke.binding.tile = regular_clone_tile;
        engine().stroke.binding.warp = nullptr;
        engine().clone_source.colour = nullptr;
        // At full resaturation each dab reads the source again; with a smaller value the store
        // keeps what the clone buffer already holds.
        active_brush().bdef.resat = 1.0f;
        ASSERT_NE(g_brush_buffers().clone_buffers, nullptr);
        // The source pixels of a dab have to fit into the clone buffer. A smaller one would make
        // the stores refuse the dab.
        ASSERT_GE(pen_set().clone_buf_width, dab->width);
        ASSERT_GE(pen_set().clone_buf_height, dab->height);
    }
    void TearDown() override {
        engine().stroke.binding.tile = nullptr;
        engine().stroke.binding.warp = nullptr;
        // This pointer can lead into the clone buffers, which the base TearDown frees, so it is
        // cleared first.
        engine().clone_source.colour = nullptr;
        // Removes hosts that a test installed, such as the alert host, which is a local variable
        // of its test.
        clear_engine_hosts();
        MaskStoreTest::TearDown();
    }
    // A 480 x 480 source with a pattern, and a 720 x 720 target with
    // another, made current.
    void Pictures() {
        source = Document(480, 480);
        Paint(source, Rect{0, 0, 480, 480}, 7);
        target = Target();
        Paint(target, Rect{0, 0, 720, 720}, 11);
        host.clone = clone_source_info{source, 0, 0};
    }
    Picture::picture* source = nullptr;
    Picture::canvas* target = nullptr;
};

TEST_F(CloneStoreTest, DabTakesTheSourceUnderItsOffset) {
    struct Case {
        const char* name;
        Point at;
        int dh, dv;
        bool pattern;
    };
    const Case cases[] = {
        {"inside the source", {240, 240}, -100, -50, false},
        {"beyond the source's bottom right: the target stands in", {470, 470}, 0, 0, false},
        {"before the source's top left", {10, 300}, -20, -15, false},
        {"pattern wraps", {470, 470}, 0, 0, true},
        {"pattern wraps backwards", {10, 10}, -30, -30, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reset_store_report(engine());
        // Painted anew for every case, because the previous dab has already changed the target.
        Pictures();
        source->is_pattern = k.pattern;
        host.clone = clone_source_info{source, k.dh, k.dv};
        target->undo_suspended = true;
        // The target as it was, kept pixel by pixel: outside the source the expected result is the
        // target's own earlier pixel.
        std::vector<std::vector<uint32_t>> before(720, std::vector<uint32_t>(720));
        for (int y = 0; y < 720; ++y) ASSERT_TRUE(tile_store::get_row(target->pixel_db.get(), y, 0, 720, before[y].data()));
        clone_store(g_engine_stroke(), dab, k.at, nullptr, target, &state);
        target->undo_suspended = false;
        EXPECT_EQ(engine().report.stored, 1u);
        // One composite start per dab, however many rows are read after it.
        EXPECT_EQ(host.composite_starts, 1);
        host.composite_starts = 0;
        Rect r;
        get_pen_rect(dab, k.at, &r);
        // The stored rectangle is where the dab lies on the target, without the offset to the
        // source.
        EXPECT_EQ(engine().clone_source.rect.top, r.top);
        EXPECT_EQ(engine().clone_source.rect.right, r.right);
        // The dab at v = 10, h = 10 reaches above and left of the picture, so the loops are
        // limited to positions that exist.
        for (int y = std::max(0, r.top - 1); y < std::min(720, r.bottom + 1); ++y)
            for (int x = std::max(0, r.left - 1); x < std::min(720, r.right + 1); ++x) {
                uint32_t expected = before[y][x];
                if (Coverage(r, x, y) != 0) {
                    // In the first case the target pixel (240, 240) comes from x = 240 - 100 = 140
                    // and y = 240 - 50 = 190 in the source.
                    int sx = x + k.dh, sy = y + k.dv;
                    if (k.pattern) {
                        // The remainder keeps the sign in C++, so 480 is added before the second
                        // one: -25 becomes 455.
                        sx = (sx % 480 + 480) % 480;
                        sy = (sy % 480 + 480) % 480;
                    }
                    // Without wrapping, a position beyond the source leaves the earlier target
                    // pixel as the expected value.
                    if (sx >= 0 && sx < 480 && sy >= 0 && sy < 480) expected = PixelAt(source, sx, sy);
                }
                ASSERT_EQ(PixelAt(target, x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(CloneStoreTest, DabsThatCannotBeClonedAreCountedAndPaintNothing) {
    Pictures();
    // Static, because a struct declared inside a function cannot use the function's ordinary local
    // variables. It outlives the test, hence the clear.
    static std::vector<short> alerts;
    alerts.clear();
    struct Alerts : IEngineStrokeHost {
        void stop_alert(short a) override { alerts.push_back(a); }
    } alert_host;
    EngineStrokeHost::set(&alert_host);
    target->undo_suspended = true;
    const auto before = Rows(target);
    host.clone = clone_source_info{};
    clone_store(g_engine_stroke(), dab, Point{200, 200}, nullptr, target, &state);
    EXPECT_EQ(engine().report.no_clone_source, 1u);
    host.clone = clone_source_info{source, 0, 0};
    // A source rectangle larger than the clone buffer: alert 24.
    const int16_t width = pen_set().clone_buf_width;
    // One pixel narrower than the dab is enough for a refusal. The true width is put back right
    // after the call, before anything else uses the buffer.
    pen_set().clone_buf_width = int16_t(dab->width - 1);
    clone_store(g_engine_stroke(), dab, Point{200, 200}, nullptr, target, &state);
    pen_set().clone_buf_width = width;
    EXPECT_EQ(engine().report.clone_too_large, 1u);
    EXPECT_EQ(alerts, (std::vector<short>{24}));
    engine().stroke.binding.span = nullptr;
    clone_store(g_engine_stroke(), dab, Point{200, 200}, nullptr, target, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
    engine().stroke.binding.span = copy_clone_kernel;
    // Frees the buffers for good in this test, so this case has to come last.
    deallocate_brush_buffers(engine());
    clone_store(g_engine_stroke(), dab, Point{200, 200}, nullptr, target, &state);
    EXPECT_EQ(engine().report.no_clone_buffer, 1u);
    EXPECT_EQ(engine().report.stored, 0u);
    // No refused dab got as far as starting the composite or reading a source row; the reasons are
    // checked before that work.
    EXPECT_EQ(host.composite_starts, 0);
    EXPECT_TRUE(host.source_reads.empty());
    EXPECT_EQ(Rows(target), before);
    target->undo_suspended = false;
}

TEST_F(CloneStoreTest, PartialResaturationKeepsTheBufferAndRandomSourcesStayInside) {
    Pictures();
    target->undo_suspended = true;
    // Fills the clone buffer from the source at full resaturation, which is the content the next
    // dab has to leave in place.
    clone_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, target, &state);
    ASSERT_EQ(engine().clone_source.colour, g_brush_buffers().clone_buffers[0]);
    const size_t cells = size_t(pen_set().clone_buf_height) * size_t(pen_set().clone_buf_width);
    const std::vector<uint32_t> kept(g_brush_buffers().clone_buffers[0],
                                     g_brush_buffers().clone_buffers[0] + cells);
    active_brush().bdef.resat = 0.5f;
    host.source_reads.clear();
    clone_store(g_engine_stroke(), dab, Point{300, 300}, nullptr, target, &state);
    // At half resaturation the store reads nothing, although the dab lies elsewhere. The buffer
    // comparison that follows shows that nothing else wrote to it either.
    EXPECT_TRUE(host.source_reads.empty());
    EXPECT_EQ(std::vector<uint32_t>(g_brush_buffers().clone_buffers[0],
                                    g_brush_buffers().clone_buffers[0] + cells),
              kept);
    active_brush().bdef.resat = 1.0f;
    // Random sources: every read lies wholly inside the source.
    state.random_clone_source = 1;
    // An offset of 5000 would put every read far outside a source of 480 pixels. Reads inside it
    // can only come from a position chosen at random.
    host.clone = clone_source_info{source, 5000, 5000};
    for (int i = 0; i < 40; ++i)
        clone_store(g_engine_stroke(), dab, Point{int16_t(30 + i * 15), 200}, nullptr, target,
                    &state);
    state.random_clone_source = 0;
    // One read per dab row for each of the 40 dabs.
    EXPECT_EQ(host.source_reads.size(), size_t(40 * dab->height));
    for (const auto& read : host.source_reads) {
        ASSERT_GE(read[0], 0);
        ASSERT_LT(read[0], 480);
        ASSERT_GE(read[1], 0);
        // The first column plus the count may reach 480 but not pass it, so the whole row is
        // inside and not just its start.
        ASSERT_LE(read[1] + read[2], 480);
    }
    // The full dab, the half resaturated one and the 40 random ones.
    EXPECT_EQ(engine().report.stored, 42u);
    // A warped clone reads nothing: the warp supplies the source, before
    // the kernel of each span.
    static int warped;
    // Static, because the lambda becomes a plain function pointer and so cannot capture a local
    // variable.
    warped = 0;
    engine().stroke.binding.warp = [](VectorBrushMessage* m, brush_state_record*) {
        ++warped;
        EXPECT_EQ(m->flags & 0x4000, 0x4000);
    };
    host.source_reads.clear();
    clone_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, target, &state);
    EXPECT_TRUE(host.source_reads.empty());
    // One call per row, as the dab around (100, 100) stays within a single tile.
    EXPECT_EQ(warped, dab->height);
    target->undo_suspended = false;
}

// Wet tile procedure for the tests: records the tiles it was handed.
struct WetVisit {
    int col, row;
    // Which of the tile's four planes had pixels, by their index in the tile information.
    bool tiles[4];
};
std::vector<WetVisit> g_wet_visits;
// Takes the place of a painting procedure and changes no pixel, so these tests look at which tiles
// were walked and saved, not at paint.
void record_wet_tile(pen_header*, Point, tileinfo* info, Picture::picture*, brush_state_record*,
                     const dab_procs&) {
    g_wet_visits.push_back({info->col, info->row,
                            {info->words[0] != nullptr, info->words[1] != nullptr, info->words[2] != nullptr,
                             info->words[3] != nullptr}});
}

// Replaces the tile procedure by one that records its calls and prepares pictures with the planes
// wet paint uses. A test picks the kind of layer itself.
class WetStoreTest : public MaskStoreTest {
protected:
    void SetUp() override {
        MaskStoreTest::SetUp();
        g_wet_visits.clear();
        engine().stroke.binding.tile = record_wet_tile;
        engine().stroke.binding.span = coverage_kernel;
    }
    void TearDown() override {
        engine().stroke.binding.tile = nullptr;
        // A test that made no wet picture has nothing to put back. Otherwise the kind and the
        // digital wet pointer go back before the base TearDown handles the picture, because some
        // tests point the latter at a plain int.
        if (c_) {
            c_->kind = Picture::kCruiserImage;
            c_->digital_wet = nullptr;
        }
        MaskStoreTest::TearDown();
    }
    // Adds the water, depth, wet and marker planes to a new target. Call it before init_undo, so
    // that the entry makes room to save them.
    Picture::canvas* WetTarget() {
        c_ = Target();
        for (Picture::picture_database* db : {&c_->water_db, &c_->depth_db, &c_->wet_db, &c_->marker_db})
            EXPECT_TRUE(Picture::picture_database::new_database(*db, c_, c_->width, c_->height, 0, RIP::tile_data_pixels,
                                                       true, 0, 0));
        return c_;
    }
    Picture::canvas* c_ = nullptr;
};

TEST_F(WetStoreTest, WetDabSavesEachPlaneIntoItsOwnSavedPlaneBeforeThePass) {
    Picture::canvas* c = WetTarget();
    // Without this kind the store refuses the dab and counts it as not being on a wet layer.
    c->kind = Picture::kCruiserWaterColor;
    struct Case {
        const char* name;
        int pen, dab;
        bool water_saved, depth_saved, wet_saved;
    };
    // In the entry, plane 2 saves water, plane 3 depth and plane 4 wet. Pen 23 takes depth in
    // place of water, and dab type 21 takes water alone.
    const Case cases[] = {
        {"water and wet", 0, 0, true, false, true},
        {"depth pen", 23, 0, false, true, true},
        {"water dab: the water plane twice, into its own plane", 0, 21, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reset_store_report(engine());
        g_wet_visits.clear();
        active_brush().bdef.pen_type = int16_t(k.pen);
        active_brush().bdef.dab_type = k.dab;
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        ASSERT_NE(e->plane2_db.get(), nullptr);
        ASSERT_NE(e->plane3_db.get(), nullptr);
        ASSERT_NE(e->plane4_db.get(), nullptr);
        wet_store(g_engine_stroke(), dab, Point{100, 240}, nullptr, c,
                  &state); // v, h: two tiles across
        EXPECT_EQ(engine().report.stored, 1u);
        EXPECT_EQ(engine().report.tiles_unsaved, 0u);
        ASSERT_EQ(g_wet_visits.size(), 2u);
        for (int col = 0; col < 2; ++col) {
            // The colour plane is saved in all three cases, besides the planes that depend on the
            // pen.
            EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), col, 0));
            EXPECT_EQ(tile_store::cell_saved(e->plane2_db.get(), col, 0), k.water_saved);
            EXPECT_EQ(tile_store::cell_saved(e->plane3_db.get(), col, 0), k.depth_saved);
            EXPECT_EQ(tile_store::cell_saved(e->plane4_db.get(), col, 0), k.wet_saved);
            // Water and depth are both loaded for the procedure, even where only one of them was
            // saved.
            EXPECT_TRUE(g_wet_visits[size_t(col)].tiles[1] && g_wet_visits[size_t(col)].tiles[2]);
        }
        Picture::done_with_undo();
    }
}

TEST_F(WetStoreTest, WetDabsSetThePostDiffuseModeAndAreCountedWhenNotWalked) {
    Picture::canvas* c = WetTarget();
    c->undo_suspended = true;
    struct Case {
        int16_t post_diffuse;
        uint8_t mode;
    };
    // The values -1 and 0 both give mode 2, while 1 gives mode 0.
    for (const Case& k : {Case{-1, 2}, Case{0, 2}, Case{1, 0}}) {
        active_brush().bdef.post_diffuse = k.post_diffuse;
        // A value that neither outcome produces, so an untouched field cannot pass for a result.
        state.post_diffuse_mode = 7;
        wet_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c,
                  &state); // not a watercolour layer
        // The dab was refused, yet the mode is set: it is settled before the reasons for a refusal
        // are checked.
        EXPECT_EQ(state.post_diffuse_mode, k.mode);
        state.post_diffuse_mode = 7;
        digital_wet_store(g_engine_stroke(), dab, Point{-100, 100}, nullptr, c, &state); // outside
        EXPECT_EQ(state.post_diffuse_mode, k.mode);
    }
    EXPECT_EQ(engine().report.not_wet_layer, 3u);
    EXPECT_EQ(engine().report.outside, 3u);
    // A missing tile procedure is counted like a missing kernel, though the span slot is still
    // filled.
    engine().stroke.binding.tile = nullptr;
    c->kind = Picture::kCruiserWaterColor;
    wet_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
    EXPECT_TRUE(g_wet_visits.empty());
    c->undo_suspended = false;
}

TEST_F(WetStoreTest, DigitalWetDabSavesTheWetPlaneOrTheColourPlaneForMarkers) {
    Picture::canvas* c = WetTarget();
    static int dw;
    // Only the address is of use here. It is a plain int, so nothing may read a DigitalWet through
    // it, and TearDown sets the pointer back to null.
    c->digital_wet = reinterpret_cast<DigitalWet*>(&dw);
    struct Case {
        int pen;
        bool colour_saved, wet_saved, marker_saved;
    };
    // Pen 42 changes the wet plane and has it saved in plane 4; pen 44 has the colour plane saved
    // instead. Neither saves the marker plane.
    for (const Case& k : {Case{42, false, true, false}, Case{44, true, false, false}}) {
        SCOPED_TRACE(k.pen);
        reset_store_report(engine());
        g_wet_visits.clear();
        active_brush().bdef.pen_type = int16_t(k.pen);
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        digital_wet_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
        EXPECT_EQ(engine().report.stored, 1u);
        ASSERT_EQ(g_wet_visits.size(), 1u);
        // The procedure gets the colour and the wet tile in both cases, whichever of the two was
        // saved.
        EXPECT_TRUE(g_wet_visits[0].tiles[0] && g_wet_visits[0].tiles[3]);
        EXPECT_EQ(tile_store::cell_saved(e->undo_db.get(), 0, 0), k.colour_saved);
        EXPECT_EQ(tile_store::cell_saved(e->plane4_db.get(), 0, 0), k.wet_saved);
        // Checked only where the entry has a saved marker plane; a null database cannot be asked.
        if (e->plane5_db.get()) {
            EXPECT_EQ(tile_store::cell_saved(e->plane5_db.get(), 0, 0), k.marker_saved);
        }
        Picture::done_with_undo();
    }
}

// Eraser kernels for the tests: colour becomes white where covered; depth
// becomes the step the state asks for.
void white_kernel(VectorBrushMessage* m, brush_state_record*) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) dest[i] = 0x00FFFFFFu;
}
void limit_kernel(VectorBrushMessage* m, brush_state_record* state) {
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) m->depth[i] = state->depth_step;
}

TEST_F(WetStoreTest, EraserSavesEveryPlaneAndErasesColourOrTransparencyThenDepth) {
    Picture::canvas* c = WetTarget();
    // A second document to serve as the main buffer. When the main buffer and the painted picture
    // differ, the eraser treats the picture as a layer.
    Picture::canvas* other = Document(240, 240);
    Picture::canvas::SetCanvasMainBuffer(c); // the document painted stays the active one
    // In order: the kernel for colour, the one for transparency and the one for depth. Each leaves
    // a different trace, so the result shows which of them ran.
    engine().slots.eraser = eraser_kernel_set{white_kernel, mask_coverage_kernel, limit_kernel, nullptr};
    engine().stroke.binding.tile = eraser_tile;
    struct Case {
        const char* name;
        bool layer, erase_layers;
        uint32_t painted; // the pixel under the dab's centre afterwards
    };
    const Case cases[] = {
        {"canvas: colour", false, false, 0x00FFFFFFu},
        {"layer: transparency", true, false, 0xFF000000u},
        {"layer, erasing colour by preference", true, true, 0x00FFFFFFu},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reset_store_report(engine());
        Paint(c, Rect{0, 0, 240, 480}, 3);
        for (int x = 0; x < 480; ++x) {
            const unsigned int black = 0;
            // Black with a mask byte of 0 under the dab. Erased colour then reads 0x00FFFFFF and
            // erased transparency 0xFF000000, which cannot be confused.
            for (int y = 0; y < 240; ++y) ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, x, 1, &black));
        }
        host.erase_layers = k.erase_layers;
        Picture::main_drawing_picture = c;
        // A layer's undo is its canvas's: here strokes on the layer do not save.
        host.undo_on = !k.layer;
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        // Switched only after the undo entry was opened on the canvas, and put back before that
        // entry is closed.
        Picture::main_drawing_buffer = k.layer ? other : c;
        // Half in 16.16. The store derives the depth step from it, 0x8000 / 256 = 0x80, and takes
        // the amount as it is.
        state.opacity = 0x8000;
        engine().stroke.binding.span = coverage_kernel;
        eraser_store(g_engine_stroke(), dab, Point{100, 240}, nullptr, c, &state);
        Picture::main_drawing_buffer = c;
        Picture::done_with_undo();
        EXPECT_EQ(engine().report.stored, 1u);
        EXPECT_EQ(PixelAt(c, 240, 100), k.painted);
        // The eraser paints with its own kernels, but the stroke's binding must look untouched
        // afterwards, so that the next dab finds the kernel it had.
        EXPECT_EQ(engine().stroke.binding.span, coverage_kernel);
        EXPECT_EQ(engine().stroke.binding.depth_span, nullptr);
        EXPECT_EQ(state.depth_step, 0x80);
        EXPECT_EQ(state.depth_amount, 0x8000);
        // On the canvas all four planes are saved, as the eraser may change each of them. On the
        // layer the host reported undo off and none is.
        for (int col = 0; col < 2; ++col)
            for (RIP::IPictureDatabase* saved : {e->undo_db.get(), e->plane2_db.get(), e->plane3_db.get(), e->plane4_db.get()})
                EXPECT_EQ(tile_store::cell_saved(saved, col, 0), !k.layer) << col;
        unsigned int d = 0;
        ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), 100, 240, 1, &d));
        // The depth pass runs after the colour or transparency pass in all three cases, and
        // limit_kernel writes the step of 0x80.
        EXPECT_EQ(d, 0x80u);
    }
}

TEST_F(WetStoreTest, EraserWithoutItsKernelIsCountedAndOnWatercolourLayersSwitchesToTheWetPass) {
    Picture::canvas* c = WetTarget();
    c->undo_suspended = true;
    engine().slots.eraser = eraser_kernel_set{};
    engine().stroke.binding.tile = eraser_tile;
    const auto before = Rows(c);
    eraser_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
    c->kind = Picture::kCruiserWaterColor;
    eraser_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(engine().report.no_kernel, 2u);
    // Refused for want of a kernel, so the tile procedure must not have been switched yet; a
    // half-made switch would affect the next dab.
    EXPECT_EQ(engine().stroke.binding.tile, eraser_tile);
    // With its kernel the replacement stays for later dabs.
    engine().slots.eraser.wet_remove_density = white_kernel;
    eraser_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    // Unlike the ordinary eraser pass, which puts the binding back, this change stays after the
    // dab.
    EXPECT_EQ(engine().stroke.binding.tile, grain_wet_tile);
    EXPECT_EQ(engine().stroke.binding.span, white_kernel);
    EXPECT_EQ(engine().report.stored, 1u);
    EXPECT_EQ(Rows(c), before);
    engine().slots.eraser = eraser_kernel_set{};
    c->undo_suspended = false;
}

// Depth clone kernel: the depth becomes the source pixel.
void clone_into_depth_kernel(VectorBrushMessage* m, brush_state_record*) {
    // Depth spans that clone carry the same flag as colour spans.
    EXPECT_EQ(m->flags & 0x4000, 0x4000);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) m->depth[i] = m->clone_src[i];
}

TEST_F(CloneStoreTest, DepthCloneAlwaysReadsTheSourceAndDropCloneTilePaintsNothing) {
    Pictures();
    ASSERT_TRUE(Picture::picture_database::new_database(target->depth_db, target, target->width, target->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    target->undo_suspended = true;
    host.clone = clone_source_info{source, -100, -100};
    active_brush().bdef.resat = 0.5f; // depth cloning reads the source whatever the resaturation
    // Depth cloning uses its own pair of slots. The colour tile and kernel remain set, and the
    // colour plane must still come out unchanged.
    engine().stroke.binding.depth_tile = regular_clone_depth_tile;
    engine().stroke.binding.depth_span = clone_into_depth_kernel;
    const auto before = Rows(target);
    const Point at = {300, 250};
    clone_depth_store(g_engine_stroke(), dab, at, nullptr, target, &state);
    engine().stroke.binding.depth_tile = nullptr;
    engine().stroke.binding.depth_span = nullptr;
    EXPECT_EQ(engine().report.stored, 1u);
    // Both kinds of clone share the first clone buffer, but each has its own pointer to it. The
    // colour one stays null, so no colour span can take depth for its source.
    EXPECT_EQ(engine().clone_source.depth, g_brush_buffers().clone_buffers[0]);
    EXPECT_EQ(engine().clone_source.colour, nullptr);
    Rect r;
    get_pen_rect(dab, at, &r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            unsigned int d = 0;
            ASSERT_TRUE(tile_store::get_row(target->depth_db.get(), y, x, 1, &d));
            // The offset is -100 both ways, so the dab around x = 250, y = 300 takes its depth
            // from around (150, 200), inside the source.
            ASSERT_EQ(d, Coverage(r, x, y) ? PixelAt(source, x - 100, y - 100) : 0u) << x << "," << y;
        }
    EXPECT_EQ(Rows(target), before);
    // Without a depth plane or kernel the dab is counted.
    clone_depth_store(g_engine_stroke(), dab, at, nullptr, target, &state);
    EXPECT_EQ(engine().report.no_kernel, 1u);
    engine().stroke.binding.tile = drop_clone_tile;
    // Full resaturation, so that the lack of paint is due to the tile procedure and not to a
    // source that was left unread.
    active_brush().bdef.resat = 1.0f;
    clone_store(g_engine_stroke(), dab, at, nullptr, target, &state);
    EXPECT_EQ(Rows(target), before);
    target->undo_suspended = false;
}

// Grain for the tests: one thread-local row whose value at a column is
// (h + v) mod 256.
const unsigned char* pattern_grain(int h, int v, int count) {
    // One row per thread, so workers do not overwrite each other's grain. The pointer is good
    // until the same thread asks again.
    thread_local unsigned char row[1024];
    for (int i = 0; i < count && i < 1024; ++i) row[i] = uint8_t(h + i + v);
    return row;
}

// What the grain kernels saw, checked as they run.
struct GrainSeen {
    int spans = 0;
    int16_t mode = 0;
    // These start true and are combined with each span's result, so a single wrong span leaves
    // them false.
    bool grain_ok = true, wet_ok = true, clone_ok = true;
};
GrainSeen g_grain_seen;
// Spans of one dab may run on several threads, and all of them update the same record.
std::mutex g_grain_mutex;
uint32_t* g_expected_wet_tile = nullptr; // the tile the `wet` row must lie in
bool g_wet_is_depth_row_start = false;

void grain_kernel(VectorBrushMessage* m, brush_state_record*) {
    bool grain_ok = m->grain != nullptr;
    // The value depends on the picture position, so this fails if the row was fetched for another
    // column or starts at the tile's edge instead of the span's.
    for (int i = 0; grain_ok && i < m->count; ++i) grain_ok = m->grain[i] == uint8_t(m->h + i + m->v);
    bool wet_ok = true;
    if (g_expected_wet_tile) {
        const int offset = g_wet_is_depth_row_start ? 0 : m->h % 240;
        // Usually the wet row starts at the span's own pixel: v = 12, h = 25 is word 12 * 240 + 25
        // = 2905 of the tile. For grain on depth it starts at the row's first pixel, hence the
        // offset of 0.
        wet_ok = m->wet == g_expected_wet_tile + (m->v % 240) * 240 + offset;
    }
    std::lock_guard<std::mutex> hold(g_grain_mutex);
    ++g_grain_seen.spans;
    // Holds the flags of the span that ran last, while the other fields gather the results of all
    // spans.
    g_grain_seen.mode = m->flags;
    g_grain_seen.grain_ok = g_grain_seen.grain_ok && grain_ok;
    g_grain_seen.wet_ok = g_grain_seen.wet_ok && wet_ok;
    g_grain_seen.clone_ok = g_grain_seen.clone_ok && ((m->flags & 0x4000) == 0 || m->clone_src != nullptr);
}

TEST_F(WetStoreTest, GrainFamiliesHandTheGrainAndTheirRowsToTheKernel) {
    Picture::canvas* c = WetTarget();
    static int dw;
    c->digital_wet = reinterpret_cast<DigitalWet*>(&dw);
    grain_testing::use_grain(pattern_grain);
    engine().stroke.binding.span = grain_kernel;
    engine().stroke.binding.depth_span = grain_kernel;
    // No clone store runs before the tile procedures here, so the source rectangle, buffer and
    // width it would have left are filled in by hand.
    engine().clone_source.rect = Rect{0, 0, 240, 240};
    std::vector<uint32_t> clone_buffer(240 * 240);
    engine().clone_source.colour = clone_buffer.data();
    engine().clone_source.colour_width = 240;
    // Likewise normally set by the mask store: the mask byte of a colour pixel.
    state.pixel_stride = 4;
    state.channel_offset = 3;
    tileinfo info;
    info.width = info.height = 240;
    // The order the tile procedures expect: colour, water, depth, wet. The tile numbers in the
    // case names refer to it.
    Picture::picture_database* planes[4] = {&c->pixel_db, &c->water_db, &c->depth_db, &c->wet_db};
    for (int i = 0; i < 4; ++i) {
        info.database[i] = planes[i]->get();
        info.words[i] = tile_store::tile_pixels(tile_store::load_tile(info.database[i], 0, 0));
        ASSERT_NE(info.words[i], nullptr);
    }
    auto pixels = [&](int i) { return info.words[i]; };
    struct Case {
        const char* name;
        tile_proc proc;
        int16_t type;
        uint32_t* wet_tile;
        bool depth_row_start;
        uint16_t flags;
    };
    // Bit 0x8000 stands for grain, 0x4000 for a clone source and 0x2000 for a wet row, so grain
    // with a clone is 0xC000 and grain on a wet layer 0xA000. Type 4 directs the dab to the depth
    // plane.
    const Case cases[] = {
        {"grain", grain_tile, 0, nullptr, false, 0x8000},
        {"grain on depth: wet is the depth row", grain_tile, 4, pixels(2), true, 0x8000},
        {"grain mask", grain_mask_tile, 0, nullptr, false, 0x8000},
        {"grain clone", grain_clone_tile, 0, nullptr, false, 0xC000},
        {"grain clone on depth", grain_clone_tile, 4, nullptr, false, 0xC000},
        {"grain wet: tile 1 into tile 2", grain_wet_tile, 1, pixels(1), false, 0xA000},
        {"digital wet: tile 0 into tile 3", grain_digital_wet_tile, 0, pixels(0), false, 0xA000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_grain_seen = GrainSeen{};
        g_expected_wet_tile = k.wet_tile;
        g_wet_is_depth_row_start = k.depth_row_start;
        info.type = k.type;
        state.draw_mode = 1;
        k.proc(dab, Point{10, 20}, &info, c, &state, stroke_dab_procs(g_engine_stroke()));
        EXPECT_EQ(g_grain_seen.spans, dab->height);
        // The draw mode of 1 sits in the low bits of the flags. Both sides are cast, because
        // 0x8000 is negative in the 16-bit signed field.
        EXPECT_EQ(uint16_t(g_grain_seen.mode), uint16_t(k.flags | 1));
        EXPECT_TRUE(g_grain_seen.grain_ok);
        EXPECT_TRUE(g_grain_seen.wet_ok);
        EXPECT_TRUE(g_grain_seen.clone_ok);
    }
    // Without grain the grain families paint nothing.
    grain_testing::use_grain(nullptr);
    g_grain_seen = GrainSeen{};
    for (tile_proc proc : {grain_tile, grain_mask_tile, grain_clone_tile, grain_wet_tile, grain_digital_wet_tile})
        proc(dab, Point{10, 20}, &info, c, &state, stroke_dab_procs(g_engine_stroke()));
    EXPECT_EQ(g_grain_seen.spans, 0);
    // The eraser's third pass removes density from the digital wet plane.
    grain_testing::use_grain(pattern_grain);
    engine().slots.eraser = eraser_kernel_set{};
    // The single kernel in the set, so any span that grain_kernel counts comes from the digital
    // wet pass.
    engine().slots.eraser.digital_wet_remove_density = grain_kernel;
    g_grain_seen = GrainSeen{};
    g_expected_wet_tile = pixels(0);
    g_wet_is_depth_row_start = false;
    engine().stroke.binding.span = white_kernel;
    eraser_tile(dab, Point{10, 20}, &info, c, &state, stroke_dab_procs(g_engine_stroke()));
    EXPECT_EQ(g_grain_seen.spans, dab->height);
    EXPECT_TRUE(g_grain_seen.wet_ok);
    // The extra pass must hand back the kernel it found, like the eraser's other passes.
    EXPECT_EQ(engine().stroke.binding.span, white_kernel);
    active_brush().bdef.pen_type = 44; // marker pens leave the wet plane alone
    g_grain_seen = GrainSeen{};
    eraser_tile(dab, Point{10, 20}, &info, c, &state, stroke_dab_procs(g_engine_stroke()));
    EXPECT_EQ(g_grain_seen.spans, 0);
    engine().slots.eraser = eraser_kernel_set{};
    grain_testing::use_grain(nullptr);
    // The buffer is a local vector, so the engine must not keep its address after the test.
    engine().clone_source.colour = nullptr;
    g_expected_wet_tile = nullptr;
    engine().stroke.binding.span = nullptr;
    engine().stroke.binding.depth_span = nullptr;
}

} // namespace

namespace {
std::vector<uint32_t> g_wet_selections;
void record_selection_kernel(VectorBrushMessage* m, brush_state_record*) {
    // Keeps the top byte of each selection pixel, the part that tells whether the pixel is
    // selected.
    for (int i = 0; i < m->count; ++i) g_wet_selections.push_back(m->sel[i] >> 24);
}
const unsigned char* flat_grain(int, int, int count) {
    static unsigned char grain[4096];
    // The same middle value everywhere, so that the grain neither hides a pixel nor shapes the
    // result. At most 4096 bytes are filled.
    std::fill(grain, grain + std::min(count, 4096), 128);
    return grain;
}
} // namespace

TEST_F(WetStoreTest, WetSpansTakeTheSelectionFromTheCanvasNeverFromThePigment) {
    Picture::canvas* c = WetTarget();
    c->kind = Picture::kCruiserWaterColor;
    // Pigment cells whose top bits would read as "not selected".
    for (int y = 0; y < 240; ++y) {
        // The top byte is 0 in both pigment planes. If a span read its selection from them, the
        // first half of the test would see 0 instead of 0xFF.
        std::vector<unsigned int> row(size_t(c->width), 0x00FFFFFFu);
        ASSERT_TRUE(tile_store::put_row(c->water_db.get(), y, 0, c->width, row.data()));
        ASSERT_TRUE(tile_store::put_row(c->wet_db.get(), y, 0, c->width, row.data()));
    }
    engine().stroke.binding.tile = grain_wet_tile;
    engine().stroke.binding.span = record_selection_kernel;
    grain_testing::use_grain(flat_grain);
    // Lets the store paint without an open entry.
    host.undo_on = false;
    allocate_store_contexts(engine()); // the per-thread rows the canvas beneath is read into
    // Painting anywhere: every pixel counts as selected.
    state.span_mode = 1;
    g_wet_selections.clear();
    wet_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    ASSERT_FALSE(g_wet_selections.empty());
    for (uint32_t k : g_wet_selections) ASSERT_EQ(k, 0xFFu);
    // Inside the selection: the canvas row beneath is what is read.
    state.span_mode = 2;
    g_wet_selections.clear();
    const int fetched = host.rows_fetched;
    wet_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    ASSERT_FALSE(g_wet_selections.empty());
    // Zeros alone would prove little, as the pigment also has a top byte of 0. The host's counter
    // shows that the canvas row was really asked for.
    EXPECT_GT(host.rows_fetched, fetched);
    for (uint32_t k : g_wet_selections) ASSERT_EQ(k, 0u); // the pattern beneath has top byte 0
    dispose_store_contexts(engine());
    grain_testing::use_grain(nullptr);
}

namespace {
std::vector<wet_media_factors> g_wet_media_seen;
void record_wet_media_kernel(VectorBrushMessage* m, brush_state_record*) {
    // A span without factors is recorded as -1 throughout, which differs from all values used
    // below and so fails the comparison.
    g_wet_media_seen.push_back(m->wet_media ? *m->wet_media : wet_media_factors{-1, -1, -1, -1, -1});
}
bool same_factors(const wet_media_factors& a, const wet_media_factors& b) {
    // Exact comparison is right here: the spans have to carry the very numbers the brush held,
    // with no calculation in between.
    return a.wetness == b.wetness && a.opacity == b.opacity && a.grain == b.grain &&
           a.lbm_wetness == b.lbm_wetness && a.concentration == b.concentration;
}
} // namespace

// The wet spans carry the variant's factors as the store took them on the
// calling thread: a change the main thread makes afterwards (while workers
// paint the dab's tiles) does not reach them.
TEST_F(WetStoreTest, WetSpansCarryTheFactorsTheirStoreTook) {
    Picture::canvas* c = WetTarget();
    c->kind = Picture::kCruiserWaterColor;
    grain_testing::use_grain(flat_grain);
    engine().stroke.binding.span = record_wet_media_kernel;
    const wet_media_factors taken{0.75f, 0.6f, 0.5f, 0.8f, 0.7f};
    auto use = [](const wet_media_factors& f) {
        active_brush().bdef.wetness = f.wetness;
        active_brush().bdef.opacity = f.opacity;
        active_brush().bdef.grain = f.grain;
        active_brush().bdef.lbm_wetness = f.lbm_wetness;
        active_brush().bdef.concentration = f.concentration;
    };
    use(taken);
    // The factors are taken at this call, from the first set of values.
    const dab_procs procs = stroke_dab_procs(g_engine_stroke());
    // Every factor gets another value, so a single one read late from the brush would be noticed.
    use(wet_media_factors{0.2f, 0.3f, 0.9f, 0.25f, 0.35f});
    tileinfo info;
    info.width = info.height = 240;
    Picture::picture_database* planes[4] = {&c->pixel_db, &c->water_db, &c->depth_db, &c->wet_db};
    for (int i = 0; i < 4; ++i) {
        info.database[i] = planes[i]->get();
        info.words[i] = tile_store::tile_pixels(tile_store::load_tile(info.database[i], 0, 0));
        ASSERT_NE(info.words[i], nullptr);
    }
    state.draw_mode = 1;
    g_wet_media_seen.clear();
    grain_wet_tile(dab, Point{10, 20}, &info, c, &state, procs);
    // One message per row, which also rules out an empty list that would pass the loop below.
    ASSERT_EQ(int(g_wet_media_seen.size()), dab->height);
    for (const wet_media_factors& f : g_wet_media_seen) ASSERT_TRUE(same_factors(f, taken));
    // The store itself takes the variant's factors as they are when it runs.
    engine().stroke.binding.tile = grain_wet_tile;
    host.undo_on = false;
    // The first set again, since the brush still held the second one.
    use(taken);
    g_wet_media_seen.clear();
    wet_store(g_engine_stroke(), dab, Point{100, 100}, nullptr, c, &state);
    ASSERT_FALSE(g_wet_media_seen.empty());
    for (const wet_media_factors& f : g_wet_media_seen) ASSERT_TRUE(same_factors(f, taken));
    grain_testing::use_grain(nullptr);
}

namespace {
std::vector<span_target> g_targets_seen;
void record_target_kernel(VectorBrushMessage* m, brush_state_record*) { g_targets_seen.push_back(m->target); }
} // namespace

// The spans tell the canvas from a layer as the store found it on the
// calling thread: a picture the main thread switches to while the dab's
// tiles are painted does not reach them.
TEST_F(StoreProcsTest, SpansCarryThePictureTheirStoreFound) {
    Picture::canvas* c = Target();
    // Only its address matters: it is a picture other than the main drawing buffer. Static, so it
    // stays valid while the global points to it.
    static Picture::picture layer;
    tileinfo info;
    info.width = info.height = 240;
    info.database[0] = c->pixel_db.get();
    info.words[0] = tile_store::tile_pixels(tile_store::load_tile(info.database[0], 0, 0));
    ASSERT_NE(info.words[0], nullptr);
    engine().stroke.binding.span = record_target_kernel;
    state.draw_mode = 2;
    for (bool on_canvas : {true, false}) {
        SCOPED_TRACE(on_canvas ? "canvas" : "layer");
        Picture::main_drawing_picture = on_canvas ? static_cast<Picture::picture*>(c) : &layer;
        const dab_procs procs = stroke_dab_procs(g_engine_stroke());
        // Switched to the other picture after the procedures were taken. A span that looked at the
        // global would now report the opposite target.
        Picture::main_drawing_picture = on_canvas ? &layer : static_cast<Picture::picture*>(c);
        g_targets_seen.clear();
        regular_tile(dab, Point{10, 20}, &info, c, &state, procs);
        // Makes sure that spans did run before their targets are compared.
        ASSERT_EQ(int(g_targets_seen.size()), dab->height);
        for (span_target t : g_targets_seen)
            ASSERT_EQ(t, on_canvas ? span_target::canvas : span_target::other);
    }
    Picture::main_drawing_picture = c;
}

namespace {
// The kernel row_by_row_kernel paints with.
vector_proc g_row_by_row_form = nullptr;
// A kernel without a block form that paints as g_row_by_row_form: the rows
// of a dab through it go to the kernel one call each.
void row_by_row_kernel(VectorBrushMessage* m, brush_state_record* s) { g_row_by_row_form(m, s); }
} // namespace

// A dab through its kernel's block form paints the tile as the same kernel
// does one row at a time: dabs inside the tile, across each of its edges and
// on a tile the picture's edge cuts, in every draw mode, with every form of
// pen_opacity.
TEST_F(StoreProcsTest, DabsPaintedAsOneBlockPaintWhatTheirRowsPaintOneByOne) {
    // Tile (1, 1) starts at pixel 240, so only 60 of its 240 rows and columns belong to the
    // picture.
    Picture::canvas* c = Document(300, 300, 0x00FFFFFFu);
    Picture::main_drawing_buffer = c;
    Picture::main_drawing_picture = c;
    set_brush_state_opacity(ActiveBrushOwner::get().brush(), 0xA000);
    // A copy of the active brush's state, made after the opacity was set so that it includes
    // everything derived from it.
    brush_state_record painted = active_brush().BSR;
    painted.cur_color = 0x00305070;
    std::vector<vector_proc> forms = {pen_opacity, pen_opacity_SSE};
    // The AVX2 form may run only on a processor that has these instructions, so it joins the list
    // after a check.
    if (simd::detected_level() >= simd::Level::avx2) forms.push_back(pen_opacity_AVX2);
    // Positions are v then h, relative to the tile. The dab is about 40 pixels wide, so h = -15
    // cuts it at the left edge, while 220 and 225 carry it past 240 on two sides.
    const struct {
        int col, row;
        Point at; // the dab's corner in the tile
    } places[] = {
        {0, 0, {20, 10}},   // inside
        {0, 0, {100, -15}}, // across the left edge
        {0, 0, {-20, 100}}, // across the top edge
        {0, 0, {220, 225}}, // across the bottom and the right edge
        {1, 1, {40, 45}},   // across the picture's bottom and right edge, 60 pixels into the tile
    };
    for (size_t f = 0; f < forms.size(); ++f) {
        const vector_proc form = forms[f];
        for (const auto& place : places) {
            for (uint8_t mode = 1; mode <= 3; ++mode) {
                SCOPED_TRACE("form " + std::to_string(f) + " tile " + std::to_string(place.col) +
                             "," + std::to_string(place.row) + " at " + std::to_string(place.at.v) + "," +
                             std::to_string(place.at.h) + " mode " + std::to_string(mode));
                tileinfo info;
                info.width = info.height = 240;
                info.database[0] = c->pixel_db.get();
                info.col = int16_t(place.col);
                info.row = int16_t(place.row);
                // The tile's corner in the picture, 240 for the second column or row. It lets the
                // procedure tell where the picture ends inside the tile.
                info.left = int16_t(240 * place.col);
                info.top = int16_t(240 * place.row);
                info.words[0] = tile_store::tile_pixels(tile_store::load_tile(info.database[0], place.col, place.row));
                ASSERT_NE(info.words[0], nullptr);
                // Every pixel its own colour and selection.
                std::vector<uint32_t> pattern(240 * 240);
                // 37 is odd, so the top byte takes all 256 values in every 256 pixels. The other
                // factor is odd too, so its low 24 bits differ for all 57,600 pixels, and a pixel
                // written to the wrong place shows.
                for (size_t i = 0; i < pattern.size(); ++i)
                    pattern[i] = uint32_t(i * 37 % 256) << 24 | (uint32_t(i * 2654435761u) & 0xFFFFFF);
                painted.draw_mode = mode;
                // Filled by hand rather than taken from the stroke: just the target and the
                // kernel, which changes between the two runs.
                dab_procs procs;
                procs.target = current_span_target();
                std::copy(pattern.begin(), pattern.end(), info.words[0]);
                procs.span = form;
                regular_tile(dab, place.at, &info, c, &painted, procs);
                // A copy, because the tile is filled with the pattern again for the second run.
                const std::vector<uint32_t> block(info.words[0], info.words[0] + pattern.size());
                std::copy(pattern.begin(), pattern.end(), info.words[0]);
                // The wrapper calls the form through this pointer, so it has to be set before the
                // tile is painted.
                g_row_by_row_form = form;
                procs.span = row_by_row_kernel;
                regular_tile(dab, place.at, &info, c, &painted, procs);
                const std::vector<uint32_t> rows(info.words[0], info.words[0] + pattern.size());
                // If neither run painted anything, the two results would be equal without proving
                // anything.
                EXPECT_NE(rows, pattern) << "the dab paints";
                ASSERT_EQ(block, rows);
            }
        }
    }
}
