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

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Path selections as plain list nodes: copied and freed node by node.
class PathNodes : public ISelections {
public:
    void copy_frisket_queue(Utility::queue* from, Utility::queue* to) override {
        for (Utility::queue* q = from->next; q != from; q = q->next)
            insqueue(to->prev, new Utility::queue{});
    }
    void free_frisket_queue(Utility::queue* list) override { FreeNodes(list); }
    static void FreeNodes(Utility::queue* list) {
        while (!emptyqueue(list)) {
            Utility::queue* q = list->next;
            remqueue(q);
            delete q;
        }
    }
};

class MaskLog : public IMasks {
public:
    void external_set_pencil(int mode) override { log.push_back("pencil " + std::to_string(mode)); }
    void render_frisket_queue(picture*, Utility::queue*, Rect*) override {
        log.push_back("render");
    }
    void clear_friskets(picture*, Rect*, bool) override { log.push_back("clear"); }
    void fri_reset(bool) override { log.push_back("reset"); }
    std::vector<std::string> log;
};

class SelectionKindTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        mBefore = undo_kinds().find(undo_op::selection) ? *undo_kinds().find(undo_op::selection)
                                                        : undo_kind_handler{};
        Zantiq::Orvella::Selection::register_selection_undo_kind();
        Registered<ISelections>::set(&paths);
        Registered<IMasks>::set(&masks);
    }
    void TearDown() override {
        for (canvas* c : mCanvases) {
            c->dispose_undo_redo();
            PathNodes::FreeNodes(&c->frisket_queue);
        }
        UndoTest::TearDown();
        Registered<ISelections>::set(nullptr);
        Registered<IMasks>::set(nullptr);
        undo_kinds().set(undo_op::selection, mBefore);
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(masks.log);
        return out;
    }
    PathNodes paths;
    MaskLog masks;
    undo_kind_handler mBefore;
};

using Log = std::vector<std::string>;

TEST_F(SelectionKindTest, ThePathSelectionsComeBackAndAreRendered) {
    canvas* c = Document(100, 100);
    for (int i = 0; i < 2; ++i)
        insqueue(c->frisket_queue.prev, new Utility::queue{});
    c->frisket_draw_mode = true;
    c->selection_visible = true;
    ASSERT_TRUE(save_frisket_only_undo(c, 60));
    EXPECT_EQ(c->get_latest_active_undo()->op, undo_op::selection);
    // The operation removes the selection.
    PathNodes::FreeNodes(&c->frisket_queue);
    c->selection_visible = false;
    done_with_undo();
    TakeLog();

    undo(false);
    EXPECT_EQ(countqueue(&c->frisket_queue), 2);
    EXPECT_TRUE(c->selection_visible);
    EXPECT_FALSE(c->has_mask_selection);
    EXPECT_EQ(TakeLog(), (Log{"clear", "render", "reset"}));

    redo();
    EXPECT_TRUE(emptyqueue(&c->frisket_queue));
    EXPECT_FALSE(c->selection_visible);
    EXPECT_FALSE(c->frisket_shown);
    EXPECT_EQ(TakeLog(), (Log{"pencil 0"}));

    undo(false);
    EXPECT_EQ(countqueue(&c->frisket_queue), 2);
    EXPECT_TRUE(c->selection_visible);
}

TEST_F(SelectionKindTest, TheRectangleIsExchangedOnUndoAndRedo) {
    canvas* c = Document(200, 200);
    c->selection_visible = true;
    c->selection_rect = Rect{10, 10, 50, 50};
    ASSERT_TRUE(save_frisket_only_undo(c, 60));
    c->selection_rect = Rect{0, 0, 5, 5};
    c->selection_visible = false;
    done_with_undo();
    undo(false);
    EXPECT_EQ(c->selection_rect.bottom, 50);
    redo();
    EXPECT_EQ(c->selection_rect.bottom, 5);
}

} // namespace
