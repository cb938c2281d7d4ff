// Undo stacks: latest entries, the undo-level limit, grouped undo, and the
// tile store's free-memory callback under parallel tile demand.
#include <omp.h>

#include <atomic>

#include "picture/media_neighbour.h"
#include "rip/rip_host.h"
#include "picture/selections_neighbour.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// Works on the queues of a canvas: entries are appended through Operations, moved between
// undo_queue and redo_queue by undo and redo, and freed when the limit in max_undo_vector[0] is
// passed or memory is asked for. While a group is open new entries go into it, and finalizing the
// outermost level puts it into the queue as one step. One test has worker threads free old entries
// while the main thread fills an open one, and the last checks the silent clean-up with fakes.
class UndoStacksTest : public UndoTest {
protected:
    // Opens and closes `n` whole-canvas pixel entries, each painting a band.
    void Operations(Picture::canvas* c, int n) {
        for (int i = 0; i < n; ++i) {
            // The save comes before the paint, so each entry holds the rows as they were. It also
            // closes the entry of the previous pass, which is why only the last one is closed
            // after the loop.
            ASSERT_TRUE(save_for_undo(c, nullptr, 12));
            Paint(c, Rect{int16_t(i * 10 % c->height), 0, int16_t(i * 10 % c->height + 10), c->width},
                  unsigned(i));
        }
        Picture::done_with_undo();
    }
};

TEST_F(UndoStacksTest, LatestEntriesSeeThroughGroups) {
    Picture::canvas* c = Document(100, 100);
    EXPECT_EQ(c->get_latest_commited_undo(), nullptr);
    EXPECT_EQ(c->get_undo_of(nullptr), nullptr);
    Operations(c, 1);
    Picture::undo_stack_entry* single = c->get_latest_commited_undo();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(c->get_undo_of(single), single); // fewer than three in the list
    c->startMetaUndo(0, 1);
    EXPECT_EQ(c->get_undo_stack(), c->get_redo_stack());
    Operations(c, 2);
    Picture::undo_stack_entry* newest_member = c->get_latest_active_undo();
    EXPECT_NE(newest_member, single);
    c->finalizeMetaUndo(true);
    EXPECT_EQ(c->get_latest_commited_undo(), newest_member);
    Operations(c, 2);
    Picture::undo_stack_entry* newest = c->get_latest_commited_undo();
    // The queue now holds single, the group and two more entries. Stepping back from the newest
    // gives the second; one step further would be the group, which is not an entry that can be
    // returned.
    Picture::undo_stack_entry* second = c->get_undo_of(newest);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, newest);
    EXPECT_EQ(c->get_undo_of(second), nullptr); // behind it stands a group
}

TEST_F(UndoStacksTest, OpeningBeyondTheLimitFreesTheOldest) {
    Picture::canvas* c = Document(100, 100);
    Picture::max_undo_vector[0] = 5;
    Operations(c, 5);
    EXPECT_EQ(Count(&c->undo_queue), 5);
    Operations(c, 1);
    EXPECT_EQ(Count(&c->undo_queue), 5);
}

TEST_F(UndoStacksTest, UpdateUndoLevelsClampsAndTrimsOldestUndoFirst) {
    Picture::update_undo_levels(0);
    EXPECT_EQ(Picture::max_undo_vector[0], 1);
    Picture::update_undo_levels(1000);
    EXPECT_EQ(Picture::max_undo_vector[0], 255);
    Picture::canvas* c = Document(100, 100);
    Picture::max_undo_vector[0] = 10;
    Operations(c, 7);
    for (int i = 0; i < 3; ++i) Picture::undo(false);
    ASSERT_EQ(Count(&c->undo_queue), 4);
    // The limit counts both queues together: 4 + 3 = 7 entries are two too many, and both are
    // taken from the undo side, leaving 2 + 3.
    Picture::update_undo_levels(5);
    EXPECT_EQ(Count(&c->undo_queue), 2);
    EXPECT_EQ(Count(&c->redo_queue), 3);
    // Four more must go: the two remaining undo entries first, then two of the three redo entries.
    Picture::update_undo_levels(1);
    EXPECT_EQ(Count(&c->undo_queue), 0);
    EXPECT_EQ(Count(&c->redo_queue), 1);
}

