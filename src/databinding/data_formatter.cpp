// The numeric formatters of edit fields: typed reading and writing of data
// sources, clamped parsing, stepping, and the plain number, percent and
// angle texts.
#include "databinding/data_formatter.h"

#include "databinding/data_formatter_text.h"
#include "databinding/typed_data_source.h"
#include "platform/services/app_services.h"
#include "platform/core/float_to_int.h"
#include "platform/strings/string_table.h"
#include "platform/ui/ui_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Zantiq::Orvella::DataBinding {

using DataBinding::IDataSource;
using DataBinding::TypedDataSource;
namespace Math = Platform::Math;

namespace {

// Whether c is one of the characters of the set.
bool InSet(const std::wstring& set, wchar_t c) {
    return set.find(c) != std::wstring::npos;
}

// The value an unsigned source receives: the magnitude rounded at 0.0005 and
// truncated toward zero, wrapped to 32 bits as the processor's 64-bit
// truncation would; NaN and magnitudes beyond 64 bits give 0.
unsigned int ToUnsigned(double v) {
    const double magnitude = std::fabs(v) + 0.0005;
    if (!(magnitude < 9223372036854775808.0)) return 0;
    return static_cast<unsigned int>(static_cast<uint64_t>(static_cast<int64_t>(magnitude)));
}

} // namespace

// ---- text helpers shared by the formatters ----

double ReadNumber(const std::wstring& text, const std::locale* locale) {
    std::wistringstream in(text);
    if (locale) in.imbue(*locale);
    double value = 0.0;
    in >> value;
    return value;
}

std::wstring WriteFixed(double value, short precision, const std::locale* locale) {
    std::wostringstream out;
    if (locale) out.imbue(*locale);
    out.setf(std::ios_base::fixed, std::ios_base::floatfield);
    out.precision(precision);
    out << value;
    return out.str();
}

// ---- MaskedEditDataFormatter ----

double MaskedEditDataFormatter::clamp(double v) const {
    v = std::min(v, max);
    return std::max(v, min);
}

void MaskedEditDataFormatter::increment(IDataSource* source) const {
    const double v = getDataSourceValue(source) + step;
    setDataSourceValue(source, std::min(max, v));
}

void MaskedEditDataFormatter::decrement(IDataSource* source) const {
    const double v = getDataSourceValue(source) - step;
    setDataSourceValue(source, std::max(min, v));
}

void MaskedEditDataFormatter::setDataSourceValue(IDataSource* source, double v) const {
    if (!source) return;
    if (auto* d = dynamic_cast<TypedDataSource<double>*>(source))
        *d = v;
    else if (auto* f = dynamic_cast<TypedDataSource<float>*>(source))
        *f = static_cast<float>(v);
    else if (auto* i = dynamic_cast<TypedDataSource<int>*>(source))
        *i = Math::Double2Fixed(v);
    else if (auto* u = dynamic_cast<TypedDataSource<unsigned int>*>(source))
        *u = ToUnsigned(v);
}

void MaskedEditDataFormatter::setDataSourceValue(IDataSource* source, int fixed) const {
    if (!source) return;
    if (auto* i = dynamic_cast<TypedDataSource<int>*>(source))
        *i = fixed;
    else if (auto* f = dynamic_cast<TypedDataSource<float>*>(source))
        *f = Math::Fixed2Float(fixed);
    else if (auto* d = dynamic_cast<TypedDataSource<double>*>(source))
        *d = Math::Fixed2Double(fixed);
}

double MaskedEditDataFormatter::getDataSourceValue(const IDataSource* source) const {
    if (!source) return kNoValue;
    if (auto* d = dynamic_cast<const TypedDataSource<double>*>(source)) return d->getValue();
    if (auto* f = dynamic_cast<const TypedDataSource<float>*>(source)) return f->getValue();
    if (auto* i = dynamic_cast<const TypedDataSource<int>*>(source))
        return Math::Fixed2Double(i->getValue());
    if (auto* u = dynamic_cast<const TypedDataSource<unsigned int>*>(source)) return u->getValue();
    return kNoValue;
}

// ---- ScaledDataFormatter (FloatDataFormatter, DoubleDataFormatter) ----

namespace {
const std::wstring& SignedNumberChars() {
    static const std::wstring chars = L"-1234567890.,";
    return chars;
}

// A stored value one step up or down in shown units (stored / factor), held
// to the bound, and stored again.
double ScaledStepUp(double stored, double factor, double step, double most) {
    return std::min(most, stored / factor + step) * factor;
}
double ScaledStepDown(double stored, double factor, double step, double least) {
    return std::max(least, stored / factor - step) * factor;
}
} // namespace

template <class Scale> ScaledDataFormatter<Scale>::ScaledDataFormatter() {
    precision = 1;
}

