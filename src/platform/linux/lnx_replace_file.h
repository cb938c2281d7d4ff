// Replacing a file's contents so that a failed write never loses the old
// file: the bytes go to a new file in the same folder, which then takes the
// old file's place in one rename.
#pragma once

#include <cstddef>
#include <string>

namespace Zantiq::Orvella::Platform::Linux {

// Writes bytes to path (UTF-8) through a temporary file in the same folder,
// keeping the permission bits of the file it replaces. Answers 0, or an errno
// value with the old file and its folder unchanged.
int ReplaceFileContents(const std::string& path, const void* data, std::size_t size);
int ReplaceFileContents(const std::string& path, const std::string& bytes);

} // namespace Zantiq::Orvella::Platform::Linux
