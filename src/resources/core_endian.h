// The byte-order flipper service: per data domain and four-character type, a
// routine that converts a record between big-endian (as stored) and native
// order. The resource manager calls the flipper of the resource manager's
// domain when it reads or writes a resource of that type.
#pragma once

#include "platform/classic/mac_types.h"

// A flipper: converts size bytes at data in place; currentlyNative is non-zero
// when the data is in native order (about to be written), zero when it is
// big-endian (just read). Returns noErr on success.
typedef OSStatus (*CoreEndianFlipProc)(OSType dataDomain, OSType dataType, SInt16 id, void* data,
                                       unsigned long size, Boolean currentlyNative, void* refcon);

// The domain of resource data.
constexpr OSType kCoreEndianResourceManagerDomain = FourCC("rsrc");

// Installs (or with a null proc removes) the flipper of a domain and type; a
// later installation replaces an earlier one. Always noErr.
OSStatus CoreEndianInstallFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc proc,
                                  void* refcon);
// The installed flipper and its reference value; handlerNotFoundErr when none.
OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc,
                              void** refcon);
// Runs the installed flipper over the data; noErr (nothing done) when there
// is none.
OSStatus CoreEndianFlipData(OSType dataDomain, OSType dataType, SInt16 id, void* data,
                            unsigned long size, Boolean currentlyNative);
// Removes every installed flipper.
void CoreEndianRemoveAllFlippers();

enum : OSStatus {
    handlerNotFoundErr = -1856,
};
