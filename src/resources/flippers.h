// Byte-order converters of the application's classic resource types: the type table,
// the converter installed with the flipper service for resources, and ByteSwapper for
// records that the program reads and writes itself.
#pragma once

#include "platform/classic/mac_types.h"

// Number of resource types the application installs converters for.
constexpr int kAppResTypeCount = 107;

// The application's resource types in installation order, ended by a 0 entry.
extern const unsigned int gl_AppResType[kAppResTypeCount + 1];

// Installs MyCoreEndianFlipProc for every type of gl_AppResType in the resource domain.
void InstallFlippers();

// The converter the resource code calls: currentlyNative non-zero means the data is in
// the processor's order (being written). Returns 0 for every type.
OSStatus MyCoreEndianFlipProc(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr,
                              unsigned long dataSize, Boolean currentlyNative, void* refcon);

// Converts a record of the given type in place: toNative 1 after reading big-endian
// data, 0 before writing native data. Unknown types are left alone. Returns 1.
int ByteSwapper(unsigned int toNative, unsigned int type, unsigned long size, char* data);
// The same with the type given as its position in gl_AppResType.
int ByteSwapper(unsigned int toNative, unsigned short typeIndex, unsigned long size, char* data);
int myAppByteSwap(unsigned int toNative, unsigned short typeIndex, unsigned long size, char* data);

// Position of a type in gl_AppResType (first occurrence), or -1 when it is not there.
int FindAppResType(unsigned int type);
