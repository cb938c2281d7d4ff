// One item of a list data source: the key that stands for a program value or
// object, and the wide text shown for it.
#pragma once

#include <string>

namespace Zantiq::Orvella::DataBinding {

template <class T> class Pair {
public:
    Pair(const T& itemKey, const std::wstring& itemValue) : key(itemKey), value(itemValue) {}

    // Compares the key alone, by the key type's own equality.
    bool operator==(const T& other) const { return key == other; }

    T key;
    std::wstring value;
};

} // namespace Zantiq::Orvella::DataBinding
