// Reading and writing the brush tree's files: a whole file read with a size
// limit, a file replaced whole so that a failed write leaves the old one,
// and removal. Paths are wide strings turned into UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace Zantiq::Orvella::BrushLib {

// Files larger than this are not brush files and are not read.
inline constexpr std::size_t kLargestBrushFile = 16u << 20;

// The file's bytes; false when it is missing, unreadable or too large.
bool ReadBrushFile(const std::wstring& path, std::string& bytes,
                   std::size_t limit = kLargestBrushFile);
// Whether the path lies inside the user's brushes folder, with no "." or
// ".." component: the only place the brush code writes to or deletes from.
bool InsideUserBrushTree(const std::wstring& path);
// Makes the user's brushes folder or a folder inside it; false outside it
// or on failure.
bool MakeUserBrushFolder(const std::wstring& folder);
// Writes the bytes to a new file beside path and renames it over path,
// making the folder first; false outside the user's brush tree or with the old file unchanged on failure.
bool ReplaceBrushFile(const std::wstring& path, const std::string& bytes);
// Removes a regular file of the user's brush tree; true when it is gone
// afterwards (false for a path outside the tree).
bool RemoveBrushFile(const std::wstring& path);

} // namespace Zantiq::Orvella::BrushLib
