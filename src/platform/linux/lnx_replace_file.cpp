// Replacing a file's contents through a temporary file and a rename.
#include "platform/linux/lnx_replace_file.h"

#include "platform/linux/lnx_fd_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace Zantiq::Orvella::Platform::Linux {
namespace {

// The mode a newly created file would get: 0666 less the process umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

int ReplaceFileContents(const std::string& path, const void* data, std::size_t size) {
    ReplacementFile file;
    int error = file.open(path);
    if (!error) error = WriteFully(file.fd(), data, size);
    if (!error) error = file.commit();
    return error;
}

int ReplacementFile::open(const std::string& path) {
    abandon();
    if (path.empty() || path.back() == '/') return EINVAL;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A short fixed stem keeps the temporary name valid whatever the length
    // of the final name.
    std::string temporary = folder + ".orvella-save-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    MarkUnfinished(fd);
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    }
    mFd = fd;
    mPath = path;
    mTemporary = temporary;
    mFolder = folder;
    return 0;
}

int ReplacementFile::commit() {
    if (mFd < 0) return EBADF;
    MarkFinished(mFd);
    int error = ::fsync(mFd) == 0 ? 0 : errno;
    // Renamed while still open, and so locked: until it has its place, no
    // other save takes it for one left behind.
    if (!error && ::rename(mTemporary.c_str(), mPath.c_str()) != 0) error = errno;
    const bool renamed = !error;
    if (::close(mFd) != 0 && !error) error = errno;
    mFd = -1;
    if (!renamed) ::unlink(mTemporary.c_str());
    mTemporary.clear();
    return error;
}

void ReplacementFile::abandon() {
    if (mFd < 0) return;
    ::close(mFd);
    mFd = -1;
    ::unlink(mTemporary.c_str());
    mTemporary.clear();
}

namespace {

constexpr char kUnfinished[] = "user.orvella.unfinished";

} // namespace

void MarkUnfinished(int fd) {
    if (fd < 0) return;
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    (void)::fsetxattr(fd, kUnfinished, "1", 1, 0);
}

void MarkFinished(int fd) {
    if (fd >= 0) (void)::fremovexattr(fd, kUnfinished);
}

bool RemoveIfAbandoned(const std::string& path, bool marked_or_not) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    char mark = 0;
    const bool ours = marked_or_not || ::fgetxattr(fd, kUnfinished, &mark, 1) == 1;
    // A writer's lock shows the save is still going on.
    const bool abandoned =
        ours && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Removed while locked, so that no save starting meanwhile takes it.
    const bool removed = abandoned && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

void RemoveAbandonedReplacements(const std::string& folder) {
    const std::string where = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(where.c_str());
    if (dir == nullptr) return;
    static constexpr char kStem[] = ".orvella-save-";
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, kStem, sizeof kStem - 1) == 0) left.emplace_back(entry->d_name);
    ::closedir(dir);
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // The stem is this program's own: the mark is not asked for (a file
    // system may keep none).
    for (const std::string& name : left) (void)RemoveIfAbandoned(prefix + name, true);
}

int OpenScratchFile(const std::string& folder) {
    const std::string where = folder.empty() ? std::string(".") : folder;
    int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Where the file system has no unnamed files, a named one removed at once.
    std::string name = folder + ".orvella-scratch-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

int ReplaceFileContents(const std::string& path, const std::string& bytes) {
    return ReplaceFileContents(path, bytes.data(), bytes.size());
}

} // namespace Zantiq::Orvella::Platform::Linux
