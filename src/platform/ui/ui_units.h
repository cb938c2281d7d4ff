// Lengths of the user-interface layer written with a unit suffix ("12px",
// "2.54cm", "50%w", "3u") turned into whole pixels, using the main monitor's
// resolution and the application's base unit.
#pragma once

#include <string>

namespace Zantiq::Orvella::Platform {

template <typename T>
class Units;

template <>
class Units<int> {
public:
    // Whole pixels for a length text: the first of the suffixes px, cm, mm,
    // in, u, %w, %h, %aw, %ah found anywhere in the text selects the unit
    // (pixels when none) and the text before it is the number, read with "."
    // as the decimal point. An empty or blank number gives -2147483648, an
    // unreadable one 0; results beyond 32 bits give -2147483648. Never throws.
    static int toPixels(const std::wstring& text);
};

} // namespace Zantiq::Orvella::Platform
