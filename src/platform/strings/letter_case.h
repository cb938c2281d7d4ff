// Wide text lowered and compared letter by letter through the C library's
// towlower, for names of files, folders and libraries whose case the user
// may change.
#pragma once

#include <algorithm>
#include <cwctype>
#include <string>

namespace Zantiq::Orvella::Platform {

inline std::wstring LowerCaseText(std::wstring text) {
    for (wchar_t& c : text) c = wchar_t(std::towlower(wint_t(c)));
    return text;
}

inline bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
           });
}

} // namespace Zantiq::Orvella::Platform
