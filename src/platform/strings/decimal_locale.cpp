// The process-wide decimal-number locale, made on first use and released at
// shut-down.
#include "platform/strings/decimal_locale.h"

std::locale* CDecimalLocale::_sLocale = nullptr;

const std::locale& CDecimalLocale::getLocale() {
    if (_sLocale == nullptr)
        _sLocale = new std::locale(std::locale(), new ForcedDecimalPointPunctuation<wchar_t>(L'.'));
    return *_sLocale;
}

void CDecimalLocale::finalize() {
    delete _sLocale;
    _sLocale = nullptr;
}
