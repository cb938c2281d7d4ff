// Conversions between wide strings (UTF-32), UTF-8, the system 8-bit encoding
// and platform string objects, plus the file-system form of a path. None of
// them throws; bad input gives an empty result, null, false or 0.
#pragma once

#include "platform/strings/platform_string.h"

#include <cstdint>
#include <string>

std::string w_to_utf8(const std::wstring& w);
std::wstring utf8_to_w(const std::string& s);
std::string w_to_mb(const std::wstring& w);
std::wstring mb_to_w(const std::string& s);
// The length of the longest beginning of the UTF-8 text, at most `most`
// bytes, that ends on a character boundary (a character that would not fit
// whole is left out with all its bytes).
std::size_t Utf8PrefixLength(const std::string& s, std::size_t most);

// The characters of a platform string; unpaired surrogates become '?'.
std::wstring CFStringGetWideString(CFStringRef s);
// A new platform string (caller releases it); null when an element is not a
// valid code point.
CFStringRef CFStringCreateWithWideString(const std::wstring& w);

// Writes the file-system form of the path (UTF-8, NUL-terminated) into the
// buffer; false when it does not fit or the text has no such form.
bool GetFileSystemRepresentation(CFStringRef s, char* buffer, int64_t size);
// Byte length of the file-system form plus 1; 0 when there is none.
int64_t GetMaximumFileSystemRepresentationLength(CFStringRef s);
