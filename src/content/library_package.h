// Library package files: the files of one library folder in one ZIP archive
// (stored or deflated entries, UTF-8 names, no sub-folders). Packages come
// from outside, so reading checks every offset and size against the file,
// takes only plain file names (nothing that could leave the target folder),
// checks each entry's CRC and keeps to the limits below.
#pragma once

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Content::Package {

struct Limits {
    std::uint64_t packageBytes = std::uint64_t(1) << 30;   // the package file
    std::uint64_t entryBytes = std::uint64_t(1) << 30;     // one unpacked file
    std::uint64_t totalBytes = std::uint64_t(2) << 30;     // all unpacked files
    std::uint32_t entries = 4096;
};

// Writes every regular file directly in `folder` (sorted by name) into a new
// archive at `packagePath`; false with `error` set when a file cannot be read
// or the archive cannot be written (no partial archive is left).
bool Write(const std::wstring& folder, const std::wstring& packagePath, std::string& error);

// Unpacks the archive into `folder`, which must exist. Refuses, with `error`
// set and none of its files left behind, a file that is no archive of this form, names with
// a folder part, "..", control characters or a repeat, encrypted or zip64
// entries, another compression method, sizes beyond the limits, and data
// that does not match its size or CRC.
bool Read(const std::wstring& packagePath, const std::wstring& folder, std::string& error,
          const Limits& limits = Limits());

} // namespace Zantiq::Orvella::Content::Package