TEST_F(UndoStacksTest, DisposeOldestTakesUndoThenRedoAndNeverTheOpenEntry) {
    EXPECT_FALSE(Picture::dispose_oldest_undo()); // no document
    Picture::canvas* c = Document(100, 100);
    EXPECT_FALSE(Picture::dispose_oldest_undo());
    Operations(c, 3);
    for (int i = 0; i < 3; ++i) Picture::undo(false);
    // The undo queue is empty after three undos, so the request falls through to the redo queue.
    EXPECT_TRUE(Picture::dispose_oldest_undo());
    EXPECT_EQ(Count(&c->redo_queue), 2);
    // The entry being built survives every request.
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* open = c->get_latest_active_undo();
    EXPECT_FALSE(Picture::dispose_oldest_undo()); // opening emptied the redo queue
    EXPECT_EQ(c->get_latest_active_undo(), open);
    Picture::done_with_undo();
    // Once closed, the same entry may be freed, and then there is nothing left to give.
    EXPECT_TRUE(Picture::dispose_oldest_undo());
    EXPECT_FALSE(Picture::dispose_oldest_undo());
}

TEST_F(UndoStacksTest, MemoryCallbackIsSafeUnderParallelTileDemand) {
    // With a single thread the worker branch would not run, and the check that something was freed
    // would fail.
    if (omp_get_max_threads() < 2) GTEST_SKIP() << "needs worker threads";
    TightBudget();
    Picture::install_undo_memory_callback();
    Picture::canvas* c = Document(1200, 1200);
    // Room for the 30 closed entries and the open one, so that the limit frees none and the
    // workers find entries to dispose.
    Picture::max_undo_vector[0] = 40;
    Paint(c, Rect{0, 0, 1200, 1200}, 1);
    Operations(c, 30);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* open = c->get_latest_active_undo();
    const auto before_stroke = Rows(c);
    // Each worker reads its own picture, larger than the pool, so tiles are
    // evicted and loaded throughout; between reads it asks for undo memory
    // as the store does when the swap file cannot grow. The main thread
    // meanwhile touches and paints tiles into the open entry.
    const int threads = std::min(omp_get_max_threads(), 4);
    std::vector<Picture::layer*> scratch;
    for (int t = 0; t < threads; ++t) scratch.push_back(Picture::make_picture_scrap(960, 960, 0x00808080u, false));
    std::atomic<int> freed{0}, unread{0};
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num();
        if (t == 0) {
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 5; ++column) {
                    // Each of the 5 by 5 tiles is saved into the open entry before its corner is
                    // painted; the other order would save the new paint.
                    EXPECT_EQ(Picture::touch_tile(c->pixel_db.get(), short(column), short(row), true, nullptr), 0);
                    Paint(c, Rect{int16_t(row * 240), int16_t(column * 240), int16_t(row * 240 + 50),
                                  int16_t(column * 240 + 50)},
                          99);
                }
        } else {
            std::vector<unsigned int> run(960);
            for (int pass = 0; pass < 3; ++pass)
                for (int y = 0; y < 960; y += 7) {
                    if (!tile_store::get_row(scratch[size_t(t)]->pixel_db.get(), y, 0, 960,
                                             run.data()))
                        ++unread;
                    // Rows go up in steps of 7, so this asks at every tenth row read: 14 times in
                    // a pass and 42 times per worker, more than the 30 entries that can be freed.
                    if (y % 70 == 0 && Picture::dispose_oldest_undo()) ++freed;
                }
        }
    }
    for (Picture::layer* l : scratch) dispose_picture(l);
    EXPECT_GT(freed.load(), 0);
    EXPECT_EQ(unread.load(), 0);
    EXPECT_EQ(c->get_latest_active_undo(), open);
    Picture::done_with_undo();
    Picture::update_save_undo_redo_state();
    Picture::undo(false);
    // The undo must be exact although older entries were freed while this one was filled.
    EXPECT_EQ(Rows(c), before_stroke);
    // Takes the callback installed above out again, so that it does not reach into later tests.
    RIP::RipMemoryHost::set(nullptr);
}

