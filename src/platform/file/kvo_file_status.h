// Status codes answered by the file and volume objects of the platform layer,
// and the mapping from the classic file-system error numbers onto them.
#pragma once

#include <cstdint>

// 0 is success; every failure has the top bit set. Callers elsewhere test
// kKvoErrEndOfFile and kKvoErrNotFound by value.
enum : uint32_t {
    kKvoNoErr = 0,
    kKvoErrGeneric = 0x80010001,
    kKvoErrMemory = 0x80010002,
    kKvoErrFailed = 0x80010022,
    kKvoErrInvalid = 0x80010024,
    kKvoErrIO = 0x80010026,
    kKvoErrEndOfFile = 0x80010027,
    kKvoErrTooManyOpen = 0x8001002A,
    kKvoErrNotFound = 0x8001002B,
    kKvoErrFileLocked = 0x8001002D,
    kKvoErrWriteProtected = 0x8001002E,
    kKvoErrBusy = 0x8001002F,
    kKvoErrOpenForWriting = 0x80010031,
    kKvoErrCannotCopy = 0x80010032,
    kKvoErrVolumeOffline = 0x80010035,
    kKvoErrPermission = 0x80010036,
    kKvoErrDriveOffline = 0x80010041,
    kKvoErrNoSuchType = 0x80010066,
    kKvoErrOutOfMemory = 0x8001006C,
    kKvoErrResourceNotFound = 0x800100C0,
    kKvoErrNoInterface = 0x80014002,
};

// The status code for a classic file-system error number; 0 for 0 and
// kKvoErrGeneric for every number the table does not know.
uint32_t OSErrToKvoErr(short err);
