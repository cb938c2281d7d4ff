// Blessed objects, their stored operations and the program-wide window queue
// with the hooks of the document window and tool layers.
#include "utility/window_objects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Zantiq::Orvella::Utility;

// A document window record extends a window object with fields of its own.
struct EditWindow : window_obj {
    // Makes the record larger than its base, as a caller's own window record would be; the tests
    // never read it.
    void* canvas;
};

// Gives distinct addresses such as 0x2000 for n = 2, which are only compared and must never be
// dereferenced. Use n above 0, since 0 would give null.
OpaqueWindowPtr* fakeWindow(int n) { return reinterpret_cast<OpaqueWindowPtr*>(static_cast<uintptr_t>(0x1000 * n)); }

// Global because the host classes are local to their tests, and a local class cannot use the
// automatic variables of the function around it.
int g_toolResets = 0;
OpaqueWindowPtr* g_editWindow = nullptr;

class WindowObjects : public ::testing::Test {
protected:
    void SetUp() override {
        g_toolResets = 0;
        g_editWindow = nullptr;
        ASSERT_TRUE(CreateWindowsQueue());
    }
    void TearDown() override {
        // The hosts are locals of the test bodies and are already gone here, so the pointer is
        // cleared before the queue is disposed of.
        WindowObjectsHost::set(nullptr);
        // Also runs after the test that has disposed of the queue itself, so a second call in a
        // row must be harmless.
        DisposeWindowsQueue();
    }
};

TEST_F(WindowObjects, BlessSetsMembershipAndSlots) {
    // Kinds 2 and 8 also carry bit 1, giving 3 and 9, because a window object is a queue object
    // too. Other kinds end with no membership and no slots.
    const struct {
        int kind;
        int32_t membership;
        bool windowSlots;
    } cases[] = {{1, 1, false}, {2, 3, true}, {8, 9, true}, {4, 0, false}, {0, 0, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        EditWindow obj;
        std::memset(&obj, 0, sizeof obj);
        // A stale value that blessD must replace, not add to: kind 2 has to give 3, not 0x73.
        obj.membership = 0x70;
        blessD(&obj, c.kind);
        EXPECT_EQ(obj.membership, c.membership) << c.kind;
        EXPECT_EQ(obj.InsQueue != nullptr, c.membership != 0) << c.kind;
        EXPECT_EQ(obj.Init == WIN__Init, c.windowSlots) << c.kind;
        EXPECT_EQ(obj.Destroy == WIN__Destroy, c.windowSlots) << c.kind;
    }
    blessD(nullptr, 2); // no crash
}

TEST_F(WindowObjects, MemberTestsBits) {
    window_obj w2{}, w8{};
    blessD(&w2, 2);
    blessD(&w8, 8);
    EXPECT_TRUE(member(&w2, 1));
    EXPECT_TRUE(member(&w2, 2));
    EXPECT_FALSE(member(&w2, 8));
    EXPECT_TRUE(member(&w8, 1));
    EXPECT_TRUE(member(&w8, 8));
    EXPECT_FALSE(member(&w8, 2));
    EXPECT_FALSE(member(nullptr, 1));
}

TEST_F(WindowObjects, QueueSlotsActLikeQueueOperations) {
    Queue head{};
    blessD(&head, 1);
    // The slots take the object first and the queue second; here the head plays both parts.
    head.InitQueue(&head, &head);
    EXPECT_TRUE(head.EmptyQueue(&head, &head));
    queue a, b;
    // Insertion goes directly behind the head and returns what stood there before: the head itself
    // while the queue is empty, then a. The order is now head, b, a.
    EXPECT_EQ(head.InsQueue(&head, &head, &a), &head);
    EXPECT_EQ(head.InsQueue(&head, &head, &b), &a); // the old successor
    EXPECT_EQ(head.CountQueue(&head, &head), 2);
    head.RemQueue(&head, &b);
    EXPECT_EQ(head.CountQueue(&head, &head), 1);
    EXPECT_FALSE(head.EmptyQueue(&head, &head));
}

TEST_F(WindowObjects, StartUpCreatesEmptyBlessedWindowsQueueOnce) {
    ASSERT_NE(windows, nullptr);
    Queue* first = windows;
    EXPECT_TRUE(member(windows, 1));
    EXPECT_FALSE(member(windows, 2));
    EXPECT_TRUE(emptyqueue(windows));
    EXPECT_EQ(windows->next, windows);
    // SetUp has already made the queue, so this second call must report success and keep the
    // existing one.
    EXPECT_TRUE(CreateWindowsQueue());
    EXPECT_EQ(windows, first);
}

TEST_F(WindowObjects, InitAppendsToWindowsAndDestroyRemoves) {
    struct CountedResets : IWindowObjectsHost {
        void reset_tool_replacement() override { ++g_toolResets; }
    } counted_resets;
    WindowObjectsHost::set(&counted_resets);
    EditWindow a{}, b{};
    blessD(&a, 8);
    blessD(&b, 2);
    a.Init(&a, fakeWindow(1));
    b.Init(&b, fakeWindow(2));
    EXPECT_EQ(g_toolResets, 2);
    EXPECT_EQ(a.window, fakeWindow(1));
    EXPECT_EQ(countqueue(windows), 2);
    // Init adds at the tail, unlike the InsQueue slot, which inserts behind the head: a stays
    // first and b becomes the queue's prev.
    EXPECT_EQ(windows->next, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(windows->prev, &b);
    a.Destroy(&a);
    EXPECT_EQ(countqueue(windows), 1);
    EXPECT_EQ(windows->next, &b);
    b.Destroy(&b);
    EXPECT_TRUE(emptyqueue(windows));
}

TEST_F(WindowObjects, InitWithoutWindowsQueueKeepsObjectSelfLinked) {
    DisposeWindowsQueue();
    window_obj w{};
    blessD(&w, 2);
    WIN__Init(&w, fakeWindow(3)); // no tool registered either
    // An object linked to itself can be unlinked without touching any other, so Destroy works even
    // though Init found no queue to join.
    EXPECT_EQ(w.next, &w);
    WIN__Destroy(&w);
    EXPECT_EQ(w.next, &w);
    WIN__Init(nullptr, fakeWindow(3));
    WIN__Destroy(nullptr);
}

TEST_F(WindowObjects, EditingWindowAsksRegisteredLookup) {
    // With no host registered the answer is false for every window, which is the state SetUp and
    // TearDown leave behind.
    EXPECT_FALSE(is_editing_window(fakeWindow(5)));
    g_editWindow = fakeWindow(5);
    struct OneEditWindow : IWindowObjectsHost {
        bool has_edit_area(OpaqueWindowPtr* w) override { return w == g_editWindow; }
    } one_edit_window;
    WindowObjectsHost::set(&one_edit_window);
    EXPECT_TRUE(is_editing_window(fakeWindow(5)));
    EXPECT_FALSE(is_editing_window(fakeWindow(6)));
}

} // namespace
