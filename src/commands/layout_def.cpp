/*
 * Converts a palette layout to its "kind|name" text and back, and offers both conversions to the
 * preference system through its conversion policy.
 */
#include "commands/layout_def.h"

namespace Zantiq::Orvella::Commands {

namespace {
constexpr const wchar_t* kStockWord = L"stock";
constexpr const wchar_t* kUserWord = L"user";
} // namespace

std::wstring layout_def_text(const LayoutDef& value) {
    return std::wstring(value.stock ? kStockWord : kUserWord) + L"|" + value.fileName;
}

LayoutDef layout_def_of(const std::wstring& text) {
    LayoutDef value;
    const size_t bar = text.find(L'|');
    // Without a bar the default value is returned: stock, with an empty name.
    if (bar == std::wstring::npos) return value;
    // The whole word before the bar must match. "user|a|b" splits at 4 and gives a user layout
    // named "a|b".
    value.stock = text.compare(0, bar, kStockWord) == 0;
    value.fileName = text.substr(bar + 1);
    return value;
}

} // namespace Zantiq::Orvella::Commands

namespace QzvPref::Detail {

using Zantiq::Orvella::Commands::LayoutDef;

std::wstring ConversionPolicy<LayoutDef>::ToString(const ObjectHolder& holder) const {
    return Zantiq::Orvella::Commands::layout_def_text(holder.Get<LayoutDef>());
}
ObjectHolder ConversionPolicy<LayoutDef>::FromString(const std::wstring& text) const {
    return ObjectHolder(Zantiq::Orvella::Commands::layout_def_of(text));
}
IConversionPolicy* ConversionPolicy<LayoutDef>::Clone() const { return new ConversionPolicy<LayoutDef>(); }

} // namespace QzvPref::Detail

namespace Zantiq::Orvella::DataBinding {
template class DataSource<Commands::LayoutDef>;
}
