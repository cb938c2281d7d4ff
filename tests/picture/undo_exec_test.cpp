// Undo and redo on real documents over the tile store: paints, fills and
// blits undone and redone many times with the swap file in use; checkpoints;
// the enable states and the script faces. (The layer kinds are the layers
// model's and are tested with it.)
#include <algorithm>
#include <functional>

#include "picture/layers_neighbour.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class UndoExecTest : public UndoTest {
protected:
    // A stroke: opens a painting entry, then over several dabs touches each
    // tile before writing into it, several times over the same tiles.
    static void Stroke(Picture::canvas* c, Rect r, unsigned int seed) {
        // Opens the entry that the touches below save into; done_with_undo at the end closes it,
        // so one stroke is one undo step.
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        for (int dab = 0; dab < 3; ++dab) {
            // Each dab starts 10 further down and right while the far corner stays put. For {500,
            // 50, 1000, 900} the three dabs start at (500, 50), (510, 60) and (520, 70), so they
            // go over the same tiles again.
            Rect d = {int16_t(r.top + dab * 10), int16_t(r.left + dab * 10), r.bottom, r.right};
            // Bottom and right are exclusive, hence the - 1: a rectangle ending at 240 stays in
            // tile 0. Rows 500 to 1000 give tiles 2 to 4, columns 50 to 900 tiles 0 to 3.
            for (int row = d.top / RIP::kTileSize; row <= (d.bottom - 1) / RIP::kTileSize; ++row)
                for (int column = d.left / RIP::kTileSize; column <= (d.right - 1) / RIP::kTileSize; ++column)
                    ASSERT_EQ(Picture::touch_tile(c->pixel_db.get(), short(column), short(row), true, nullptr),
                              0);
            // Painting waits until each tile of the dab has been touched, because the first touch
            // must find the pixels as they were before the stroke.
            Paint(c, d, seed + unsigned(dab));
        }
        Picture::done_with_undo();
    }
};

TEST_F(UndoExecTest, PaintFillAndBlitUndoAndRedoExactlyThroughTheSwapFile) {
    TightBudget();
    // 100 tiles: more than the pool holds, so tiles live in the swap file and
    // area saves alias them.
    Picture::canvas* c = Document(2400, 2400);
    Paint(c, Rect{0, 0, 2400, 2400}, 1);
    ASSERT_TRUE(tile_store::swap_file_open());
    Picture::max_undo_vector[0] = 10;

    // states[0] is the picture before any step and states[i] the one after step i, so undoing step
    // i must give states[i - 1] and redoing it states[i].
    std::vector<std::vector<uint64_t>> states{Rows(c)};
    // Fill across tile edges.
    Rect fill = {100, 200, 1300, 1700};
    // Saved before the fill writes. The area reaches tile rows 0 to 5 and columns 0 to 7, and its
    // edges cut through tiles, so undo must also leave the pixels around it right.
    ASSERT_TRUE(save_for_undo(c, &fill, 12));
    ASSERT_TRUE(c->get_latest_active_undo()->temp_file_open); // aliased
    ASSERT_TRUE(Picture::fill_picture_rect(c, &fill, 0x00336699u, true, false));
    Picture::done_with_undo();
    states.push_back(Rows(c));
    // A stroke saved tile by tile.
    Stroke(c, Rect{500, 50, 1000, 900}, 7);
    states.push_back(Rows(c));
    // A blit that overlaps its own source.
    Rect source = {0, 0, 900, 900};
    Rect dest = {300, 400, 1200, 1300};
    // Only the destination is written, so only it is saved. The source moved 400 right and 300
    // down shares rows 300 to 900 and columns 400 to 900 with it, so the blit changes part of its
    // own source and undo has to bring that back too.
    ASSERT_TRUE(save_for_undo(c, &dest, 20));
    ASSERT_TRUE(Picture::blit_pd(&source, 400, 300, 0xFFFFFFFFu, c, c));
    Picture::done_with_undo();
    states.push_back(Rows(c));
    // The whole canvas, saved while the swap file is open.
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    Rect whole = {0, 0, 2400, 2400};
    ASSERT_TRUE(Picture::fill_picture_rect(c, &whole, 0x00010203u, true, false));
    Picture::done_with_undo();
    states.push_back(Rows(c));

    const int steps = int(states.size()) - 1;
    // Several rounds, because an undo must leave behind what the redo needs and the other way
    // round; a loss in either exchange shows up in a later round.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        for (int i = steps; i > 0; --i) {
            Picture::undo(false);
            ASSERT_EQ(Picture::last_undo_result(), 0);
            ASSERT_TRUE(Rows(c) == states[size_t(i - 1)]) << "after undoing step " << i;
        }
        Picture::undo(false);
        EXPECT_EQ(Picture::last_undo_result(), 1); // nothing left: says so, changes nothing
        ASSERT_TRUE(Rows(c) == states[0]);
        for (int i = 1; i <= steps; ++i) {
            Picture::redo();
            ASSERT_EQ(Picture::last_undo_result(), 0);
            ASSERT_TRUE(Rows(c) == states[size_t(i)]) << "after redoing step " << i;
        }
        Picture::redo();
        EXPECT_EQ(Picture::last_undo_result(), 1);
    }
    // Each of the 4 rounds undoes and redoes every step, 8 tokens a step and 32 for the four
    // steps. The extra calls that found nothing to do leave no token.
    EXPECT_EQ(services.tokens.size(), size_t(8 * steps));
}