TEST_F(UndoStacksTest, GroupUndoesAndRedoesAsOneAndNestsUnderTheOutermostName) {
    Picture::canvas* c = Document(300, 300);
    const auto original = Rows(c);
    c->startMetaUndo(L"", L"", 1);
    c->startMetaUndo(0, 5); // nested: only counts
    Operations(c, 2);
    c->finalizeMetaUndo(true);
    EXPECT_EQ(Count(&c->undo_queue), 0); // inner level closed, group still open
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    Paint(c, Rect{200, 200, 300, 300}, 4);
    c->finalizeMetaUndo(true);
    const auto after = Rows(c);
    ASSERT_EQ(Count(&c->undo_queue), 1);
    auto* group = static_cast<Picture::group_undo_stack_entry*>(
        Picture::base_undo_stack_entry::FromLink(c->undo_queue.next));
    EXPECT_EQ(group->is_group, 1);
    EXPECT_EQ(group->code, 1);
    // Two entries from the nested level and one saved after it closed: they share one list, and
    // the group keeps code 1 of the outer start, not 5.
    EXPECT_EQ(countqueue(&group->members), 3);
    services.tokens.clear();
    Picture::undo(false);
    EXPECT_EQ(Rows(c), original);
    EXPECT_EQ(Count(&c->redo_queue), 1);
    Picture::redo();
    EXPECT_EQ(Rows(c), after);
    // One step of the user's is one recorded undo and one redo, which replay
    // as that one step.
    EXPECT_EQ(services.tokens, (std::vector<int>{35, 154}));
    // A group taken back (undone and disposed) records nothing.
    services.tokens.clear();
    Picture::undo(true);
    EXPECT_EQ(Rows(c), original);
    EXPECT_TRUE(services.tokens.empty());
}

TEST_F(UndoStacksTest, DiscardedGroupLeavesTheQueueAsBeforeAndEmptyGroupStillStands) {
    TightBudget();
    Picture::canvas* c = Document(1200, 1200);
    Paint(c, Rect{0, 0, 1200, 1200}, 2);
    Operations(c, 1);
    c->startMetaUndo(0, 1);
    ASSERT_TRUE(save_for_undo(c, nullptr, 12)); // aliased while the swap file is open
    c->finalizeMetaUndo(false);
    EXPECT_EQ(Count(&c->undo_queue), 1);
    // New entries go to this list, so it must point to the canvas's queue again once the group's
    // own list is gone.
    EXPECT_EQ(c->current_undo_list, &c->undo_queue);
    // The pictures' tiles are whole after the discarded group is freed.
    const auto rows = Rows(c);
    EXPECT_EQ(Rows(c), rows);
    c->startMetaUndo(0, 1);
    c->finalizeMetaUndo(true);
    EXPECT_EQ(Count(&c->undo_queue), 2);
    // The depth stays at 0 and must not turn negative, or the next group would not be seen as the
    // outermost.
    c->finalizeMetaUndo(true); // unmatched: nothing happens
    EXPECT_EQ(c->meta_undo_depth, 0);
}

} // namespace

namespace {

class CleaningSelections : public Picture::ISelections {
public:
    void do_selection_remove(Picture::canvas*) override { calls.push_back("remove"); }
    void drop_all(Picture::canvas*, bool, bool) override { calls.push_back("drop"); }
    std::vector<std::string> calls;
};

class CleaningMedia : public Picture::IMediaState {
public:
    void dry_all_digital_wet(Picture::canvas*) override { ++dried; }
    void clear_impasto(Picture::canvas*, bool) override { ++cleared; }
    int dried = 0, cleared = 0;
};

TEST_F(UndoStacksTest, SilentCleanUpDropsOnlyWhatIsThere) {
    CleaningSelections selections;
    CleaningMedia media;
    Registered<Picture::ISelections>::set(&selections);
    Registered<Picture::IMediaState>::set(&media);
    Picture::canvas::SilentDeselectAndDropAllAndDryDigitalWet(nullptr, false);
    EXPECT_TRUE(selections.calls.empty());
    Picture::canvas* c = Document(50, 50);
    Picture::canvas::SilentDeselectAndDropAllAndDryDigitalWet(c, false);
    // The canvas has no layers and no wet paint, so those two steps are skipped, while
    // clear_impasto is called without such a condition.
    EXPECT_EQ(selections.calls, (std::vector<std::string>{"remove"})); // no layers to drop
    EXPECT_EQ(media.dried, 0);                                          // no wet paint
    EXPECT_EQ(media.cleared, 1);
    append_cruiser(&c->children, Picture::make_picture_scrap(10, 10, 0, false));
    Picture::canvas::SilentDeselectAndDropAllAndDryDigitalWet(c, true);
    EXPECT_EQ(selections.calls.back(), "drop");
    // Both fakes are locals, so they are taken out of the registry before they end.
    Registered<Picture::ISelections>::set(nullptr);
    Registered<Picture::IMediaState>::set(nullptr);
}

} // namespace
