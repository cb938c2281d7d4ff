// The hook through which allocations outside the raster store first ask the
// tile manager to make room. The raster store registers its tile manager at
// start-up; with none registered every request is answered at once.
#pragma once

namespace Zantiq::Orvella::Utility {

// What the allocators of this library need of the raster store's tile manager:
// only its memory preparation. The tile manager itself (ITileManager) lives in
// the raster store and implements this.
class IMemoryPreparer {
public:
    virtual ~IMemoryPreparer() = default;
    // Makes room for an allocation of the given size before it is made;
    // answers whether the room is there. Allocates nothing itself.
    virtual bool memory_prep(unsigned long long bytes) = 0;
};

// Installs the process-wide tile manager (null removes it). The caller keeps
// ownership and unregisters it before destroying it.
void RegisterTileManager(IMemoryPreparer* manager);
IMemoryPreparer* RegisteredTileManager();

// Asks the registered tile manager to make room; true when none is registered.
bool TileMemoryPrep(unsigned long long bytes);

} // namespace Zantiq::Orvella::Utility
