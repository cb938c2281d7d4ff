// The small operations on one path selection and on a queue of them: the
// lock bit and its temporary form, deep copy and free, copying the rendered
// part of a queue, the rendered record under a point and the bounds.
#pragma once

#include <cstdint>

#include "masks/frisket.h"
#include "platform/classic/mac_types.h"

// Room asked of the tile store beyond what a copy needs, and before a retry.
inline constexpr unsigned long long kFrisketCopyReserve = 60000;

void lock_frisket(frisket* f);
void unlock_frisket(frisket* f);
void lock_frisket_queue(Zantiq::Orvella::Utility::queue* q);
void unlock_frisket_queue(Zantiq::Orvella::Utility::queue* q);
// Locks an unlocked record and its sub-paths and answers 1; a locked one is
// left alone and answers 0. Pass the answer back to the unlock.
short temp_lock_frisket(frisket* f);
void temp_unlock_frisket(frisket* f, short was_unlocked);
// The answer is that of the queue's last record (0 for an empty queue).
short temp_lock_frisket_queue(Zantiq::Orvella::Utility::queue* q);
void temp_unlock_frisket_queue(Zantiq::Orvella::Utility::queue* q, short was_unlocked);

// Frees a record (already unlinked) with everything it owns.
void freefrisket(frisket* f);
// A deep, unlocked copy (unlinked, empty crossing list); null when memory
// runs out, with nothing left allocated.
frisket* copyfrisket(const frisket* f);
// Unlinks and frees every record, leaving the queue empty.
void free_frisket_queue(Zantiq::Orvella::Utility::queue* q);
// Makes dst a deep copy of src (an uninitialised dst is initialised first);
// false, with dst left empty, when memory runs out.
bool copy_frisket_queue(Zantiq::Orvella::Utility::queue* dst,
                        const Zantiq::Orvella::Utility::queue* src);
// The same over the rendered part of src: plain rendered records and whole
// groups holding a rendered member at any depth.
bool copy_rendered_frisket_queue(Zantiq::Orvella::Utility::queue* dst,
                                 const Zantiq::Orvella::Utility::queue* src);
bool are_rendered_friskets_in(const frisket* f);
// The first rendered plain record of the queue (searching groups whatever
// their own flags) that contains the 16.16 point; null when none.
frisket* pt_in_frisket_queue(const int* point, Zantiq::Orvella::Utility::queue* q);

// Recomputes the bounds of the record and its sub-paths; true when it has no
// points, no control points and no sub-paths.
bool frisket_bounds(frisket* f);
void frisket_bounds_queue(Zantiq::Orvella::Utility::queue* q, bool groups_only);
// Recomputes every record's bounds and sets r to their union in whole pixels
// (rounded); true when any record contributed, else r is untouched.
bool frisket_accumulate_bounds_queue(Zantiq::Orvella::Utility::queue* q, Rect& r);

// A handle of `bytes` after asking the tile store for the bytes plus
// `reserve`, retried once after asking for the reserve alone; null when both
// attempts fail.
Handle new_frisket_handle(long long bytes, unsigned long long reserve);
