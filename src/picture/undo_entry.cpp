// Unlinking and freeing undo entries held by a document's queues.
#include "picture/undo_entry.h"

base_undo_stack_entry::base_undo_stack_entry() {
    link.next = link.prev = nullptr;
    link.entry = this;
}

namespace {
void Unlink(base_undo_stack_entry* entry) {
    if (entry->link.next) remqueue(&entry->link);
    entry->link.next = entry->link.prev = nullptr;
}
} // namespace

void dispose_undo_stack_entry(base_undo_stack_entry* entry) {
    if (entry == nullptr) return;
    Unlink(entry);
    delete entry;
}

void dispose_redo_stack_entry(base_undo_stack_entry* entry) { dispose_undo_stack_entry(entry); }

void dispose_undo_queue(queue* head, bool redo) {
    while (!emptyqueue(head)) {
        base_undo_stack_entry* entry = base_undo_stack_entry::FromLink(head->next);
        if (redo)
            dispose_redo_stack_entry(entry);
        else
            dispose_undo_stack_entry(entry);
    }
}
