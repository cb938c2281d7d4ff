// What undo entries of the layer operations free: the layer an entry holds out
// of the document only while its code owns it, and a deleted layer once.
#include "picture/undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

class UndoLayerEntryTest : public UndoTest {};

// Counts its own destruction and the order of it.
struct CountedLayer : Picture::layer {
    CountedLayer(std::vector<int>& log, int id) : log(log), id(id) {}
    ~CountedLayer() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST_F(UndoLayerEntryTest, HeldLayerIsFreedOnlyWhileTheEntryOwnsIt) {
    std::vector<int> freed;
    for (int16_t code : {int16_t(4), int16_t(3), int16_t(7), int16_t(8), int16_t(5)}) {
        freed.clear();
        auto* l = new CountedLayer(freed, code);
        {
            Picture::undo_stack_entry e;
            e.op = Picture::undo_op(code);
            e.layer_ = l;
        }
        const bool owned = code == 4 || code == 7 || code == 8;
        EXPECT_EQ(freed.size(), owned ? 1u : 0u) << code;
        if (!owned) delete l;
    }
}

TEST_F(UndoLayerEntryTest, ChangeRecordsKeepCallOrderAndDeletedLayerIsFreedOnce) {
    Picture::canvas* c = Document(100, 100);
    std::vector<int> freed;
    auto* a = new CountedLayer(freed, 1);
    auto* b = new CountedLayer(freed, 2);
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    ASSERT_TRUE(Picture::init_operations_undo(7, nullptr));
    auto* entry = c->get_latest_active_undo();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->op, Picture::undo_op::layer_structure);
    Picture::add_undo_insert(a, c, nullptr);
    Picture::add_undo_insert(b, c, c);
    Picture::add_undo_delete(b, c);
    EXPECT_EQ(b->link.next, nullptr); // out of its list at once
    EXPECT_EQ(countqueue(&c->children), 1);
    ASSERT_EQ(countqueue(&entry->changes), 3);
    std::vector<int> types;
    for (Utility::queue* q = entry->changes.next; q != &entry->changes; q = q->next)
        types.push_back(undo_change_code(reinterpret_cast<Picture::undo_change*>(q)->type));
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1}));
    Picture::done_with_undo();
    c->dispose_undo_redo();
    EXPECT_EQ(freed, (std::vector<int>{2})); // the deleted one, once; `a` stays in the document
    // `a` logs into `freed` when it goes: dispose of it while `freed` lives.
    DisposeMembers(&c->children);
    EXPECT_EQ(freed, (std::vector<int>{2, 1}));
}

} // namespace
