// Text forms of the compound preference values: the user-interface rectangle
// as labelled members, the brush tracking and composition points as blank-
// separated numbers, and lists of wide strings as length-prefixed items.
#pragma once

#include "platform/binding/data_binding_types.h"
#include "platform/prefvalues/qzv_pref_plain.h"
#include "platform/ui/ui_geometry.h"

#include <string>
#include <vector>

namespace QzvPref::Detail {

// "x: 10; y: 20; width: 300; height:400;". Reading looks each label up from
// the start of the text, takes its value up to the next ";" in any length unit
// and never throws; missing members read as x 0, y 0, width and height
// -2147483648.
template <>
class ConversionPolicy<Zantiq::Orvella::Platform::Rect> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// "x y size color": reals in the six-digit stream form, then the integer.
// Reading stops at the first member it cannot read (that one and the rest 0).
template <>
class ConversionPolicy<Zantiq::Orvella::DataBinding::BrushTrackingPoint> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// "x y", read like the brush tracking point.
template <>
class ConversionPolicy<Zantiq::Orvella::DataBinding::GoodPoint> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// Each string as "<" length ">" characters, nothing between them: 'ab', ''
// and 'x>y' give "<2>ab<0><3>x>y". A text that is not such a sequence throws
// BadConversion.
template <>
class ConversionPolicy<std::vector<Zantiq::Orvella::DataBinding::WString>> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;

private:
    ConversionPolicy<Zantiq::Orvella::DataBinding::WString> mElementPolicy;
    ConversionPolicy<unsigned long> mLengthPolicy;
};

} // namespace QzvPref::Detail
