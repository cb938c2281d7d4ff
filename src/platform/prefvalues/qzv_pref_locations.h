// Text form of the file-dialog locations map (string keys to string values):
// every entry as "<" key length ">" key "<" value length ">" value, in key
// order, lengths counting wide characters.
#pragma once

#include "platform/strings/kvo_string.h"
#include "platform/prefvalues/qzv_pref_plain.h"

#include <map>
#include <string>

namespace QzvPref::Detail {

template <>
class ConversionPolicy<std::map<TKvoStringUTF8, TKvoStringUTF8>> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    // BadConversion for a missing "<" or ">" where a length is due, a length
    // that is not an unsigned number, or a key without its value.
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;

    // Reads one "<digits>" length part off the front of text.
    unsigned long EatSize(std::wstring& text) const;

private:
    ConversionPolicy<TKvoStringUTF8> mKeyPolicy;
    ConversionPolicy<TKvoStringUTF8> mValuePolicy;
    ConversionPolicy<unsigned long> mLengthPolicy;
};

} // namespace QzvPref::Detail
