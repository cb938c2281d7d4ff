// The smooth grain the lattice reads with no paper registered, and the
// grain of an engine's paper.
#include "wet/lattice_grain.h"

#include <algorithm>
#include <cstring>

#include "brush/engine/grain_source.h"

namespace Brush = Zantiq::Orvella::Brush;

void ILatticeGrain::paper_grain(int /*row*/, int /*column*/, int count, uint8_t* out) {
    if (count > 0) std::fill_n(out, count, uint8_t(128));
}

void EngineLatticeGrain::paper_grain(int row, int column, int count, uint8_t* out) {
    if (count <= 0) return;
    // Document coordinates: the picture a stroke draws into does not move them.
    const Brush::grain_sampler grain = document_grain(mEngine);
    const unsigned char* from = grain ? grain(int(column), int(row), int(count)) : nullptr;
    if (from != nullptr)
        std::memcpy(out, from, size_t(count));
    else
        ILatticeGrain::paper_grain(row, column, count, out);
}
