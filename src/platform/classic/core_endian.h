// The flipper service for big-endian classic data: a table of converters per data
// domain and type that the resource code calls when it reads or writes a record.
#pragma once

#include "platform/classic/mac_types.h"

// A converter: swaps the record in place; currentlyNative is non-zero when the data
// is in the processor's order (about to be written), zero when it is big-endian.
typedef OSStatus (*CoreEndianFlipProc)(OSType dataDomain, OSType dataType, SInt16 id,
                                       void* dataPtr, unsigned long dataSize,
                                       Boolean currentlyNative, void* refcon);

// The data domain of classic resources.
constexpr OSType kCoreEndianResourceManagerDomain = FourCC("rsrc");

// No converter is installed for the domain and type.
constexpr OSStatus handlerNotFoundErr = -1856;

// Installs (or replaces) the converter of a domain and type; a null proc removes it.
OSStatus CoreEndianInstallFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc proc,
                                  void* refcon);

// The converter installed for a domain and type; handlerNotFoundErr when none.
OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc,
                              void** refcon);

// Runs the installed converter over the data; handlerNotFoundErr when none is installed.
OSStatus CoreEndianFlipData(OSType dataDomain, OSType dataType, SInt16 id, void* data,
                            unsigned long dataLen, Boolean currentlyNative);
