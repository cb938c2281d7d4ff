// The process-wide registration of the tile manager used by the allocators.
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Utility {

namespace {
IMemoryPreparer* g_tileManager = nullptr;
}

void RegisterTileManager(IMemoryPreparer* manager) { g_tileManager = manager; }

IMemoryPreparer* RegisteredTileManager() { return g_tileManager; }

bool TileMemoryPrep(unsigned long long bytes) {
    return g_tileManager ? g_tileManager->memory_prep(bytes) : true;
}

} // namespace Zantiq::Orvella::Utility
