// POSIX errno to classic file-system error numbers for the Linux file layer.
#include "platform/linux/lnx_errno.h"

#include <cerrno>

#include "platform/classic/mac_types.h"
#include "platform/file/kvo_file_status.h"

namespace Zantiq::Orvella::Platform::Linux {

short OSErrFromErrno(int e) {
    switch (e) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return permErr;
    case EROFS:
        return vLckdErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return dskFulErr;
    case EMFILE:
    case ENFILE:
        return kErrTooManyFilesOpen;
    case ENOMEM:
        return memFullErr;
    case EEXIST:
        return dupFNErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return fBsyErr;
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
        return paramErr;
    case EBADF:
        return kErrBadRefNum;
    case ENXIO:
    case ENODEV:
        return nsvErr;
    case EXDEV:
        return kErrBadMove;
    case EISDIR:
        return notAFileErr;
    case ESPIPE:
    case EOVERFLOW:
        return posErr;
    case ENOMEDIUM:
        return kErrVolumeOffline;
    case EIO:
    default:
        return ioErr;
    }
}

uint32_t KvoErrFromErrno(int e) { return OSErrToKvoErr(OSErrFromErrno(e)); }

} // namespace Zantiq::Orvella::Platform::Linux
