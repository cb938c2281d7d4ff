// Whole transfers on file descriptors: reads and writes that retry interrupted
// and partial system calls until every byte has moved, in sequence or at a
// given position.
#pragma once

#include <cstddef>
#include <cstdint>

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

} // namespace Zantiq::Orvella::Platform::Linux
