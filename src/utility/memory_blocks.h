// Size-prefixed memory blocks and allocations that first ask the raster tile
// store to make room. Blocks come from the classic memory manager.
#pragma once

#include "platform/classic/mac_types.h"

// A block of n bytes preceded by n as a signed 32-bit value; callers hold the
// address just after the size. Null on failure (or for a negative n).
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
