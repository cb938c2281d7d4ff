// Conversions between the text forms of the older and newer code: length-
// prefixed strings in the system encoding (Mac Roman), UTF-8 and wide strings;
// the plain-ASCII expansion of Mac Roman typographic characters; a padded
// number text; and the user locale's decimal point.
#pragma once

#include <map>
#include <string>

// UTF-8 text of a length-prefixed string in the system encoding; null or an
// unconvertible text gives "".
std::string p2string(const unsigned char* pstr);
// The same as a wide string.
std::wstring p2wstring(const unsigned char* pstr);
// Writes the wide text into out (256 bytes) as a length-prefixed string in the
// system encoding; false (out left as it was) when it is longer than 255 bytes
// or has no form in that encoding.
bool w2pstrcpy(unsigned char* out, const wchar_t* text);

namespace Zantiq::Orvella::Resources::StringEncoding {
// Re-encode in place between the system encoding and UTF-8. The length-
// prefixed forms take the buffer's capacity in bytes (length byte included;
// the text itself never exceeds 255 bytes); the std::string forms work on the
// text up to its first NUL, through a 1024-byte buffer. False, with the text
// unchanged, when it cannot be converted or does not fit.
bool toUTF8(unsigned char* text, short capacity);
bool toUTF8(std::string* text);
bool toMacRoman(unsigned char* text, short capacity);
bool toMacRoman(std::string* text);
} // namespace Zantiq::Orvella::Resources::StringEncoding

// Expansion of the Mac Roman typographic characters into plain ASCII.
class CMacRomanHelper {
public:
    // Fills the table if it is empty.
    static void init();
    // Replaces, in place, every byte of the table by its replacement text.
    static void getMacRomanExpanded(std::string& text);

    static std::map<unsigned char, std::string> sMacRomanMap;
};

// Decimal text of value, right-aligned in width characters and padded on the
// left with spaces; a longer number is not cut.
std::wstring i_to_w_with_padding(int value, int width);

// The user locale's decimal separator as one byte ('.' when the locale or its
// separator cannot be had). Asked of the locale once, then cached.
char get_decimal_point();

// The user locale's decimal separator in UTF-8, as the system reports it:
// the numeric locale named by LC_ALL, LC_NUMERIC or LANG. False when there is
// no such locale. An override installed below answers instead.
bool CopyCurrentLocaleDecimalSeparator(std::string& separator);
// Installs a fixed answer for the locale query (null: ask the system again);
// used where the locale has to be pinned, as in tests. Does not clear caches.
void SetLocaleDecimalSeparatorOverride(const char* utf8);
// Forgets the cached narrow and wide separators so that the next use asks the
// locale again.
void ResetDecimalPointCaches();
