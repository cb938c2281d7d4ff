// Pixel memory for the tile pool: tile buffers carved from large mappings aligned
// to 2 MiB and asked to be backed with huge pages, so that making many tiles
// costs a few mappings and few page faults, each slot's pages made present in
// one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::RIP {

class TileArena {
public:
    // The alignment of the mappings' chunks: a huge page's size.
    static constexpr size_t kChunkBytes = size_t(2) << 20;
    // One mapping: eight chunks.
    static constexpr size_t kRegionBytes = 8 * kChunkBytes;

    TileArena();
    ~TileArena();
    TileArena(const TileArena&) = delete;
    TileArena& operator=(const TileArena&) = delete;

    // A page-aligned buffer of kTileBytes bytes with its pages present (the
    // lowest free slot of the oldest region with room, else a new region);
    // null when no memory can be had. A slot taken again may hold anything.
    char* Take();
    // Gives a buffer from Take back. Its pages go back to the system, whole
    // chunks at once where no other slot uses them, and the region goes once
    // none of its slots is in use.
    void Give(char* buffer);

    // Bytes from one slot to the next (kTileBytes rounded up to pages), slots
    // per region, regions mapped and slots in use.
    size_t SlotBytes() const { return slot_bytes; }
    size_t SlotsPerRegion() const { return slots_per_region; }
    size_t RegionCount() {
        std::lock_guard<std::mutex> hold(lock);
        return regions.size();
    }
    size_t SlotsInUse() {
        std::lock_guard<std::mutex> hold(lock);
        return slots_in_use;
    }
    // Slots Take has handed out since the arena was made, each one's pages
    // made present anew: a run of work that reuses the pool's tiles leaves
    // this count where it was.
    uint64_t SlotsHandedOut() {
        std::lock_guard<std::mutex> hold(lock);
        return slots_handed_out;
    }

private:
    struct Region {
        char* base = nullptr;
        uint64_t serial = 0;  // order of making
        size_t used = 0;
        std::vector<bool> taken;
    };

    Region* NewRegion();
    // Whether any slot in use overlaps the chunk.
    bool ChunkInUse(const Region& region, size_t chunk) const;

    std::mutex lock;  // Take and Give come from any thread
    size_t page_bytes = 4096;
    size_t slot_bytes = 0;
    size_t slots_per_region = 0;
    size_t slots_in_use = 0;
    uint64_t slots_handed_out = 0;
    std::map<uintptr_t, Region> regions;  // by base address
    uint64_t regions_made = 0;
    std::set<std::pair<uint64_t, uintptr_t>> with_room; // serials and bases of regions with a free slot
};

} // namespace Zantiq::Orvella::RIP
