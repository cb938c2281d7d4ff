// Replacing a file's contents through a temporary file and a rename.
#include "platform/linux/lnx_replace_file.h"

#include "platform/linux/lnx_fd_io.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (path.empty() || path.back() == '/') return EINVAL;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A short fixed stem keeps the temporary name valid whatever the length
    // of the final name.
    std::string temporary = folder + ".orvella-save-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;

    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (!error) error = WriteFully(fd, data, size);
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error) ::unlink(temporary.c_str());
    return error;
}

int ReplaceFileContents(const std::string& path, const std::string& bytes) {
    return ReplaceFileContents(path, bytes.data(), bytes.size());
}

} // namespace Zantiq::Orvella::Platform::Linux
