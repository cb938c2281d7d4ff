// Number reading and writing shared by the edit-field formatters: a double
// read from the start of a text and a fixed-notation text of a number, each
// through a wide string stream in a chosen locale.
#pragma once

#include <locale>
#include <sstream>
#include <string>

namespace Zantiq::Orvella::DataBinding {

// The number at the start of the text (leading white space skipped, the
// longest beginning that forms a number read, the rest ignored); 0 when there
// is none. A null locale keeps the global one.
double ReadNumber(const std::wstring& text, const std::locale* locale);

// The value in fixed notation with the given number of decimals. A null
// locale keeps the global one.
std::wstring WriteFixed(double value, short precision, const std::locale* locale);

} // namespace Zantiq::Orvella::DataBinding
