/*
 * Answers questions about picture file types from one shared table of rows, and works out a file's
 * type from its name or its bytes. Lookups by type go through rowOf, whose null result each caller
 * turns into its own default, such as 0, an empty extension or false. SniffFile gathers the two
 * ends of a file and passes them to SniffType, which lets the codecs' checks try them in turn. The
 * sorted list of those checks is built on first use and kept.
 */
#include "formats/file_types.h"

#include "formats/format_support.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace Zantiq::Orvella::Formats {

namespace {

using Utility::FileTypeRow;

const FileTypeRow* rowOf(FileType type) {
    return type == FileType::None ? nullptr : Utility::FileTypeOfNumber(int(type));
}

// Whether `ending` (with its dot, in lower case) is one of the list's.
bool listHolds(const char* list, const std::string& ending) {
    // Entries are separated by single spaces and must match whole, so ".jp" does not match ".jpg".
    // An empty list matches nothing.
    for (const char* at = list; *at;) {
        const char* end = at;
        while (*end && *end != ' ') ++end;
        if (ending.size() == size_t(end - at) && ending.compare(0, ending.size(), at, size_t(end - at)) == 0)
            return true;
        at = *end ? end + 1 : end;
    }
    return false;
}

} // namespace

FileType TypeFromCode(uint32_t code) {
    for (const FileTypeRow& row : Utility::kFileTypeRows)
        if (Utility::FileTypeCode(row) == code) return FileType(row.number);
    return FileType::None;
}

uint32_t CodeOfType(FileType type) {
    const FileTypeRow* row = rowOf(type);
    return row ? Utility::FileTypeCode(*row) : 0;
}

FileType TypeFromNumber(int number) {
    const FileTypeRow* row = Utility::FileTypeOfNumber(number);
    return row ? FileType(row->number) : FileType::None;
}

const char* ExtensionOf(FileType type) {
    const FileTypeRow* row = rowOf(type);
    return row ? row->extension : "";
}

const char* NameOf(FileType type) {
    const FileTypeRow* row = rowOf(type);
    return row ? row->name : "unknown";
}

FileType TypeFromName(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder, so "a.b/c" has no ending.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileType::None;
    std::string ending = path.substr(dot);
    // The character goes in as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The first row that knows the ending wins, whether as its main extension or in either list.
    for (const FileTypeRow& row : Utility::kFileTypeRows)
        if (ending == row.extension || listHolds(row.alsoNamed, ending) || listHolds(row.alsoRead, ending))
            return FileType(row.number);
    return FileType::None;
}

FileType SniffType(const uint8_t* head, size_t size, const uint8_t* tail, size_t tailSize) {
    // The rows' checks in their order, the weakest (a Targa header, which has
    // no signature) last.
    static const std::vector<const FormatCodec*> checks = [] {
        // Codecs without a check are left out, so their types are never told by content. Sorting
        // by the row's rank matters because the first check to say yes decides.
        std::vector<const FormatCodec*> sniffed;
        for (const FormatCodec& codec : kFormatCodecs)
            if (codec.sniff) sniffed.push_back(&codec);
        std::sort(sniffed.begin(), sniffed.end(),
                  [](const FormatCodec* a, const FormatCodec* b) { return a->row->sniffed < b->row->sniffed; });
        return sniffed;
    }();
    for (const FormatCodec* codec : checks)
        if (codec->sniff(head, size, tail, tailSize)) return codec->type;
    return FileType::None;
}

FileType SniffFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileType::None;
    uint8_t head[64];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const size_t headSize = size_t(in.gcount());
    // A file shorter than 64 bytes leaves the stream in a failed state, and the seek to the end
    // would not work without this.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    uint8_t tail[26];
    size_t tailSize = 0;
    // Shorter files, or a length that could not be had (-1), go on without a tail. From 26 bytes
    // up the tail may overlap the head.
    if (length >= std::streamoff(sizeof tail)) {
        in.seekg(length - std::streamoff(sizeof tail));
        in.read(reinterpret_cast<char*>(tail), sizeof tail);
        tailSize = size_t(in.gcount());
    }
    return SniffType(head, headSize, tailSize ? tail : nullptr, tailSize);
}

bool CanRead(FileType type) {
    const FileTypeRow* row = rowOf(type);
    return row && row->reads;
}

bool CanWrite(FileType type) {
    const FileTypeRow* row = rowOf(type);
    return row && row->writes;
}

bool CarriesProfile(FileType type) {
    const FileTypeRow* row = rowOf(type);
    return row && row->profile;
}

} // namespace Zantiq::Orvella::Formats
