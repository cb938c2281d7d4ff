// UTF transcoders written out by hand (strict, all or nothing) and the system
// 8-bit encoding as a table read once from iconv's Mac Roman charset.
#include "platform/strings/text_encoding.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <utility>

static_assert(sizeof(wchar_t) == 4, "wide strings are UTF-32");

namespace {

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The system encoding's 256 byte values and the reverse lookup, built once.
struct SystemTable {
    std::array<char16_t, 256> toUnit{};
    std::array<bool, 256> mapped{};
    std::array<std::pair<char16_t, unsigned char>, 256> fromUnit{};
    size_t fromCount = 0;

    SystemTable() {
        iconv_t cd = iconv_open("UTF-32LE", "MACINTOSH");
        if (cd == iconv_t(-1)) return;
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            unsigned char outBytes[8] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(outBytes);
            size_t inLeft = 1, outLeft = sizeof outBytes;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) ||
                sizeof outBytes - outLeft != 4)
                continue;
            const uint32_t c = uint32_t(outBytes[0]) | uint32_t(outBytes[1]) << 8 |
                               uint32_t(outBytes[2]) << 16 | uint32_t(outBytes[3]) << 24;
            if (c >= 0x10000 || IsSurrogate(c)) continue;
            toUnit[b] = char16_t(c);
            mapped[b] = true;
            fromUnit[fromCount++] = {char16_t(c), (unsigned char)b};
        }
        iconv_close(cd);
        std::sort(fromUnit.begin(), fromUnit.begin() + fromCount);
    }

    bool Encode(char16_t u, unsigned char& byte) const {
        auto end = fromUnit.begin() + fromCount;
        auto it = std::lower_bound(fromUnit.begin(), end, std::make_pair(u, (unsigned char)0));
        if (it == end || it->first != u) return false;
        byte = it->second;
        return true;
    }
};

const SystemTable& System() {
    static const SystemTable table;
    return table;
}

bool EncodeSystem(const char16_t* units, size_t count, std::string& out) {
    const SystemTable& t = System();
    std::string result;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        unsigned char b;
        if (!t.Encode(units[i], b)) return false;
        result.push_back(char(b));
    }
    out = std::move(result);
    return true;
}

bool MapUTF8(const std::string& in, utf8proc_option_t options, std::string& out) {
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(in.data()),
                     utf8proc_ssize_t(in.size()), &mapped, options);
    if (n < 0) {
        std::free(mapped);
        return false;
    }
    out.assign(reinterpret_cast<const char*>(mapped), size_t(n));
    std::free(mapped);
    return true;
}

} // namespace

namespace {

// One strict UTF-8 sequence at p[i] (i < count): its code point, and how many
// bytes it took; 0 when it is overlong, a surrogate, above U+10FFFF,
// truncated or not UTF-8.
size_t DecodeUTF8(const unsigned char* p, size_t i, size_t count, uint32_t& c) {
    const unsigned char b = p[i];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t extra;
    uint32_t min;
    if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (count - i <= extra) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char cont = p[i + k];
        if ((cont & 0xC0) != 0x80) return 0;
        c = (c << 6) | (cont & 0x3F);
    }
    if (c < min || c > 0x10FFFF || IsSurrogate(c)) return 0;
    return extra + 1;
}

