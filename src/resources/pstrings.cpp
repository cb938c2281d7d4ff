// Length-prefixed and NUL-terminated string routines on caller-owned buffers,
// and the percentage texts. Joins are bounded so that a length-prefixed
// result never exceeds 255 characters.
#include "resources/pstrings.h"

#include "platform/strings/kvo_string.h"
#include "resources/string_encodings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

wchar_t g_wideDecimalSeparator = 0;

// dst gets the first min(n, limit) characters of src; overlapping is allowed.
void copyLimited(unsigned char* dst, const unsigned char* src, unsigned limit) {
    const unsigned n = std::min<unsigned>(src[0], limit);
    std::memmove(dst + 1, src + 1, n);
    dst[0] = (unsigned char)n;
}

// Appends src's text to dst so that the result has at most limit characters.
void appendLimited(unsigned char* dst, const unsigned char* src, unsigned limit) {
    if (!src) return;
    const unsigned have = dst[0];
    if (have >= limit) return;
    const unsigned add = std::min<unsigned>(src[0], limit - have);
    std::memmove(dst + 1 + have, src + 1, add);
    dst[0] = (unsigned char)(have + add);
}

void setPString(Str255 out, const char* text) {
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    std::memcpy(out + 1, text, n);
    out[0] = (unsigned char)n;
}

wchar_t wideDecimalSeparator() {
    if (g_wideDecimalSeparator == 0) {
        g_wideDecimalSeparator = L'.';
        std::string separator;
        if (CopyCurrentLocaleDecimalSeparator(separator)) {
            TKvoStringUTF8 text;
            text.FromUTF8(separator.c_str());
            const std::wstring wide(text);
            if (!wide.empty()) g_wideDecimalSeparator = wide[0];
        }
    }
    return g_wideDecimalSeparator;
}

} // namespace

void ResetWideDecimalSeparatorCache() {
    g_wideDecimalSeparator = 0;
}

// ---- length-prefixed strings ----

unsigned char* pstrcpy(unsigned char* dst, const unsigned char* src) {
    if (!src) {
        dst[0] = 0;
        return dst;
    }
    std::memmove(dst, src, size_t(src[0]) + 1);
    return dst;
}

void safe_pstrcpy(unsigned char* dst, const unsigned char* src) {
    const unsigned n = src[0];
    for (unsigned i = 0; i <= n; ++i)
        dst[i] = src[i];
}

void p31strcpy(unsigned char* dst, const unsigned char* src) {
    copyLimited(dst, src, 31);
}
void p32strcpy(unsigned char* dst, const unsigned char* src) {
    copyLimited(dst, src, 32);
}
void p63strcpy(unsigned char* dst, const unsigned char* src) {
    copyLimited(dst, src, 63);
}

void safe_p32strcpy(unsigned char* dst, const unsigned char* src) {
    const unsigned n = std::min<unsigned>(src[0], 32);
    for (unsigned i = 0; i <= n; ++i)
        dst[i] = src[i];
    dst[0] = (unsigned char)n;
}

void pstrcat(unsigned char* dst, const unsigned char* src) {
    appendLimited(dst, src, 255);
}

void pstrcat(unsigned char* dst, const unsigned char* src, size_t capacity) {
    if (capacity < 1) return;
    appendLimited(dst, src, unsigned(std::min<size_t>(capacity - 1, 255)));
}

void safe_pstrcat(unsigned char* dst, const unsigned char* src) {
    appendLimited(dst, src, 254);
}

bool pcomp(const unsigned char* a, const unsigned char* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// ---- NUL-terminated and wide strings ----

char* strtac(char* dst, const char* src) {
    return strntac(dst, src, short(std::min<size_t>(std::strlen(src), 0x7FFF)));
}

char* strntac(char* dst, const char* src, short n) {
    const size_t count = n < 0 ? 0 : std::min<size_t>(size_t(n), std::strlen(src));
    const size_t length = std::strlen(dst);
    // The old text and its terminator move right, copied from the end.
    std::memmove(dst + count, dst, length + 1);
    std::memcpy(dst, src, count);
    return dst;
}

char* copyCstr(char* dst, const char* src) {
    size_t i = 0;
    while (dst[i] && src[i]) {
        dst[i] = src[i];
        ++i;
    }
    // Where src ended this writes its NUL; where dst ended, its own NUL stays.
    dst[i] = dst[i] ? src[i] : '\0';
    return dst + i + 1;
}

char* remove_blanks(char* s) {
    size_t lead = 0;
    while (s[lead] == ' ')
        ++lead;
    if (lead) std::memmove(s, s + lead, std::strlen(s + lead) + 1);
    return s;
}

void strip_leading_blanks(char* s) {
    remove_blanks(s);
}

void fix_decimal(char* s) {
    const char separator = get_decimal_point();
    for (; *s; ++s)
        if (*s == '.') *s = separator;
}

void fix_decimal(wchar_t* s) {
    const wchar_t separator = wideDecimalSeparator();
    for (; *s; ++s)
        if (*s == L'.') *s = separator;
}

char* remove_trailing_zeros(char* s) {
    const char separator = get_decimal_point();
    // Only a number with a fractional part is trimmed: "100" stays "100".
    if (!std::strchr(s, separator) && !std::strchr(s, '.')) return s;
    const size_t length = std::strlen(s);
    if (length == 0) return s;
    char* q = s + length - 1;
    while (q >= s && *q == '0')
        --q;
    if (q > s && *q == separator) --q;
    q[1] = '\0';
    return s;
}

// ---- percentage texts ----

void percent_to_pstring(short value, Str255 out, bool addPercent) {
    char text[16];
    std::snprintf(text, sizeof text, addPercent ? "%3d%%" : "%3d", int(value));
    setPString(out, text);
}

void percent_to_pstring_trimmed(short value, Str255 out, bool addPercent) {
    char text[16];
    std::snprintf(text, sizeof text, addPercent ? "%d%%" : "%d", int(value));
    setPString(out, text);
}

void float_percent_to_cstring_trimmed(float value, char* out, bool addPercent) {
    char text[64];
    if (value < 1000) {
        std::snprintf(text, sizeof text, value >= 100 ? "%3.1f" : "%2.1f", double(value));
        fix_decimal(text);
        remove_trailing_zeros(text);
    } else {
        std::snprintf(text, sizeof text, "%4.0f", double(value));
    }
    if (addPercent) std::strcat(text, "%");
    std::strcpy(out, text);
}
