// The formatters that edit fields use to show, read and step numbers: the
// interfaces the interface framework calls, the numeric base that reads and
// writes typed data sources of the four numeric types, and the plain number,
// percent and angle formatters.
#pragma once

#include "databinding/data_formatter_locale.h"

#include <locale>
#include <string>

namespace Zantiq::Orvella::DataBinding {
class IDataSource;
}

namespace Zantiq::Orvella::DataBinding {

// The edit field that asks a formatter for its text; implemented by the
// interface framework. Formatters only test it for more specific hosts.
class IFormatHost {
public:
    virtual ~IFormatHost() = default;
};

// Turns the value of a data source into text and text back into the value.
class IDataFormatter {
public:
    virtual ~IDataFormatter() = default;
    virtual std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) = 0;
    virtual void parse(const std::wstring& text, DataBinding::IDataSource* source) = 0;
};

// Decides which characters may be typed into a field.
class IMaskedEditDataFilter {
public:
    virtual ~IMaskedEditDataFilter() = default;
    virtual bool inputFilter(wchar_t c) const = 0;
};

// A number formatter with a range, a step and a number of decimals.
class INumericalMaskDataFormatter : public IMaskedEditDataFilter, public IDataFormatter {
public:
    ~INumericalMaskDataFormatter() override = default;
    virtual void setMax(double value) = 0;
    virtual void setMin(double value) = 0;
    virtual void setStep(double value) = 0;
    virtual void setPrecision(short value) = 0;
    virtual void increment(DataBinding::IDataSource* source) const = 0;
    virtual void decrement(DataBinding::IDataSource* source) const = 0;
};

// The numeric base: range, step and decimals, stepping in the data source's
// units, and typed access to sources of double, float, int (16.16 fixed
// point) and unsigned int values.
class MaskedEditDataFormatter : public INumericalMaskDataFormatter {
public:
    // What a source that is null or of another value type reads as.
    static constexpr double kNoValue = 2.2250738585072014e-308;

    MaskedEditDataFormatter() = default;

    void setMax(double value) override { max = value; }
    void setMin(double value) override { min = value; }
    void setStep(double value) override { step = value; }
    void setPrecision(short value) override { precision = value; }
    // One step up, limited by max only.
    void increment(DataBinding::IDataSource* source) const override;
    // One step down, limited by min only.
    void decrement(DataBinding::IDataSource* source) const override;

    // Writes v to the first of double, float, int (as 16.16) and unsigned int
    // (sign dropped, rounded at 0.0005) that the source is; others unchanged.
    virtual void setDataSourceValue(DataBinding::IDataSource* source, double v) const;
    // Writes a 16.16 value to an int, float or double source.
    virtual void setDataSourceValue(DataBinding::IDataSource* source, int fixed) const;
    // The value of a double, float, int (16.16) or unsigned int source;
    // kNoValue for a null source or one of another value type.
    virtual double getDataSourceValue(const DataBinding::IDataSource* source) const;

protected:
    // v limited to [min, max]; min wins when min exceeds max.
    double clamp(double v) const;

    double max = 0.0;
    double min = 0.0;
    double step = 1.0;
    short precision = 0;
};

// Numbers shown with "." and no grouping; the stored value is the shown one
// times dataScaleFactor (held and shown in Scale's precision), and range and
// step are in shown units. Made for float and double.
template <class Scale> class ScaledDataFormatter : public MaskedEditDataFormatter {
public:
    ScaledDataFormatter();

    bool inputFilter(wchar_t c) const override;
    void increment(DataBinding::IDataSource* source) const override;
    void decrement(DataBinding::IDataSource* source) const override;
    virtual std::locale getLocale() const;
    virtual void setDataScaleFactor(Scale factor) { dataScaleFactor = factor; }
    virtual Scale getDataScaleFactor() const { return dataScaleFactor; }
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;

protected:
    Scale dataScaleFactor = 1;
};

extern template class ScaledDataFormatter<float>;
extern template class ScaledDataFormatter<double>;

// A single-precision scale; the shown number is a float.
class FloatDataFormatter : public ScaledDataFormatter<float> {};

// The same with a double scale and the shown number kept in double.
class DoubleDataFormatter : public ScaledDataFormatter<double> {};

// Whole non-negative numbers: no decimals, only digits may be typed.
class UnsignedIntegerDataFormatter : public FloatDataFormatter {
public:
    UnsignedIntegerDataFormatter();
    bool inputFilter(wchar_t c) const override;
};

// The unit text shown after a number: the localised text of a key in the
// string table's "General" section ("?key?" when the table lacks it).
class UnitCharInterface {
public:
    explicit UnitCharInterface(std::wstring key);
    const std::wstring& getUnitChars() const { return unitChars; }

protected:
    std::wstring unitChars;
};

// A fraction shown as a percentage with the unit text after it.
class PercentDataFormatter : public MaskedEditDataFormatter, public UnitCharInterface {
public:
    explicit PercentDataFormatter(const std::wstring& unitKey);
    bool inputFilter(wchar_t c) const override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

// A factor 1 + p/100 shown as the whole percentage p with the unit text.
class PercentLogDataFormatter : public MaskedEditDataFormatter, public UnitCharInterface {
public:
    explicit PercentLogDataFormatter(const std::wstring& unitKey);
    bool inputFilter(wchar_t c) const override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

// An angle stored in radians, shown in degrees with the unit text.
class DegreeDataFormatter : public MaskedEditDataFormatter, public UnitCharInterface {
public:
    explicit DegreeDataFormatter(const std::wstring& unitKey);
    bool inputFilter(wchar_t c) const override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

} // namespace Zantiq::Orvella::DataBinding
