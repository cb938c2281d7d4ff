// Pixel memory for the tile pool: tile buffers carved from large mappings aligned
// to 2 MiB and asked to be backed with huge pages while the system gives them
// quickly, so that making many tiles costs a few mappings and few page faults,
// each slot's pages made present in one call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::RIP {

// Whether the text of the system's transparent huge page setting (the
// contents of /sys/kernel/mm/transparent_hugepage/enabled, the chosen word
// in brackets) gives huge pages to memory that asks for them.
bool HugePagesOffered(std::string_view setting);

// Whether the arena asks for huge pages now. A region that asks may make the
// system compact memory before a fault when no free 2 MiB block is at hand,
// which stalls the taking thread for milliseconds: the arena times the fill
// of each slot that starts a huge page, and when the fills since the last
// pause, up to the last kWindow of them, took together more than kWindow
// times the bound, the asking stops for a pause, doubled each time it stops
// again before a whole window of fills has kept under the bound. One stall
// among quick fills (the first huge page of a fresh mapping can take a few
// ms) costs less than the small pages it would be traded for. Not locked:
// the arena holds its lock.
class HugePageGate {
public:
    using Clock = std::chrono::steady_clock;
    // The bound: a fill that starts a fresh huge page took 16 to 150 us here
    // (zeroing 2 MiB; the slot's eight neighbours are then free), at most
    // 231 us on a busy machine, against about 55 to 70 us for each of those
    // nine slots from small pages; one that first compacted memory took about
    // 4 ms. Fills under the bound on average cost at most 1 ms per nine
    // slots, under twice what small pages would, and a sixteenth of a frame.
    static constexpr std::chrono::microseconds kSlowFill{1000};
    static constexpr size_t kWindow = 16;
    static constexpr std::chrono::seconds kFirstPause{5};
    static constexpr std::chrono::seconds kLongestPause{320};

    // system_offers: whether the system gives huge pages to memory that asks.
    explicit HugePageGate(bool system_offers, Clock::duration slow_bound = kSlowFill)
        : offered(system_offers), slow_fill(slow_bound) {}
    // From the system's setting.
    static HugePageGate FromSystem();

    bool Asks(Clock::time_point now) const { return offered && now >= resume; }
    // A fill that started a huge page took `took` of its thread's processor
    // time, ending at `now`.
    void NoteFill(Clock::duration took, Clock::time_point now);

private:
    bool offered;
    Clock::duration slow_fill;
    Clock::duration pause = kFirstPause;
    Clock::time_point resume{};  // asking resumes here
    Clock::duration recent[kWindow] = {};  // the fills since the last pause, a ring
    size_t fills = 0;                      // how many, since the last pause
};

class TileArena;

// A block from TileArena::TakeBlock, given back when it goes.
class ArenaBlock {
public:
    ArenaBlock() = default;
    ArenaBlock(TileArena& arena, size_t bytes);
    ~ArenaBlock();
    ArenaBlock(const ArenaBlock&) = delete;
    ArenaBlock& operator=(const ArenaBlock&) = delete;
    char* data() const { return block; }

private:
    TileArena* from = nullptr;
    char* block = nullptr;
};

class TileArena {
public:
    // The alignment of the mappings' chunks: a huge page's size.
    static constexpr size_t kChunkBytes = size_t(2) << 20;
    // One mapping: eight chunks.
    static constexpr size_t kRegionBytes = 8 * kChunkBytes;

    explicit TileArena(HugePageGate gate = HugePageGate::FromSystem());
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

    // A block of `bytes` for a pass's working copy of a picture, aligned to a
    // chunk, with its pages present: the block last given back when it is
    // large enough and was given within kKeepBlock (a pass run again, as a
    // preview or the next of a list is, then faults in no page), else a
    // mapping of its own, whole huge pages while the gate asks (each chunk's
    // fill timed as a slot's) and small ones otherwise, made present in one
    // call a chunk. Null when no memory can be had. A block may hold anything.
    char* TakeBlock(size_t bytes);
    // Gives a block from TakeBlock back: it is kept for the next TakeBlock
    // (the one kept before goes back to the system).
    void GiveBlock(char* block);
    // The kept block goes back to the system (when the pool is asked for
    // memory, and once it has been kept kKeepBlock).
    void ReleaseKeptBlock();
    static constexpr std::chrono::seconds kKeepBlock{10};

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
        bool asks_huge = false;  // advised to be backed with huge pages
        std::vector<bool> taken;
    };

    Region* NewRegion();
    // Whether any slot in use overlaps the chunk.
    bool ChunkInUse(const Region& region, size_t chunk) const;

    std::mutex lock;  // Take and Give come from any thread
    HugePageGate huge_pages;
    size_t page_bytes = 4096;
    size_t slot_bytes = 0;
    size_t slots_per_region = 0;
    size_t slots_in_use = 0;
    uint64_t slots_handed_out = 0;
    std::map<uintptr_t, Region> regions;  // by base address
    uint64_t regions_made = 0;
    std::set<std::pair<uint64_t, uintptr_t>> with_room; // serials and bases of regions with a free slot
    std::map<char*, size_t> blocks_out;  // blocks taken, and their mapped bytes
    char* kept_block = nullptr;          // the block last given back, still mapped
    size_t kept_bytes = 0;
    std::chrono::steady_clock::time_point kept_since{};
};

} // namespace Zantiq::Orvella::RIP
