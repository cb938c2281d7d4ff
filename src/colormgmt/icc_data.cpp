// The checks every ICC profile passes before LittleCMS reads it.
#include "colormgmt/icc_data.h"

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// Assembles the value byte by byte, high byte first, so the result does not depend on the
// machine's byte order or on alignment. The caller must have checked that four bytes are there.
uint32_t iccReadWord(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

uint32_t iccReadHalf(const uint8_t* at) { return uint32_t(at[0]) << 8 | uint32_t(at[1]); }

bool iccRefuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool checkIccData(const uint8_t* data, size_t size, IccHeader* header, std::string* error) {
    // The 132 bytes asked for here cover every fixed read below, the last being the tag count at
    // 128 to 131.
    if (data == nullptr || size < kIccHeaderBytes + 4)
        return iccRefuse(error, "the profile is shorter than an ICC header");
    if (size > kMaxProfileBytes) return iccRefuse(error, "the profile is too large");
    IccHeader read;
    read.size = iccReadWord(data);
    // The match is exact, so a profile followed by padding is refused as well as a truncated one.
    if (read.size != size) return iccRefuse(error, "the profile's size field does not match its data");
    if (iccReadWord(data + 36) != iccSignature('a', 'c', 's', 'p'))
        return iccRefuse(error, "the data is not an ICC profile");
    read.profileClass = iccReadWord(data + 12);
    read.colourSpace = iccReadWord(data + 16);
    read.connectionSpace = iccReadWord(data + 20);
    // May 2024 gives 2024 << 16 | 5 in the first word, which makes a later month or year compare
    // greater.
    for (size_t word = 0; word < 3; ++word)
        read.dateTime[word] =
            iccReadHalf(data + 24 + word * 4) << 16 | iccReadHalf(data + 26 + word * 4);
    read.tagCount = iccReadWord(data + kIccHeaderBytes);
    if (read.tagCount == 0 || read.tagCount > kMaxIccTags)
        return iccRefuse(error, "the profile's tag count is out of range");
    // With the count capped at 1000 this is at most 12132, so it cannot overflow.
    const size_t tableEnd = kIccHeaderBytes + 4 + size_t(read.tagCount) * kIccTagEntryBytes;
    if (tableEnd > size) return iccRefuse(error, "the profile's tag table runs past its end");
    for (uint32_t tag = 0; tag < read.tagCount; ++tag) {
        const uint8_t* entry = data + kIccHeaderBytes + 4 + size_t(tag) * kIccTagEntryBytes;
        // Held in 64 bits because the sum below could wrap in 32: offset 0xFFFFFFF0 with length
        // 0x20 would come out as 0x10 and pass.
        const uint64_t offset = iccReadWord(entry + 4);
        const uint64_t length = iccReadWord(entry + 8);
        if (offset < tableEnd || offset + length > size)
            return iccRefuse(error, "a tag of the profile lies outside its data");
    }
    if (header) *header = read;
    return true;
}

std::string describeIccColourSpace(uint32_t colourSpace) {
    switch (colourSpace) {
    case kIccRgbSpace: return "an RGB profile";
    case kIccCmykSpace: return "a CMYK profile";
    case iccSignature('G', 'R', 'A', 'Y'): return "a grey profile";
    case iccSignature('L', 'a', 'b', ' '): return "a Lab profile";
    case iccSignature('X', 'Y', 'Z', ' '): return "an XYZ profile";
    default: break;
    }
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(colourSpace >> shift);
        // Bytes of 0x80 and above fail one of the two tests whether char is signed or not.
        if (c < ' ' || c > '~') return "a profile of an unknown colour space";
        code += c;
    }
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return "a profile of the colour space \"" + code + "\"";
}

}  // namespace Zantiq::Orvella::ColorMgmt
