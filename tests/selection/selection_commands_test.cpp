#include "selection_fixture.h"

#include <algorithm>
#include <functional>

#include "picture/paint_surface.h"
#include "picture/undo_entry.h"
#include "script/playback.h"
#include "selection/frisket_backup.h"
#include "selection/rect_selection.h"
#include "selection/whole_selection.h"
#include "support/alert_recorder.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

class SelectionCommands : public SelectionTest {};

namespace {

struct Command {
    const char* name;
    // Makes the selection the command starts from.
    std::function<void(Picture::canvas*)> before;
    std::function<void(Picture::canvas*)> run;
};

void Square(Picture::canvas* c) { ASSERT_TRUE(make_rect_selection(c, Rect{5, 5, 20, 25}, kNew, false)); }

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"new rectangle", Square, [](Picture::canvas* c) { make_rect_selection(c, Rect{10, 20, 30, 50}, kNew, true); }},
        {"added rectangle", Square, [](Picture::canvas* c) { make_rect_selection(c, Rect{10, 20, 30, 50}, kAdd, true); }},
        {"subtracted rectangle", Square,
         [](Picture::canvas* c) { make_rect_selection(c, Rect{10, 10, 15, 15}, kSubtract, true); }},
        {"invert", Square, [](Picture::canvas* c) { invert_selection(c, true); }},
        {"select all", Square, [](Picture::canvas* c) { do_selection_all(c); }},
        {"remove", Square, [](Picture::canvas* c) { do_selection_remove(c); }},
        {"reselect",
         [](Picture::canvas* c) {
             Square(c);
             do_selection_remove(c);
         },
         [](Picture::canvas* c) { do_selection_reselect(c); }},
    };
    return commands;
}

} // namespace

// A rectangle replaces, joins or cuts the mask by its mode; only mode 0 makes
// the selection rectangular. Colours never change.
TEST_F(SelectionCommands, RectanglesCombineByMode) {
    struct Case {
        int16_t mode;
        int inside_old, inside_new, overlap, elsewhere;
        bool rectangular;
    };
    const Case cases[] = {
        {kNew, 255, 0, 0, 255, true},
        {kAdd, 0, 0, 0, 255, false},
        {kSubtract, 0, 255, 255, 255, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        Picture::canvas* c = Document();
        const std::vector<unsigned int> before = Pixels(c);
        Square(c); // rows 5..19, columns 5..24
        ASSERT_TRUE(make_rect_selection(c, Rect{15, 20, 30, 50}, k.mode, true));
        EXPECT_EQ(MaskAt(c, 6, 6), k.inside_old);
        EXPECT_EQ(MaskAt(c, 40, 25), k.inside_new);
        EXPECT_EQ(MaskAt(c, 22, 17), k.overlap);
        EXPECT_EQ(MaskAt(c, 55, 35), k.elsewhere);
        EXPECT_EQ(c->selection_visible, k.rectangular);
        EXPECT_TRUE(is_selection(c));
        std::vector<unsigned int> after = Pixels(c);
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i] & 0xFFFFFFu, before[i] & 0xFFFFFFu);
    }
}

// Empty rectangles, rectangles outside the canvas and unknown modes change
// nothing and open no undo entry.
TEST_F(SelectionCommands, UnusableRectanglesChangeNothing) {
    Picture::canvas* c = Document();
    Square(c);
    const State before = StateOf(c);
    const Rect refused[] = {{10, 10, 10, 20}, {10, 10, 20, 5}, {100, 100, 120, 120}, {-20, -20, -5, -5}};
    for (const Rect& r : refused) EXPECT_FALSE(make_rect_selection(c, r, kNew, true));
    EXPECT_FALSE(make_rect_selection(c, Rect{0, 0, 5, 5}, 3, true));
    EXPECT_TRUE(StateOf(c) == before);
    EXPECT_EQ(newest_undo_entry(c), nullptr);
}

// Every command undoes to the values it started from and redoes to the values
// it made, mask, colours, flags and rectangles alike.
TEST_F(SelectionCommands, EveryCommandUndoesAndRedoesToTheSameValues) {
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        Picture::canvas* c = Document();
        command.before(c);
        const State start = StateOf(c);
        command.run(c);
        const State done = StateOf(c);
        ASSERT_FALSE(done == start);
        Picture::undo(false);
        EXPECT_TRUE(StateOf(c) == start);
        Picture::redo();
        EXPECT_TRUE(StateOf(c) == done);
        Picture::undo(false);
        EXPECT_TRUE(StateOf(c) == start);
    }
}

