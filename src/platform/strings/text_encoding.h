// Transcoding between the text forms of the platform layer: UTF-8, UTF-16
// units, UTF-32 wide characters and the system 8-bit encoding (Mac Roman,
// through iconv). Every conversion is all or nothing unless it says otherwise.
#pragma once

#include <cstddef>
#include <string>

// Strict UTF-8 to UTF-16: overlong forms, surrogates, code points above
// U+10FFFF and truncated sequences fail. A null pointer with count 0 is empty.
bool KvoUTF8ToUTF16(const char* bytes, size_t count, std::u16string& out);
// UTF-16 to UTF-8; an unpaired surrogate fails.
bool KvoUTF16ToUTF8(const char16_t* units, size_t count, std::string& out);
// UTF-32 to UTF-16; a surrogate value or a value above U+10FFFF fails.
bool KvoUTF32ToUTF16(const wchar_t* chars, size_t count, std::u16string& out);
// The same checks straight between UTF-8 and UTF-32, without UTF-16 between.
bool KvoUTF8ToUTF32(const char* bytes, size_t count, std::wstring& out);
bool KvoUTF32ToUTF8(const wchar_t* chars, size_t count, std::string& out);
// UTF-16 to UTF-32; an unpaired surrogate becomes '?'. Never fails.
std::wstring KvoUTF16ToUTF32(const char16_t* units, size_t count);

// System 8-bit encoding (Mac Roman) to UTF-16; fails on a byte without a
// mapping.
bool KvoSystemToUTF16(const char* bytes, size_t count, std::u16string& out);
// UTF-16 to the system 8-bit encoding; fails when a character has no form in
// it (decomposed accents are composed first).
bool KvoUTF16ToSystem(const char16_t* units, size_t count, std::string& out);
// The UTF-16 unit of one byte of the system encoding (0 for an unmapped byte).
char16_t KvoSystemByteToUnit(unsigned char byte);

// Canonical decomposition of UTF-8 text (optionally case-folded) with
// utf8proc; false when the input is not valid UTF-8.
bool KvoDecomposeUTF8(const std::string& in, bool caseFold, std::string& out);
// Canonical composition (NFC) of UTF-8 text; false when not valid UTF-8.
bool KvoComposeUTF8(const std::string& in, std::string& out);
