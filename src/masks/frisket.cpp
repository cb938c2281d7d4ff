// The path-selection record's constructor and the queue helpers every
// path-selection module walks records with.
#include "masks/frisket.h"

namespace Utility = Zantiq::Orvella::Utility;

// The record's own link stays null until it is put in a queue, while its two embedded heads must
// be ready for walking at once.
frisket::frisket() : Utility::queue{nullptr, nullptr} {
    initqueue(&subpaths);
    initqueue(&intersections);
}

frisket* first_frisket(Utility::queue* head) {
    return emptyqueue(head) ? nullptr : frisket::of(head->next);
}

frisket* last_frisket(Utility::queue* head) {
    return emptyqueue(head) ? nullptr : frisket::of(head->prev);
}

frisket* next_frisket(Utility::queue* head, frisket* f) {
    // The last record links back to the head, which is no frisket and must not be cast to one.
    return f == nullptr || f->next == head ? nullptr : frisket::of(f->next);
}

frisket* prev_frisket(Utility::queue* head, frisket* f) {
    return f == nullptr || f->prev == head ? nullptr : frisket::of(f->prev);
}

void append_frisket(Utility::queue* head, frisket* f) {
    // A head whose links are still null is initialised on first use.
    if (head->next == nullptr || head->prev == nullptr) initqueue(head);
    insqueue(head->prev, f);
}
