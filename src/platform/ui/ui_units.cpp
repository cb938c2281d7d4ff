// Lengths with unit suffixes turned into whole pixels.
#include "platform/ui/ui_units.h"

#include "platform/services/app_services.h"
#include "platform/strings/decimal_locale.h"
#include "platform/core/float_to_int.h"
#include "platform/ui/ui_geometry.h"

#include <sstream>

namespace Zantiq::Orvella::Platform {

namespace {

// A length passes through three steps: a suffix search splits the text into unit and number, the
// number is read as a float, and the unit's case scales it to pixels. Monitor, resolution and base
// unit are asked for only in the cases that need them. One truncation towards zero at the end
// makes the result whole, so "12.9px" gives 12.
enum class Unit { Pixels, Centimetres, Millimetres, Inches, BaseUnits, ScreenWidth, ScreenHeight, AppWidth, AppHeight };

struct UnitSuffix {
    const wchar_t* suffix;
    Unit unit;
};

// Tried in this order; the first one found anywhere in the text wins.
constexpr UnitSuffix kSuffixes[] = {
    {L"px", Unit::Pixels},       {L"cm", Unit::Centimetres}, {L"mm", Unit::Millimetres},
    {L"in", Unit::Inches},       {L"u", Unit::BaseUnits},    {L"%w", Unit::ScreenWidth},
    {L"%h", Unit::ScreenHeight}, {L"%aw", Unit::AppWidth},   {L"%ah", Unit::AppHeight},
};

// This value is exact as a float, so a blank pixel length comes out of the final truncation as
// INT32_MIN, the same answer as for an empty text.
constexpr float kUnset = -2147483648.0f;

// The number before the unit: unset when empty or blank, 0 when unreadable.
float ReadNumber(const std::wstring& text) {
    float value = kUnset;
    // A failed stream extraction stores 0, so without this return a blank number would look like a
    // length of zero.
    if (text.find_first_not_of(L" \t\n\r\f\v") == std::wstring::npos) return value;
    std::wistringstream stream(text);
    stream.imbue(CDecimalLocale::getLocale());
    stream >> value;
    return value;
}

double Percent(float number, int32_t extent) { return static_cast<double>(number) * 0.01 * extent; }

} // namespace

int Units<int>::toPixels(const std::wstring& text) {
    if (text.empty()) return INT32_MIN;

    Unit unit = Unit::Pixels;
    std::wstring numberText = text;
    // Table order decides, not position in the text: "4in 2mm" is taken as millimetres, with "4in
    // 2" as the number text. "%aw" does not contain "%w", so the earlier screen entries do not
    // catch the application ones.
    for (const UnitSuffix& s : kSuffixes) {
        const std::size_t at = text.find(s.suffix);
        if (at != std::wstring::npos) {
            unit = s.unit;
            numberText = text.substr(0, at);
            break;
        }
    }

    const float number = ReadNumber(numberText);
    auto* services = _AppServices();
    Rect area;
    double value = number;
    switch (unit) {
    case Unit::Pixels:
        break;
    case Unit::Millimetres:
        value = static_cast<float>(number * 0.0393700787 * services->getDPI(0));
        break;
    case Unit::Centimetres:
        // Rounding to float absorbs tiny shortfalls before the truncation: 2.54 cm at 72 DPI comes
        // to about 71.999999, which becomes 72; without the cast the result would be 71.
        value = static_cast<float>(number * 0.393700787 * services->getDPI(0));
        break;
    case Unit::Inches:
        value = number * services->getDPI(0);
        break;
    case Unit::BaseUnits:
        value = number * services->getBaseUnit();
        break;
    case Unit::ScreenWidth:
        area.getScreenRect();
        value = Percent(number, area.width);
        break;
    case Unit::ScreenHeight:
        area.getScreenRect();
        value = Percent(number, area.height);
        break;
    case Unit::AppWidth:
        area.getApplicationRect();
        value = Percent(number, area.width);
        break;
    case Unit::AppHeight:
        area.getApplicationRect();
        value = Percent(number, area.height);
        break;
    }
    // NaN and values beyond 32 bits give -2147483648, as the x86 truncation does.
    return TruncateToInt32(value);
}

} // namespace Zantiq::Orvella::Platform
