// The name of one palette layout: a stock layout (one the program comes
// with) or a user layout, and its key in that set (its file name). It is the
// value of the quick-switch choices, kept from one run to the next in the
// text form "stock|name" or "user|name".
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "platform/prefvalues/qzv_pref_policy.h"

namespace Zantiq::Orvella::Commands {

struct LayoutDef {
    bool stock = true;
    std::wstring fileName;

    bool operator==(const LayoutDef& other) const { return stock == other.stock && fileName == other.fileName; }
    bool operator!=(const LayoutDef& other) const { return !(*this == other); }
};

// "stock|" or "user|" and the name as it is (it may hold "|" itself).
std::wstring layout_def_text(const LayoutDef& value);
// The kind before the first "|" ("stock" exactly: stock, any other word: a
// user layout) and everything after it as the name. A text without a bar
// (the empty text too) is a stock layout without a name. Never refused.
LayoutDef layout_def_of(const std::wstring& text);

} // namespace Zantiq::Orvella::Commands

namespace QzvPref::Detail {

template <> class ConversionPolicy<Zantiq::Orvella::Commands::LayoutDef> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail

namespace Zantiq::Orvella::DataBinding {
extern template class DataSource<Commands::LayoutDef>;
}
