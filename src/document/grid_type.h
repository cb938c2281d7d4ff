// The grid kind as a preference value: its type and its text form.
#pragma once

#include <cstdint>
#include <string>

#include "platform/prefvalues/qzv_pref_policy.h"

// The kinds of grid the grid and grid paper draw; held in one byte.
enum GridType : uint8_t {
    gk_none = 0, // no lines: grid paper paints the background alone
    gk_rectangular = 1,
    gk_vert_lines = 2,
    gk_horiz_lines = 3,
    gk_dots = 4,
};

namespace QzvPref::Detail {

// "gk_rectangular", "gk_vert_lines", "gk_horiz_lines" or "gk_dots"; any kind
// without a name of its own is written as "gk_rectangular". Reading takes
// exactly those four names; any other text is refused with BadConversion, so
// a damaged preference keeps the value its data source had.
template <>
class ConversionPolicy<GridType> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail
