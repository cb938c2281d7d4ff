// Script text argument readers over the shared character class table.
#include "script/text_args.h"

#include "platform/strings/kvo_string.h"
#include "script/script_in.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Powers of ten 10^0 to 10^37, each the product of the one before and ten.
constexpr std::array<double, 38> kTenToThe = [] {
    std::array<double, 38> table{};
    double v = 1.0;
    for (double& t : table) {
        t = v;
        v *= 10.0;
    }
    return table;
}();

// The exponent must not be negative, as it indexes the table. getdouble passes the magnitude and
// divides instead, so "1e-3" becomes 1.0 / powerOfTen(3).
double powerOfTen(int e) {
    if (e <= 36) return kTenToThe[size_t(e)];
    return std::pow(10.0, e);
}

// A decimal's value from its parts as the reader sees them: the whole part, the fraction's
// digits as an integer over ten to their count, joined under the sign.
double joinDecimal(double whole, double fractionDigits, int count, bool negative) {
    // The digits arrive as an integer and are divided once, which avoids the rounding that adding
    // 0.1, 0.01 and so on would pile up: ".34" is 34 / 100.
    const double fraction = fractionDigits / powerOfTen(count);
    // The sign is a separate flag because a whole part of zero would lose it: "-0.5" is -0 - 0.5.
    return negative ? -whole - fraction : whole + fraction;
}

// The -1 for a byte that is no hexadecimal digit, the terminating zero included, is what ends the
// callers' loops.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// The order matters: every byte starts as other and the later loops overwrite their ranges. Zero
// and the bytes from 128 up stay other.
TokenSet::TokenSet() {
    for (int i = 0; i < 256; ++i) m_class[i] = kClassOther;
    // The carriage return is left out of white space because it ends a line; skwhit therefore
    // never runs on into the next one.
    for (int i = 1; i <= 32; ++i)
        if (i != 13) m_class[i] = kClassWhite;
    for (int c = 'A'; c <= 'Z'; ++c) m_class[c] = kClassLetter;
    for (int c = 'a'; c <= 'z'; ++c) m_class[c] = kClassLetter;
    m_class[unsigned('_')] = kClassLetter;
    for (int c = '0'; c <= '9'; ++c) m_class[c] = kClassDigit;
    const struct {
        char c;
        unsigned char cls;
    } punct[] = {{'+', 3}, {'=', 4}, {'-', 5}, {'*', 6}, {'/', 7}, {'(', 8}, {')', 9}, {'%', 11},
                 {'[', 12}, {']', 13}, {'&', 14}, {'|', 15}, {'>', 22}, {'<', 26}, {';', 47}, {',', 48},
                 {'"', 50}, {'\'', 51}};
    for (const auto& p : punct) m_class[static_cast<unsigned char>(p.c)] = p.cls;
}

const TokenSet& TokenSet::instance() {
    static const TokenSet set;
    return set;
}

// The flag lives in the shared script reader, and getint and getshort clear it on entry, so ask
// before the next integer is read.
bool number_overflowed() { return script_reader().number_overflow; }

void skwhit(char** cursor) {
    const TokenSet& t = TokenSet::instance();
    char* p = *cursor;
    while (*p && t[static_cast<unsigned char>(*p)] == kClassWhite) ++p;
    *cursor = p;
}

// Stops on the carriage return itself, not after it. Without one the cursor ends on the
// terminating zero and the result is false.
bool skip_through_eol(char** cursor) {
    char* p = *cursor;
    while (*p && *p != '\r') ++p;
    *cursor = p;
    return *p == '\r';
}

bool getid(char** cursor, char* out, bool upper) {
    const TokenSet& t = TokenSet::instance();
    char* p = *cursor;
    if (t[static_cast<unsigned char>(*p)] != kClassLetter) return false;
    int n = 0;
    while (t[static_cast<unsigned char>(*p)] == kClassLetter || t[static_cast<unsigned char>(*p)] == kClassDigit) {
        // Bytes past the 62nd are dropped but still passed over, so the cursor ends behind the
        // whole identifier and the terminator fits in 63 bytes.
        if (n < 62) {
            char c = *p;
            if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            out[n++] = c;
        }
        ++p;
    }
    out[n] = 0;
    *cursor = p;
    return true;
}

// There is no escape for a quote inside the string. If the line or text ends before the closing
// quote, the cursor stays put, though `out` already holds the part read.
bool getqstring(char** cursor, std::string& out) {
    out.clear();
    char* p = *cursor;
    if (*p != '"') return false;
    ++p;
    while (*p && *p != '\r' && *p != '"') out += *p++;
    if (*p != '"') return false;
    *cursor = p + 1;
    return true;
}

bool getqstring(char** cursor, TKvoStringUTF8& out) {
    std::string s;
    const bool ok = getqstring(cursor, s);
    out.FromUTF8(s.c_str());
    return ok;
}

