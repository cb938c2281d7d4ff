// Pixel saving for undo: opening entries, tile ranges of area saves, saves on
// first touch, suspended undo and saves that run out of memory.
#include "undo_fixture.h"

namespace {

class UndoSaveTest : public UndoTest {};

TEST_F(UndoSaveTest, TouchWithoutSaveNeitherCountsNorCopies) {
    canvas* c = Document(300, 300);
    undo_errors_in_operation = 0;
    EXPECT_EQ(touch_tile(c->pixel_db.get(), 0, 0, false, nullptr), 0);
    EXPECT_EQ(undo_errors_in_operation, 0);
    EXPECT_EQ(Count(&c->undo_queue), 0);
}

TEST_F(UndoSaveTest, TouchWithoutAnEntryOrASavedDatabaseFailsAndCounts) {
    canvas* c = Document(300, 300);
    undo_errors_in_operation = 0;
    EXPECT_EQ(touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 1);
    EXPECT_EQ(undo_errors_in_operation, 1);
    // An entry without an undo database (a kind-30 entry) cannot take a tile.
    ASSERT_TRUE(init_operations_undo(7, c));
    EXPECT_EQ(touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 1);
    EXPECT_EQ(undo_errors_in_operation, 1); // opening reset the count
    canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_EQ(touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 1);
}

TEST_F(UndoSaveTest, AreaSaveCoversExactlyTheTilesTheRectangleTouches) {
    struct Case {
        Rect r;
        std::vector<std::pair<int, int>> saved; // (column, row)
    };
    const Case cases[] = {
        {{0, 0, 480, 240}, {{0, 0}, {0, 1}}},
        {{239, 239, 241, 241}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{2000, 2000, 2100, 2100}, {}},          // outside the picture
        {{-100, 990, 10, 1200}, {{4, 0}}},       // clipped at two edges
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.r.top);
        canvas* c = Document(1000, 1000);
        Rect r = k.r;
        ASSERT_TRUE(save_for_undo(c, &r, 12));
        undo_stack_entry* e = c->get_latest_active_undo();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->op, 1);
        EXPECT_EQ(e->name_code, 12);
        int saved = 0;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
                if (tile_store::cell_saved(e->undo_db.get(), column, row)) {
                    ++saved;
                    EXPECT_NE(std::find(k.saved.begin(), k.saved.end(), std::pair{column, row}),
                              k.saved.end())
                        << column << "," << row;
                }
        EXPECT_EQ(saved, int(k.saved.size()));
        done_with_undo();
    }
}

TEST_F(UndoSaveTest, SuspendedUndoOpensNothing) {
    canvas* c = Document(300, 300);
    c->undo_suspended = true;
    EXPECT_FALSE(save_for_undo(c, nullptr, 12));
    EXPECT_FALSE(init_undo(c, false, 1, nullptr));
    EXPECT_FALSE(init_other_undo(c, 5, 94, false));
    EXPECT_EQ(Count(&c->undo_queue), 0);
}

TEST_F(UndoSaveTest, OpeningClosesThePreviousEntryAndEmptiesRedoOutsideAGroup) {
    canvas* c = Document(300, 300);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    undo_stack_entry* first = c->get_latest_active_undo();
    EXPECT_TRUE(first->building);
    undo(false);
    EXPECT_EQ(Count(&c->redo_queue), 1);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    EXPECT_EQ(Count(&c->redo_queue), 0);
    undo_stack_entry* second = c->get_latest_active_undo();
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    EXPECT_FALSE(second->building); // closed by the next opening
    // Inside a group the redo queue is left alone.
    done_with_undo();
    undo(false);
    ASSERT_EQ(Count(&c->redo_queue), 1);
    c->startMetaUndo(0, 3);
    EXPECT_EQ(Count(&c->redo_queue), 0); // starting the group did it once
    c->finalizeMetaUndo(true);
}

TEST_F(UndoSaveTest, FloatingSaveSavesTheLayerAndRecordsItsGeometry) {
    canvas* c = Document(600, 600);
    layer* l = make_picture_scrap(300, 400, 0xFF000000u, false);
    l->h = 20;
    l->v = 30;
    l->is_new = true;
    append_cruiser(&c->children, l);
    c->selected_cruiser = l;
    ASSERT_TRUE(save_floating_for_undo(c, nullptr, 5));
    undo_stack_entry* e = c->get_latest_active_undo();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->floating);
    EXPECT_EQ(e->target, l);
    EXPECT_EQ(e->saved_width, 400);
    EXPECT_EQ(e->saved_origin_h, 20);
    EXPECT_FALSE(l->is_new);
    EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), 1, 1)); // whole layer
    done_with_undo();
}

TEST_F(UndoSaveTest, SaveThatRunsOutOfTilesLeavesNoEntryAndTheDocumentUnchanged) {
    TightBudget();
    canvas* c = Document(480, 480);
    Rect r = {0, 0, 480, 480};
    Paint(c, r, 3);
    const auto before = Rows(c);
    // Every tile of the pool held elsewhere: the copy has nowhere to go.
    std::vector<ITile*> held;
    while (ITile* t = tile_store::grab_tile()) {
        held.push_back(t);
        if (held.size() > 1000) break;
    }
    alerts.styles.clear();
    EXPECT_FALSE(save_for_undo(c, &r, 72)); // code 72 copies at once
    for (ITile* t : held) tile_store::ungrab_tile(t);
    EXPECT_EQ(Count(&c->undo_queue), 0);
    EXPECT_FALSE(alerts.styles.empty());
    EXPECT_EQ(Rows(c), before);
    EXPECT_FALSE(undo_state());
}

} // namespace
