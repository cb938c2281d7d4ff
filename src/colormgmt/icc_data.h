// ICC profile data as it arrives from documents, image files and profile
// folders: the size, header and tag table are checked here before LittleCMS
// is handed a byte, and the header fields the program asks about are read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Zantiq::Orvella::ColorMgmt {

// The largest profile accepted; real profiles (even large device links) stay
// well below it.
inline constexpr size_t kMaxProfileBytes = size_t(64) << 20;
// The fixed header and the tag count that follows it.
inline constexpr size_t kIccHeaderBytes = 128;
inline constexpr size_t kIccTagEntryBytes = 12;
// Far more tags than any real profile carries; keeps the table check linear
// and small.
inline constexpr uint32_t kMaxIccTags = 1000;

// Four-character codes of the header fields the program reads.
inline constexpr uint32_t iccSignature(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}
inline constexpr uint32_t kIccRgbSpace = iccSignature('R', 'G', 'B', ' ');
inline constexpr uint32_t kIccCmykSpace = iccSignature('C', 'M', 'Y', 'K');
inline constexpr uint32_t kIccDisplayClass = iccSignature('m', 'n', 't', 'r');
inline constexpr uint32_t kIccOutputClass = iccSignature('p', 'r', 't', 'r');

// The header's date-time packed as three words (year and month, day and
// hours, minutes and seconds), each pair high half first, so that comparing
// the words in order compares the dates.
using ProfileDateTime = std::array<uint32_t, 3>;

struct IccHeader {
    uint32_t size = 0;          // the profile's own size field
    uint32_t profileClass = 0;  // 'mntr', 'prtr', 'scnr', ...
    uint32_t colourSpace = 0;   // 'RGB ', 'CMYK', ...
    uint32_t connectionSpace = 0;
    ProfileDateTime dateTime{};
    uint32_t tagCount = 0;
};

// Checks ICC data: at least a header and a tag count, the header's size field
// equal to the bytes given (at most kMaxProfileBytes), the 'acsp' signature,
// a tag table that fits, and every tag's data inside the profile. On success
// fills `header` (when given) and returns true; otherwise says why in
// `error` (when given).
bool checkIccData(const uint8_t* data, size_t size, IccHeader* header, std::string* error);

// A profile's colour space in the user's words: "a CMYK profile", "a grey
// profile", "a profile of the colour space "HSV"".
std::string describeIccColourSpace(uint32_t colourSpace);

}  // namespace Zantiq::Orvella::ColorMgmt
