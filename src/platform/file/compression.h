// Folder archives (workspaces ".pws", palette packages, brush exchange files):
// ZIP files of one folder's contents packed and unpacked through libzip in
// this process (no outside tool, no shell), the folder's files and
// sub-folders at the archive's top level.
//
// An archive comes from outside, so before anything is written every entry is
// checked: its name stays inside the folder (no "..", no absolute path, no
// backslash, no empty or "." component), it is a plain file or folder (no
// link, device or pipe), it is not encrypted and its compression is one libzip
// reads, no two entries land on the same path, and the entry count and the
// unpacked total stay within the limits. While unpacking, no entry yields more
// bytes than it declared. A failed unpack removes everything it wrote.
#pragma once

#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <string>

namespace Compression {

// What an unpacked archive may hold.
struct Limits {
    std::uint64_t maxEntries = 200000;
    // Unpacked bytes of all entries together (a small archive that unpacks to
    // far more than any such folder holds is refused before it is read).
    std::uint64_t maxTotalBytes = std::uint64_t(8) << 30;
    std::size_t maxNameBytes = 1024;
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
