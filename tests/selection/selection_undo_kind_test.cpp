// The selection area's handler of selection entries also serves the entries
// that keep only the path selections and the selection rectangle: the paths
// come back and are rendered, the rectangle and visibility are exchanged.
#include <string>
#include <vector>

#include "picture/undo_fixture.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_kinds.h"
#include "selection/selection_undo.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Path selections as plain list nodes: copied and freed node by node.
class PathNodes : public Picture::ISelections {
public:
    // Appends one blank node to the tail of `to` for each node in `from`; nodes already in `to`
    // stay. The copies carry no data, so the tests compare path lists by node count.
    void copy_frisket_queue(Utility::queue* from, Utility::queue* to) override {
        for (Utility::queue* q = from->next; q != from; q = q->next)
            insqueue(to->prev, new Utility::queue{});
    }
    void free_frisket_queue(Utility::queue* list) override { FreeNodes(list); }
    // Empties the list but never deletes its head, because the head passed in from a canvas is a
    // member of that canvas. Each pass reads `list->next` again after unlinking, so no freed node
    // is followed.
    static void FreeNodes(Utility::queue* list) {
        while (!emptyqueue(list)) {
            Utility::queue* q = list->next;
            remqueue(q);
            delete q;
        }
    }
};

// Keeps the calls in order as strings, so a test can compare a whole sequence at once. Of the
// arguments only the pencil mode is recorded.
class MaskLog : public Picture::IMasks {
public:
    void external_set_pencil(int mode) override { log.push_back("pencil " + std::to_string(mode)); }
    void render_frisket_queue(Picture::picture*, Utility::queue*, Rect*) override {
        log.push_back("render");
    }
    void clear_friskets(Picture::picture*, Rect*, bool) override { log.push_back("clear"); }
    void fri_reset(bool) override { log.push_back("reset"); }
    std::vector<std::string> log;
};

class SelectionKindTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        // Copied before the registration below replaces the entry, so that TearDown can put it
        // back for other tests. If no handler was set, an empty one is stored and restored.
        mBefore = Picture::undo_kinds().find(Picture::undo_op::selection) ? *Picture::undo_kinds().find(Picture::undo_op::selection)
                                                        : Picture::undo_kind_handler{};
        Zantiq::Orvella::Selection::register_selection_undo_kind();
        Registered<Picture::ISelections>::set(&paths);
        Registered<Picture::IMasks>::set(&masks);
    }
    void TearDown() override {
        for (Picture::canvas* c : mCanvases) {
            // Undo entries and path nodes are released while the two fakes are still registered,
            // so disposal can still reach them. The fakes are withdrawn afterwards, before the
            // fixture that owns them is destroyed.
            c->dispose_undo_redo();
            PathNodes::FreeNodes(&c->frisket_queue);
        }
        UndoTest::TearDown();
        Registered<Picture::ISelections>::set(nullptr);
        Registered<Picture::IMasks>::set(nullptr);
        Picture::undo_kinds().set(Picture::undo_op::selection, mBefore);
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        // The swap leaves the log empty, so each check sees just the calls made since the previous
        // TakeLog.
        out.swap(masks.log);
        return out;
    }
    PathNodes paths;
    MaskLog masks;
    Picture::undo_kind_handler mBefore;
};

using Log = std::vector<std::string>;

TEST_F(SelectionKindTest, ThePathSelectionsComeBackAndAreRendered) {
    Picture::canvas* c = Document(100, 100);
    for (int i = 0; i < 2; ++i)
        insqueue(c->frisket_queue.prev, new Utility::queue{});
    c->frisket_draw_mode = true;
    c->selection_visible = true;
    // The save must come before the change: the entry holds the two paths as they are now, and
    // undo brings back that state.
    ASSERT_TRUE(save_frisket_only_undo(c, 60));
    EXPECT_EQ(c->get_latest_active_undo()->op, Picture::undo_op::selection);
    // The operation removes the selection.
    PathNodes::FreeNodes(&c->frisket_queue);
    c->selection_visible = false;
    Picture::done_with_undo();
    // Drops whatever was logged up to here, leaving only the calls of the undo to compare.
    TakeLog();

    Picture::undo(false);
    EXPECT_EQ(countqueue(&c->frisket_queue), 2);
    EXPECT_TRUE(c->selection_visible);
    EXPECT_FALSE(c->has_mask_selection);
    EXPECT_EQ(TakeLog(), (Log{"clear", "render", "reset"}));

    Picture::redo();
    EXPECT_TRUE(emptyqueue(&c->frisket_queue));
    EXPECT_FALSE(c->selection_visible);
    EXPECT_FALSE(c->frisket_shown);
    // Redo returns to a state without paths, so nothing is rendered and the only call is the
    // pencil mode 0.
    EXPECT_EQ(TakeLog(), (Log{"pencil 0"}));

    // A second undo passes only if the redo stored the two paths again before removing them.
    Picture::undo(false);
    EXPECT_EQ(countqueue(&c->frisket_queue), 2);
    EXPECT_TRUE(c->selection_visible);
}

TEST_F(SelectionKindTest, TheRectangleIsExchangedOnUndoAndRedo) {
    Picture::canvas* c = Document(200, 200);
    c->selection_visible = true;
    c->selection_rect = Rect{10, 10, 50, 50};
    ASSERT_TRUE(save_frisket_only_undo(c, 60));
    c->selection_rect = Rect{0, 0, 5, 5};
    c->selection_visible = false;
    Picture::done_with_undo();
    Picture::undo(false);
    // Undo puts 50 back and keeps 5 in the entry; redo swaps them again, which gives the 5 below.
    EXPECT_EQ(c->selection_rect.bottom, 50);
    Picture::redo();
    EXPECT_EQ(c->selection_rect.bottom, 5);
}

} // namespace
