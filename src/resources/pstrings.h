// Routines on fixed-size text buffers of the older code: length-prefixed
// strings (a length byte and at most 255 bytes) copied, joined and compared
// with length limits; NUL-terminated strings extended at the front, trimmed
// and localised; and the short percentage texts of reports and window titles.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstddef>

// ---- length-prefixed strings (destination first) ----

// Copies src (length byte and text) into dst (256 bytes); null src empties dst.
unsigned char* pstrcpy(unsigned char* dst, const unsigned char* src);
// Copies src into dst (256 bytes) one byte at a time.
void safe_pstrcpy(unsigned char* dst, const unsigned char* src);
// dst gets the first min(n, 31), 32 or 63 characters of src; the buffers may
// overlap. dst must hold 32, 33 or 64 bytes.
void p31strcpy(unsigned char* dst, const unsigned char* src);
void p32strcpy(unsigned char* dst, const unsigned char* src);
void p63strcpy(unsigned char* dst, const unsigned char* src);
// Copies the length byte and min(n, 32) characters, then sets the length to
// min(n, 32); dst must hold 33 bytes.
void safe_p32strcpy(unsigned char* dst, const unsigned char* src);
// Appends src's text to dst (256 bytes). The result never exceeds 255
// characters: what does not fit is dropped.
void pstrcat(unsigned char* dst, const unsigned char* src);
// The same for a dst buffer of capacity bytes (length byte included): at most
// min(capacity - 1, 255) characters result. Capacity below 1 changes nothing.
void pstrcat(unsigned char* dst, const unsigned char* src, size_t capacity);
// Appends src to dst (256 bytes) up to a total of 254 characters; the rest of
// src is dropped. The form to use for text from outside.
void safe_pstrcat(unsigned char* dst, const unsigned char* src);
// True when both have the same length and the same bytes (case matters).
bool pcomp(const unsigned char* a, const unsigned char* b);

// ---- NUL-terminated and wide strings ----

// Inserts src at the front of dst; dst must have room for both.
char* strtac(char* dst, const char* src);
// The same with the first min(n, strlen(src)) characters of src.
char* strntac(char* dst, const char* src, short n);
// Copies src over dst's existing characters, never beyond dst's terminator:
// stops where either ends, writes src's character there (a NUL when dst ended
// first, so that dst stays terminated) and returns the position after it.
char* copyCstr(char* dst, const char* src);
// Remove leading spaces (0x20 only), moving the rest to the start.
char* remove_blanks(char* s);
void strip_leading_blanks(char* s);
// Replace every full stop with the locale's decimal separator.
void fix_decimal(char* s);
void fix_decimal(wchar_t* s);
// Trims the trailing zeros of a number, and its decimal separator when no
// fraction digit remains: 12.500 gives 12.5, 12.000 gives 12, 0.0 gives 0.
char* remove_trailing_zeros(char* s);

// ---- percentage texts ----

// Right-aligned in at least three characters, optionally followed by "%".
void percent_to_pstring(short value, Str255 out, bool addPercent);
// The digits with a leading minus when negative, optionally followed by "%".
void percent_to_pstring_trimmed(short value, Str255 out, bool addPercent);
// One fraction digit below 1000 with the locale's separator and trailing zeros
// trimmed, else no fraction; optionally followed by "%". out must hold the
// text: 8 bytes for values from -99 up to 9999, 44 for any float.
void float_percent_to_cstring_trimmed(float value, char* out, bool addPercent);
