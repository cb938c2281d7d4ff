/*
 * Converts a GridType held in an ObjectHolder to its preference text and back. The enumerator's
 * own spelling is the stored form, so changing a string here makes FromString refuse preferences
 * written with the old one.
 */
#include "document/grid_type.h"

#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "platform/prefvalues/qzv_pref_holder.h"

namespace QzvPref::Detail {

std::wstring ConversionPolicy<GridType>::ToString(const ObjectHolder& holder) const {
    switch (holder.Get<GridType>()) {
    case gk_vert_lines:
        return L"gk_vert_lines";
    case gk_horiz_lines:
        return L"gk_horiz_lines";
    case gk_dots:
        return L"gk_dots";
    default:
        return L"gk_rectangular";
    }
}

// The comparison is exact, so a difference in case or a trailing space ends in BadConversion too.
ObjectHolder ConversionPolicy<GridType>::FromString(const std::wstring& text) const {
    if (text == L"gk_rectangular") return ObjectHolder(gk_rectangular);
    if (text == L"gk_vert_lines") return ObjectHolder(gk_vert_lines);
    if (text == L"gk_horiz_lines") return ObjectHolder(gk_horiz_lines);
    if (text == L"gk_dots") return ObjectHolder(gk_dots);
    throw BadConversion();
}

IConversionPolicy* ConversionPolicy<GridType>::Clone() const { return new ConversionPolicy<GridType>(); }

} // namespace QzvPref::Detail
