// Where the lattice takes its grain from: the current paper and flow map.
// The content area that owns papers and flow maps registers its rows; until
// it does, the rows come from the brush engine's paper grain when the
// program has set one, else every cell has the middle grain 128 (a smooth
// paper).
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

class ILatticeGrain {
public:
    virtual ~ILatticeGrain() = default;
    // `count` grain bytes of document row `row` from document column
    // `column` on.
    virtual void paper_grain(int row, int column, int count, uint8_t* out);
    virtual void flow_grain(int row, int column, int count, uint8_t* out) {
        paper_grain(row, column, count, out);
    }
    // The flow grain comes from the flow map ("LBM_UseFlowmapAsSource").
    virtual bool use_flow_map() { return false; }
};
using LatticeGrain = Registered<ILatticeGrain>;
