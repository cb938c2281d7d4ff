// Row buffers sized without throwing: the masks area's transforms, transfers
// and commands answer false when memory runs out instead of ending the program.
#pragma once

#include <algorithm>
#include <new>
#include <vector>

namespace Zantiq::Orvella::Masks {

// Sizes `row` to `size` zeroed values (at least one); false when memory is short.
template <class T>
bool sized_row(std::vector<T>& row, int size) {
    try {
        row.assign(size_t(std::max(size, 1)), T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Masks
