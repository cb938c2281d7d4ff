// Folder archives (workspaces ".pws", palette packages, brush exchange files):
// ZIP files of one folder's contents packed and unpacked through libzip in
// this process (no outside tool, no shell), the folder's files and
// sub-folders at the archive's top level.
//
// An archive comes from outside, so before anything is written every entry is
// checked: its name stays inside the folder (no "..", no absolute path, no
// backslash, no empty or "." component), it is a plain file or folder (no
// link, device or pipe), it is not encrypted and its compression is one libzip
// reads, no two entries land on the same path, the entry count stays within
// the limits, and what the entries take on the disk stays within the limits,
// within a ratio to the archive's own size and within the disk's free space.
// While unpacking, entries are streamed in small pieces and no entry yields
// more bytes than it declared. A failed unpack removes everything it wrote.
#pragma once

#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <string>

namespace Compression {

// What an unpacked archive may hold. What the entries take on the disk is
// counted as their declared sizes, each entry (a folder or an empty file
// too) rounded up to whole blocks of kDiskBlockBytes.
constexpr std::uint64_t kDiskBlockBytes = 4096;
struct Limits {
    // Far more files and folders than a real workspace holds (a new one holds
    // about 60, one with the program's own libraries copied in under 1,000).
    std::uint64_t maxEntries = 20000;
    // What the entries take on the disk altogether.
    std::uint64_t maxTotalBytes = std::uint64_t(4) << 30;
    std::size_t maxNameBytes = 1024;
    // Real files compress a few times, an empty database page a few dozen:
    // an archive may take at most maxRatio times its own size on the disk,
    // or ratioFloorBytes when that is more (a small archive of text).
    std::uint64_t maxRatio = 100;
    std::uint64_t ratioFloorBytes = std::uint64_t(64) << 20;
    // What an unpack leaves free on the disk, at least.
    std::uint64_t keepFreeBytes = std::uint64_t(64) << 20;
    // The bytes free for unpacking into the folder `parent`; null: the disk
    // is asked (statvfs), and an unpack goes ahead when it cannot answer.
    bool (*freeSpace)(const std::string& parent, std::uint64_t& bytes) = nullptr;
};

// Why an entry's name cannot be unpacked into a folder; empty when it can.
// Folders' names end with "/".
std::string EntryNameProblem(const std::string& name);

// Packs the contents of the folder source into a ZIP archive at destination
// (".<extension>" appended when extension is neither null nor empty). The
// archive is written beside and moved into place, so a failed pack leaves an
// older file at destination as it was. Links and other special files in the
// folder are not packed (skipped, when given, counts them). 0 on success;
// otherwise error says why.
int Compress(const TKvoStringUTF8& source, const TKvoStringUTF8& destination, const char* extension,
             std::string* error = nullptr, int* skipped = nullptr);

// Unpacks the ZIP archive (".<extension>" appended when given) into the folder
// destination, which must not exist yet and is made. Every entry is checked
// first (see above); a refused archive writes nothing, and a failure while
// unpacking removes the folder again. 0 on success; otherwise error says why.
int Decompress(const TKvoStringUTF8& archive, const char* extension, const TKvoStringUTF8& destination,
               std::string* error = nullptr, const Limits& limits = Limits());

// The same for an archive held in memory (the fuzz target's entry).
int DecompressBytes(const void* data, std::size_t size, const TKvoStringUTF8& destination,
                    std::string* error = nullptr, const Limits& limits = Limits());

} // namespace Compression
