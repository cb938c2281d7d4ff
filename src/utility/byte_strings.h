// Routines on NUL-terminated byte strings of the older layer: decimal
// conversion, copying, comparing, case changes and scanning.
#pragma once

namespace Zantiq::Orvella::Utility {

// A leading '-' makes the result negative; every decimal digit after it is
// accumulated and every other character skipped. The result wraps to 16 bits.
short texttoint(const char* s);
// Writes v in decimal (with '-' when negative) and a NUL; returns the address
// of the NUL.
char* inttotext(char* out, short v);
// Copies src with its NUL; returns the address of the NUL in dst.
char* cpystr(char* dst, const char* src);
// True when the first n bytes are equal (n <= 0 gives true).
bool cmpbuf(const char* a, const char* b, short n);
// Change 'a'..'z' to upper case, or 'A'..'Z' to lower case, in the first n bytes.
void upper(char* s, short n);
void lower(char* s, short n);
// Index of the first c in s, or the length of s when c does not occur.
int scnstr(const char* s, char c);

} // namespace Zantiq::Orvella::Utility
