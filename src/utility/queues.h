// Circular doubly linked lists with a head element, the queues the older layer
// keeps its records in: a record embeds a two-pointer link and every operation
// takes the address of that link. The handle forms link handles instead.
#pragma once

namespace Zantiq::Orvella::Utility {

struct queue {
    queue* next;
    queue* prev;
};

// The same link made of handles of the classic memory manager.
struct h_queue {
    h_queue** next;
    h_queue** prev;
};

// head.next = head.prev = head.
void initqueue(queue* head);
// Links e directly after `after` (pass the head's prev to append, the head to
// prepend).
void insqueue(queue* after, queue* e);
void insqueue(void* after, void* e);
// Unlinks e; e's own links are left as they were.
void remqueue(queue* e);
void remqueue(void* e);
// True for a null head, a head linked to itself, or a zero-filled head.
bool emptyqueue(queue* head);
// Number of elements after the head; the head must be initialised.
int countqueue(queue* head);
// Reverses the order of the elements in place.
void invertqueue(queue* head);

void h_initqueue(h_queue** head);
// Does nothing when either handle is null.
void h_insqueue(void* after, void* e);
// Does nothing for a null handle.
void h_remqueue(void* e);
// True for a null handle or when the head's next is the head itself.
bool h_emptyqueue(h_queue** head);
int h_countqueue(h_queue** head);

} // namespace Zantiq::Orvella::Utility
