// Memory for the fractal generator's working arrays, asked of the tile
// manager first so that it can make room.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Imaging::fractal_detail {

// A vector of `count` values after the tile manager has made room for it;
// false when either refused.
template <class T>
bool FractalAllocate(std::vector<T>& v, size_t count) {
    if (!Utility::TileMemoryPrep(static_cast<unsigned long long>(count) * sizeof(T))) return false;
    try {
        v.assign(count, T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging::fractal_detail
