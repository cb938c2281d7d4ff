// Catalog helpers on File Manager references for Linux: validity, parent
// folder, node ID, the calling user's privileges and the type and creator
// codes, which the Linux file object keeps in an extended attribute.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include "platform/classic/file_manager.h"
#include "platform/file/kvo_file_status.h"
#include "platform/linux/lnx_errno.h"
#include "platform/linux/lnx_file_manager.h"
#include "platform/linux/lnx_kvo_file.h"

using namespace Zantiq::Orvella::Platform::Linux;

namespace {

// The path of ref and its stat record; fnfErr for a reference naming nothing.
OSStatus StatRef(const FSRef* ref, std::string& path, struct stat& st) {
    if (!PathFromFSRef(ref, path)) return fnfErr;
    if (::stat(path.c_str(), &st) != 0) return OSErrFromErrno(errno);
    return noErr;
}

// The classic number behind a status of the Linux file object.
OSStatus OSErrFromKvoStatus(UInt32 status) {
    switch (status) {
    case kKvoNoErr:
        return noErr;
    case kKvoErrNotFound:
        return fnfErr;
    case kKvoErrPermission:
        return permErr;
    case kKvoErrWriteProtected:
        return wPrErr;
    case kKvoErrFileLocked:
        return fLckdErr;
    case kKvoErrOutOfMemory:
    case kKvoErrMemory:
        return memFullErr;
    default:
        return ioErr;
    }
}

// Moves the folder's modification time on by at least one second (to now when
// that is later), so that watchers of the folder see a change.
void TouchFolder(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = st.st_mtim;
    times[1].tv_sec += 1;
    if (now.tv_sec > times[1].tv_sec ||
        (now.tv_sec == times[1].tv_sec && now.tv_nsec > times[1].tv_nsec))
        times[1] = now;
    ::utimensat(AT_FDCWD, folder.c_str(), times, 0);
}

} // namespace

bool FSRefValid(const FSRef* ref) {
    std::string path;
    struct stat st;
    return StatRef(ref, path, st) == noErr;
}

OSStatus FSGetParentRef(const FSRef* ref, FSRef* parent) {
    if (parent == nullptr) return paramErr;
    std::string path;
    struct stat st;
    if (OSStatus status = StatRef(ref, path, st)) return status;
    if (path == "/") {
        std::memset(parent->hidden, 0, sizeof parent->hidden);
        return noErr;
    }
    size_t slash = path.find_last_of('/');
    return FSRefFromResolvedPath(slash == 0 ? std::string("/") : path.substr(0, slash), parent);
}

OSStatus FSGetNodeID(const FSRef* ref, unsigned* nodeID, char* isDirectory) {
    std::string path;
    struct stat st;
    if (OSStatus status = StatRef(ref, path, st)) return status;
    if (nodeID != nullptr)
        *nodeID = path == "/" ? kFSRootNodeID : unsigned(st.st_ino & 0xFFFFFFFFu);
    if (isDirectory != nullptr) *isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    return noErr;
}

OSStatus FSGetUserPrivilegesPermissions(const FSRef* ref, char* userPrivileges, void* permissions) {
    std::string path;
    struct stat st;
    if (OSStatus status = StatRef(ref, path, st)) return status;
    bool owner = st.st_uid == ::geteuid();
    bool canRead = ::access(path.c_str(), R_OK) == 0;
    bool canWrite = ::access(path.c_str(), W_OK) == 0;
    bool canSearch = ::access(path.c_str(), X_OK) == 0;
    if (userPrivileges != nullptr) {
        UInt8 privileges = 0;
        if (!owner) privileges |= kioACUserNotOwnerMask;
        if (!canWrite) privileges |= kioACUserNoMakeChangesMask;
        if (!canRead) privileges |= kioACUserNoSeeFilesMask;
        if (S_ISDIR(st.st_mode) && !canSearch) privileges |= kioACUserNoSeeFolderMask;
        *userPrivileges = char(privileges);
    }
    if (permissions != nullptr) {
        FSPermissionInfo info{};
        info.userID = UInt32(st.st_uid);
        info.groupID = UInt32(st.st_gid);
        info.userAccess =
            UInt8((owner ? kioACAccessOwnerMask : 0) | (canRead ? kioACAccessUserReadMask : 0) |
                  (canWrite ? kioACAccessUserWriteMask : 0) |
                  (canSearch ? kioACAccessUserSearchMask : 0));
        info.mode = UInt16(st.st_mode);
        std::memcpy(permissions, &info, sizeof info);
    }
    return noErr;
}

OSStatus FSChangeCreatorType(const FSRef* ref, unsigned creator, unsigned type) {
    std::string path;
    struct stat st;
    if (OSStatus status = StatRef(ref, path, st)) return status;
    if (S_ISDIR(st.st_mode)) return notAFileErr;
    TLNX_KvoFile* file = new (std::nothrow) TLNX_KvoFile(0, 0);
    if (file == nullptr) return memFullErr;
    TKvoStringUTF8 filePath;
    filePath.FromUTF8(path.c_str());
    file->SetWithFullPathName(filePath, false);
    TLNX_CatalogInfo record;
    UInt32 status = file->GetCatalogInfo(record);
    if (status == kKvoNoErr) {
        if (creator != 0) record.creator = creator;
        if (type != 0) record.fileType = type;
        status = file->SetCatalogInfo(record);
    }
    file->Release();
    if (status == kKvoNoErr) {
        size_t slash = path.find_last_of('/');
        TouchFolder(slash == 0 ? std::string("/") : path.substr(0, slash));
    }
    return OSErrFromKvoStatus(status);
}