TEST_F(UndoExecTest, TileIsSavedOnceAtItsFirstTouch) {
    Picture::canvas* c = Document(500, 500);
    const auto original = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    for (unsigned int pass = 0; pass < 3; ++pass) {
        // Only the first pass meets the original tile; the later ones touch it with paint from the
        // pass before already in it.
        ASSERT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 0);
        Paint(c, Rect{0, 0, 100, 100}, pass + 10);
    }
    Picture::done_with_undo();
    Picture::undo(false);
    // Had a later touch saved again, undo would give back a painted state.
    EXPECT_EQ(Rows(c), original);
}

TEST_F(UndoExecTest, AreaSavedTileIsNotCopiedAgainOnTouch) {
    Picture::canvas* c = Document(500, 500);
    const auto original = Rows(c);
    // Exactly the first tile, so the area save already covers all that is painted and touched
    // below. If the touch after the first paint saved the tile again, undo would return that paint
    // instead of the original.
    Rect r = {0, 0, 240, 240};
    ASSERT_TRUE(save_for_undo(c, &r, 12));
    Paint(c, r, 3);
    ASSERT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 0);
    Paint(c, r, 4);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(c), original);
}

TEST_F(UndoExecTest, LayerUndoRestoresPixelsAndAGrownLayerItsSize) {
    Picture::canvas* c = Document(600, 600);
    Picture::layer* l = Picture::make_picture_scrap(300, 300, 0xFF000000u, false);
    append_cruiser(&c->children, l);
    // The save calls below are given the canvas and not the layer, so the layer has to be the
    // selected one.
    c->selected_cruiser = l;
    Paint(l, Rect{0, 0, 300, 300}, 5);
    const auto before = Rows(l);
    ASSERT_TRUE(save_floating_for_undo(c, nullptr, 12));
    Paint(l, Rect{50, 50, 250, 250}, 6);
    Picture::done_with_undo();
    const auto after = Rows(l);
    Picture::undo(false);
    EXPECT_EQ(Rows(l), before);
    Picture::redo();
    EXPECT_EQ(Rows(l), after);

    // The layer's planes replaced by larger ones after saving: whole
    // databases and the size change places.
    ASSERT_TRUE(save_floating_for_undo(c, nullptr, 12));
    Picture::picture_database bigger;
    Picture::picture_database::new_database(bigger, l, 480, 480, l->pixel_db);
    l->pixel_db = bigger;
    bigger.release();
    // The size changes with the planes while the entry is still open, so the entry covers both.
    l->width = l->height = 480;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(l->width, 300);
    // The pixels go back to `after`, not `before`: the first step had been redone when this second
    // entry was opened.
    EXPECT_EQ(Rows(l), after);
    Picture::redo();
    EXPECT_EQ(l->width, 480);
}

