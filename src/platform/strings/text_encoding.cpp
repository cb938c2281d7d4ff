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

void AppendUTF16(uint32_t c, std::u16string& out) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
}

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

bool KvoUTF8ToUTF16(const char* bytes, size_t count, std::u16string& out) {
    std::u16string result;
    if (!bytes) count = 0;
    result.reserve(count);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < count) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            result.push_back(char16_t(b));
            ++i;
            continue;
        }
        int extra;
        uint32_t c, min;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (count - i <= size_t(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cont = p[i + k];
            if ((cont & 0xC0) != 0x80) return false;
            c = (c << 6) | (cont & 0x3F);
        }
        if (c < min || c > 0x10FFFF || IsSurrogate(c)) return false;
        AppendUTF16(c, result);
        i += size_t(extra) + 1;
    }
    out = std::move(result);
    return true;
}

bool KvoUTF16ToUTF8(const char16_t* units, size_t count, std::string& out) {
    std::string result;
    if (!units) count = 0;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            result.push_back(char(c));
        } else if (c < 0x800) {
            result.push_back(char(0xC0 | (c >> 6)));
            result.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(char(0xE0 | (c >> 12)));
            result.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(char(0x80 | (c & 0x3F)));
        } else {
            result.push_back(char(0xF0 | (c >> 18)));
            result.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    out = std::move(result);
    return true;
}

bool KvoUTF32ToUTF16(const wchar_t* chars, size_t count, std::u16string& out) {
    std::u16string result;
    if (!chars) count = 0;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = uint32_t(chars[i]);
        if (c > 0x10FFFF || IsSurrogate(c)) return false;
        AppendUTF16(c, result);
    }
    out = std::move(result);
    return true;
}

std::wstring KvoUTF16ToUTF32(const char16_t* units, size_t count) {
    std::wstring result;
    if (!units) return result;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            result.push_back(wchar_t(0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00)));
            ++i;
        } else if (IsSurrogate(c)) {
            result.push_back(L'?');
        } else {
            result.push_back(wchar_t(c));
        }
    }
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
