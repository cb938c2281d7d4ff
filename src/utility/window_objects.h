// The older layer's hand-made object scheme: a record blessed with a kind
// carries membership bits and its own queue operations (and, for window kinds,
// init and destroy operations); every window object joins the `windows` queue.
#pragma once

#include "platform/core/registered.h"
#include "utility/queues.h"

#include <cstdint>

struct OpaqueWindowPtr;

namespace Zantiq::Orvella::Utility {

// Membership bits of a blessed object.
enum : int32_t {
    kQueueMember = 1,      // queue object
    kWindowMember = 2,     // window object
    kEditWindowMember = 8, // document (edit) window object
};

// A blessed queue object: the link, the membership bits, then the five queue
// operations, each taking the object itself first.
struct Queue : queue {
    int32_t membership;
    queue* (*InsQueue)(void* self, queue* after, queue* e);
    void (*RemQueue)(void* self, queue* e);
    void (*InitQueue)(void* self, queue* head);
    bool (*EmptyQueue)(void* self, queue* head);
    int (*CountQueue)(void* self, queue* head);
};

// A window object; records that extend it add their fields after these.
struct window_obj : Queue {
    OpaqueWindowPtr* window;
    void (*Init)(window_obj* self, OpaqueWindowPtr* window);
    void (*Destroy)(window_obj* self);
};

// Kind 1: queue object (membership 1, the queue slots). Kind 2: window object
// (membership 3, the queue slots, `WIN__Init` and `WIN__Destroy`). Kind 8: edit
// window object (membership 9, the same slots). Any other kind: membership 0.
void blessD(void* obj, int kind);
// True when the object's membership shares a bit with mask.
bool member(void* obj, int mask);

// The queue operations as stored in the slots; self is not used.
void Q__InitQueue(void* self, queue* head);
// Returns the old successor of `after`.
queue* Q__InsQueue(void* self, queue* after, queue* e);
void Q__RemQueue(void* self, queue* e);
// Tests only head.next = head.
bool Q__EmptyQueue(void* self, queue* head);
int Q__CountQueue(void* self, queue* head);

// Stores the window, clears the current tool's replacement flag and appends
// the object to `windows` through its own insert slot.
void WIN__Init(window_obj* obj, OpaqueWindowPtr* window);
// Removes the object from its queue through its own remove slot.
void WIN__Destroy(window_obj* obj);

// True when the window has an edit area.
bool is_editing_window(OpaqueWindowPtr* window);

// The program-wide head of all window objects (null until created).
extern Queue* windows;

// Start-up: allocates `windows`, blesses it as a queue object and initialises
// it through its own init slot. Does nothing when it exists; false when the
// head cannot be allocated.
bool CreateWindowsQueue();
// Shut-down: frees the head (the window objects are their owners' to free).
void DisposeWindowsQueue();

// What the window objects ask of the layers above: whether a platform window
// has an edit area (the document window layer) and clearing the current
// tool's replacement flag (the tool framework). Unregistered, no window has
// an edit area and there is no current tool to reset.
// Waiting for: a caller: no window is made as a window object (nothing calls blessD with a window kind, WIN__Init or is_editing_window); the document windows keep their own list in the document window area.
class IWindowObjectsHost {
public:
    virtual ~IWindowObjectsHost() = default;
    virtual bool has_edit_area(OpaqueWindowPtr* /*window*/) { return false; }
    virtual void reset_tool_replacement() {}
};
using WindowObjectsHost = Registered<IWindowObjectsHost>;

} // namespace Zantiq::Orvella::Utility
