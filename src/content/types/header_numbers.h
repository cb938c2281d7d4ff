// The numbers an item keeps in its library header, each under its key: a
// table of keys and fields, written as decimal text and read back through the
// preference conversion (which refuses a missing or malformed number).
#pragma once

#include <cstddef>
#include <string>

#include "content/library_item.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Content {

template <class Owner, class T> struct HeaderNumber {
    const char* key;
    T Owner::*field;
};

template <class Owner, class T, std::size_t N>
void SaveHeaderNumbers(const Owner& owner, const HeaderNumber<Owner, T> (&numbers)[N],
                       LibraryItem::Attributes& attributes) {
    for (const HeaderNumber<Owner, T>& n : numbers) attributes[n.key] = std::to_string(owner.*n.field);
}

// Reads the numbers into `into`, in table order.
template <class Owner, class T, std::size_t N>
void ReadHeaderNumbers(Owner& into, const HeaderNumber<Owner, T> (&numbers)[N], LibraryItem::Attributes& attributes) {
    for (const HeaderNumber<Owner, T>& n : numbers) into.*n.field = QzvPref::FromString<T>(utf8_to_w(attributes[n.key]));
}

} // namespace Zantiq::Orvella::Content
