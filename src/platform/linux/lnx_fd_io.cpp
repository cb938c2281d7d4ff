// Whole transfers on file descriptors, retrying interrupted and partial calls.
#include "platform/linux/lnx_fd_io.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Zantiq::Orvella::Platform::Linux {
namespace {

// Moves count bytes with step(pointer offset, remaining), which answers what
// one system call answers; stops at a zero answer (end of file) and on errors
// other than EINTR.
template <class Step>
int Transfer(std::size_t count, std::size_t* moved, Step&& step, bool zeroIsError) {
    std::size_t done = 0;
    int error = 0;
    while (done < count) {
        const ssize_t n = step(done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) {
            if (zeroIsError) error = EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (moved) *moved = done;
    return error;
}

} // namespace

int ReadFully(int fd, void* buffer, std::size_t count, std::size_t* moved) {
    char* bytes = static_cast<char*>(buffer);
    return Transfer(
        count, moved, [&](std::size_t at, std::size_t n) { return ::read(fd, bytes + at, n); },
        false);
}

int WriteFully(int fd, const void* buffer, std::size_t count, std::size_t* moved) {
    const char* bytes = static_cast<const char*>(buffer);
    return Transfer(
        count, moved, [&](std::size_t at, std::size_t n) { return ::write(fd, bytes + at, n); },
        true);
}

bool PreadFully(int fd, void* buffer, std::size_t count, std::uint64_t position) {
    char* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    const int error = Transfer(
        count, &done,
        [&](std::size_t at, std::size_t n) { return ::pread(fd, bytes + at, n, off_t(position + at)); },
        true);
    return error == 0 && done == count;
}

bool PwriteFully(int fd, const void* buffer, std::size_t count, std::uint64_t position) {
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    const int error = Transfer(
        count, &done,
        [&](std::size_t at, std::size_t n) {
            return ::pwrite(fd, bytes + at, n, off_t(position + at));
        },
        true);
    return error == 0 && done == count;
}

int OpenRegularFile(const char* path) {
    if (path == nullptr || *path == 0) {
        errno = ENOENT;
        return -1;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info;
    const int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int ReadRegularFile(const char* path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0) return errno;
    struct stat info;
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && (info.st_size < 0 || std::uint64_t(info.st_size) > limit)) error = EFBIG;
    if (error == 0) {
        try {
            bytes.resize(std::size_t(info.st_size));
        } catch (const std::bad_alloc&) {
            error = ENOMEM;
        }
    }
    std::size_t done = 0;
    if (error == 0) error = ReadFully(fd, bytes.data(), bytes.size(), &done);
    ::close(fd);
    // A file that shrank while it was read gives what it held.
    if (error == 0)
        bytes.resize(done);
    else
        bytes.clear();
    return error;
}

} // namespace Zantiq::Orvella::Platform::Linux
