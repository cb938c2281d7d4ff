// Pixel saving for undo: opening entries, tile ranges of area saves, saves on
// first touch, suspended undo and saves that run out of memory.
#include <functional>

#include "platform/classic/memory.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// Checks how entries are opened and how tiles get into them. An opening call gives the canvas a
// new entry, an area save or a touch marks tiles in the entry's undo database, and done_with_undo
// closes it; the tests read those marks with cell_saved. Failures are provoked by suspending undo
// or by holding the tiles of the pool, and are told by return values and by the global count
// undo_errors_in_operation, which opening an entry resets. The last tests put recording fakes in
// place of the selection and layer services and read the undo-level setting.
class UndoSaveTest : public UndoTest {};

TEST_F(UndoSaveTest, TouchWithoutSaveNeitherCountsNorCopies) {
    Picture::canvas* c = Document(300, 300);
    Picture::undo_errors_in_operation = 0;
    EXPECT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, false, nullptr), 0);
    EXPECT_EQ(Picture::undo_errors_in_operation, 0);
    EXPECT_EQ(Count(&c->undo_queue), 0);
}

// A touch that asks for a save must report 1 whenever the tile cannot be kept, since the caller
// would otherwise paint over pixels that undo could not restore.
TEST_F(UndoSaveTest, TouchWithoutAnEntryOrASavedDatabaseFailsAndCounts) {
    Picture::canvas* c = Document(300, 300);
    Picture::undo_errors_in_operation = 0;
    EXPECT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 1);
    EXPECT_EQ(Picture::undo_errors_in_operation, 1);
    // An entry without an undo database (a kind-30 entry) cannot take a tile.
    ASSERT_TRUE(init_operations_undo(7, c));
    EXPECT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 1);
    EXPECT_EQ(Picture::undo_errors_in_operation, 1); // opening reset the count
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 1);
}

TEST_F(UndoSaveTest, AreaSaveCoversExactlyTheTilesTheRectangleTouches) {
    struct Case {
        Rect r;
        std::vector<std::pair<int, int>> saved; // (column, row)
    };
    // Tiles are 240 pixels square and the far edges exclusive. Bottom 480 ends at row 479, in tile
    // row 1; pixels 239 and 240 lie in different tiles, so the tiny second area needs four. The
    // last area is clipped to rows 0 to 9 and columns 990 to 999, and 990 / 240 = 4.
    const Case cases[] = {
        {{0, 0, 480, 240}, {{0, 0}, {0, 1}}},
        {{239, 239, 241, 241}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{2000, 2000, 2100, 2100}, {}},          // outside the picture
        {{-100, 990, 10, 1200}, {{4, 0}}},       // clipped at two edges
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.r.top);
        Picture::canvas* c = Document(1000, 1000);
        Rect r = k.r;
        // The call also succeeds for the area outside the picture: an entry is opened, only
        // without a saved tile.
        ASSERT_TRUE(save_for_undo(c, &r, 12));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->op, Picture::undo_op::pixels);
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
        // Together with the lookup above this proves that the sets are equal: each marked cell is
        // expected, and there are as many marked as expected.
        EXPECT_EQ(saved, int(k.saved.size()));
        Picture::done_with_undo();
    }
}

TEST_F(UndoSaveTest, SuspendedUndoOpensNothing) {
    Picture::canvas* c = Document(300, 300);
    c->undo_suspended = true;
    EXPECT_FALSE(save_for_undo(c, nullptr, 12));
    EXPECT_FALSE(init_undo(c, false, 1, nullptr));
    EXPECT_FALSE(init_other_undo(c, Picture::undo_op::layer_order, 94, false));
    EXPECT_EQ(Count(&c->undo_queue), 0);
}

// Whatever opens an entry is about to change the document: from then on it
// counts as changed (closing it asks); nothing opened, nothing changed.
TEST_F(UndoSaveTest, OpeningAnEntryMarksTheDocumentChanged) {
    struct Case {
        const char* what;
        std::function<bool(Picture::canvas*)> open;
    } cases[] = {
        {"painting", [](Picture::canvas* c) { return init_undo(c, false, 1, nullptr); }},
        {"an area", [](Picture::canvas* c) { return save_for_undo(c, nullptr, 12); }},
        {"another kind",
         [](Picture::canvas* c) { return init_other_undo(c, Picture::undo_op::layer_order, 94, false); }},
        {"an operation", [](Picture::canvas* c) { return init_operations_undo(7, c); }},
    };
    for (const Case& k : cases) {
        Picture::canvas* c = Document(300, 300);
        EXPECT_FALSE(c->changes) << k.what;
        ASSERT_TRUE(k.open(c)) << k.what;
        EXPECT_TRUE(c->changes) << k.what;
        Picture::done_with_undo();
        // A second document is needed because the changed mark of the first one is already set and
        // would hide a wrong one.
        Picture::canvas* suspended = Document(300, 300);
        suspended->undo_suspended = true;
        EXPECT_FALSE(k.open(suspended)) << k.what;
        EXPECT_FALSE(suspended->changes) << k.what;
    }
}

