// The one exception of the typed preference framework: reading a text that is
// not a valid form of the requested type raises it. It carries nothing.
#pragma once

#include <exception>

namespace QzvPref::Detail {

class BadConversion : public std::exception {
public:
    const char* what() const noexcept override { return "bad conversion"; }
};

} // namespace QzvPref::Detail
