// Property lists of plug-ins and bounding boxes of PostScript files.
#include "plugins/host/property_lists.h"

#include <cstring>
#include <fstream>
#include <istream>

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Turns outside bytes into plug-in facts and bounding boxes. get_pipl_info drives a PropertyWalk
// over a list and sorts each property by its four-character key into PlugInInfo; the walk keeps
// the position, the count left and the damage mark, so damaged() has its final answer once next()
// has returned false. bounding_box_of pulls lines through PostScriptLines, which refills its
// buffer from the stream, and hands the text after the key to getfixed four times. A failure on
// either path comes back as a result value, not as an exception thrown here.
constexpr uint32_t code(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

// Copies the bytes, so `at` needs no alignment; the caller must have checked that 4 bytes are
// there.
int32_t read32(const unsigned char* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A length-prefixed string from data of `length` bytes; false when its
// length byte claims more than the data holds.
bool read_string(const unsigned char* data, size_t length, unsigned char (&out)[256]) {
    // The prefix counts the characters after itself: 5 bytes can hold a prefix of 4 at most. The
    // largest prefix, 255, copies 256 bytes and just fills `out`. No NUL is added.
    if (length < 1 || size_t(data[0]) > length - 1) return false;
    std::memcpy(out, data, size_t(data[0]) + 1);
    return true;
}

} // namespace

// Reads the count at once from bytes 4 to 7, so a shorter list must be turned away before
// construction.
PropertyWalk::PropertyWalk(const unsigned char* list, size_t size)
    : mList(list), mSize(size), mLeft(read32(list + 4)) {}

const unsigned char* PropertyWalk::header() {
    if (mLeft <= 0 || mDamaged) return nullptr;
    // mAt never passes mSize, so this unsigned subtraction cannot wrap; next() keeps that true by
    // clamping.
    if (mSize - mAt < kPropertyHeaderSize) {
        mDamaged = true;
        return nullptr;
    }
    return mList + mAt;
}

bool PropertyWalk::next(ListProperty& property) {
    const unsigned char* at = header();
    if (at == nullptr) return false;
    const int32_t length = read32(at + 12);
    // header() has shown that 16 bytes fit, so the subtraction stays at zero or above.
    if (length < 0 || size_t(length) > mSize - mAt - kPropertyHeaderSize) {
        mDamaged = true;
        return false;
    }
    property = {uint32_t(read32(at + 4)), at + kPropertyHeaderSize, size_t(length)};
    // The data is padded to a multiple of 4; the padding may end the list.
    const size_t padded = (property.length + 3) & ~size_t(3);
    // With 5 data bytes at offset 8, padded is 8 and the next property starts at 8 + 16 + 8 = 32.
    // If the list ends at 29, the position becomes 29 instead.
    mAt = padded > mSize - mAt - kPropertyHeaderSize ? mSize : mAt + kPropertyHeaderSize + padded;
    --mLeft;
    return true;
}

// Resets name, category and version alone; kind and the code fields keep the caller's values
// unless their property turns up. When a key occurs twice, the later property wins.
bool get_pipl_info(const unsigned char* list, size_t size, PlugInInfo& info) {
    info.name[0] = 0;
    info.category[0] = 0;
    info.version = 0;
    if (list == nullptr || size < kPropertyListHeaderSize) return false;
    bool kind = false, name = false, category = false, version = false;
    PropertyWalk walk(list, size);
    ListProperty property;
    while (walk.next(property)) {
        const unsigned char* data = property.data;
        const size_t bytes = property.length;
        switch (property.key) {
        // This key is 0x6B696E64. As fields are read in native order, a little-endian list holds
        // its bytes as "dnik".
        case code('k', 'i', 'n', 'd'):
            if (bytes < 4) return false;
            info.kind = uint32_t(read32(data));
            kind = true;
            break;
        case code('n', 'a', 'm', 'e'):
            if (!read_string(data, bytes, info.name)) return false;
            name = true;
            break;
        case code('c', 'a', 't', 'g'):
            if (!read_string(data, bytes, info.category)) return false;
            category = true;
            break;
        case code('v', 'e', 'r', 's'):
        case code('i', 'v', 'r', 's'):
            if (bytes < 4) return false;
            info.version = read32(data);
            version = true;
            break;
        // Optional: a list without this property can still give true.
        case code('p', 'w', 'p', 'c'):
            if (bytes < 8) return false;
            info.code_fields = -1;
            info.code_fields_short = -1;
            info.code_offset = read32(data);
            info.code_length = read32(data + 4);
            info.code_flag = 0;
            break;
        default: break; // 'host' and the rest
        }
    }
    return !walk.damaged() && kind && name && category && version;
}

// Works on a copy of the cursor and writes back on success alone. "-12.5" gives 786432 + 32768 =
// 819200, then -819200.
bool getfixed(const char*& cursor, Fixed& value) {
    const char* at = cursor;
    if (!((*at >= '0' && *at <= '9') || *at == '-' || *at == '.')) return false;
    const bool negative = *at == '-';
    if (negative) ++at;
    int whole = 0, digits = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        // Four digits reach 9999, which still fits after the shift by 16; a fifth could overflow
        // 32 bits. Leading zeros count too.
        if (++digits > 4) return false;
        whole = whole * 10 + (*at - '0');
    }
    int32_t fixed = whole << 16;
    if (*at == '.') {
        ++at;
        int numerator = 0, denominator = 1, fraction = 0;
        for (; *at >= '0' && *at <= '9'; ++at)
            if (++fraction <= 4) {
                numerator = numerator * 10 + (*at - '0');
                denominator *= 10;
            }
        // ".5" and "5." pass, a lone "." or "-." does not.
        if (digits == 0 && fraction == 0) return false;
        fixed += int32_t((int64_t(numerator) << 16) / denominator);
    } else if (digits == 0) {
        return false;
    }
    value = negative ? -fixed : fixed;
    cursor = at;
    return true;
}

