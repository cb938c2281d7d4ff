// Size-prefixed blocks over NewPtr, and the pointer and handle allocations that
// ask the tile manager for room before allocating.
#include "utility/memory_blocks.h"

#include "platform/classic/memory.h"
#include "utility/tile_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace Zantiq::Orvella::Utility {

using Zantiq::Orvella::Utility::TileMemoryPrep;

namespace {

// The size sits in the last 4 bytes of a 16-byte prefix, so that the block
// keeps NewPtr's 16-byte alignment for the objects placed in it.
constexpr long kSizePrefix = 16;
constexpr long kSizeBytes = 4;
constexpr long kFullNewPtrExtra = 128000;

char* blockStart(char* p) { return p - kSizePrefix; }

int32_t storedSize(const char* p) {
    int32_t n;
    std::memcpy(&n, p - kSizeBytes, sizeof n);
    return n;
}

// Allocates n + 16 bytes (after asking for room) and stores n just in front
// of the n bytes.
char* allocPrefixed(int n, bool clear) {
    if (n < 0) return nullptr;
    const long total = long(n) + kSizePrefix;
    TileMemoryPrep((unsigned long long)total);
    Ptr block = clear ? NewPtrClear(total) : NewPtr(total);
    if (!block) return nullptr;
    const int32_t size = n;
    std::memcpy(block + kSizePrefix - kSizeBytes, &size, sizeof size);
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

namespace {

// What sits before a mapped block: the mapping (null for a small block from
// the C heap), its length and the block's size.
struct MappedHeader {
    void* base;
    size_t length;
    size_t size;
    size_t unused;
};
static_assert(sizeof(MappedHeader) % 16 == 0, "the header keeps the block 16-byte aligned");

constexpr size_t kMapThreshold = size_t(1) << 20;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

} // namespace

void* NewMappedBlock(size_t n) {
    const size_t bytes = roundUp(n > 0 ? n : 1, 16);
    if (bytes < kMapThreshold) {
        auto* h = static_cast<MappedHeader*>(std::calloc(1, sizeof(MappedHeader) + bytes));
        if (!h) return nullptr;
        h->base = nullptr;
        h->length = 0;
        h->size = n;
        return h + 1;
    }
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t body = roundUp(bytes, page);
    if (body > SIZE_MAX - 2 * page) return nullptr;
    // A leading page for the header, the block's pages, a trailing guard page.
    const size_t length = body + 2 * page;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    char* guard = static_cast<char*>(base) + page + body;
    if (mprotect(guard, page, PROT_NONE) != 0) {
        munmap(base, length);
        return nullptr;
    }
    // The block ends where the guard page starts.
    char* block = guard - bytes;
    auto* h = reinterpret_cast<MappedHeader*>(block) - 1;
    h->base = base;
    h->length = length;
    h->size = n;
    return block;
}

void DisposeMappedBlock(void* p) {
    if (!p) return;
    MappedHeader* h = static_cast<MappedHeader*>(p) - 1;
    if (h->base) munmap(h->base, h->length);
    else std::free(h);
}

void AdviseHugePages(void* block, size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (to > from) (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

size_t MappedBlockSize(const void* p) { return p ? (static_cast<const MappedHeader*>(p) - 1)->size : 0; }

void* FullNewMappedBlock(long long n) {
    if (n < 0) return nullptr;
    TileMemoryPrep((unsigned long long)n);
    if (void* p = NewMappedBlock(size_t(n))) return p;
    TileMemoryPrep((unsigned long long)n + kFullNewPtrExtra);
    return NewMappedBlock(size_t(n));
}

} // namespace Zantiq::Orvella::Utility
