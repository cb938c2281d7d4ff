// Undo entries and groups: reset, what destruction frees, the change records
// and the kinds that keep an undo database.
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

class UndoEntryTest : public UndoTest {};

// Writes its id to the caller's log on destruction, so a test can read the order of deletion once
// the entries are gone. The log is held by reference and must outlive each entry.
struct LoggedEntry : Picture::undo_stack_entry {
    LoggedEntry(std::vector<int>& log, int id) : log(log), id(id) {}
    ~LoggedEntry() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST_F(UndoEntryTest, FreshEntryIsCleanWithEmptyRectanglesAndNoLists) {
    Picture::undo_stack_entry e;
    EXPECT_EQ(e.is_group, 0);
    EXPECT_EQ(e.op, Picture::undo_op::none);
    EXPECT_EQ(e.link.next, nullptr);
    EXPECT_EQ(e.changes.next, nullptr);
    EXPECT_FALSE(e.undo_db.valid());
    EXPECT_EQ(e.saved_bounds.left, e.saved_bounds.top);
    EXPECT_EQ(e.saved_bounds.right, e.saved_bounds.top);
    EXPECT_TRUE(e.custom_name.empty());
}

TEST_F(UndoEntryTest, KindsWithAnUndoDatabaseFollowTheBitMask) {
    Picture::undo_stack_entry e;
    for (int code = 0; code < 80; ++code) {
        e.op = Picture::undo_op(code);
        // The two sets overlap only at 7, which has both an undo database and a saved picture; 4
        // and 8 have the picture alone.
        const bool has = code == 1 || code == 6 || code == 7 || code == 9 || code == 10 ||
                         code == 27;
        EXPECT_EQ(undo_frame_has_ud(&e), has) << code;
        EXPECT_EQ(undo_frame_has_allocated_saved_picture(&e), code == 4 || code == 7 || code == 8)
            << code;
    }
    // The loop leaves op at 79, so it is set back to none before the entry is destroyed.
    e.op = Picture::undo_op::none;
}

TEST_F(UndoEntryTest, RecordsNeedAnEntry) {
    Picture::canvas* c = Document(50, 50);
    Picture::layer l;
    append_cruiser(&c->children, &l);
    add_undo_move(&l);
    add_undo_trans(&l, 3, 4);
    EXPECT_EQ(Count(&c->undo_queue), 0);
    // The layer lives on the stack, so it is unlinked before it goes out of scope; the canvas's
    // list would otherwise point at a dead object.
    Utility::remqueue(&l.link);
}

TEST_F(UndoEntryTest, GroupDestroysMembersNewestFirst) {
    std::vector<int> log;
    auto* group = new Picture::group_undo_stack_entry(9);
    EXPECT_EQ(group->is_group, 1);
    EXPECT_EQ(group->code, 9);
    // The group owns its members: the test deletes none of them itself, and disposing the group
    // alone must fill the log.
    for (int id = 1; id <= 3; ++id) insqueue(&group->members, &(new LoggedEntry(log, id))->link);
    dispose_undo_stack_entry(group);
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

} // namespace
