// Queues on pointer links and on handle links: order, counting, removal,
// inversion and the emptiness test.
#include "utility/queues.h"

#include "platform/classic/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// A record that embeds its link after some data of its own.
struct Item {
    // This field puts the link at a non-zero offset, so code that treats a link pointer as the
    // record itself would read the wrong data.
    int before;
    Utility::queue link;
    int id;
};

// Walks the next links until they lead back to the head, which carries no record. The ring must be
// initialised: a null link would be followed, not treated as the end.
std::vector<int> idsOf(Utility::queue* head) {
    std::vector<int> ids;
    for (Utility::queue* e = head->next; e != head; e = e->next) {
        // Steps back from the embedded link to the start of its Item; the cast to char* makes the
        // offset count in bytes.
        auto* item = reinterpret_cast<Item*>(reinterpret_cast<char*>(e) - offsetof(Item, link));
        ids.push_back(item->id);
    }
    return ids;
}

// prev links must mirror next links.
void expectConsistent(Utility::queue* head) {
    // Starting at the head with a do-while checks the head's own pair of links too, even when the
    // ring is empty.
    Utility::queue* e = head;
    do {
        ASSERT_EQ(e->next->prev, e);
        e = e->next;
    } while (e != head);
}

class Queues : public ::testing::Test {
protected:
    void SetUp() override {
        initqueue(&head);
        // Ids are one above the array index, so items[0] appears as 1 in the expected lists.
        for (int i = 0; i < 4; ++i) items[i].id = i + 1;
    }
    // The last element is head.prev, so inserting after it adds at the tail. In an empty ring
    // head.prev is the head itself, and the same call works.
    void append(int i) { insqueue(head.prev, &items[i].link); }
    Utility::queue head;
    Item items[4];
};

TEST_F(Queues, AppendAndPrependKeepOrder) {
    EXPECT_EQ(countqueue(&head), 0);
    insqueue(&head, &items[0].link);     // e1 after the head
    insqueue(head.prev, &items[1].link); // e2 after the head's prev
    EXPECT_EQ(idsOf(&head), (std::vector<int>{1, 2}));
    EXPECT_EQ(countqueue(&head), 2);
    insqueue(&head, &items[2].link); // prepend
    EXPECT_EQ(idsOf(&head), (std::vector<int>{3, 1, 2}));
    // The first argument is the element to insert after: 4 goes behind 1, giving 3, 1, 4, 2.
    Utility::insqueue(static_cast<void*>(&items[0].link),
                      static_cast<void*>(&items[3].link)); // untyped form
    EXPECT_EQ(idsOf(&head), (std::vector<int>{3, 1, 4, 2}));
    expectConsistent(&head);
}

TEST_F(Queues, RemovingOnlyElementLeavesHeadEmpty) {
    append(0);
    EXPECT_FALSE(emptyqueue(&head));
    remqueue(&items[0].link);
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.prev, &head);
    EXPECT_TRUE(emptyqueue(&head));
    // The removed element's links are left as they were.
    EXPECT_EQ(items[0].link.next, &head);
}

TEST_F(Queues, RemoveFromMiddleUntypedForm) {
    append(0);
    append(1);
    append(2);
    Utility::remqueue(static_cast<void*>(&items[1].link));
    EXPECT_EQ(idsOf(&head), (std::vector<int>{1, 3}));
    expectConsistent(&head);
}

TEST_F(Queues, EmptinessOfNullZeroFilledAndLinkedHeads) {
    EXPECT_TRUE(Utility::emptyqueue(nullptr));
    // Both links are null here, unlike in an initialised head, which points to itself.
    Utility::queue zero{};
    EXPECT_TRUE(emptyqueue(&zero));
    EXPECT_EQ(countqueue(&zero), 0);
    invertqueue(&zero); // a never-initialised head counts as empty
    EXPECT_EQ(zero.next, nullptr);
    EXPECT_TRUE(emptyqueue(&head));
    append(0);
    EXPECT_FALSE(emptyqueue(&head));
}

TEST_F(Queues, InvertReversesElementsAndHead) {
    invertqueue(&head);
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.prev, &head);
    append(0);
    append(1);
    append(2);
    invertqueue(&head);
    EXPECT_EQ(idsOf(&head), (std::vector<int>{3, 2, 1}));
    // The tail link must be reversed as well: the element appended first is now last.
    EXPECT_EQ(head.prev, &items[0].link);
    expectConsistent(&head);
    // Appending after the inversion uses the new tail, so the order is 3, 2, 1, 4 before the
    // second inversion turns it into 4, 1, 2, 3.
    append(3);
    invertqueue(&head);
    EXPECT_EQ(idsOf(&head), (std::vector<int>{4, 1, 2, 3}));
    expectConsistent(&head);
}

TEST_F(Queues, InvertSingleElement) {
    append(0);
    invertqueue(&head);
    EXPECT_EQ(idsOf(&head), (std::vector<int>{1}));
    expectConsistent(&head);
}

// Handle queues: records live in relocatable blocks reached through handles.
class HandleQueues : public ::testing::Test {
protected:
    // Returns a zero-filled record and keeps its handle for TearDown. A head made here still needs
    // h_initqueue; an element gets its links from h_insqueue.
    Utility::h_queue** make() {
        Handle h = NewHandleClear(sizeof(Utility::h_queue));
        handles.push_back(h);
        return reinterpret_cast<Utility::h_queue**>(h);
    }
    void TearDown() override {
        for (Handle h : handles) DisposeHandle(h);
    }
    std::vector<Handle> handles;
};

TEST_F(HandleQueues, InsertCountRemove) {
    Utility::h_queue** head = make();
    EXPECT_TRUE(Utility::h_emptyqueue(nullptr));
    h_initqueue(head);
    EXPECT_TRUE(h_emptyqueue(head));
    EXPECT_EQ(h_countqueue(head), 0);
    Utility::h_queue** a = make();
    Utility::h_queue** b = make();
    h_insqueue(head, a);
    h_insqueue((*head)->prev, b);
    EXPECT_FALSE(h_emptyqueue(head));
    EXPECT_EQ(h_countqueue(head), 2);
    // The links hold handles, not block addresses, so they stay valid when the memory manager
    // moves a block.
    EXPECT_EQ((*head)->next, a);
    EXPECT_EQ((*a)->next, b);
    EXPECT_EQ((*b)->next, head);
    EXPECT_EQ((*head)->prev, b);
    h_insqueue(nullptr, a); // null handles do nothing
    h_insqueue(head, nullptr);
    Utility::h_remqueue(nullptr);
    EXPECT_EQ(h_countqueue(head), 2);
    // Removing the first of two elements must join its neighbours in both directions: head to b,
    // and b back to head.
    h_remqueue(a);
    EXPECT_EQ(h_countqueue(head), 1);
    EXPECT_EQ((*head)->next, b);
    EXPECT_EQ((*b)->prev, head);
    h_remqueue(b);
    EXPECT_TRUE(h_emptyqueue(head));
}

} // namespace