TEST_F(UndoSaveTest, OpeningClosesThePreviousEntryAndEmptiesRedoOutsideAGroup) {
    Picture::canvas* c = Document(300, 300);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* first = c->get_latest_active_undo();
    EXPECT_TRUE(first->building);
    // The entry is still being built when undo is called, and undo must nevertheless move it to
    // the redo queue.
    Picture::undo(false);
    EXPECT_EQ(Count(&c->redo_queue), 1);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    EXPECT_EQ(Count(&c->redo_queue), 0);
    Picture::undo_stack_entry* second = c->get_latest_active_undo();
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    EXPECT_FALSE(second->building); // closed by the next opening
    // Inside a group the redo queue is left alone.
    Picture::done_with_undo();
    Picture::undo(false);
    ASSERT_EQ(Count(&c->redo_queue), 1);
    c->startMetaUndo(0, 3);
    EXPECT_EQ(Count(&c->redo_queue), 0); // starting the group did it once
    c->finalizeMetaUndo(true);
}

TEST_F(UndoSaveTest, FloatingSaveSavesTheLayerAndRecordsItsGeometry) {
    Picture::canvas* c = Document(600, 600);
    Picture::layer* l = Picture::make_picture_scrap(300, 400, 0xFF000000u, false);
    l->h = 20;
    l->v = 30;
    l->is_new = true;
    append_cruiser(&c->children, l);
    c->selected_cruiser = l;
    // The call works on the selected cruiser, and the null rectangle stands for the whole layer.
    // The scrap is 300 high and 400 wide, so it has two tiles each way and cell (1, 1) is its last
    // one.
    ASSERT_TRUE(save_floating_for_undo(c, nullptr, 5));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->floating);
    EXPECT_EQ(e->target, l);
    EXPECT_EQ(e->saved_width, 400);
    EXPECT_EQ(e->saved_origin_h, 20);
    EXPECT_FALSE(l->is_new);
    EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), 1, 1)); // whole layer
    Picture::done_with_undo();
}

TEST_F(UndoSaveTest, TouchThatCannotSaveTheTileReportsFailure) {
    TightBudget();
    Picture::canvas* c = Document(480, 480);
    Paint(c, Rect{0, 0, 480, 480}, 2);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    std::vector<RIP::ITile*> held;
    // Takes tiles until the store has none left to give; the limit of 1000 only keeps the loop
    // from running on without end.
    while (RIP::ITile* t = tile_store::grab_tile()) {
        held.push_back(t);
        if (held.size() > 1000) break;
    }
    Picture::undo_errors_in_operation = 0;
    // The store takes the request without a word; the missing saved mark
    // tells that the tile was not saved, so the caller leaves it unpainted.
    EXPECT_EQ(Picture::touch_tile(c->pixel_db.get(), 1, 1, true, nullptr), 1);
    EXPECT_EQ(Picture::undo_errors_in_operation, 1);
    for (RIP::ITile* t : held) tile_store::ungrab_tile(t);
    // The same touch succeeds once tiles are free again, so the failed one must not have left the
    // tile marked as saved.
    EXPECT_EQ(Picture::touch_tile(c->pixel_db.get(), 1, 1, true, nullptr), 0);
    Picture::done_with_undo();
}

TEST_F(UndoSaveTest, FloatingSaveOfATextOrShapeObjectOpensNothing) {
    Picture::canvas* c = Document(100, 100);
    Picture::text_cruiser text;
    Picture::shape outline;
    // Both pointers are cast to the base class because a braced list in a range-based loop needs
    // one common element type.
    for (Picture::cruiser* item : {static_cast<Picture::cruiser*>(&text), static_cast<Picture::cruiser*>(&outline)}) {
        c->selected_cruiser = item;
        EXPECT_FALSE(save_floating_for_undo(c, nullptr, 12));
        EXPECT_FALSE(save_floating_for_undo(c, item, nullptr, 12));
    }
    c->selected_cruiser = nullptr;
    EXPECT_FALSE(save_floating_for_undo(c, nullptr, 12)); // no layer selected
    EXPECT_EQ(Count(&c->undo_queue), 0);
}

