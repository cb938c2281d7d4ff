// The scan-line flood fill: a generic region walker that knows nothing about
// pixels. The caller gives a seed, an interior test (which marks each point it
// accepts) and a span routine; every maximal run of the 4-connected region is
// handed to the span routine exactly once.
#pragma once

#include <cstddef>

namespace Zantiq::Orvella::Selection {

// What the walker asks of its caller. `is_interior` must answer false for a
// point it has answered true for before (callers mark points as they accept
// them); `span` gets each run after both ends are known and must not start
// another fill.
class FloodRegion {
public:
    virtual ~FloodRegion() = default;
    virtual bool is_interior(int x, int y) = 0;
    virtual void span(int /*left*/, int /*right*/, int /*y*/) {}
};

class FloodFiller {
public:
    // Walks the region from (x, y). 0 when it was walked completely, -1 when
    // it was aborted or a shadow could not be allocated (the runs reported so
    // far stay reported). A seed that is not interior reports nothing and
    // gives 0.
    int flood_fill(int x, int y, FloodRegion& region);
    // Asks the running fill to stop at its next check (callable from the
    // callbacks).
    void abort_flood() { mAborted = true; }
    bool flood_aborted() const { return mAborted; }
    // The most shadows one fill may hold at once (0: no limit beyond memory).
    // Going past it counts as an allocation failure.
    void set_shadow_limit(std::size_t limit) { mShadowLimit = limit; }
    // The most shadows the last fill held at once.
    std::size_t peak_shadows() const { return mPeak; }

private:
    bool mAborted = false;
    std::size_t mShadowLimit = 0;
    std::size_t mPeak = 0;
};

// The fill with a one-off walker, for callers that never abort.
int flood_fill(int x, int y, FloodRegion& region);

} // namespace Zantiq::Orvella::Selection
