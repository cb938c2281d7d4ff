// Undo entries and groups: reset, what destruction frees, the change records
// and the kinds that keep an undo database.
#include "undo_fixture.h"

namespace {

class UndoEntryTest : public UndoTest {};

// Counts its own destruction and the order of it.
struct CountedLayer : layer {
    CountedLayer(std::vector<int>& log, int id) : log(log), id(id) {}
    ~CountedLayer() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

struct LoggedEntry : undo_stack_entry {
    LoggedEntry(std::vector<int>& log, int id) : log(log), id(id) {}
    ~LoggedEntry() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST_F(UndoEntryTest, FreshEntryIsCleanWithEmptyRectanglesAndNoLists) {
    undo_stack_entry e;
    EXPECT_EQ(e.is_group, 0);
    EXPECT_EQ(e.op, 0);
    EXPECT_EQ(e.link.next, nullptr);
    EXPECT_EQ(e.changes.next, nullptr);
    EXPECT_FALSE(e.undo_db.valid());
    EXPECT_EQ(e.saved_bounds.left, e.saved_bounds.top);
    EXPECT_EQ(e.saved_bounds.right, e.saved_bounds.top);
    EXPECT_TRUE(e.custom_name.empty());
}

TEST_F(UndoEntryTest, KindsWithAnUndoDatabaseFollowTheBitMask) {
    undo_stack_entry e;
    for (int code = 0; code < 80; ++code) {
        e.op = int16_t(code);
        const bool has = code == 1 || code == 6 || code == 7 || code == 9 || code == 10 ||
                         code == 27;
        EXPECT_EQ(undo_frame_has_ud(&e), has) << code;
        EXPECT_EQ(undo_frame_has_allocated_saved_picture(&e), code == 4 || code == 7 || code == 8)
            << code;
    }
    e.op = 0;
}

TEST_F(UndoEntryTest, HeldLayerIsFreedOnlyWhileTheEntryOwnsIt) {
    std::vector<int> freed;
    for (int16_t code : {int16_t(4), int16_t(3), int16_t(7), int16_t(8), int16_t(5)}) {
        freed.clear();
        auto* l = new CountedLayer(freed, code);
        {
            undo_stack_entry e;
            e.op = code;
            e.layer_ = l;
        }
        const bool owned = code == 4 || code == 7 || code == 8;
        EXPECT_EQ(freed.size(), owned ? 1u : 0u) << code;
        if (!owned) delete l;
    }
}

TEST_F(UndoEntryTest, ChangeRecordsKeepCallOrderAndDeletedLayerIsFreedOnce) {
    canvas* c = Document(100, 100);
    std::vector<int> freed;
    auto* a = new CountedLayer(freed, 1);
    auto* b = new CountedLayer(freed, 2);
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    ASSERT_TRUE(init_operations_undo(7, nullptr));
    auto* entry = c->get_latest_active_undo();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->op, 30);
    add_undo_insert(a, c, nullptr);
    add_undo_insert(b, c, c);
    add_undo_delete(b, c);
    EXPECT_EQ(b->link.next, nullptr); // out of its list at once
    EXPECT_EQ(countqueue(&c->children), 1);
    ASSERT_EQ(countqueue(&entry->changes), 3);
    std::vector<int> types;
    for (queue* q = entry->changes.next; q != &entry->changes; q = q->next)
        types.push_back(reinterpret_cast<undo_change*>(q)->type);
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1}));
    done_with_undo();
    c->dispose_undo_redo();
    EXPECT_EQ(freed, (std::vector<int>{2})); // the deleted one, once; `a` stays in the document
    // `a` logs into `freed` when it goes: dispose of it while `freed` lives.
    DisposeMembers(&c->children);
    EXPECT_EQ(freed, (std::vector<int>{2, 1}));
}

TEST_F(UndoEntryTest, RecordsNeedAnEntry) {
    canvas* c = Document(50, 50);
    layer l;
    append_cruiser(&c->children, &l);
    add_undo_move(&l);
    add_undo_trans(&l, 3, 4);
    EXPECT_EQ(Count(&c->undo_queue), 0);
    remqueue(&l.link);
}

TEST_F(UndoEntryTest, GroupDestroysMembersNewestFirst) {
    std::vector<int> log;
    auto* group = new group_undo_stack_entry(9);
    EXPECT_EQ(group->is_group, 1);
    EXPECT_EQ(group->code, 9);
    for (int id = 1; id <= 3; ++id) insqueue(&group->members, &(new LoggedEntry(log, id))->link);
    dispose_undo_stack_entry(group);
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

} // namespace
