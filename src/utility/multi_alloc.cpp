// The item pool: blocks of zero-filled memory from the classic memory manager,
// linked head to tail.
#include "utility/multi_alloc.h"

#include "platform/classic/memory.h"

#include <cstring>

namespace Zantiq::Orvella::Utility {

namespace {

// Both factors are widened to Size before the multiplication. destroy_multi_alloc computes the
// same product again to clear a block, so the pool's two sizes must not change once blocks exist.
Size blockBytes(const Multi_alloc* pool) { return Size(pool->itemSize) * Size(pool->itemsPerBlock); }

// A block record with its zero-filled memory, or null (nothing left allocated).
Multi_block* newBlock(const Multi_alloc* pool) {
    // NewPtr does not clear the record, so all four fields are set below.
    auto* block = reinterpret_cast<Multi_block*>(NewPtr(sizeof(Multi_block)));
    if (!block) return nullptr;
    char* memory = NewPtrClear(blockBytes(pool));
    if (!memory) {
        DisposePtr(reinterpret_cast<Ptr>(block));
        return nullptr;
    }
    block->used = 0;
    block->base = memory;
    block->cursor = memory;
    block->next = nullptr;
    return block;
}

} // namespace

Multi_alloc* create_multi_alloc(int itemSize, int itemsPerBlock) {
    if (itemSize <= 0 || itemsPerBlock <= 0) return nullptr;
    auto* pool = reinterpret_cast<Multi_alloc*>(NewPtr(sizeof(Multi_alloc)));
    if (!pool) return nullptr;
    pool->itemsPerBlock = itemsPerBlock;
    pool->itemSize = itemSize;
    Multi_block* block = newBlock(pool);
    if (!block) {
        DisposePtr(reinterpret_cast<Ptr>(pool));
        return nullptr;
    }
    // head stays on the first block for the final walk, while tail moves to the block being
    // filled.
    pool->head = pool->tail = block;
    return pool;
}

void* new_multi_item(Multi_alloc* pool) {
    if (!pool) return nullptr;
    Multi_block* block = pool->tail;
    // With itemsPerBlock 3, the fourth request finds used at 3 and appends a block.
    if (block->used >= pool->itemsPerBlock) {
        Multi_block* fresh = newBlock(pool);
        // Nothing has been linked yet, so the full tail stays in place and a later call tries
        // again.
        if (!fresh) return nullptr;
        block->next = fresh;
        pool->tail = block = fresh;
    }
    char* item = block->cursor;
    block->cursor += pool->itemSize;
    ++block->used;
    return item;
}

int destroy_multi_alloc(Multi_alloc* pool) {
    if (!pool) return 0;
    for (Multi_block* block = pool->head; block;) {
        // The link is read before DisposePtr frees the record that holds it.
        Multi_block* next = block->next;
        std::memset(block->base, 0, size_t(blockBytes(pool)));
        DisposePtr(block->base);
        DisposePtr(reinterpret_cast<Ptr>(block));
        block = next;
    }
    DisposePtr(reinterpret_cast<Ptr>(pool));
    return 0;
}

} // namespace Zantiq::Orvella::Utility
