// Classic pointers and handles over malloc. Each block carries a small header
// with its byte count so that GetPtrSize and GetHandleSize can answer.
#include "platform/classic/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

thread_local OSErr g_memError = noErr;

// Header in front of every block; 16 bytes keeps the payload 16-byte aligned.
struct alignas(16) BlockHeader {
    Size size;
    SInt8 state;
};

BlockHeader* headerOf(Ptr p) { return reinterpret_cast<BlockHeader*>(p) - 1; }

Ptr allocBlock(Size byteCount, bool clear) {
    if (byteCount < 0) {
        g_memError = paramErr;
        return nullptr;
    }
    size_t total = sizeof(BlockHeader) + size_t(byteCount);
    void* raw = clear ? std::calloc(1, total) : std::malloc(total);
    if (!raw) {
        g_memError = memFullErr;
        return nullptr;
    }
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = byteCount;
    h->state = 0;
    g_memError = noErr;
    return reinterpret_cast<Ptr>(h + 1);
}

// A handle is a heap cell holding the master pointer.
struct MasterPointer {
    Ptr block;
};

} // namespace

Ptr NewPtr(Size byteCount) { return allocBlock(byteCount, false); }
Ptr NewPtrClear(Size byteCount) { return allocBlock(byteCount, true); }

void DisposePtr(Ptr p) {
    g_memError = noErr;
    if (p) std::free(headerOf(p));
}

Size GetPtrSize(Ptr p) {
    if (!p) {
        g_memError = nilHandleErr;
        return 0;
    }
    g_memError = noErr;
    return headerOf(p)->size;
}

void SetPtrSize(Ptr p, Size newSize) {
    if (!p || newSize < 0) {
        g_memError = p ? paramErr : nilHandleErr;
        return;
    }
    // A non-relocatable block can only shrink in place here.
    if (newSize > headerOf(p)->size) {
        g_memError = memFullErr;
        return;
    }
    headerOf(p)->size = newSize;
    g_memError = noErr;
}

Handle NewHandle(Size byteCount) {
    Ptr block = allocBlock(byteCount, false);
    if (!block) return nullptr;
    auto* mp = new (std::nothrow) MasterPointer{block};
    if (!mp) {
        DisposePtr(block);
        g_memError = memFullErr;
        return nullptr;
    }
    return &mp->block;
}

Handle NewHandleClear(Size byteCount) {
    Handle h = NewHandle(byteCount);
    if (h && byteCount > 0) std::memset(*h, 0, size_t(byteCount));
    return h;
}

void DisposeHandle(Handle h) {
    g_memError = noErr;
    if (!h) return;
    if (*h) std::free(headerOf(*h));
    delete reinterpret_cast<MasterPointer*>(h);
}

Size GetHandleSize(Handle h) {
    if (!h || !*h) {
        g_memError = nilHandleErr;
        return 0;
    }
    g_memError = noErr;
    return headerOf(*h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
    if (!h || newSize < 0) {
        g_memError = h ? paramErr : nilHandleErr;
        return;
    }
    BlockHeader* old = *h ? headerOf(*h) : nullptr;
    void* raw = std::realloc(old, sizeof(BlockHeader) + size_t(newSize));
    if (!raw) {
        g_memError = memFullErr;
        return;
    }
    auto* hdr = static_cast<BlockHeader*>(raw);
    if (!old) hdr->state = 0;
    hdr->size = newSize;
    *h = reinterpret_cast<Ptr>(hdr + 1);
    g_memError = noErr;
}

void HLock(Handle h) {
    if (h && *h) headerOf(*h)->state |= 0x80;
}
void HUnlock(Handle h) {
    if (h && *h) headerOf(*h)->state &= ~0x80;
}
SInt8 HGetState(Handle h) { return (h && *h) ? headerOf(*h)->state : 0; }
void HSetState(Handle h, SInt8 state) {
    if (h && *h) headerOf(*h)->state = state;
}

OSErr HandToHand(Handle* h) {
    if (!h || !*h) return g_memError = nilHandleErr;
    Size n = GetHandleSize(*h);
    Handle copy = NewHandle(n);
    if (!copy) return g_memError;
    if (n > 0) std::memcpy(*copy, **h, size_t(n));
    *h = copy;
    return g_memError = noErr;
}

OSErr PtrToHand(const void* src, Handle* dst, Size size) {
    if (!dst) return g_memError = paramErr;
    *dst = NewHandle(size);
    if (!*dst) return g_memError;
    if (size > 0) std::memcpy(**dst, src, size_t(size));
    return g_memError = noErr;
}

void BlockMove(const void* src, void* dst, Size count) {
    if (count > 0) std::memmove(dst, src, size_t(count));
}
void BlockMoveData(const void* src, void* dst, Size count) { BlockMove(src, dst, count); }
void BlockZero(void* dst, Size count) {
    if (count > 0) std::memset(dst, 0, size_t(count));
}

OSErr MemError() { return g_memError; }
