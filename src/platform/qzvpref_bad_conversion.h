// The exception a conversion from text raises when it rejects the text. The
// preferences library converts values with it; data sources pass it on from
// fromString.
#pragma once

#include <exception>

namespace QzvPref::Detail {

class BadConversion : public std::exception {
public:
    const char* what() const noexcept override { return "bad conversion"; }
};

} // namespace QzvPref::Detail
