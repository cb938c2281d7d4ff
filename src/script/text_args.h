// Readers of one argument of a script text line: white space, the line end,
// identifiers, quoted strings, integers, hexadecimal bytes and reals. Each
// moves the cursor past what it read and returns true, or returns false and
// leaves the cursor where it was. Lines end with a carriage return.
#pragma once

#include <cstdint>
#include <string>

class TKvoStringUTF8;

// The 256-entry character class table shared by the script text parsers.
class TokenSet {
public:
    static const TokenSet& instance();
    unsigned char operator[](unsigned char c) const { return m_class[c]; }

private:
    TokenSet();
    unsigned char m_class[256];
};

enum : unsigned char { kClassWhite = 0, kClassLetter = 1, kClassDigit = 2, kClassOther = 49 };

void skwhit(char** cursor);
bool skip_through_eol(char** cursor);
// Reads an identifier; its first 62 bytes go to `out` (room for 63).
bool getid(char** cursor, char* out, bool upper);
bool getqstring(char** cursor, std::string& out);
bool getqstring(char** cursor, TKvoStringUTF8& out);
// Decimal, 0x hexadecimal or 0 octal. A number outside the 32-bit range
// (decimal -2147483648 to 2147483647; hexadecimal and octal at most 32 bits,
// kept as the bit pattern) is refused; number_overflowed() then answers true.
bool getint(char** cursor, int* out);
bool getlong(char** cursor, int* out);
// Decimal only, -32768 to 32767; a larger number is refused.
bool getshort(char** cursor, short* out);
bool getshort(const char** cursor, short* out);
bool gethexbyte(char** cursor, unsigned char* out);
bool getdouble(char** cursor, double* out);
bool getdouble(const char** cursor, double* out);
// What getdouble reads from a decimal with `digits` fraction digits (0 to 18) whose digits
// make the integer `units` ("-12.34": negative, 1234 at two digits), without the text. Exact
// while the whole part stays below 2^53.
double decimal_as_read(bool negative, uint64_t units, int digits);
bool getfloat(char** cursor, float* out);
// True when the last integer reader refused a number for its size.
bool number_overflowed();