// Writes the UTF-8 form of a valid code point at `out`; the bytes written.
size_t EncodeUTF8(uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Writes the UTF-16 form of a valid code point at `out`; the units written.
size_t EncodeUTF16(uint32_t c, char16_t* out) {
    if (c < 0x10000) {
        out[0] = char16_t(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = char16_t(0xD800 + (c >> 10));
    out[1] = char16_t(0xDC00 + (c & 0x3FF));
    return 2;
}

} // namespace

// The transcoders make their result in one allocation and write through its
// buffer, without a per-character append: at its longest form when that is
// no longer than the input, else measured first.

namespace {

// UTF-8 decoded into `out` through encode(c, at), which writes one code
// point and gives the units it used. The result is made at the input's
// length, never shorter than the decoded form; false, out unchanged, on a
// malformed sequence.
template <class String, class Encode>
bool DecodeUTF8Into(const char* bytes, size_t count, String& out, Encode encode) {
    if (!bytes) count = 0;
    String result(count, typename String::value_type(0));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t n = 0;
    for (size_t i = 0; i < count;) {
        uint32_t c;
        const size_t used = DecodeUTF8(p, i, count, c);
        if (!used) return false;
        n += encode(c, &result[n]);
        i += used;
    }
    result.resize(n);
    out = std::move(result);
    return true;
}

} // namespace

bool KvoUTF8ToUTF16(const char* bytes, size_t count, std::u16string& out) {
    return DecodeUTF8Into(bytes, count, out, EncodeUTF16); // never more units than bytes
}

bool KvoUTF8ToUTF32(const char* bytes, size_t count, std::wstring& out) {
    return DecodeUTF8Into(bytes, count, out, [](uint32_t c, wchar_t* at) -> size_t {
        *at = wchar_t(c);
        return 1;
    });
}

bool KvoUTF16ToUTF8(const char16_t* units, size_t count, std::string& out) {
    if (!units) count = 0;
    // Checked and measured first, so the result is made at its size.
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            length += 4;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        } else {
            length += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    std::string result(length, '\0');
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
            ++i;
        }
        n += EncodeUTF8(c, &result[n]);
    }
    out = std::move(result);
    return true;
}

namespace {

// UTF-32 code points encoded one by one into `out`; each is checked and
// measured (`units`) first, so the result is made at its size. False, out
// unchanged, on a surrogate or a value past U+10FFFF.
template <class String, class Units, class Encode>
bool EncodeUTF32(const wchar_t* chars, size_t count, String& out, Units units, Encode encode) {
    if (!chars) count = 0;
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = uint32_t(chars[i]);
        if (c > 0x10FFFF || IsSurrogate(c)) return false;
        length += units(c);
    }
    String result(length, typename String::value_type(0));
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) n += encode(uint32_t(chars[i]), &result[n]);
    out = std::move(result);
    return true;
}

} // namespace

bool KvoUTF32ToUTF16(const wchar_t* chars, size_t count, std::u16string& out) {
    return EncodeUTF32(chars, count, out, [](uint32_t c) -> size_t { return c < 0x10000 ? 1 : 2; }, EncodeUTF16);
}

bool KvoUTF32ToUTF8(const wchar_t* chars, size_t count, std::string& out) {
    return EncodeUTF32(
        chars, count, out,
        [](uint32_t c) -> size_t { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }, EncodeUTF8);
}

std::wstring KvoUTF16ToUTF32(const char16_t* units, size_t count) {
    if (!units) return {};
    std::wstring result(count, L'\0');
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            result[n++] = wchar_t(0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (IsSurrogate(c)) {
            result[n++] = L'?';
        } else {
            result[n++] = wchar_t(c);
        }
    }
    result.resize(n);
    return result;
}

bool KvoSystemToUTF16(const char* bytes, size_t count, std::u16string& out) {
    const SystemTable& t = System();
    std::u16string result;
    if (!bytes) count = 0;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto b = (unsigned char)bytes[i];
        if (!t.mapped[b]) return false;
        result.push_back(t.toUnit[b]);
    }
    out = std::move(result);
    return true;
}

bool KvoUTF16ToSystem(const char16_t* units, size_t count, std::string& out) {
    if (!units) count = 0;
    if (EncodeSystem(units, count, out)) return true;
    // A decomposed accent may still have a precomposed form in the encoding.
    std::string utf8, composed;
    std::u16string recomposed;
    if (!KvoUTF16ToUTF8(units, count, utf8) || !KvoComposeUTF8(utf8, composed) ||
        !KvoUTF8ToUTF16(composed.data(), composed.size(), recomposed))
        return false;
    return EncodeSystem(recomposed.data(), recomposed.size(), out);
}

char16_t KvoSystemByteToUnit(unsigned char byte) {
    const SystemTable& t = System();
    return t.mapped[byte] ? t.toUnit[byte] : char16_t(0);
}

bool KvoDecomposeUTF8(const std::string& in, bool caseFold, std::string& out) {
    utf8proc_option_t options = utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
    if (caseFold) options = utf8proc_option_t(options | UTF8PROC_CASEFOLD);
    return MapUTF8(in, options, out);
}

bool KvoComposeUTF8(const std::string& in, std::string& out) {
    return MapUTF8(in, utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE), out);
}