bool getint(char** cursor, int* out) {
    bool& overflow = script_reader().number_overflow;
    overflow = false;
    char* p = *cursor;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return false;
    uint64_t v = 0;
    uint64_t limit = 0xFFFFFFFFull; // hexadecimal and octal: a 32-bit pattern
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        for (int d; (d = hexValue(static_cast<unsigned char>(*p))) >= 0; ++p) {
            v = v * 16 + unsigned(d);
            if (v > limit) overflow = true;
            // Holding the value just above the limit keeps a long run of digits from wrapping 64
            // bits and looking small again. The decimal and octal loops do the same.
            if (overflow) v = limit + 1;
        }
    } else if (*p == '0' && p[1] >= '0' && p[1] <= '9') {
        ++p;
        for (; *p >= '0' && *p <= '7'; ++p) {
            v = v * 8 + unsigned(*p - '0');
            if (v > limit) overflow = true;
            if (overflow) v = limit + 1;
        }
    } else {
        // The negative range reaches one further, so the limit depends on the sign: 2147483648 is
        // accepted only after a minus.
        limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
        for (; *p >= '0' && *p <= '9'; ++p) {
            v = v * 10 + unsigned(*p - '0');
            if (v > limit) overflow = true;
            if (overflow) v = limit + 1;
        }
    }
    if (overflow) return false;
    uint32_t bits = uint32_t(v);
    // Negating the unsigned pattern avoids signed overflow at the lowest value: 0x80000000 inverts
    // to 0x7FFFFFFF, and adding one gives 0x80000000, which is -2147483648.
    if (negative) bits = ~bits + 1u;
    *out = int32_t(bits);
    *cursor = p;
    return true;
}

bool getlong(char** cursor, int* out) { return getint(cursor, out); }

bool getshort(const char** cursor, short* out) {
    bool& overflow = script_reader().number_overflow;
    overflow = false;
    const char* p = *cursor;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return false;
    uint32_t v = 0;
    const uint32_t limit = negative ? 32768u : 32767u;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + unsigned(*p - '0');
        // Returning at the first excess digit keeps the 32-bit sum small: at most 32768 * 10 + 9.
        if (v > limit) {
            overflow = true;
            return false;
        }
    }
    uint16_t bits = uint16_t(v);
    if (negative) bits = uint16_t(~bits + 1u);
    *out = int16_t(bits);
    *cursor = p;
    return true;
}

bool getshort(char** cursor, short* out) {
    // A char** does not convert to const char**, so the call works on a copy, written back only on
    // success.
    const char* p = *cursor;
    if (!getshort(&p, out)) return false;
    *cursor = const_cast<char*>(p);
    return true;
}

bool gethexbyte(char** cursor, unsigned char* out) {
    const int hi = hexValue(static_cast<unsigned char>((*cursor)[0]));
    // Checking the first digit before reading the second keeps the read from going past the
    // terminating zero.
    if (hi < 0) return false;
    const int lo = hexValue(static_cast<unsigned char>((*cursor)[1]));
    if (lo < 0) return false;
    *out = static_cast<unsigned char>(hi * 16 + lo);
    *cursor += 2;
    return true;
}

// The leading skip takes any nonzero byte up to 32, the carriage return included, and bytes from
// 128 up, which are negative as signed char.
bool getdouble(const char** cursor, double* out) {
    const char* start = *cursor;
    const char* p = start;
    while (*p && static_cast<signed char>(*p) <= 32) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // A sign or a point with no digit ("-inf", "-.") is no number.
    if (!((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))) {
        *out = 0;
        return false;
    }
    double whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p) whole = whole * 10 + (*p - '0');
    double f = 0;
    int k = 0;
    if (*p == '.') {
        ++p;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (k < 36) { // further digits are below the table's precision
                f = f * 10 + (*p - '0');
                ++k;
            }
        }
    }
    double multiplier = 1.0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negExp = false;
        if (*p == '+' || *p == '-') negExp = (*p++ == '-');
        // The digit loop stops accumulating once the exponent reaches 10000, so it stays below
        // 100000 and cannot overflow the int, while the remaining digits are still consumed.
        int d = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (d < 10000) d = d * 10 + (*p - '0');
        multiplier = negExp ? 1.0 / powerOfTen(d) : powerOfTen(d);
    }
    // For "-12.34e2" the parts are 12, 34 and two digits: -12 - 0.34 is -12.34, times 100 gives
    // -1234.
    const double value = multiplier * joinDecimal(whole, f, k, negative);
    *out = value;
    *cursor = p;
    return p != start;
}

// Shares joinDecimal with getdouble so that both round alike; a change to the joining belongs
// there. For 1234 at two digits the scale is 100, giving 12 and 34. The scale must fit 64 bits.
double decimal_as_read(bool negative, uint64_t units, int digits) {
    const uint64_t scale = uint64_t(powerOfTen(digits));
    return joinDecimal(double(units / scale), double(units % scale), digits, negative);
}

bool getdouble(char** cursor, double* out) {
    const char* p = *cursor;
    const bool ok = getdouble(&p, out);
    *cursor = const_cast<char*>(p);
    return ok;
}

bool getfloat(char** cursor, float* out) {
    double v = 0;
    // On failure `out` keeps its old value, whereas getdouble sets its own to zero.
    if (!getdouble(cursor, &v)) return false;
    *out = static_cast<float>(v);
    return true;
}
