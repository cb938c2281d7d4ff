// The allocators' request for room to the registered tile manager.
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Utility {

bool TileMemoryPrep(unsigned long long bytes) {
    return TileMemoryPreparer::get().memory_prep(bytes);
}

} // namespace Zantiq::Orvella::Utility