// What a command records plays back in a document in the same state to the
// same values.
TEST_F(SelectionCommands, EveryCommandRecordsAndReplays) {
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        Picture::canvas* recorded = Document();
        command.before(recorded);
        std::vector<unsigned char> script;
        {
            Recording recording;
            command.run(recorded);
            script = recording.bytes();
        }
        const State made = StateOf(recorded);
        ASSERT_FALSE(orvella_test::session_to_text(script).empty());

        Picture::canvas* replayed = Document();
        command.before(replayed);
        ASSERT_TRUE(playback_session(script.data(), script.size(), "selection", false));
        EXPECT_TRUE(StateOf(replayed) == made) << orvella_test::session_to_text(script);
    }
}

// Remove keeps the selection for reselect; reselect brings back the values
// inside the bounds of the moment of removal, as often as asked.
TEST_F(SelectionCommands, RemoveKeepsTheSelectionForReselect) {
    Picture::canvas* c = Document();
    Square(c);
    const State selected = StateOf(c);
    ASSERT_TRUE(do_selection_remove(c));
    EXPECT_FALSE(is_selection(c));
    EXPECT_EQ(MaskAt(c, 6, 6), 255);
    ASSERT_NE(c->selection_backup, nullptr);
    EXPECT_TRUE(c->selection_backup->can_reselect());
    // After remove an added rectangle starts from an empty mask.
    ASSERT_TRUE(make_rect_selection(c, Rect{30, 40, 35, 45}, kAdd, true));
    EXPECT_EQ(MaskAt(c, 6, 6), 255);
    deselect_step(c);
    Selections::instance().do_selection_none(c);

    ASSERT_TRUE(do_selection_reselect(c));
    EXPECT_TRUE(is_selection(c));
    EXPECT_EQ(MaskAt(c, 6, 6), 0);
    EXPECT_EQ(MaskAt(c, 41, 31), 0); // outside the backed-up area: left as it was
    deselect_step(c);
    ASSERT_TRUE(do_selection_reselect(c));
    EXPECT_TRUE(c->frisket_shown);
    EXPECT_TRUE(c->selection_visible);
    EXPECT_EQ(c->selection_rect.top, selected.bounds.top);

    // Without a selection remove does nothing; without a backup reselect fails.
    Picture::canvas* other = Document();
    EXPECT_FALSE(do_selection_remove(other));
    EXPECT_FALSE(do_selection_reselect(other));
    EXPECT_EQ(newest_undo_entry(other), nullptr);
}

// Reselect while the drawing mode is on restores the values but neither
// activates the selection nor records.
TEST_F(SelectionCommands, ReselectInDrawingModeOnlyRestores) {
    Picture::canvas* c = Document();
    Square(c);
    ASSERT_TRUE(do_selection_remove(c));
    c->frisket_draw_mode = true;
    Recording recording;
    ASSERT_TRUE(do_selection_reselect(c));
    EXPECT_EQ(MaskAt(c, 6, 6), 0);
    EXPECT_FALSE(c->frisket_shown);
    EXPECT_EQ(recording.text(), "");
}

// Deselect keeps the mask: a later added rectangle combines with it.
TEST_F(SelectionCommands, DeselectKeepsTheMask) {
    Picture::canvas* c = Document();
    Square(c);
    Recording recording;
    deselect_step(c);
    EXPECT_FALSE(is_selection(c));
    deselect_step(c); // nothing more to deselect: nothing recorded
    EXPECT_EQ(recording.text(), "sel_none\n");
    ASSERT_TRUE(make_rect_selection(c, Rect{30, 40, 35, 45}, kAdd, false));
    EXPECT_EQ(MaskAt(c, 6, 6), 0);
    EXPECT_EQ(MaskAt(c, 41, 31), 0);
}

// Inverting twice gives the mask back and leaves the selection not
// rectangular.
TEST_F(SelectionCommands, InvertingTwiceRestoresTheMask) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(make_oval_selection(c, Rect{2, 2, 30, 40}, kNew, true, false));
    const std::vector<unsigned int> before = Pixels(c);
    ASSERT_TRUE(invert_selection(c, false));
    EXPECT_EQ(MaskAt(c, 0, 0), 0);
    ASSERT_TRUE(invert_selection(c, false));
    EXPECT_EQ(Pixels(c), before);
    EXPECT_FALSE(c->selection_visible);
}

