// Text forms of the plain preference values: integers in decimal, reals in the
// six-digit stream form with "." as the decimal point whatever the user's
// locale, booleans as "1" and "0", and strings as themselves.
#pragma once

#include "platform/binding/data_binding_types.h"
#include "platform/strings/kvo_string.h"
#include "platform/prefvalues/qzv_pref_policy.h"

#include <limits>
#include <string>

namespace QzvPref::Detail {

// Whether the text is an optional single leading sign followed by one or
// more decimal digits (a one-character text must be a digit).
bool IsIntegerText(const std::wstring& text);

// Base-10 conversions of a whole text to 64 bits, with errno cleared first;
// BadConversion when the magnitude lies beyond the 64-bit range. The
// unsigned one negates a leading "-" modulo 2 to the 64th.
long long ConvertSigned64(const wchar_t* text);
long long ConvertSigned64(const char* text);
unsigned long long ConvertUnsigned64(const wchar_t* text);
unsigned long long ConvertUnsigned64(const char* text);

// The numeric step of the integer policies' reading: the text converted in
// base 10 (signed or unsigned) and checked against T's range; the text is not
// validated first.
template <typename T, typename S, bool Signed>
class IntegerTextReader {
public:
    static ObjectHolder FromString(const S& text) {
        if constexpr (Signed) {
            const long long v = ConvertSigned64(text.c_str());
            if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
                v > static_cast<long long>(std::numeric_limits<T>::max()))
                throw BadConversion();
            return ObjectHolder(static_cast<T>(v));
        } else {
            const unsigned long long v = ConvertUnsigned64(text.c_str());
            if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max())) throw BadConversion();
            return ObjectHolder(static_cast<T>(v));
        }
    }
};

template <>
class ConversionPolicy<short> : public IConversionPolicy {
public:
    template <typename S, bool Signed>
    using CFromString = IntegerTextReader<short, S, Signed>;

    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<int> : public IConversionPolicy {
public:
    template <typename S, bool Signed>
    using CFromString = IntegerTextReader<int, S, Signed>;

    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<unsigned int> : public IConversionPolicy {
public:
    template <typename S, bool Signed>
    using CFromString = IntegerTextReader<unsigned int, S, Signed>;

    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// The whole 64-bit value.
template <>
class ConversionPolicy<unsigned long> : public IConversionPolicy {
public:
    template <typename S, bool Signed>
    using CFromString = IntegerTextReader<unsigned long, S, Signed>;

    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// Reals: printf's g form at precision 6; reading accepts only the characters
// "0123456789+-dDeE." and raises nothing once they pass.
template <>
class ConversionPolicy<float> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<double> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// "1" and "0"; reading also takes "true" and "false".
template <>
class ConversionPolicy<bool> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<std::wstring> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<Zantiq::Orvella::DataBinding::WString> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// UTF-8 bytes; bytes that are not valid UTF-8 write as the empty text.
template <>
class ConversionPolicy<std::string> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<TKvoStringUTF8> : public ConversionPolicyString<TKvoStringUTF8> {};

} // namespace QzvPref::Detail