TEST_F(UndoExecTest, UndoWithoutDocumentOrEntryDoesNothingAndSaysSo) {
    Picture::undo(false);
    EXPECT_EQ(Picture::last_undo_result(), 1);
    Picture::redo();
    EXPECT_EQ(Picture::last_undo_result(), 1);
    Picture::canvas* c = Document(100, 100);
    // A count left from earlier work is cleared even by an undo that finds no entry.
    Picture::undo_errors_in_operation = 4;
    Picture::undo(false);
    EXPECT_EQ(Picture::last_undo_result(), 1);
    EXPECT_EQ(Picture::undo_errors_in_operation, 0);
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    Picture::done_with_undo();
    // With the services refusing, the undo reports 2 rather than 1, the entry stays in the undo
    // queue for another try, and the last state sent is 842.
    services.accept = false;
    Picture::undo(false);
    EXPECT_EQ(Picture::last_undo_result(), 2);
    EXPECT_EQ(Count(&c->undo_queue), 1);
    EXPECT_EQ(services.states.back(), 842);
}

TEST_F(UndoExecTest, UndoWithDisposeRevertsAndKeepsNoRedo) {
    Picture::canvas* c = Document(300, 300);
    const auto before = Rows(c);
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    Paint(c, Rect{0, 0, 300, 300}, 8);
    // Undone without a done_with_undo first. Passing true drops the entry after the pixels are
    // restored, so neither queue keeps it and no token is recorded.
    Picture::undo(true);
    EXPECT_EQ(Rows(c), before);
    EXPECT_EQ(Count(&c->undo_queue), 0);
    EXPECT_EQ(Count(&c->redo_queue), 0);
    EXPECT_TRUE(services.tokens.empty());
}

TEST_F(UndoExecTest, CheckpointsRevertNewerEntriesOnly) {
    Picture::canvas* c = Document(300, 300);
    EXPECT_EQ(Picture::revert_to_undo_checkpoint(nullptr), false);
    // With no entry in the queue the canvas itself is the checkpoint; it stands for the state
    // before the first entry and is used that way at the end of the test.
    void* empty = Picture::get_undo_checkpoint();
    EXPECT_EQ(empty, c);
    const auto original = Rows(c);
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    Paint(c, Rect{0, 0, 100, 100}, 1);
    void* first = Picture::get_undo_checkpoint();
    const auto after_first = Rows(c);
    EXPECT_FALSE(Picture::revert_to_undo_checkpoint(first)); // still the newest
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    Paint(c, Rect{0, 0, 100, 100}, 2);
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    Paint(c, Rect{50, 50, 200, 200}, 3);
    // Two entries are newer than `first`. Both are undone and dropped, which leaves `first` in the
    // undo queue and nothing to redo.
    EXPECT_TRUE(Picture::revert_to_undo_checkpoint(first));
    EXPECT_EQ(Rows(c), after_first);
    EXPECT_EQ(Count(&c->undo_queue), 1);
    EXPECT_EQ(Count(&c->redo_queue), 0);
    // The canvas as checkpoint counts every entry as newer, so the last one left is reverted too.
    EXPECT_TRUE(Picture::revert_to_undo_checkpoint(empty));
    EXPECT_EQ(Rows(c), original);
    EXPECT_FALSE(Picture::revert_to_undo_checkpoint(empty)); // nothing left
}