// An antialiased oval has partly selected edge pixels; without antialias
// every pixel is in or out.
TEST_F(SelectionCommands, OvalEdgesFollowTheAntialiasSetting) {
    for (bool antialias : {true, false}) {
        SCOPED_TRACE(antialias);
        Picture::canvas* c = Document();
        ASSERT_TRUE(make_oval_selection(c, Rect{0, 0, 40, 60}, kNew, antialias, true));
        EXPECT_EQ(MaskAt(c, 30, 20), 0);
        EXPECT_EQ(MaskAt(c, 0, 0), 255);
        int partial = 0;
        for (int h = 0; h < 60; ++h)
            for (int v = 0; v < 40; ++v) partial += MaskAt(c, h, v) != 0 && MaskAt(c, h, v) != 255;
        EXPECT_EQ(partial > 0, antialias);
        EXPECT_FALSE(c->selection_visible);
    }
}

// Moving the mask unselects what comes in from outside.
TEST_F(SelectionCommands, TranslateMovesTheMaskOnly) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(do_selection_all(c));
    const std::vector<unsigned int> before = Pixels(c);
    translate_selection(c, -3, 0);
    EXPECT_EQ(MaskAt(c, 56, 10), 0);
    EXPECT_EQ(MaskAt(c, 57, 10), 255);
    EXPECT_EQ(MaskAt(c, 59, 39), 255);
    const std::vector<unsigned int> after = Pixels(c);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i] & 0xFFFFFFu, before[i] & 0xFFFFFFu);
    translate_selection(c, 0, 40);
    for (int h : {0, 30, 59}) EXPECT_EQ(MaskAt(c, h, 20), 255);
}

// Clearing a layer through the selection: a selection value of 128 turns an
// opaque pixel into 127 and leaves a more transparent one alone; the layer's
// position on the canvas is honoured.
TEST_F(SelectionCommands, ClearingALayerFollowsTheSelectionValues) {
    Picture::canvas* c = Document();
    std::vector<uint8_t> half(10, 128);
    for (int y = 0; y < 10; ++y) ASSERT_TRUE(put_mask_row(c, y + 10, 10, 10, half.data()));
    Picture::layer* l = Picture::make_picture_scrap(20, 20, 0x00123456u, false);
    ASSERT_NE(l, nullptr);
    l->h = 10;
    l->v = 10;
    std::vector<unsigned int> row = {0xC8000001u};
    ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), 1, 1, 1, row.data()));
    clear_floater_mask_frisket(c, l, Rect{0, 0, 20, 20});
    ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), 0, 0, 1, row.data()));
    EXPECT_EQ(row[0], 0x7F123456u);
    ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), 1, 1, 1, row.data()));
    EXPECT_EQ(row[0], 0xC8000001u);
    ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), 15, 15, 1, row.data()));
    EXPECT_EQ(row[0], 0x00123456u); // not selected there
    dispose_picture_scrap(l);
}

namespace {

// A store that cannot write one row, as a full tile store cannot: of one
// plane, or of every plane when none is named. It still writes the row's
// first `written` words, as a store writes the tiles of a row it has before
// the one it cannot have.
class RefusedRowSurface : public Picture::IPaintSurface {
public:
    explicit RefusedRowSurface(int row, RIP::IPictureDatabase* plane = nullptr, int written = 0)
        : mRow(row), mPlane(plane), mWritten(written) {}
    Picture::pixel_status write_row(RIP::IPictureDatabase* plane, int row, int column, int count, const uint32_t* src) override {
        if (row != mRow || (mPlane != nullptr && plane != mPlane))
            return Picture::IPaintSurface::write_row(plane, row, column, count, src);
        if (mWritten > 0) (void)Picture::IPaintSurface::write_row(plane, row, column, std::min(count, mWritten), src);
        note_failure(Picture::pixel_status::unwritable);
        return Picture::pixel_status::unwritable;
    }

private:
    int mRow;
    RIP::IPictureDatabase* mPlane;
    int mWritten;
};

} // namespace

