// Stamping dabs: a dab of a built pen set lands in a real picture across tile
// borders with the pen's coverage, each touched tile saved for undo first;
// dabs that cannot be stored are counted by reason, not lost silently.
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "picture/undo_fixture.h"

namespace {

// Reference kernel for the tests: the colour's mask byte becomes the
// coverage where that is larger.
void coverage_kernel(VectorBrushMessage* m, brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dest);
    for (int i = 0; i < m->count; ++i) {
        const uint32_t old = dest[i] >> 24;
        if (m->pen[i] > old) dest[i] = (uint32_t(m->pen[i]) << 24) | (state->cur_color & 0xFFFFFF);
    }
}

class StoreProcsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        reset_store_report();
        glbOrvella = OrvellaGlobalContext{};
        glbOrvella.bdef.profile = 3;
        glbOrvella.bdef.radius = 20.0f;
        ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
        dab = dab_header(glbOrvella.pen_vector[0]->dab[0]);
        state.cur_color = 0x00123456;
        vectorproc = coverage_kernel;
    }
    void TearDown() override {
        vectorproc = nullptr;
        main_drawing_buffer = nullptr;
        dispose_brush();
        deallocate_brush_buffers();
        glbOrvella = OrvellaGlobalContext{};
        UndoTest::TearDown();
    }
    canvas* Target() {
        canvas* c = Document(720, 720, 0x00FFFFFFu);
        main_drawing_buffer = c;
        main_drawing_picture = c;
        return c;
    }
    pen_header* dab = nullptr;
    brush_state_record state;
};

TEST_F(StoreProcsTest, DabReachesTheTilesWithThePensCoverageAndSavesEachTileOnce) {
    canvas* c = Target();
    const auto before = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    undo_stack_entry* e = c->get_latest_active_undo();
    const Point at = {240, 240}; // on the corner of four tiles
    pen_store(dab, at, nullptr, c, &state);
    pen_store(dab, at, nullptr, c, &state); // the same tiles again: already saved
    EXPECT_EQ(g_store_report.stored, 2u);
    EXPECT_EQ(g_store_report.tiles_unsaved, 0u);
    Rect r;
    get_pen_rect(dab, at, &r);
    const unsigned char* coverage = reinterpret_cast<unsigned char*>(dab) + sizeof(pen_header);
    for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left - 2; x < r.right + 2; ++x) {
            const bool inside = y >= r.top && y < r.bottom && x >= r.left && x < r.right;
            const unsigned cov = inside ? coverage[(y - r.top) * dab->width + (x - r.left)] : 0;
            const unsigned int expected = cov > 0 ? (cov << 24) | 0x123456u : 0x00FFFFFFu;
            ASSERT_EQ(PixelAt(c, x, y), expected) << x << "," << y;
        }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(tile_store::cell_saved(e->undo_db.get(), col, row), col < 2 && row < 2) << col << row;
    done_with_undo();
    undo(false);
    EXPECT_EQ(Rows(c), before);
}

TEST_F(StoreProcsTest, DabsThatCannotBeStoredAreCounted) {
    canvas* c = Target();
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    const auto before = Rows(c);
    pen_store(dab, Point{-100, -100}, nullptr, c, &state);
    pen_store(dab, Point{100, 900}, nullptr, c, &state);
    EXPECT_EQ(g_store_report.outside, 2u);
    pen_store(nullptr, Point{100, 100}, nullptr, c, &state);
    pen_store(dab, Point{100, 100}, nullptr, nullptr, &state);
    EXPECT_EQ(g_store_report.no_target, 2u);
    vectorproc = nullptr;
    pen_store(dab, Point{100, 100}, nullptr, c, &state);
    EXPECT_EQ(g_store_report.no_kernel, 1u);
    EXPECT_EQ(g_store_report.stored, 0u);
    EXPECT_EQ(Rows(c), before);
    done_with_undo();
}

TEST_F(StoreProcsTest, TileWhoseSaveFailsIsLeftUnpaintedAndCounted) {
    canvas* c = Target();
    const auto before = Rows(c);
    // Undo is on but no entry is open: no tile can be saved.
    pen_store(dab, Point{240, 240}, nullptr, c, &state);
    EXPECT_EQ(g_store_report.tiles_unsaved, 4u);
    EXPECT_EQ(g_store_report.nothing_walked, 1u);
    EXPECT_EQ(g_store_report.stored, 0u);
    EXPECT_EQ(Rows(c), before);
    // With undo suspended the dab paints without saving.
    c->undo_suspended = true;
    pen_store(dab, Point{240, 240}, nullptr, c, &state);
    c->undo_suspended = false;
    EXPECT_EQ(g_store_report.stored, 1u);
    EXPECT_EQ(PixelAt(c, 240, 240) >> 24, 255u);
}

} // namespace