TEST_F(UndoExecTest, EnableStatesFollowTheQueuesUnlessTheCanvasHidesThem) {
    Picture::canvas* c = Document(100, 100);
    Picture::update_save_undo_redo_state();
    EXPECT_FALSE(Picture::undo_state());
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    EXPECT_TRUE(Picture::undo_state());
    EXPECT_TRUE(Picture::save_state());
    Picture::undo(false);
    EXPECT_FALSE(Picture::undo_state());
    EXPECT_TRUE(Picture::redo_state());
    // Redo was available just before, so the false below comes from this flag and not from an
    // empty queue. The flag is set by hand, so the states have to be updated after it.
    c->flags |= 0x4000;
    Picture::update_save_undo_redo_state();
    EXPECT_FALSE(Picture::redo_state());
    EXPECT_FALSE(Picture::save_state());
}

TEST_F(UndoExecTest, ScriptFacesRegisterParseWriteAndPlay) {
    Picture::canvas* c = Document(100, 100);
    Picture::undo_script_io io;
    // The first argument picks the job: 0 fills in keyword, token and flags, 1 parses the text, 2
    // writes the command out, 3 plays it.
    EXPECT_TRUE(proc_undo(0, nullptr, &io));
    EXPECT_STREQ(io.keyword, "undo");
    EXPECT_EQ(io.token, 35);
    EXPECT_EQ(io.token_flags, 66);
    EXPECT_TRUE(proc_redo(0, nullptr, &io));
    EXPECT_EQ(io.token, 154);
    EXPECT_EQ(io.token_flags, 2);
    // Cleared so that token 0 after the refused parse shows that none was set, and not a leftover
    // 154 from the registration.
    io = {};
    EXPECT_FALSE(proc_undo(1, " 3", &io));
    EXPECT_EQ(io.token, 0);
    // Only blanks and a line end may follow the keyword; the 3 above made the parse fail.
    EXPECT_TRUE(proc_undo(1, "  \n", &io));
    EXPECT_EQ(io.token, 35);
    EXPECT_TRUE(proc_redo(2, nullptr, &io));
    EXPECT_EQ(io.text, "redo\n");
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    EXPECT_TRUE(proc_undo(3, nullptr, &io));
    EXPECT_EQ(Count(&c->redo_queue), 1);
    EXPECT_TRUE(proc_redo(3, nullptr, &io));
    // Only the two played commands record tokens; registering, parsing and writing leave none.
    EXPECT_EQ(services.tokens, (std::vector<int>{35, 154}));
}

} // namespace

namespace {

// A layers model that makes the given layer the canvas's selected one.
class SelectingLayers : public RecordingLayers {
public:
    // Writes the choice straight to the canvas, so code that asks the model for a selection finds
    // it in selected_cruiser at once. Both flags are ignored.
    void set_floating_picture(Picture::canvas* c, Picture::cruiser* item, bool, bool) override {
        c->selected_cruiser = item;
    }
};

class UndoKindsTest : public UndoExecTest {};

TEST_F(UndoKindsTest, AppliedLayerMaskComesBackWithTheLayerPixels) {
    Picture::canvas* c = Document(300, 300);
    Picture::layer* l = Picture::make_picture_scrap(300, 300, 0xFF000000u, false);
    append_cruiser(&c->children, l);
    Paint(l, Rect{0, 0, 300, 300}, 1);
    auto* mask = reinterpret_cast<layer_mask*>(0x1000); // never read, only held
    l->mask = mask;
    const auto before = Rows(l);
    EXPECT_FALSE(init_layer_mask_undo(c, nullptr, 331));
    // Opened while the layer still has its mask and its old pixels, since both must come back
    // together; without a layer the call above refuses.
    ASSERT_TRUE(init_layer_mask_undo(c, l, 331));
    // Applying: the mask leaves the layer and changes its pixels.
    l->mask = nullptr;
    Paint(l, Rect{0, 0, 300, 300}, 2);
    const auto applied = Rows(l);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(l), before);
    EXPECT_EQ(l->mask, mask);
    Picture::redo();
    EXPECT_EQ(Rows(l), applied);
    EXPECT_EQ(l->mask, nullptr);
    // Must come before the queues are disposed. After the redo the layer has no mask and the entry
    // holds the made-up pointer, which disposal could then try to free.
    Picture::undo(false);
    c->dispose_undo_redo(); // the mask is the layer's again: nothing to free
    // Taken off before the layer is torn down, for the same reason: the address is no real mask.
    l->mask = nullptr;
}

