// Whole transfers at a file position on an open descriptor: the portable way
// for fixed-size records (the tile store's swap slots) to move to and from a
// file, retrying interrupted and partial transfers until every byte has moved.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::Platform {

// True only when exactly count bytes moved. Safe to call from several threads
// on one descriptor: the file position is not used.
bool KvoReadAt(int fd, void* buffer, std::size_t count, std::uint64_t position);
bool KvoWriteAt(int fd, const void* buffer, std::size_t count, std::uint64_t position);

} // namespace Zantiq::Orvella::Platform
