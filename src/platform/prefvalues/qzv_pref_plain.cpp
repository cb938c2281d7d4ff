// Text forms of the plain preference values: integers, reals, booleans and
// the string types.
#include "platform/prefvalues/qzv_pref_plain.h"

#include "platform/strings/decimal_locale.h"
#include "platform/strings/string_conversions.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <locale>
#include <sstream>

namespace QzvPref::Detail {

namespace {

using Zantiq::Orvella::DataBinding::WString;

// Integers are formatted into a buffer that every value fits.
constexpr std::size_t kIntegerBufferSize = 128;

template <typename... Args>
std::wstring FormatInteger(const wchar_t* format, Args... args) {
    wchar_t buffer[kIntegerBufferSize] = {};
    std::swprintf(buffer, kIntegerBufferSize, format, args...);
    return std::wstring(buffer);
}

// The global locale with "." forced as the wide decimal point; made per call
// so that the conversions stay usable from any thread.
std::locale ForcedDecimalLocale() {
    return std::locale(std::locale(), new ForcedDecimalPointPunctuation<wchar_t>(L'.'));
}

std::wstring FormatReal(double value) {
    std::wostringstream stream;
    stream.imbue(ForcedDecimalLocale());
    stream << value;
    return stream.str();
}

// Empty text, or a character outside the real-number set, is rejected;
// anything else reads as the standard extraction makes it (0 when it reads
// nothing).
template <typename T>
T ReadReal(const std::wstring& text) {
    if (text.empty() || text.find_first_not_of(L"0123456789+-dDeE.") != std::wstring::npos)
        throw BadConversion();
    T value = 0;
    std::wistringstream stream(text);
    stream.imbue(ForcedDecimalLocale());
    stream >> value;
    return value;
}

template <typename T>
ObjectHolder ReadInteger(const std::wstring& text) {
    if (!IsIntegerText(text)) throw BadConversion();
    return IntegerTextReader<T, std::wstring, std::numeric_limits<T>::is_signed>::FromString(text);
}

} // namespace

bool IsIntegerText(const std::wstring& text) {
    if (text.empty()) return false;
    if (text.size() == 1) return text[0] >= L'0' && text[0] <= L'9';
    if (text.find_first_not_of(L"0123456789+-") != std::wstring::npos) return false;
    const std::size_t lastSign = text.find_last_of(L"+-");
    return lastSign == std::wstring::npos || lastSign == 0;
}

long long ConvertSigned64(const wchar_t* text) {
    errno = 0;
    const long long v = std::wcstoll(text, nullptr, 10);
    if (errno == ERANGE) throw BadConversion();
    return v;
}

long long ConvertSigned64(const char* text) {
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE) throw BadConversion();
    return v;
}

unsigned long long ConvertUnsigned64(const wchar_t* text) {
    errno = 0;
    const unsigned long long v = std::wcstoull(text, nullptr, 10);
    if (errno == ERANGE) throw BadConversion();
    return v;
}

unsigned long long ConvertUnsigned64(const char* text) {
    errno = 0;
    const unsigned long long v = std::strtoull(text, nullptr, 10);
    if (errno == ERANGE) throw BadConversion();
    return v;
}

// short

std::wstring ConversionPolicy<short>::ToString(const ObjectHolder& holder) const {
    return FormatInteger(L"%d", static_cast<int>(holder.Get<short>()));
}
ObjectHolder ConversionPolicy<short>::FromString(const std::wstring& text) const {
    return ReadInteger<short>(text);
}
IConversionPolicy* ConversionPolicy<short>::Clone() const { return new ConversionPolicy<short>(); }

// int

std::wstring ConversionPolicy<int>::ToString(const ObjectHolder& holder) const {
    return FormatInteger(L"%d", holder.Get<int>());
}
ObjectHolder ConversionPolicy<int>::FromString(const std::wstring& text) const {
    return ReadInteger<int>(text);
}
IConversionPolicy* ConversionPolicy<int>::Clone() const { return new ConversionPolicy<int>(); }

// unsigned int

std::wstring ConversionPolicy<unsigned int>::ToString(const ObjectHolder& holder) const {
    return FormatInteger(L"%u", holder.Get<unsigned int>());
}
ObjectHolder ConversionPolicy<unsigned int>::FromString(const std::wstring& text) const {
    return ReadInteger<unsigned int>(text);
}
IConversionPolicy* ConversionPolicy<unsigned int>::Clone() const {
    return new ConversionPolicy<unsigned int>();
}

// unsigned long

std::wstring ConversionPolicy<unsigned long>::ToString(const ObjectHolder& holder) const {
    return FormatInteger(L"%lu", holder.Get<unsigned long>());
}
ObjectHolder ConversionPolicy<unsigned long>::FromString(const std::wstring& text) const {
    return ReadInteger<unsigned long>(text);
}
IConversionPolicy* ConversionPolicy<unsigned long>::Clone() const {
    return new ConversionPolicy<unsigned long>();
}

// float and double (a float is widened first, so both keep six digits)

std::wstring ConversionPolicy<float>::ToString(const ObjectHolder& holder) const {
    return FormatReal(static_cast<double>(holder.Get<float>()));
}
ObjectHolder ConversionPolicy<float>::FromString(const std::wstring& text) const {
    return ObjectHolder(ReadReal<float>(text));
}
IConversionPolicy* ConversionPolicy<float>::Clone() const { return new ConversionPolicy<float>(); }

std::wstring ConversionPolicy<double>::ToString(const ObjectHolder& holder) const {
    return FormatReal(holder.Get<double>());
}
ObjectHolder ConversionPolicy<double>::FromString(const std::wstring& text) const {
    return ObjectHolder(ReadReal<double>(text));
}
IConversionPolicy* ConversionPolicy<double>::Clone() const { return new ConversionPolicy<double>(); }

// bool

std::wstring ConversionPolicy<bool>::ToString(const ObjectHolder& holder) const {
    return holder.Get<bool>() ? L"1" : L"0";
}
ObjectHolder ConversionPolicy<bool>::FromString(const std::wstring& text) const {
    if (text == L"1" || text == L"true") return ObjectHolder(true);
    if (text == L"0" || text == L"false") return ObjectHolder(false);
    throw BadConversion();
}
IConversionPolicy* ConversionPolicy<bool>::Clone() const { return new ConversionPolicy<bool>(); }

// Strings

std::wstring ConversionPolicy<std::wstring>::ToString(const ObjectHolder& holder) const {
    return holder.Get<std::wstring>();
}
ObjectHolder ConversionPolicy<std::wstring>::FromString(const std::wstring& text) const {
    return ObjectHolder(text);
}
IConversionPolicy* ConversionPolicy<std::wstring>::Clone() const {
    return new ConversionPolicy<std::wstring>();
}

std::wstring ConversionPolicy<WString>::ToString(const ObjectHolder& holder) const {
    return holder.Get<WString>();
}
ObjectHolder ConversionPolicy<WString>::FromString(const std::wstring& text) const {
    return ObjectHolder(WString(text));
}
IConversionPolicy* ConversionPolicy<WString>::Clone() const { return new ConversionPolicy<WString>(); }

std::wstring ConversionPolicy<std::string>::ToString(const ObjectHolder& holder) const {
    return utf8_to_w(holder.Get<std::string>());
}
ObjectHolder ConversionPolicy<std::string>::FromString(const std::wstring& text) const {
    return ObjectHolder(w_to_utf8(text));
}
IConversionPolicy* ConversionPolicy<std::string>::Clone() const {
    return new ConversionPolicy<std::string>();
}

} // namespace QzvPref::Detail
