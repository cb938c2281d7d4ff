// Whole transfers on file descriptors, retrying interrupted and partial calls.
#include "platform/linux/lnx_fd_io.h"

#include <cerrno>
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

} // namespace Zantiq::Orvella::Platform::Linux
