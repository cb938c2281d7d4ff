// File Manager references on Linux: a reference is the object's resolved path,
// made with realpath and checked with stat; the user's special folders come
// from the XDG variables, the temporary folder being a private per-user one.
#include "platform/classic/file_manager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/lnx_errno.h"
#include "platform/linux/lnx_path_text.h"
#include "platform/linux/lnx_file_manager.h"
#include "platform/linux/lnx_file_ops.h"

using namespace Zantiq::Orvella::Platform::Linux;

namespace Zantiq::Orvella::Platform::Linux {

bool PathFromFSRef(const FSRef* ref, std::string& out) {
    if (ref == nullptr) return false;
    const void* end = std::memchr(ref->hidden, 0, sizeof ref->hidden);
    if (end == nullptr || ref->hidden[0] != '/') return false;
    out.assign(reinterpret_cast<const char*>(ref->hidden),
               static_cast<const UInt8*>(end) - ref->hidden);
    return true;
}

OSStatus FSRefFromResolvedPath(const std::string& path, FSRef* ref) {
    std::memset(ref->hidden, 0, sizeof ref->hidden);
    if (path.size() >= sizeof ref->hidden) return pathTooLongErr;
    std::memcpy(ref->hidden, path.data(), path.size());
    return noErr;
}

} // namespace Zantiq::Orvella::Platform::Linux

namespace {

using Zantiq::Orvella::Platform::Linux::WithoutTrailingSlashes;

// A folder the temporary files may live in: a real folder (not a link) owned
// by the user, with no access for anyone else, that the user can write in.
bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0 && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// The per-user folder "orvella-<uid>" under base, made with mode 0700 when
// create is set. It is opened without following a link so that its owner is
// checked on the folder itself; a folder of ours with a wider mode is narrowed.
OSErr PerUserFolderUnder(const std::string& base, bool create, std::string& out) {
    std::string folder = WithoutTrailingSlashes(base);
    if (folder != "/") folder += '/';
    folder += "orvella-" + std::to_string(::getuid());
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return OSErrFromErrno(errno);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? OSErr(fnfErr) : OSErr(permErr);
    struct stat st;
    OSErr err = noErr;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        err = permErr;
    else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        err = permErr;
    ::close(fd);
    if (err == noErr) out = folder;
    return err;
}

OSErr TemporaryFolder(bool create, std::string& out) {
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        out = runtime;
        return noErr;
    }
    std::vector<std::string> bases;
    const char* tmp = ::getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] == '/') bases.emplace_back(tmp);
    if (bases.empty() || WithoutTrailingSlashes(bases[0]) != "/tmp") bases.emplace_back("/tmp");
    OSErr err = fnfErr;
    for (const std::string& base : bases) {
        err = PerUserFolderUnder(base, create, out);
        if (err == noErr) break;
    }
    return err;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
OSErr XDGFolder(const char* variable, const char* fallback, bool create, std::string& out) {
    const char* value = ::getenv(variable);
    std::string folder;
    if (value != nullptr && value[0] == '/') {
        folder = value;
    } else {
        std::string home = HomeFolder();
        if (home.empty()) return fnfErr;
        folder = WithoutTrailingSlashes(home) + "/" + fallback;
    }
    folder = WithoutTrailingSlashes(folder);
    if (create && !MakeFolders(folder, 0700)) return permErr;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return fnfErr;
    if (!S_ISDIR(st.st_mode)) return dirNFErr;
    out = folder;
    return noErr;
}

} // namespace

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (path == nullptr || ref == nullptr) return paramErr;
    std::memset(ref->hidden, 0, sizeof ref->hidden);
    const char* bytes = reinterpret_cast<const char*>(path);
    if (bytes[0] == 0) return fnfErr;
    char* resolved = ::realpath(bytes, nullptr);
    if (resolved == nullptr) return OSErrFromErrno(errno);
    std::string full = resolved;
    std::free(resolved);
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) return OSErrFromErrno(errno);
    OSStatus status = FSRefFromResolvedPath(full, ref);
    if (status == noErr && isDirectory != nullptr) *isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    return status;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (ref == nullptr || path == nullptr) return paramErr;
    std::string full;
    if (!PathFromFSRef(ref, full)) return fnfErr;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) return OSErrFromErrno(errno);
    if (full.size() + 1 > maxPathSize) return pathTooLongErr;
    std::memcpy(path, full.c_str(), full.size() + 1);
    return noErr;
}

OSErr FSFindFolder(short vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    if (foundRef == nullptr) return paramErr;
    std::memset(foundRef->hidden, 0, sizeof foundRef->hidden);
    if (vRefNum != kUserDomain && vRefNum != kOnAppropriateDisk) return fnfErr;
    bool create = createFolder != 0;
    std::string folder;
    OSErr err;
    switch (folderType) {
    case kTemporaryFolderType:
        err = TemporaryFolder(create, folder);
        break;
    case kApplicationSupportFolderType:
        err = XDGFolder("XDG_DATA_HOME", ".local/share", create, folder);
        break;
    case kPreferencesFolderType:
        err = XDGFolder("XDG_CONFIG_HOME", ".config", create, folder);
        break;
    case kCachedDataFolderType:
        err = XDGFolder("XDG_CACHE_HOME", ".cache", create, folder);
        break;
    default:
        return fnfErr;
    }
    if (err != noErr) return err;
    return OSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), foundRef, nullptr));
}
