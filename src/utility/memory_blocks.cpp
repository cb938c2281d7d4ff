// Size-prefixed blocks over NewPtr, and the pointer and handle allocations that
// ask the tile manager for room before allocating.
#include "utility/memory_blocks.h"

#include "platform/classic/memory.h"
#include "utility/tile_memory.h"

#include <cstdint>
#include <cstring>

using Zantiq::Orvella::Utility::TileMemoryPrep;

namespace {

constexpr long kSizePrefix = 4;
constexpr long kFullNewPtrExtra = 128000;

char* blockStart(char* p) { return p - kSizePrefix; }

int32_t storedSize(const char* p) {
    int32_t n;
    std::memcpy(&n, p - kSizePrefix, sizeof n);
    return n;
}

// Allocates n + 4 bytes (after asking for room) and stores n in front.
char* allocPrefixed(int n, bool clear) {
    if (n < 0) return nullptr;
    const long total = long(n) + kSizePrefix;
    TileMemoryPrep((unsigned long long)total);
    Ptr block = clear ? NewPtrClear(total) : NewPtr(total);
    if (!block) return nullptr;
    const int32_t size = n;
    std::memcpy(block, &size, sizeof size);
    return block + kSizePrefix;
}

} // namespace

char* SMmalloc(int n) { return allocPrefixed(n, false); }

char* SMcalloc(int n) { return allocPrefixed(n, true); }

char* SMrealloc(char* p, int n) {
    char* q = allocPrefixed(n, false);
    if (!q) return nullptr;
    if (p) {
        const int32_t old = storedSize(p);
        const int32_t keep = old < n ? old : n;
        if (keep > 0) std::memcpy(q, p, size_t(keep));
        DisposePtr(blockStart(p));
    }
    return q;
}

int SMgetsize(char* p) { return p ? storedSize(p) : 0; }

void SMmfree(char* p) {
    if (p) DisposePtr(blockStart(p));
}

Ptr FullNewPtr(int n) {
    if (n < 0) return nullptr;
    TileMemoryPrep((unsigned long long)n);
    Ptr p = NewPtr(n);
    if (p) return p;
    TileMemoryPrep((unsigned long long)n + kFullNewPtrExtra);
    return NewPtr(n);
}

Handle FullNewHandle(int n) {
    if (n < 0) return nullptr;
    TileMemoryPrep((unsigned long long)n);
    return NewHandle(n);
}
