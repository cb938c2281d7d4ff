// Text operations on file-system paths shared by the Linux file code.
#pragma once

#include <string>

namespace Zantiq::Orvella::Platform::Linux {

// The path without trailing "/" (a path of separators only stays "/").
inline std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace Zantiq::Orvella::Platform::Linux