TEST_F(UndoKindsTest, TransformGroupCommitsAsOneStepOrIsDiscarded) {
    SelectingLayers selecting;
    Registered<Picture::ILayersModel>::set(&selecting);
    Picture::canvas* c = Document(300, 300);
    Picture::layer* a = Picture::make_picture_scrap(100, 100, 0xFF000000u, false);
    Picture::text_cruiser* t = new Picture::text_cruiser();
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, t);
    const auto before = Rows(a);
    ASSERT_TRUE(initialize_transform_undo(c, {{a, true}, {t, true}}, 185));
    ASSERT_NE(c->meta_undo, nullptr);
    EXPECT_EQ(countqueue(&c->meta_undo->group->members), 2); // the layer and the canvas
    Paint(a, Rect{0, 0, 100, 100}, 3);
    // Moves the open group into the undo queue as one step, though it has two members, so a single
    // undo restores the layer.
    finalize_transform_undo(c);
    ASSERT_EQ(Count(&c->undo_queue), 1);
    Picture::undo(false);
    EXPECT_EQ(Rows(a), before);
    // The undo above took the first group out of the undo queue, so a count of 0 after the cancel
    // shows that this second group never got in.
    ASSERT_TRUE(initialize_transform_undo(c, {{a, true}}, 185));
    cancel_transform_undo(c);
    EXPECT_EQ(Count(&c->undo_queue), 0);
    EXPECT_EQ(c->meta_undo, nullptr);
    // The fixture's own model goes back in, because `selecting` lives on this test's stack and
    // must not stay registered after it.
    Registered<Picture::ILayersModel>::set(&layers);
}

TEST_F(UndoKindsTest, ASelectionSavedWithThePixelsGetsItsVisibilityBack) {
    Picture::canvas* c = Document(200, 200);
    c->selection_visible = true;
    ASSERT_TRUE(save_selection_undo(c, nullptr, 61));
    EXPECT_TRUE(c->get_latest_active_undo()->mask_mode);
    // Changed while the entry is open, so undo can only take the old value from what the save
    // noted.
    c->selection_visible = false;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_TRUE(c->selection_visible);
}

TEST_F(UndoKindsTest, WetTouchSavesIntoTheSecondPlaneOrCounts) {
    Picture::canvas* c = Document(300, 300);
    Picture::undo_errors_in_operation = 0;
    // With no entry open there is nowhere to save the tile, so the call counts an error, 0 to 1,
    // instead of failing.
    Picture::touch_wet_undo(c->pixel_db.get(), 0, 0);
    EXPECT_EQ(Picture::undo_errors_in_operation, 1);
    const auto before = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    // The same touch with an entry open saves the tile and leaves the count at 0. It comes before
    // the paint, as the saved pixels must be the old ones.
    Picture::touch_wet_undo(c->pixel_db.get(), 0, 0);
    EXPECT_EQ(Picture::undo_errors_in_operation, 0);
    Paint(c, Rect{0, 0, 100, 100}, 4);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(c), before);
}

} // namespace

namespace {

class UndoFlipTest : public UndoExecTest {
protected:
    // Mirrors every row of the canvas in place.
    static void FlipHorizontally(Picture::canvas* c) {
        // One buffer serves all rows. Each row is read whole before it is written back, so no word
        // is overwritten before it has been read.
        std::vector<unsigned int> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, c->width, row.data()));
            std::reverse(row.begin(), row.end());
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
};