template <class Scale> bool ScaledDataFormatter<Scale>::inputFilter(wchar_t c) const {
    return InSet(SignedNumberChars(), c);
}

template <class Scale> void ScaledDataFormatter<Scale>::increment(IDataSource* source) const {
    setDataSourceValue(source, ScaledStepUp(getDataSourceValue(source), dataScaleFactor, step, max));
}

template <class Scale> void ScaledDataFormatter<Scale>::decrement(IDataSource* source) const {
    setDataSourceValue(source, ScaledStepDown(getDataSourceValue(source), dataScaleFactor, step, min));
}

template <class Scale> std::locale ScaledDataFormatter<Scale>::getLocale() const {
    return CLocaleHelper<wchar_t>::getNoThousandsSepLocaleW();
}

template <class Scale> std::wstring ScaledDataFormatter<Scale>::represent(const IDataSource* source, IFormatHost*) {
    const Scale shown = static_cast<Scale>(getDataSourceValue(source) / double(dataScaleFactor));
    const std::locale locale = getLocale();
    return WriteFixed(shown, precision, &locale);
}

template <class Scale> void ScaledDataFormatter<Scale>::parse(const std::wstring& text, IDataSource* source) {
    const std::locale locale = getLocale();
    const double d = clamp(ReadNumber(text, &locale));
    setDataSourceValue(source, double(dataScaleFactor) * d);
}

template class ScaledDataFormatter<float>;
template class ScaledDataFormatter<double>;

// ---- UnsignedIntegerDataFormatter ----

UnsignedIntegerDataFormatter::UnsignedIntegerDataFormatter() {
    precision = 0;
}

bool UnsignedIntegerDataFormatter::inputFilter(wchar_t c) const {
    static const std::wstring chars = L"1234567890";
    return InSet(chars, c);
}

// ---- UnitCharInterface ----

UnitCharInterface::UnitCharInterface(std::wstring key) {
    Platform::String::Table* table = _AppServices()->stringTable();
    if (table) unitChars = table->getString(L"General", key);
}

// ---- PercentDataFormatter ----

PercentDataFormatter::PercentDataFormatter(const std::wstring& unitKey)
    : UnitCharInterface(unitKey) {}

bool PercentDataFormatter::inputFilter(wchar_t c) const {
    const std::wstring chars = precision > 0 ? L"-1234567890%." : L"-1234567890%";
    return InSet(chars, c);
}

std::wstring PercentDataFormatter::represent(const IDataSource* source, IFormatHost*) {
    const float p = static_cast<float>(getDataSourceValue(source)) * 100.0f;
    return WriteFixed(p, precision, nullptr) + unitChars;
}

void PercentDataFormatter::parse(const std::wstring& text, IDataSource* source) {
    const double d = ReadNumber(text, nullptr);
    // The half-percent rounding term is the single-precision 0.005.
    const double v = (d + double(0.005f)) / 100.0;
    setDataSourceValue(source, clamp(v));
}

// ---- PercentLogDataFormatter ----

PercentLogDataFormatter::PercentLogDataFormatter(const std::wstring& unitKey)
    : UnitCharInterface(unitKey) {}

bool PercentLogDataFormatter::inputFilter(wchar_t c) const {
    static const std::wstring chars = L"-1234567890%";
    return InSet(chars, c);
}

std::wstring PercentLogDataFormatter::represent(const IDataSource* source, IFormatHost*) {
    const float factor = static_cast<float>(getDataSourceValue(source));
    const float percent = (factor - 1.0f) * 100.0f + 0.5f;
    const int32_t n = TruncateToInt32(percent);
    std::wostringstream out;
    out << n;
    return out.str() + unitChars;
}

void PercentLogDataFormatter::parse(const std::wstring& text, IDataSource* source) {
    const double d = ReadNumber(text, nullptr);
    const double v = (d + 0.005) / 100.0 + 1.0;
    setDataSourceValue(source, clamp(v));
}

// ---- DegreeDataFormatter ----

DegreeDataFormatter::DegreeDataFormatter(const std::wstring& unitKey)
    : UnitCharInterface(unitKey) {}

bool DegreeDataFormatter::inputFilter(wchar_t c) const {
    const std::wstring chars =
        std::wstring(precision > 0 ? L"-1234567890." : L"-1234567890") + unitChars;
    return InSet(chars, c);
}

std::wstring DegreeDataFormatter::represent(const IDataSource* source, IFormatHost*) {
    const float a = Math::rad2deg(static_cast<float>(getDataSourceValue(source)));
    return WriteFixed(a, precision, nullptr) + unitChars;
}

void DegreeDataFormatter::parse(const std::wstring& text, IDataSource* source) {
    const double d = ReadNumber(text, nullptr);
    setDataSourceValue(source, clamp(Math::deg2rad(d)));
}

} // namespace Zantiq::Orvella::DataBinding
