// The typed preference framework's entry points: the text of a value and the
// value of a text, for every type that has a conversion policy. Reading a text
// that is not a valid form throws QzvPref::Detail::BadConversion; writing
// never fails. Pointer types have the empty text and read as null.
// It lives in the platform layer, not with the rest of the preferences in
// src/prefs, because the XML layer below and the data-binding library both
// convert values through it.
#pragma once

#include "platform/image/image_forward.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "platform/prefvalues/qzv_pref_compound.h"
#include "platform/prefvalues/qzv_pref_holder.h"
#include "platform/prefvalues/qzv_pref_locations.h"
#include "platform/prefvalues/qzv_pref_plain.h"
#include "platform/prefvalues/qzv_pref_policy.h"

#include <string>

// Interfaces and buffers that preference values carry as pointers (no text
// form); declared here so that their conversions need no further header.
namespace Zantiq::Orvella::DataBinding {
class IImageListItem;
class ILibrary;
class ILibraryItem;
class ITreeData;
class IChannel;
} // namespace Zantiq::Orvella::DataBinding
namespace Zantiq::Orvella::DataBinding {
class IDataFormatter;
}

namespace QzvPref {

template <typename T>
std::wstring ToString(const T& value) {
    const ObjectHolder holder(value);
    const Detail::ConversionPolicy<T> policy{};
    return policy.ToString(holder);
}

template <typename T>
T FromString(std::wstring text) {
    const Detail::ConversionPolicy<T> policy{};
    const ObjectHolder holder = policy.FromString(text);
    return holder.Get<T>();
}

} // namespace QzvPref
