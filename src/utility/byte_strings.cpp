// Byte-string routines: each reads no further than its NUL or its count.
#include "utility/byte_strings.h"

#include <cstdint>

namespace Zantiq::Orvella::Utility {

// Only a '-' in first place sets the sign; one further on is skipped like any other non-digit, so
// "1-2" gives 12. A null pointer or a string without digits gives 0.
short texttoint(const char* s) {
    if (!s) return 0;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    // Unsigned arithmetic wraps like the 16-bit accumulator, without overflow.
    uint32_t value = 0;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9') value = value * 10u + uint32_t(*s - '0');
    }
    if (negative) value = 0u - value;
    // Keeps the low 16 bits as a signed value: "40000" gives 40000 - 65536 = -25536.
    return short(int16_t(uint16_t(value)));
}

char* inttotext(char* out, short v) {
    int value = v; // widened so that -32768 negates safely
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    char digits[8];
    int count = 0;
    // Digits come out lowest first and are then copied in reverse; testing at the end lets 0 still
    // write one digit.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (count) *out++ = digits[--count];
    *out = '\0';
    return out;
}

char* cpystr(char* dst, const char* src) {
    while ((*dst = *src++) != '\0') ++dst;
    return dst;
}

bool cmpbuf(const char* a, const char* b, short n) {
    for (short i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

void upper(char* s, short n) {
    for (short i = 0; i < n; ++i) {
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = char(s[i] - 'a' + 'A');
    }
}

void lower(char* s, short n) {
    for (short i = 0; i < n; ++i) {
        if (s[i] >= 'A' && s[i] <= 'Z') s[i] = char(s[i] - 'A' + 'a');
    }
}

// A miss and a search for NUL both return the length, so callers must test s[result] to recognise
// a hit.
int scnstr(const char* s, char c) {
    int i = 0;
    while (s[i] && s[i] != c) ++i;
    return i;
}

} // namespace Zantiq::Orvella::Utility