TEST_F(UndoFlipTest, FlipWorksOnCopiesAndUndoGivesTheOriginalsBack) {
    Picture::canvas* c = Document(300, 500);
    Paint(c, Rect{0, 0, 300, 500}, 11);
    // A marker plane and bounds smaller than the canvas give the flip save something to change: it
    // must drop the first and widen the second to the full height, 20 to 300.
    Picture::picture_database::new_database(c->marker_db, c, 500, 300, c->pixel_db);
    c->bounds = Rect{5, 5, 20, 20};
    c->golden_grid_enabled = true;
    RIP::IPictureDatabase* original = c->pixel_db.get();
    const auto before = Rows(c);
    EXPECT_FALSE(save_flip_undo(c)); // no entry
    // The flip save needs an open entry to hand the originals to; called without one just above,
    // it returns false.
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::flip, 46, false));
    ASSERT_TRUE(save_flip_undo(c));
    EXPECT_NE(c->pixel_db.get(), original);
    EXPECT_FALSE(c->marker_db.valid());
    EXPECT_EQ(c->bounds.bottom, 300);
    EXPECT_EQ(Rows(c), before); // the copy holds the same pixels
    FlipHorizontally(c);
    Picture::done_with_undo();
    const auto after = Rows(c);
    // The painted picture must not be its own mirror image, or the comparisons after undo and redo
    // would prove nothing.
    ASSERT_NE(after, before);
    Picture::undo(false);
    // Compared by pointer: undo puts the original database back rather than copying its pixels
    // into the flipped one.
    EXPECT_EQ(c->pixel_db.get(), original);
    EXPECT_EQ(Rows(c), before);
    EXPECT_EQ(c->bounds.bottom, 20);
    Picture::redo();
    EXPECT_EQ(Rows(c), after);
    // A second round checks that the redo left the entry able to exchange the databases again.
    Picture::undo(false);
    Picture::redo();
    EXPECT_EQ(Rows(c), after);
}

} // namespace

namespace {

class UndoResizeTest : public UndoExecTest {};

TEST_F(UndoResizeTest, ResampledCanvasGetsItsSizePixelsAndResolutionBack) {
    Picture::canvas* c = Document(300, 300);
    Paint(c, Rect{0, 0, 300, 300}, 21);
    c->resolution = 72.0f;
    c->selection_rect = Rect{1, 2, 3, 4};
    const auto before = Rows(c);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::resample, 79, false));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    // The resample keeps the old planes in a record and takes new ones.
    auto* record = new Picture::picture_data_swap();
    record->is_canvas = true;
    record->picture_ = c;
    record->saved_height = c->height;
    record->saved_width = c->width;
    record->saved_bounds = c->bounds;
    record->selection_rect = c->selection_rect;
    // Keeps hold of the old database, which the canvas gives up when its own handle is set to the
    // larger one.
    record->pixels_db = c->pixel_db;
    Picture::picture_database bigger;
    Picture::picture_database::new_database(bigger, c, 600, 600, c->pixel_db);
    c->pixel_db = bigger;
    bigger.release();
    c->height = c->width = 600;
    // The resolution is kept in the entry and not in the record. Undo exchanges it with the
    // canvas's, so 72 comes back and the redo finds 144 again.
    e->saved_resolution = 72.0;
    c->resolution = 144.0f;
    // Linked in after the current last record, and before the entry is closed. The test does not
    // delete the record; it belongs to the entry from here on.
    insqueue(e->data_swaps.prev, &record->link);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(c->width, 300);
    EXPECT_EQ(Rows(c), before);
    EXPECT_FLOAT_EQ(c->resolution, 72.0f);
    EXPECT_EQ(c->selection_rect.right, 4);
    Picture::redo();
    EXPECT_EQ(c->width, 600);
    EXPECT_FLOAT_EQ(c->resolution, 144.0f);
}

} // namespace
