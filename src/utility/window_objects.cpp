// Blessing records with a kind, the queue and window operations stored in
// them, and the program-wide `windows` queue.
#include "utility/window_objects.h"

#include "platform/classic/memory.h"

namespace Zantiq::Orvella::Utility {

Queue* windows = nullptr;

namespace {
bool lookupEditArea(OpaqueWindowPtr* window) { return WindowObjectsHost::get().has_edit_area(window); }
void resetToolReplacement() { WindowObjectsHost::get().reset_tool_replacement(); }
} // namespace

namespace {

void setQueueSlots(Queue* q) {
    q->InsQueue = Q__InsQueue;
    q->RemQueue = Q__RemQueue;
    q->InitQueue = Q__InitQueue;
    q->EmptyQueue = Q__EmptyQueue;
    q->CountQueue = Q__CountQueue;
}

} // namespace

void blessD(void* obj, int kind) {
    if (!obj) return;
    auto* q = static_cast<Queue*>(obj);
    switch (kind) {
    case 1:
        q->membership = kQueueMember;
        setQueueSlots(q);
        break;
    case 2:
    case 8: {
        auto* w = static_cast<window_obj*>(q);
        w->membership = kQueueMember | kind;
        setQueueSlots(w);
        w->Init = WIN__Init;
        w->Destroy = WIN__Destroy;
        break;
    }
    default:
        q->membership = 0;
        break;
    }
}

bool member(void* obj, int mask) { return obj && (static_cast<Queue*>(obj)->membership & mask) != 0; }

void Q__InitQueue(void*, queue* head) { initqueue(head); }

queue* Q__InsQueue(void*, queue* after, queue* e) {
    queue* successor = after->next;
    insqueue(after, e);
    return successor;
}

void Q__RemQueue(void*, queue* e) { remqueue(e); }

bool Q__EmptyQueue(void*, queue* head) { return head->next == head; }

int Q__CountQueue(void*, queue* head) { return countqueue(head); }

void WIN__Init(window_obj* obj, OpaqueWindowPtr* window) {
    if (!obj) return;
    obj->window = window;
    Zantiq::Orvella::Utility::resetToolReplacement();
    if (windows && obj->InsQueue) {
        obj->InsQueue(obj, windows->prev, obj);
    } else {
        // No window queue yet: keep the object self-linked so that its
        // later removal stays harmless.
        initqueue(obj);
    }
}

void WIN__Destroy(window_obj* obj) {
    if (obj && obj->RemQueue) obj->RemQueue(obj, obj);
}

bool is_editing_window(OpaqueWindowPtr* window) { return Zantiq::Orvella::Utility::lookupEditArea(window); }

bool CreateWindowsQueue() {
    if (windows) return true;
    auto* head = reinterpret_cast<Queue*>(NewPtrClear(sizeof(Queue)));
    if (!head) return false;
    blessD(head, 1);
    head->InitQueue(head, head);
    windows = head;
    return true;
}

void DisposeWindowsQueue() {
    if (!windows) return;
    DisposePtr(reinterpret_cast<Ptr>(windows));
    windows = nullptr;
}

} // namespace Zantiq::Orvella::Utility