TEST_F(UndoSaveTest, SaveThatRunsOutOfTilesLeavesNoEntryAndTheDocumentUnchanged) {
    TightBudget();
    Picture::canvas* c = Document(480, 480);
    Rect r = {0, 0, 480, 480};
    Paint(c, r, 3);
    const auto before = Rows(c);
    // Every tile of the pool held elsewhere: the copy has nowhere to go.
    std::vector<RIP::ITile*> held;
    while (RIP::ITile* t = tile_store::grab_tile()) {
        held.push_back(t);
        if (held.size() > 1000) break;
    }
    // Emptied here so that an alert found afterwards can only come from the failing save.
    alerts.styles.clear();
    EXPECT_FALSE(save_for_undo(c, &r, 72)); // code 72 copies at once
    // The tiles go back before Rows reads the canvas, as reading may need room in the pool.
    for (RIP::ITile* t : held) tile_store::ungrab_tile(t);
    EXPECT_EQ(Count(&c->undo_queue), 0);
    EXPECT_FALSE(alerts.styles.empty());
    EXPECT_EQ(Rows(c), before);
    EXPECT_FALSE(Picture::undo_state());
}

} // namespace

namespace {

class DroppingSelections : public Picture::ISelections {
public:
    bool drop_floater_on_layer(Picture::canvas*, Picture::cruiser* c, bool) override {
        dropped.push_back(c);
        return true;
    }
    std::vector<Picture::cruiser*> dropped;
};

// Reports type 9 for the one chosen cruiser and 0 for others, which is how the opening code is
// made to see a floating selection.
class FloatingSelectionLayers : public RecordingLayers {
public:
    int GetCruiserType(Picture::cruiser* c) override { return c == floating_selection ? 9 : 0; }
    void removeFromLayerView(Picture::cruiser* c) override { removed.push_back(c); }
    Picture::cruiser* floating_selection = nullptr;
    std::vector<Picture::cruiser*> removed;
};

class UndoOpeningTest : public UndoTest {};

TEST_F(UndoOpeningTest, FloatingSelectionIsDroppedExceptByItsOwnOperations) {
    DroppingSelections selections;
    FloatingSelectionLayers floating_layers;
    Registered<Picture::ISelections>::set(&selections);
    Registered<Picture::ILayersModel>::set(&floating_layers);
    Picture::canvas* c = Document(100, 100);
    Picture::layer f;
    floating_layers.floating_selection = &f;
    c->selected_cruiser = &f;
    // These three codes must leave the floating selection in place. Code 1, opened below, has it
    // dropped once and taken out of the layer view.
    for (short code : {short(31), short(94), short(331)}) ASSERT_TRUE(init_undo(c, false, code, nullptr));
    EXPECT_TRUE(selections.dropped.empty());
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    EXPECT_EQ(selections.dropped, std::vector<Picture::cruiser*>{&f});
    EXPECT_EQ(floating_layers.removed, std::vector<Picture::cruiser*>{&f});
    // f and both fakes are locals of this test, so the selection and the registrations must let go
    // of them before it returns; the layers service goes back to the fixture's own.
    c->selected_cruiser = nullptr;
    Registered<Picture::ISelections>::set(nullptr);
    Registered<Picture::ILayersModel>::set(&layers);
}

TEST_F(UndoOpeningTest, UndoLevelsComeFromTheFirstByteOfTheirRecord) {
    struct Case {
        int byte; // -1: no record
        size_t size;
        int levels;
    };
    // A missing record, an empty one and a first byte of 0 all fall back to 32 levels. The last
    // case has size 0, so its byte 3 must not be read.
    for (const Case& k : {Case{-1, 0, 32}, Case{0, 4, 32}, Case{9, 4, 9}, Case{255, 1, 255}, Case{3, 0, 32}}) {
        SCOPED_TRACE(k.byte);
        const uint8_t record[4] = {uint8_t(k.byte), 1, 2, 3};
        // Starts from 5, which no case expects, so a call that left the value alone would be
        // noticed.
        Picture::max_undo_vector[0] = 5;
        Picture::load_undo_levels(k.byte < 0 ? nullptr : record, k.size);
        EXPECT_EQ(Picture::max_undo_vector[0], k.levels);
    }
}

} // namespace
