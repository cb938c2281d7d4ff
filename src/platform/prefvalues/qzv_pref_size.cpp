#include "platform/prefvalues/qzv_pref_size.h"

#include "platform/ui/ui_units.h"

namespace Zantiq::Orvella::Platform {
namespace {

// The length written after a label, up to the first ";" after it.
int32_t componentAfter(const std::wstring& text, std::size_t label) {
    const std::size_t from = label + 2;
    const std::size_t end = text.find(L';', from);
    return Units<int>::toPixels(text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
}

} // namespace

std::wstring SizeToString(const Size& size) {
    if (size.width == size.height) return std::to_wstring(size.width);
    std::wstring text;
    if (size.width != kUnsetSizeComponent) text += L"x: " + std::to_wstring(size.width) + L"px; ";
    if (size.height != kUnsetSizeComponent) text += L"y: " + std::to_wstring(size.height) + L"px;";
    return text;
}

Size SizeFromString(const std::wstring& text) {
    if (text.empty()) return {kUnsetSizeComponent, kUnsetSizeComponent};
    const std::size_t x = text.find(L"x:");
    const std::size_t y = text.find(L"y:");
    if (x == std::wstring::npos && y == std::wstring::npos) {
        const int32_t both = Units<int>::toPixels(text);
        return {both, both};
    }
    return {x == std::wstring::npos ? kUnsetSizeComponent : componentAfter(text, x),
            y == std::wstring::npos ? kUnsetSizeComponent : componentAfter(text, y)};
}

} // namespace Zantiq::Orvella::Platform

namespace QzvPref::Detail {

using Zantiq::Orvella::Platform::Size;

std::wstring ConversionPolicy<Size>::ToString(const ObjectHolder& holder) const {
    return Zantiq::Orvella::Platform::SizeToString(holder.Get<Size>());
}
ObjectHolder ConversionPolicy<Size>::FromString(const std::wstring& text) const {
    return ObjectHolder(Zantiq::Orvella::Platform::SizeFromString(text));
}
IConversionPolicy* ConversionPolicy<Size>::Clone() const { return new ConversionPolicy<Size>(); }

} // namespace QzvPref::Detail
