// The classic memory manager: non-relocatable blocks (pointers) and relocatable
// blocks reached through a master pointer (handles), each knowing its own size.
// Blocks live on the C heap; MemError() reports the status of the last call.
#pragma once

#include "platform/classic/mac_types.h"

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
// Changes the size in place; fails with memFullErr (block unchanged) when the
// block would have to move, as the classic call does.
void SetPtrSize(Ptr p, Size newSize);

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
// Resizes the block, keeping its contents; the master pointer may change.
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HUnlock(Handle h);
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 state);
OSErr HandToHand(Handle* h);
OSErr PtrToHand(const void* src, Handle* dst, Size size);

void BlockMove(const void* src, void* dst, Size count);
void BlockMoveData(const void* src, void* dst, Size count);
void BlockZero(void* dst, Size count);

// Status of the most recent memory-manager call (noErr, memFullErr, nilHandleErr).
OSErr MemError();
