// The logarithmic-scale formatters: the scale mappings and the text work
// they share, reading numbers written with either decimal convention.
#include "databinding/log_formatter.h"

#include "databinding/data_formatter_text.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::DataBinding {

using DataBinding::IDataSource;

namespace {

// The natural logarithm for positive x, 0 otherwise (NaN included).
float LogMapping(float x) {
    return x > 0.0f ? static_cast<float>(std::log(double(x))) : 0.0f;
}

float ExpMapping(float y) {
    return static_cast<float>(std::exp(double(y)));
}

// The text with every occurrence of the character removed.
std::wstring Without(std::wstring text, wchar_t c) {
    std::erase(text, c);
    return text;
}

} // namespace

// ---- MonotonicDataFormatter ----

bool MonotonicDataFormatter::inputFilter(wchar_t c) const {
    return getMask().find(c) != std::wstring::npos;
}

std::wstring MonotonicDataFormatter::getMask() const {
    static const std::wstring mask = L"-1234567890.,";
    return mask;
}

std::wstring MonotonicDataFormatter::represent(const IDataSource* source, IFormatHost*) {
    const double v = getDataSourceValue(source);
    const std::locale locale = CLocaleHelper<wchar_t>::getUserLocale();
    const float x = inverse_mapping(static_cast<float>(v));
    return WriteFixed(x, precision, &locale);
}

void MonotonicDataFormatter::parse(const std::wstring& text, IDataSource* source) {
    // Read once with "." as the decimal point (any "," then taken for a
    // group separator and dropped) and once with ","; the larger magnitude
    // wins, the "." reading on a tie.
    const bool hasPoint = text.find(L'.') != std::wstring::npos;
    const bool hasComma = text.find(L',') != std::wstring::npos;
    const std::locale pointLocale = CLocaleHelper<wchar_t>::getLocale(L'.');
    const double d1 = ReadNumber(hasPoint ? Without(text, L',') : text, &pointLocale);
    const std::locale commaLocale = CLocaleHelper<wchar_t>::getLocale(L',');
    const double d2 = ReadNumber(hasComma ? Without(text, L'.') : text, &commaLocale);
    const double x = std::fabs(d2) > std::fabs(d1) ? d2 : d1;
    double y = mapping(static_cast<float>(x));
    y = std::min(y, max);
    y = std::max(y, min);
    setDataSourceValue(source, y);
}

// ---- LogDataFormatter ----

std::wstring LogDataFormatter::getMask() const {
    static const std::wstring mask = L"1234567890.,";
    return mask;
}

float LogDataFormatter::mapping(float x) const {
    return LogMapping(x);
}

float LogDataFormatter::inverse_mapping(float y) const {
    return ExpMapping(y);
}

// ---- ZeroLogDataFormatter ----

std::wstring ZeroLogDataFormatter::getMask() const {
    static const std::wstring mask = L"1234567890.,";
    return mask;
}

float ZeroLogDataFormatter::mapping(float x) const {
    // Below the knee: the straight line from 0 to the knee's value.
    if (x < k) return mapping(k) * (x / k);
    return LogMapping(x);
}

float ZeroLogDataFormatter::inverse_mapping(float y) const {
    if (y < mapping(k)) return (y / mapping(k)) * k;
    return ExpMapping(y);
}

// ---- PercentScaleDataFormatter ----

PercentScaleDataFormatter::PercentScaleDataFormatter(const std::wstring& unitKey)
    : UnitCharInterface(unitKey) {}

std::wstring PercentScaleDataFormatter::getMask() const {
    static const std::wstring mask = L"1234567890.,%";
    return mask;
}

std::wstring PercentScaleDataFormatter::represent(const IDataSource* source, IFormatHost* host) {
    return MonotonicDataFormatter::represent(source, host) + unitChars;
}

float PercentScaleDataFormatter::mapping(float x) const {
    return LogMapping(x);
}

float PercentScaleDataFormatter::inverse_mapping(float y) const {
    return ExpMapping(y);
}

} // namespace Zantiq::Orvella::DataBinding
