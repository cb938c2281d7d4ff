// The part of an undo entry that the document holds: a link into the canvas's
// undo or redo queue and a virtual destructor that frees what the entry keeps.
#pragma once

#include "utility/queues.h"

class base_undo_stack_entry;

// A queue link that knows its entry.
struct undo_link : queue {
    base_undo_stack_entry* entry;
};

class base_undo_stack_entry {
public:
    base_undo_stack_entry();
    virtual ~base_undo_stack_entry() = default;
    base_undo_stack_entry(const base_undo_stack_entry&) = delete;
    base_undo_stack_entry& operator=(const base_undo_stack_entry&) = delete;

    static base_undo_stack_entry* FromLink(queue* q) { return static_cast<undo_link*>(q)->entry; }

    undo_link link;
};

class undo_stack_entry : public base_undo_stack_entry {};

// Unlinks an entry of the undo (redo) queue and frees it; null is ignored.
void dispose_undo_stack_entry(base_undo_stack_entry* entry);
void dispose_redo_stack_entry(base_undo_stack_entry* entry);
// Disposes of every entry of a queue, first to last.
void dispose_undo_queue(queue* head, bool redo);
