// Indexed string lists: the texts that the older code names by a string list
// number and a 1-based index, served from the string table's "Str#" category
// under the key "<list>_<index>" (list 1, index 209: "1_209").
#pragma once

#include "platform/strings/platform_string.h"

#include <string>

class TKvoStringUTF8;

// Each form answers true when the string table holds the entry. A missing
// entry is not an error: the output is the marker "?" + key + "?" and the
// answer false, unless the string substitution service resolves the pair.

// The entry as a wide string.
bool GetIndexString(std::wstring& out, short list, short index);
// The entry as a program string.
bool GetIndexString(TKvoStringUTF8& out, short list, short index);
// A new platform string holding the entry; the caller releases it (on a miss
// as well).
bool GetIndexString(CFStringRef& out, short list, short index);
// The entry as a length-prefixed string in the system encoding, written into
// a 256-byte buffer; a text that does not fit in 255 bytes or has no form in
// that encoding leaves the empty string there.
bool GetIndexString(unsigned char* out, short list, short index);

// True exactly when the string table's "Str#" category holds the entry.
bool IndexStringExists(short list, short index);

// The string-table key of an entry: the two numbers in plain decimal joined
// by "_" (list -2, index 3: "-2_3").
std::wstring IndexStringKey(short list, short index);
