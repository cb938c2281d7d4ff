#include "formats/file_types.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace Zantiq::Orvella::Formats {

namespace {

using Utility::FileTypeRow;

const FileTypeRow* rowOf(FileType type) {
    return type == FileType::None ? nullptr : Utility::FileTypeOfNumber(int(type));
}

// Whether `ending` (with its dot, in lower case) is one of the list's.
bool listHolds(const char* list, const std::string& ending) {
    for (const char* at = list; *at;) {
        const char* end = at;
        while (*end && *end != ' ') ++end;
        if (ending.size() == size_t(end - at) && ending.compare(0, ending.size(), at, size_t(end - at)) == 0)
            return true;
        at = *end ? end + 1 : end;
    }
    return false;
}

bool startsWith(const uint8_t* head, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(head, signature, length) == 0;
}

// A Targa header that holds together: known image and colour-map types,
// pixel depths the types allow, a colour map only where one is used.
bool plausibleTarga(const uint8_t* h, size_t size) {
    if (size < 18) return false;
    const unsigned mapType = h[1], imageType = h[2], mapEntryBits = h[7], depth = h[16];
    const unsigned width = h[12] | h[13] << 8, height = h[14] | h[15] << 8;
    if (mapType > 1 || width == 0 || height == 0 || (h[17] & 0xC0) != 0) return false;
    switch (imageType) {
    case 1:
    case 9:
        return mapType == 1 && (depth == 8 || depth == 16) &&
               (mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32);
    case 2:
    case 10:
        return mapType == 0 && (depth == 15 || depth == 16 || depth == 24 || depth == 32);
    case 3:
    case 11:
        return mapType == 0 && (depth == 8 || depth == 16);
    default:
        return false;
    }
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
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileType::None;
    std::string ending = path.substr(dot);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const FileTypeRow& row : Utility::kFileTypeRows)
        if (ending == row.extension || listHolds(row.alsoNamed, ending) || listHolds(row.alsoRead, ending))
            return FileType(row.number);
    return FileType::None;
}

FileType SniffType(const uint8_t* head, size_t size, const uint8_t* tail, size_t tailSize) {
    if (startsWith(head, size, "\x89PNG\r\n\x1a\n", 8)) return FileType::PNG;
    if (startsWith(head, size, "\xFF\xD8\xFF", 3)) return FileType::JPEG;
    if (startsWith(head, size, "II*\0", 4) || startsWith(head, size, "MM\0*", 4) ||
        startsWith(head, size, "II+\0", 4) || startsWith(head, size, "MM\0+", 4))
        return FileType::TIFF;
    if (startsWith(head, size, "GIF87a", 6) || startsWith(head, size, "GIF89a", 6)) return FileType::GIF;
    if (startsWith(head, size, "8BPS", 4)) return FileType::PSD;
    if (startsWith(head, size, "%!PS", 4) || startsWith(head, size, "\xC5\xD0\xD3\xC6", 4))
        return FileType::EPS;
    if (startsWith(head, size, "BM", 2) && size >= 18) {
        const uint32_t infoSize = head[14] | head[15] << 8 | head[16] << 16 | uint32_t(head[17]) << 24;
        if (infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 ||
            infoSize == 64 || infoSize == 108 || infoSize == 124)
            return FileType::BMP;
    }
    if (size >= 4 && head[0] == 0x0A && head[1] <= 5 && head[1] != 1 && head[2] <= 1 &&
        (head[3] == 1 || head[3] == 2 || head[3] == 4 || head[3] == 8))
        return FileType::PCX;
    if (tail && tailSize >= 18 &&
        std::memcmp(tail + tailSize - 18, "TRUEVISION-XFILE.\0", 18) == 0)
        return FileType::Targa;
    if (plausibleTarga(head, size)) return FileType::Targa;
    return FileType::None;
}

FileType SniffFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileType::None;
    uint8_t head[64];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const size_t headSize = size_t(in.gcount());
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    uint8_t tail[26];
    size_t tailSize = 0;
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

} // namespace Zantiq::Orvella::Formats
