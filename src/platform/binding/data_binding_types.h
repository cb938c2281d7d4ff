// Value types of the data-binding framework that the platform layer already
// hands out or converts to text (the XML model's wide attribute lists, the
// preference values of points). The framework itself lives higher up and uses
// these same definitions.
#pragma once

#include <cstdint>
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

// The feedback dab of the brush tracking scratch pad: position, size and
// colour (0RGB).
struct BrushTrackingPoint {
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
    uint32_t color = 0;

    bool operator==(const BrushTrackingPoint&) const = default;
};

// A point of two reals, x then y (composition guides).
struct GoodPoint {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const GoodPoint&) const = default;
};

} // namespace Zantiq::Orvella::DataBinding
