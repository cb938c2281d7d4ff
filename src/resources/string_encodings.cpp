// Conversions between length-prefixed system-encoding strings, UTF-8 and wide
// strings, the Mac Roman expansion table and the locale's decimal point.
#include "resources/string_encodings.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/text_encoding.h"
#include "platform/strings/user_locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

std::map<unsigned char, std::string> CMacRomanHelper::sMacRomanMap;

namespace {

char g_cachedDecimalPoint = 0;
bool g_separatorOverridden = false;
std::string g_separatorOverride;

constexpr size_t kBufferSize = 1024;

// Re-encodes bytes between the system encoding and UTF-8; false when they
// cannot be converted.
bool systemToUTF8(const std::string& in, std::string& out) {
    std::u16string units;
    return KvoSystemToUTF16(in.data(), in.size(), units) &&
           KvoUTF16ToUTF8(units.data(), units.size(), out);
}

bool utf8ToSystem(const std::string& in, std::string& out) {
    std::u16string units;
    return KvoUTF8ToUTF16(in.data(), in.size(), units) &&
           KvoUTF16ToSystem(units.data(), units.size(), out);
}

// In-place conversion of a length-prefixed string of the given capacity.
bool convertPString(unsigned char* text, short capacity,
                    bool (*convert)(const std::string&, std::string&)) {
    if (!text || capacity < 1) return false;
    const std::string in(reinterpret_cast<const char*>(text + 1), text[0]);
    std::string out;
    if (!convert(in, out) || out.size() > 255 || out.size() + 1 > size_t(capacity)) return false;
    text[0] = (unsigned char)out.size();
    std::memcpy(text + 1, out.data(), out.size());
    return true;
}

// In-place conversion of the text of a std::string up to its first NUL,
// through a buffer of 1024 bytes (the result with its NUL must fit).
bool convertCString(std::string* text, bool (*convert)(const std::string&, std::string&)) {
    if (!text) return false;
    const std::string in(text->c_str());
    std::string out;
    if (!convert(in, out) || out.size() + 1 > kBufferSize) return false;
    *text = out;
    return true;
}

} // namespace

std::string p2string(const unsigned char* pstr) {
    if (!pstr) return {};
    return TKvoStringUTF8(pstr).GetUTF8();
}

std::wstring p2wstring(const unsigned char* pstr) {
    if (!pstr) return {};
    return std::wstring(TKvoStringUTF8(pstr));
}

bool w2pstrcpy(unsigned char* out, const wchar_t* text) {
    if (!out) return false;
    unsigned char buffer[256];
    if (!TKvoStringUTF8(std::wstring(text ? text : L"")).ToPPtr(buffer)) return false;
    std::memcpy(out, buffer, size_t(buffer[0]) + 1);
    return true;
}

namespace Zantiq::Orvella::Resources::StringEncoding {

bool toUTF8(unsigned char* text, short capacity) {
    return convertPString(text, capacity, systemToUTF8);
}

bool toUTF8(std::string* text) {
    return convertCString(text, systemToUTF8);
}

bool toMacRoman(unsigned char* text, short capacity) {
    return convertPString(text, capacity, utf8ToSystem);
}

bool toMacRoman(std::string* text) {
    return convertCString(text, utf8ToSystem);
}

} // namespace Zantiq::Orvella::Resources::StringEncoding

void CMacRomanHelper::init() {
    if (!sMacRomanMap.empty()) return;
    sMacRomanMap = {
        {0x0D, "\n"},  {0xA8, "(R)"}, {0xA9, "(C)"}, {0xAA, "(TM)"},
        {0xC9, "..."}, {0xD2, "\""},  {0xD3, "\""},
    };
}

void CMacRomanHelper::getMacRomanExpanded(std::string& text) {
    init();
    for (const auto& [byte, replacement] : sMacRomanMap) {
        const char c = char(byte);
        // Searching on from the start of each inserted replacement.
        for (size_t at = text.find(c); at != std::string::npos; at = text.find(c, at))
            text.replace(at, 1, replacement);
    }
}

std::wstring i_to_w_with_padding(int value, int width) {
    std::wstring digits = std::to_wstring(value);
    if (width > 0 && digits.size() < size_t(width))
        digits.insert(0, size_t(width) - digits.size(), L' ');
    return digits;
}

bool CopyCurrentLocaleDecimalSeparator(std::string& separator) {
    if (g_separatorOverridden) {
        separator = g_separatorOverride;
        return true;
    }
    // The user's numeric locale as the environment names it, independent of
    // the process's own setlocale state (opened once per setting).
    const locale_t user = Zantiq::Orvella::Platform::UserLocale(LC_NUMERIC_MASK);
    if (!user) return false;
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    separator = radix ? radix : "";
    return true;
}

void SetLocaleDecimalSeparatorOverride(const char* utf8) {
    g_separatorOverridden = utf8 != nullptr;
    g_separatorOverride = utf8 ? utf8 : "";
}

char get_decimal_point() {
    if (g_cachedDecimalPoint == 0) {
        g_cachedDecimalPoint = '.';
        std::string separator;
        if (CopyCurrentLocaleDecimalSeparator(separator) && !separator.empty())
            g_cachedDecimalPoint = separator[0];
    }
    return g_cachedDecimalPoint;
}

// The wide cache lives with the routine that uses it (pstrings.cpp).
void ResetWideDecimalSeparatorCache();

void ResetDecimalPointCaches() {
    g_cachedDecimalPoint = 0;
    ResetWideDecimalSeparatorCache();
}
