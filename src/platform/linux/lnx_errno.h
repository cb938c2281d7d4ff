// Turns the POSIX error numbers of the Linux file calls into the classic
// file-system error numbers, so that they reach callers through OSErrToKvoErr.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Platform::Linux {

// Classic file-system error numbers that mac_types.h does not name.
enum : short {
    kErrTooManyFilesOpen = -42,     // tmfoErr
    kErrBadRefNum = -51,            // rfNumErr
    kErrVolumeOffline = -53,        // volOffLinErr
    kErrBadMove = -122,             // badMovErr
};

// The classic error number for errno value e (0 for 0). Numbers without a
// closer classic counterpart become ioErr.
short OSErrFromErrno(int e);

// OSErrToKvoErr(OSErrFromErrno(e)).
uint32_t KvoErrFromErrno(int e);

} // namespace Zantiq::Orvella::Platform::Linux
