// The free string conversions: each is all or nothing; UTF-8 and wide text
// convert directly, the others through UTF-16 units, as the string class keeps them.
#include "platform/strings/string_conversions.h"

#include "platform/strings/text_encoding.h"

#include <cstring>

namespace {

// Narrow input is read up to its first NUL.
size_t LengthToNul(const std::string& s) {
    const size_t nul = s.find('\0');
    return nul == std::string::npos ? s.size() : nul;
}

// The file-system form of a path: its UTF-8 bytes. A path cannot carry a NUL,
// so a text holding one has no file-system form.
bool FileSystemBytes(CFStringRef s, std::string& out) {
    if (!s) return false;
    if (!KvoUTF16ToUTF8(s->units.data(), s->units.size(), out)) return false;
    return out.find('\0') == std::string::npos;
}

} // namespace

std::string w_to_utf8(const std::wstring& w) {
    std::string out;
    if (!KvoUTF32ToUTF8(w.data(), w.size(), out)) return {};
    // The result is read as a C string: it ends at the first NUL.
    out.resize(LengthToNul(out));
    return out;
}

std::wstring utf8_to_w(const std::string& s) {
    std::wstring out;
    if (!KvoUTF8ToUTF32(s.data(), LengthToNul(s), out)) return {};
    return out;
}

std::string w_to_mb(const std::wstring& w) {
    std::u16string units;
    std::string out;
    if (!KvoUTF32ToUTF16(w.data(), w.size(), units)) return {};
    if (!KvoUTF16ToSystem(units.data(), units.size(), out)) return {};
    out.resize(LengthToNul(out));
    return out;
}

std::wstring mb_to_w(const std::string& s) {
    std::u16string units;
    if (!KvoSystemToUTF16(s.data(), LengthToNul(s), units)) return {};
    return KvoUTF16ToUTF32(units.data(), units.size());
}

std::size_t Utf8PrefixLength(const std::string& s, std::size_t most) {
    if (s.size() <= most) return s.size();
    // Step back over continuation bytes to the lead byte of the character
    // the cut would split; that character goes whole.
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return end;
}

std::wstring CFStringGetWideString(CFStringRef s) {
    if (!s) return {};
    return KvoUTF16ToUTF32(s->units.data(), s->units.size());
}

CFStringRef CFStringCreateWithWideString(const std::wstring& w) {
    std::u16string units;
    if (!KvoUTF32ToUTF16(w.data(), w.size(), units)) return nullptr;
    return KvoPlatformStringCreate(units.data(), units.size());
}

bool GetFileSystemRepresentation(CFStringRef s, char* buffer, int64_t size) {
    if (!buffer || size <= 0) return false;
    std::string bytes;
    if (!FileSystemBytes(s, bytes) || int64_t(bytes.size()) + 1 > size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return true;
}

int64_t GetMaximumFileSystemRepresentationLength(CFStringRef s) {
    std::string bytes;
    if (!FileSystemBytes(s, bytes)) return 0;
    return int64_t(bytes.size()) + 1;
}
