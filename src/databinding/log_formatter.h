// Formatters for values kept on a logarithmic scale: the data source holds
// mapping(x) while the edit field shows and accepts x. Text is read with
// either "." or "," as the decimal separator.
#pragma once

#include "databinding/data_formatter.h"

namespace Zantiq::Orvella::DataBinding {

// Shows inverse_mapping of the stored value in the user's number format and
// stores the clamped mapping of the number read. Range and step are on the
// stored (mapped) scale.
class MonotonicDataFormatter : public MaskedEditDataFormatter {
public:
    bool inputFilter(wchar_t c) const override;
    // The characters that may be typed.
    virtual std::wstring getMask() const;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
    virtual float mapping(float x) const = 0;
    virtual float inverse_mapping(float y) const = 0;
};

// The natural logarithm; 0 for values that are not positive.
class LogDataFormatter : public MonotonicDataFormatter {
public:
    std::wstring getMask() const override;
    float mapping(float x) const override;
    float inverse_mapping(float y) const override;
};

// Linear from 0 up to the knee k and logarithmic above it, so that 0 maps to
// 0 and the scale is continuous at k.
class ZeroLogDataFormatter : public MonotonicDataFormatter {
public:
    explicit ZeroLogDataFormatter(float knee) : k(knee) {}
    std::wstring getMask() const override;
    float mapping(float x) const override;
    float inverse_mapping(float y) const override;
    // The stored value at the knee.
    float ky() const { return mapping(k); }

protected:
    float k;
};

// The logarithmic formatter with a unit text after the number.
class PercentScaleDataFormatter : public MonotonicDataFormatter, public UnitCharInterface {
public:
    explicit PercentScaleDataFormatter(const std::wstring& unitKey);
    std::wstring getMask() const override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    float mapping(float x) const override;
    float inverse_mapping(float y) const override;
};

} // namespace Zantiq::Orvella::DataBinding
