// The registered interface through which allocations outside the raster store
// first ask the tile manager to make room. The raster store registers its tile
// manager when it makes it; with none registered every request is answered at once.
#pragma once

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Utility {

// What the allocators of this library need of the raster store's tile manager:
// only its memory preparation. The tile manager itself (ITileManager) lives in
// the raster store and implements this.
class IMemoryPreparer {
public:
    virtual ~IMemoryPreparer() = default;
    // Makes room for an allocation of the given size before it is made;
    // answers whether the room is there. Allocates nothing itself.
    // The default makes no room and answers that it is there.
    virtual bool memory_prep(unsigned long long) { return true; }
};
// The process-wide tile manager; its owner unregisters it before destroying it.
using TileMemoryPreparer = Registered<IMemoryPreparer>;

// Asks the registered tile manager to make room; true when none is registered.
bool TileMemoryPrep(unsigned long long bytes);

} // namespace Zantiq::Orvella::Utility
