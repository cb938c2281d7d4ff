// The text of a length-prefixed (Pascal) string as a std::string.
#pragma once

#include <string>

namespace Zantiq::Orvella::Script {

// p[0] is the length, the bytes follow.
inline std::string fromPascal(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

} // namespace Zantiq::Orvella::Script