// A command whose mask rows cannot all be written says so and leaves the
// selection, its backup and the history as they were: no half-written mask.
TEST_F(SelectionCommands, UnwritableMaskRowsLeaveTheSelectionAsItWas) {
    const struct {
        const char* name;
        std::function<void(Picture::canvas*)> before;
        std::function<bool(Picture::canvas*)> run;
    } cases[] = {
        {"remove", Square, [](Picture::canvas* c) { return do_selection_remove(c); }},
        {"reselect",
         [](Picture::canvas* c) {
             Square(c);
             ASSERT_TRUE(do_selection_remove(c));
         },
         [](Picture::canvas* c) { return do_selection_reselect(c); }},
        {"invert", Square, [](Picture::canvas* c) { return invert_selection(c, true); }},
        {"translate", Square, [](Picture::canvas* c) { return translate_selection(c, 3, 2); }},
    };
    for (const auto& k : cases)
        for (const int written : {0, 30}) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << written << " words of the refused row written");
            Picture::canvas* c = Document();
            k.before(c);
            const State before = StateOf(c);
            const Picture::undo_stack_entry* newest = newest_undo_entry(c);
            const frisket_backup* backup = c->selection_backup;
            // Inside the square's rows 5 to 19, and its columns 5 to 24.
            RefusedRowSurface refusing(12, c->pixel_db.get(), written);
            {
                orvella_test::ScopedSlot<Picture::PaintSurface> failing(&refusing);
                EXPECT_FALSE(k.run(c));
            }
            EXPECT_TRUE(StateOf(c) == before);
            EXPECT_EQ(newest_undo_entry(c), newest);
            EXPECT_EQ(c->selection_backup, backup);
        }
}

// An undo or redo whose mask cannot be exchanged tells the user and changes
// nothing: the selection stays, and the entry keeps its place to be stepped
// again once the store takes the rows.
TEST_F(SelectionCommands, AnExchangeThatCannotWriteKeepsSelectionAndEntry) {
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    for (const bool refuse_copy : {false, true}) {
        SCOPED_TRACE(refuse_copy ? "the entry's copy" : "the canvas");
        Picture::canvas* c = Document();
        Square(c);
        const State start = StateOf(c);
        ASSERT_TRUE(make_rect_selection(c, Rect{10, 20, 30, 50}, kNew, true));
        const State done = StateOf(c);
        Picture::undo_stack_entry* entry = newest_undo_entry(c);
        ASSERT_NE(entry, nullptr);
        RIP::IPictureDatabase* plane = refuse_copy ? entry->saved_layer_mask_db.get() : c->pixel_db.get();
        RefusedRowSurface refusing(12, plane);
        const auto step = [&](void (*how)()) {
            alerts.shown.clear();
            orvella_test::ScopedSlot<Picture::PaintSurface> failing(&refusing);
            how();
            EXPECT_EQ(alerts.shown.size(), 1u);
        };
        step([] { Picture::undo(false); });
        EXPECT_TRUE(StateOf(c) == done);
        EXPECT_EQ(newest_undo_entry(c), entry);
        EXPECT_TRUE(emptyqueue(&c->redo_queue));
        Picture::undo(false);
        EXPECT_TRUE(StateOf(c) == start);
        step([] { Picture::redo(); });
        EXPECT_TRUE(StateOf(c) == start);
        EXPECT_FALSE(emptyqueue(&c->redo_queue));
        Picture::redo();
        EXPECT_TRUE(StateOf(c) == done);
    }
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

// Clearing a layer through the selection whose rows cannot all be written
// leaves the layer as it was.
TEST_F(SelectionCommands, ClearingALayerThatCannotBeWrittenLeavesIt) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(do_selection_all(c));
    Picture::layer* l = Picture::make_picture_scrap(20, 20, 0x00123456u, false);
    ASSERT_NE(l, nullptr);
    const std::vector<unsigned int> before = Pixels(l);
    RefusedRowSurface refusing(7, l->pixel_db.get());
    {
        orvella_test::ScopedSlot<Picture::PaintSurface> failing(&refusing);
        EXPECT_FALSE(clear_floater_mask_frisket(c, l, Rect{0, 0, 20, 20}));
    }
    EXPECT_EQ(Pixels(l), before);
    EXPECT_TRUE(clear_floater_mask_frisket(c, l, Rect{0, 0, 20, 20}));
    EXPECT_NE(Pixels(l), before);
    dispose_picture_scrap(l);
}
