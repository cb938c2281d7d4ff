// Where the lattice takes its grain from: the current paper and flow map.
// The program registers the paper grain of the engine its current brush
// paints with (a content area that owns papers and flow maps may register
// its own rows); with none registered every cell has the middle grain 128
// (a smooth paper).
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {
struct brush_engine;
}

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

// The paper grain of the engine it was made over, in document coordinates;
// 128 where that engine has no grain.
class EngineLatticeGrain : public ILatticeGrain {
public:
    explicit EngineLatticeGrain(const Zantiq::Orvella::Brush::brush_engine& engine)
        : mEngine(engine) {}
    void paper_grain(int row, int column, int count, uint8_t* out) override;

private:
    const Zantiq::Orvella::Brush::brush_engine& mEngine;
};
