// The user's locale as the environment names it (LC_ALL, the category's own
// variable, LANG), independent of the process's setlocale state, for the
// conversions that follow the user's numeric conventions.
#pragma once

#include <locale.h>

namespace Zantiq::Orvella::Platform {

// The locale of the categories in the mask (LC_NUMERIC_MASK, LC_CTYPE_MASK or
// both) for the current environment; locale_t(0) when the named locale is not
// installed. Opening a locale reads its files, and converters ask for every
// number, so each distinct setting is opened once and kept for the life of
// the process; the answer is never freed by the caller. Thread-safe.
locale_t UserLocale(int categoryMask);

} // namespace Zantiq::Orvella::Platform
