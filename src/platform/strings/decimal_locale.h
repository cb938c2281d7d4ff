// A locale for reading and writing decimal numbers with a full stop whatever
// the user's settings: wide string streams imbued with it parse and print
// "1.5" while everything else follows the global locale.
#pragma once

#include <locale>

// Numeric punctuation that answers a fixed decimal point; the thousands
// separator and grouping are those of the "C" punctuation.
template <typename CharT>
class ForcedDecimalPointPunctuation : public std::numpunct<CharT> {
public:
    explicit ForcedDecimalPointPunctuation(CharT decimalPoint, size_t refs = 0)
        : std::numpunct<CharT>(refs), _decimalPoint(decimalPoint) {}

protected:
    CharT do_decimal_point() const override { return _decimalPoint; }

private:
    CharT _decimalPoint;
};

class CDecimalLocale {
public:
    // The remembered locale, made on the first call from the current global
    // locale with the wide numeric punctuation replaced by one whose decimal
    // point is ".". Main thread only.
    static const std::locale& getLocale();
    // Destroys the remembered locale; a later getLocale makes a new one.
    static void finalize();

private:
    static std::locale* _sLocale;
};
