// Text form of a size value (Platform::Size, width and height) for the
// preference values and data sources: "20" when both components are equal,
// otherwise "x: 300px; y: 200px;" with an unset component (-2147483648) left
// out. Read back, each component takes the length after its label up to the
// next ";", in any unit that Units<int>::toPixels knows; a text without
// labels is one length for both.
#pragma once

#include "platform/prefvalues/qzv_pref_plain.h"
#include "platform/ui/ui_geometry.h"

#include <cstdint>
#include <limits>
#include <string>

namespace Zantiq::Orvella::Platform {

// A component of a size that is not set.
inline constexpr int32_t kUnsetSizeComponent = std::numeric_limits<int32_t>::min();

std::wstring SizeToString(const Size& size);
// Never fails: missing labels give unset components, a blank length the
// unset value, an unreadable one 0.
Size SizeFromString(const std::wstring& text);

} // namespace Zantiq::Orvella::Platform

namespace QzvPref::Detail {

template <>
class ConversionPolicy<Zantiq::Orvella::Platform::Size> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail
