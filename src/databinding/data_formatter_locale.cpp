// The formatter locales and the system's answer for the user's decimal
// separator (the numeric category of the user's locale settings).
#include "databinding/data_formatter_locale.h"

#include "platform/strings/string_conversions.h"
#include "platform/strings/user_locale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace Zantiq::Orvella::DataBinding {

namespace {

// The separator text in the locale's own encoding turned into wide
// characters; what cannot be converted becomes "?".
std::wstring DecodeSeparator(const std::string& bytes, bool utf8) {
    if (utf8) {
        const std::wstring wide = utf8_to_w(bytes);
        if (!wide.empty() || bytes.empty()) return wide;
    }
    std::wstring wide;
    for (const char c : bytes)
        wide += static_cast<unsigned char>(c) < 0x80 ? wchar_t(c) : L'?';
    return wide;
}

} // namespace

// The user's setting as the environment gives it (LC_ALL, LC_NUMERIC, LANG),
// read without touching the process's own C locale (that locale is opened
// once per setting). When it is not installed, the C library's current
// numeric convention answers.
std::wstring IUserNumberFormat::decimalSeparator() {
    const locale_t user = Platform::UserLocale(LC_NUMERIC_MASK | LC_CTYPE_MASK);
    if (user == locale_t(0)) {
        const lconv* conv = std::localeconv();
        return DecodeSeparator(conv && conv->decimal_point ? conv->decimal_point : "", false);
    }
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    const char* codeset = ::nl_langinfo_l(CODESET, user);
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0);
    return DecodeSeparator(radix ? radix : "", utf8);
}

} // namespace Zantiq::Orvella::DataBinding

LocalePunctuation<wchar_t>::LocalePunctuation(size_t refs)
    : std::numpunct<wchar_t>(refs), decimalPoint(L'\0') {
    const std::wstring separator =
        Zantiq::Orvella::DataBinding::UserNumberFormat()->decimalSeparator();
    if (!separator.empty()) decimalPoint = separator.front();
}

std::locale CLocaleHelper<wchar_t>::getNoThousandsSepLocaleW() {
    return std::locale(std::locale(), new ForcedNoThousandsPunctuation<wchar_t>());
}

std::locale CLocaleHelper<wchar_t>::getUserLocale() {
    return std::locale(std::locale(), new LocalePunctuation<wchar_t>());
}

std::locale CLocaleHelper<wchar_t>::getLocale(wchar_t decimalPoint) {
    return std::locale(std::locale(), new ForcedDecimalPointPunctuation<wchar_t>(decimalPoint));
}
