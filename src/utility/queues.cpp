// The queue operations on pointer links and on handle links.
#include "utility/queues.h"

#include <utility>

namespace Zantiq::Orvella::Utility {

// Keeps elements in rings that run through the head, so an empty queue is a head linked to itself
// and linking or unlinking needs no end-of-list case. A head must be initialised before the first
// insertion. Counting follows next until it meets the head again, and the h_ forms do the same
// through handles.
void initqueue(queue* head) {
    head->next = head;
    head->prev = head;
}

void insqueue(queue* after, queue* e) {
    // Saved before after->next changes; on an empty queue it is the head, whose prev then becomes
    // e.
    queue* successor = after->next;
    e->next = successor;
    e->prev = after;
    after->next = e;
    successor->prev = e;
}

void insqueue(void* after, void* e) { insqueue(static_cast<queue*>(after), static_cast<queue*>(e)); }

void remqueue(queue* e) {
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

void remqueue(void* e) { remqueue(static_cast<queue*>(e)); }

bool emptyqueue(queue* head) {
    if (!head) return true;
    return head->next == head || (head->next == nullptr && head->prev == nullptr);
}

int countqueue(queue* head) {
    if (!head || !head->next) return 0; // never initialised
    int count = 0;
    for (queue* e = head->next; e != head; e = e->next) ++count;
    return count;
}

void invertqueue(queue* head) {
    if (emptyqueue(head)) return;
    for (queue* e = head->prev; e != head;) {
        // Saved first, because after the swap e->prev holds the old next and would send the walk
        // back.
        queue* previous = e->prev;
        std::swap(e->next, e->prev);
        e = previous;
    }
    std::swap(head->next, head->prev);
}

void h_initqueue(h_queue** head) {
    if (!head || !*head) return;
    (*head)->next = head;
    (*head)->prev = head;
}

void h_insqueue(void* afterHandle, void* eHandle) {
    auto** after = static_cast<h_queue**>(afterHandle);
    auto** e = static_cast<h_queue**>(eHandle);
    if (!after || !e) return;
    // Links hold handles, and the double dereference finds the block's current address, so they
    // survive the memory manager moving a block.
    h_queue** successor = (*after)->next;
    (*e)->next = successor;
    (*e)->prev = after;
    (*after)->next = e;
    (*successor)->prev = e;
}

void h_remqueue(void* eHandle) {
    auto** e = static_cast<h_queue**>(eHandle);
    if (!e) return;
    (*(*e)->prev)->next = (*e)->next;
    (*(*e)->next)->prev = (*e)->prev;
}

bool h_emptyqueue(h_queue** head) { return !head || !*head || (*head)->next == head; }

int h_countqueue(h_queue** head) {
    if (!head || !*head) return 0;
    int count = 0;
    for (h_queue** e = (*head)->next; e != head; e = (*e)->next) ++count;
    return count;
}

} // namespace Zantiq::Orvella::Utility
