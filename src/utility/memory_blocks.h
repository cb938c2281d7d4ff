// Size-prefixed memory blocks and allocations that first ask the raster tile
// store to make room. Blocks come from the classic memory manager.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstddef>

namespace Zantiq::Orvella::Utility {

// A block of n bytes preceded by n as a signed 32-bit value; callers hold the
// address just after the size, which is 16-byte aligned for any object placed
// there. Null on failure (or for a negative n).
char* SMmalloc(int n);
// The same with the n bytes zero-filled.
char* SMcalloc(int n);
// A new block of n bytes holding the first min(old size, n) bytes of p; p is
// freed on success and left untouched on failure (null is returned). A null p
// behaves as an empty block.
char* SMrealloc(char* p, int n);
// The stored size of a block (0 for null).
int SMgetsize(char* p);
// Frees a block made by the functions above (null is ignored).
void SMmfree(char* p);

// NewPtr after making room; when that fails, makes room for 128000 bytes more
// and tries once again.
Ptr FullNewPtr(int n);
// NewHandle after making room.
Handle FullNewHandle(int n);

// A zero-filled block of n bytes for the brush engine's large working
// buffers, 16-byte aligned. Blocks of a megabyte or more are fresh pages of
// their own, touched only where they are used, and the page after the block's
// last byte is unmapped so a write past the end faults at once. Null on
// failure. Released with DisposeMappedBlock (null is ignored).
void* NewMappedBlock(size_t n);
void DisposeMappedBlock(void* p);
// The size a mapped block was made with (0 for null).
size_t MappedBlockSize(const void* p);
// Has the system back the whole huge pages inside a mapped block with huge
// pages where it can: a large plane read across its rows then costs far fewer
// address translations. Where the system gives none, it works as before.
void AdviseHugePages(void* block, size_t bytes);
// NewMappedBlock after making room, like FullNewPtr; null for a negative n.
void* FullNewMappedBlock(long long n);

} // namespace Zantiq::Orvella::Utility
