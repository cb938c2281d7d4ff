// A pool of fixed-size, zero-filled items handed out from blocks of equal
// size; items are never returned one by one and live until the pool goes.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Utility {

struct Multi_block {
    int32_t used;       // items handed out from this block
    char* base;         // itemSize x itemsPerBlock zero-filled bytes
    char* cursor;       // next free item
    Multi_block* next;  // following block or null
};

struct Multi_alloc {
    int32_t itemsPerBlock;
    int32_t itemSize; // bytes
    Multi_block* head;
    Multi_block* tail;
};

// A pool with one empty block; null when an allocation fails or a size is
// not positive.
Multi_alloc* create_multi_alloc(int itemSize, int itemsPerBlock);
// The next zero-filled item; null for a null pool or when a new block cannot be
// allocated (the pool stays usable).
void* new_multi_item(Multi_alloc* pool);
// Zero-fills and frees every block, then the pool; returns 0.
int destroy_multi_alloc(Multi_alloc* pool);

} // namespace Zantiq::Orvella::Utility
