// Whole transfers on file descriptors: reads and writes that retry interrupted
// and partial system calls until every byte has moved, in sequence or at a
// given position; and reading files named from outside, which must be
// regular files (a FIFO or a device named as a file would stop the reader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Platform::Linux {

// Reads until count bytes or the end of the file; answers 0 or errno, the
// bytes read in *moved (when given).
int ReadFully(int fd, void* buffer, std::size_t count, std::size_t* moved = nullptr);
// Writes all count bytes; answers 0 or errno (EIO when the system takes no
// bytes), the bytes written in *moved (when given).
int WriteFully(int fd, const void* buffer, std::size_t count, std::size_t* moved = nullptr);
// The same at a file position; true only when exactly count bytes moved.
bool PreadFully(int fd, void* buffer, std::size_t count, std::uint64_t position);
bool PwriteFully(int fd, const void* buffer, std::size_t count, std::uint64_t position);

// Opens the path (links followed) for reading when it names a regular file,
// without ever waiting for a writer; the descriptor (close-on-exec, blocking
// reads), or -1 with errno (EINVAL for a file of any other kind).
int OpenRegularFile(const char* path);
// The whole regular file into bytes; 0, or errno (EINVAL as above, EFBIG
// when it holds more than limit bytes). bytes is left empty on failure.
int ReadRegularFile(const char* path, std::size_t limit, std::string& bytes);

} // namespace Zantiq::Orvella::Platform::Linux
