// Value types of the data-binding framework that the platform layer already
// hands out (the XML model's wide attribute lists). The framework itself lives
// higher up and uses these same definitions.
#pragma once

#include <string>

namespace Zantiq::Orvella::DataBinding {

// A wide string the binding framework can name as its own type; it adds
// nothing to the standard wide string.
class WString : public std::wstring {
public:
    WString() = default;
    WString(const std::wstring& text) : std::wstring(text) {}
    WString(std::wstring&& text) : std::wstring(std::move(text)) {}
    WString(const wchar_t* text) : std::wstring(text) {}
};

} // namespace Zantiq::Orvella::DataBinding