bool PostScriptLines::next(char& c) {
    if (mLeft == 0) {
        // Refilled up to the next carriage return, 511 characters at most.
        mAt = 0;
        // While filling, mLeft is the write index; afterwards it is the count still to hand out.
        while (mLeft < sizeof mBuffer - 1) {
            const int got = mIn.get();
            if (got == std::char_traits<char>::eof()) break;
            mBuffer[mLeft++] = char(got);
            if (got == '\r') break;
        }
        if (mLeft == 0) return false;
    }
    c = mBuffer[mAt++];
    --mLeft;
    return true;
}

bool PostScriptLines::get_line(char (&line)[256], bool restart) {
    if (restart) mAt = mLeft = 0;
    size_t length = 0;
    bool any = false, fits = true;
    char c;
    while (next(c)) {
        any = true;
        // A CR LF pair therefore yields the line and then an empty one.
        if (c == '\r' || c == '\n' || c == '\0') break;
        if (length < sizeof line - 2)
            line[length++] = c;
        else
            fits = false;
    }
    line[length] = 0;
    return any && fits;
}

int bounding_box_of(std::istream& in, Fixed box[4]) {
    PostScriptLines lines(in);
    char line[256];
    if (lines.get_line(line, true) && std::strncmp(line, "%!PS", 4) != 0) return kBoundingBoxNone;
    static const char kKey[] = "%%BoundingBox:";
    constexpr size_t kKeyLength = sizeof kKey - 1;
    for (;;) {
        // The end of the file and an overlong line both end the search here.
        if (!lines.get_line(line)) return kBoundingBoxNone;
        if (std::strncmp(line, kKey, kKeyLength) == 0) break;
    }
    const char* at = line + kKeyLength;
    // Parsed aside, so `box` stays untouched unless all four numbers are read.
    Fixed values[4];
    for (Fixed& value : values) {
        while (*at >= 1 && *at <= 32) ++at;
        // A value such as "(atend)" fails here, and no later line is tried.
        if (!getfixed(at, value)) return kBoundingBoxNone;
    }
    std::memcpy(box, values, sizeof values);
    return kBoundingBoxRead;
}

int getBoundingBox(const std::string& path, Fixed box[4]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kBoundingBoxNoFile;
    return bounding_box_of(in, box);
}

} // namespace Zantiq::Orvella::Plugins::Host
