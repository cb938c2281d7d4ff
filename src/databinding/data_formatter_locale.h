// The locales that edit-field formatters imbue into their string streams: one
// with "." and no digit grouping, one with the user's decimal separator, and
// one with a chosen decimal point. The user's separator comes from a
// replaceable source so that the shell (or a test) can say what it is.
#pragma once

#include "platform/core/registered.h"
#include "platform/strings/decimal_locale.h"

#include <locale>
#include <string>

namespace Zantiq::Orvella::DataBinding {

// Where the user's current number format comes from; the default reads the
// system's setting, a test registers its own.
class IUserNumberFormat {
public:
    virtual ~IUserNumberFormat() = default;
    // The user's decimal separator as text (normally one character; empty
    // when the system gives none).
    virtual std::wstring decimalSeparator();
};
using UserNumberFormatSlot = Registered<IUserNumberFormat>;
// The registered source or the system's; never null.
inline IUserNumberFormat* UserNumberFormat() { return &UserNumberFormatSlot::get(); }

} // namespace Zantiq::Orvella::DataBinding

// Punctuation of the "C" locale (decimal point ".", no grouping) made as a
// facet of its own, so that a locale built with it writes and reads numbers
// without digit grouping whatever the global locale's numbers look like.
template <typename CharT> class ForcedNoThousandsPunctuation : public std::numpunct<CharT> {
public:
    explicit ForcedNoThousandsPunctuation(size_t refs = 0) : std::numpunct<CharT>(refs) {}
};

// Punctuation whose decimal point is the user's current decimal separator,
// read from the system when the facet is made; no grouping.
template <typename CharT> class LocalePunctuation;

template <> class LocalePunctuation<wchar_t> : public std::numpunct<wchar_t> {
public:
    // Takes the first character of the user's separator (the 0 character
    // when it is empty).
    explicit LocalePunctuation(size_t refs = 0);

protected:
    wchar_t do_decimal_point() const override { return decimalPoint; }

private:
    wchar_t decimalPoint;
};

// Makers of the locales the formatters use; each returns a copy of the
// global locale whose wide numeric punctuation is replaced by a new facet
// that the locale owns.
template <typename CharT> class CLocaleHelper;

template <> class CLocaleHelper<wchar_t> {
public:
    // Decimal point ".", no grouping.
    static std::locale getNoThousandsSepLocaleW();
    // The user's decimal separator, read afresh on every call; no grouping.
    static std::locale getUserLocale();
    // The given decimal point, no grouping.
    static std::locale getLocale(wchar_t decimalPoint);
};
