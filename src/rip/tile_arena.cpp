// Tile buffers from large 2 MiB-aligned mappings: taking a slot, giving it back
// (its memory returned to the system), mapping and unmapping regions, and
// asking for huge pages only while they come quickly.
#include "rip/tile_arena.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "rip/tile.h"
#include "utility/thread_seconds.h"

namespace Zantiq::Orvella::RIP {

bool HugePagesOffered(std::string_view setting) {
    const size_t open = setting.find('['), close = setting.find(']', open);
    if (open == std::string_view::npos || close == std::string_view::npos) return false;
    const std::string_view chosen = setting.substr(open + 1, close - open - 1);
    return chosen == "always" || chosen == "madvise";
}

HugePageGate HugePageGate::FromSystem() {
    // A system without the setting has no huge pages to give.
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return HugePageGate(HugePagesOffered(text));
}

void HugePageGate::NoteFill(Clock::duration took, Clock::time_point now) {
    // Fills under way when the asking stopped belong to the same stall.
    if (now < resume) return;
    recent[fills % kWindow] = took;
    ++fills;
    const size_t counted = std::min(fills, kWindow);
    Clock::duration total{};
    for (size_t i = 0; i < counted; ++i) total += recent[i];
    if (total <= slow_fill * Clock::rep(kWindow)) {
        // A whole window under the bound: the next stop is a first one.
        if (fills >= kWindow) pause = kFirstPause;
        return;
    }
    resume = now + pause;
    pause = std::min<Clock::duration>(2 * pause, kLongestPause);
    fills = 0;
}

TileArena::TileArena(HugePageGate gate) : huge_pages(gate) {
    const long size = sysconf(_SC_PAGESIZE);
    if (size > 0) page_bytes = size_t(size);
    slot_bytes = (size_t(kTileBytes) + page_bytes - 1) / page_bytes * page_bytes;
    slots_per_region = kRegionBytes / slot_bytes;
}

TileArena::~TileArena() {
    std::lock_guard<std::mutex> hold(lock);
    for (auto& entry : regions) ::munmap(entry.second.base, kRegionBytes);
    regions.clear();
    with_room.clear();
    if (kept_block != nullptr) ::munmap(kept_block, kept_bytes);
    for (auto& entry : blocks_out) ::munmap(entry.first, entry.second);
}

TileArena::Region* TileArena::NewRegion() {
    // A block kept past its time goes before more memory is mapped.
    if (kept_block != nullptr && std::chrono::steady_clock::now() - kept_since >= kKeepBlock) {
        ::munmap(kept_block, kept_bytes);
        kept_block = nullptr;
    }
    // Mapped a chunk larger than needed, then trimmed to a chunk boundary at
    // both ends so that every chunk can be one huge page.
    const size_t mapped = kRegionBytes + kChunkBytes;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t base = (start + kChunkBytes - 1) & ~uintptr_t(kChunkBytes - 1);
    if (base > start) ::munmap(raw, base - start);
    const uintptr_t end = start + mapped, used_end = base + kRegionBytes;
    if (end > used_end) ::munmap(reinterpret_cast<void*>(used_end), end - used_end);
    // Huge pages are asked for while they come quickly: one fault then
    // supplies the pages of nine slots at once, where small pages cost about a
    // microsecond each (a new slot about 55 us, against about 7 us from a huge
    // page). A slot given back still gives its own pages back (the huge page
    // is split).
    Region& region = regions[base];
    region.asks_huge = huge_pages.Asks(HugePageGate::Clock::now());
    if (region.asks_huge) (void)::madvise(reinterpret_cast<void*>(base), kRegionBytes, MADV_HUGEPAGE);
    region.base = reinterpret_cast<char*>(base);
    region.serial = ++regions_made;
    region.taken.assign(slots_per_region, false);
    with_room.insert({region.serial, base});
    return &region;
}

char* TileArena::Take() {
    char* buffer = nullptr;
    bool timed = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        Region* region = with_room.empty() ? NewRegion() : &regions[with_room.begin()->second];
        if (region == nullptr) return nullptr;
        size_t slot = 0;
        while (slot < slots_per_region && region->taken[slot]) ++slot;
        if (slot == slots_per_region) return nullptr; // listed with room: cannot happen
        // A slot that starts a chunk no slot uses faults in a whole huge page
        // where the region asks: the region's word follows the gate's there,
        // and the fill is timed. Changed under the lock, so that the last
        // word given is the one the region keeps.
        const size_t start = slot * slot_bytes;
        for (size_t chunk = start / kChunkBytes; chunk <= (start + slot_bytes - 1) / kChunkBytes; ++chunk)
            if (!ChunkInUse(*region, chunk)) timed = true;
        if (timed) {
            const bool ask = huge_pages.Asks(HugePageGate::Clock::now());
            if (ask != region->asks_huge) {
                region->asks_huge = ask;
                (void)::madvise(region->base, kRegionBytes, ask ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
            }
            timed = ask;
        }
        region->taken[slot] = true;
        if (++region->used == slots_per_region)
            with_room.erase({region->serial, reinterpret_cast<uintptr_t>(region->base)});
        ++slots_in_use;
        ++slots_handed_out;
        buffer = region->base + slot * slot_bytes;
    }
#if defined(MADV_POPULATE_WRITE)
    // The slot's pages made present in one call (a whole huge page where the
    // system gives one) rather than faulted in one at a time by the first fill
    // or copy; where the system cannot, they fault in as before. Outside the
    // lock: the slot is ours, and its region stays while it is taken, so
    // other threads take and give meanwhile.
    // The fill is timed on the thread's own processor clock: the kernel's
    // compaction runs on the thread that faults, while a wait for the
    // processor (other threads of a busy machine, or of this process on one
    // core) is no cost of the pages.
    const std::chrono::nanoseconds start = Utility::CallingThreadProcessorTime();
    (void)::madvise(buffer, slot_bytes, MADV_POPULATE_WRITE);
    if (timed) {
        const std::chrono::nanoseconds took = Utility::CallingThreadProcessorTime() - start;
        std::lock_guard<std::mutex> hold(lock);
        huge_pages.NoteFill(took, HugePageGate::Clock::now());
    }
#else
    (void)timed;
#endif
    return buffer;
}

bool TileArena::ChunkInUse(const Region& region, size_t chunk) const {
    const size_t first = chunk * kChunkBytes / slot_bytes;
    size_t last = ((chunk + 1) * kChunkBytes - 1) / slot_bytes;
    if (last >= slots_per_region) last = slots_per_region - 1;
    for (size_t slot = first; slot <= last; ++slot)
        if (region.taken[slot]) return true;
    return false;
}

void TileArena::Give(char* buffer) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> hold(lock);
    const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
    auto found = regions.upper_bound(address);
    if (found == regions.begin()) return;
    --found;
    Region& region = found->second;
    const size_t offset = size_t(address - found->first);
    if (offset >= kRegionBytes || offset % slot_bytes != 0) return;
    const size_t slot = offset / slot_bytes;
    if (slot >= slots_per_region || !region.taken[slot]) return;
    region.taken[slot] = false;
    --slots_in_use;
    if (--region.used == 0) {
        ::munmap(region.base, kRegionBytes);
        with_room.erase({region.serial, found->first});
        regions.erase(found);
        return;
    }
    with_room.insert({region.serial, found->first});
    // A chunk no slot uses any longer goes back whole (one huge page stays one
    // when next used); in a chunk still in use, the slot's own pages go.
    const size_t end = offset + slot_bytes;
    for (size_t chunk = offset / kChunkBytes; chunk * kChunkBytes < end && chunk * kChunkBytes < kRegionBytes;
         ++chunk) {
        size_t from = chunk * kChunkBytes, to = from + kChunkBytes;
        if (ChunkInUse(region, chunk)) {
            from = std::max(from, offset);
            to = std::min(to, end);
        }
        (void)::madvise(region.base + from, to - from, MADV_DONTNEED);
    }
}

char* TileArena::TakeBlock(size_t bytes) {
    if (bytes == 0) return nullptr;
    const size_t chunks = (bytes + kChunkBytes - 1) / kChunkBytes;
    const size_t size = chunks * kChunkBytes, mapped = size + kChunkBytes;
    char* stale = nullptr;
    size_t stale_bytes = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (kept_block != nullptr) {
            if (kept_bytes >= size && std::chrono::steady_clock::now() - kept_since < kKeepBlock) {
                char* block = kept_block;
                blocks_out[block] = kept_bytes;
                kept_block = nullptr;
                return block;
            }
            stale = kept_block;
            stale_bytes = kept_bytes;
            kept_block = nullptr;
        }
    }
    if (stale != nullptr) ::munmap(stale, stale_bytes);
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Trimmed to chunk boundaries, as a region is, so that each chunk can be a huge page.
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t base = (start + kChunkBytes - 1) & ~uintptr_t(kChunkBytes - 1);
    if (base > start) ::munmap(raw, base - start);
    const uintptr_t end = start + mapped, used_end = base + size;
    if (end > used_end) ::munmap(reinterpret_cast<void*>(used_end), end - used_end);
    char* block = reinterpret_cast<char*>(base);
#if defined(MADV_POPULATE_WRITE)
    // Chunk by chunk, each fill timed on the thread's processor clock where a
    // huge page is asked for; the gate may stop asking part way.
    bool asking = false;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
        bool ask = false;
        {
            std::lock_guard<std::mutex> hold(lock);
            ask = huge_pages.Asks(HugePageGate::Clock::now());
        }
        char* at = block + chunk * kChunkBytes;
        if (ask != asking || chunk == 0)
            (void)::madvise(at, size - chunk * kChunkBytes, ask ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
        asking = ask;
        const std::chrono::nanoseconds from = Utility::CallingThreadProcessorTime();
        (void)::madvise(at, kChunkBytes, MADV_POPULATE_WRITE);
        if (ask) {
            const std::chrono::nanoseconds took = Utility::CallingThreadProcessorTime() - from;
            std::lock_guard<std::mutex> hold(lock);
            huge_pages.NoteFill(took, HugePageGate::Clock::now());
        }
    }
#endif
    std::lock_guard<std::mutex> hold(lock);
    blocks_out[block] = size;
    return block;
}

void TileArena::GiveBlock(char* block) {
    if (block == nullptr) return;
    char* stale = nullptr;
    size_t stale_bytes = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto found = blocks_out.find(block);
        if (found == blocks_out.end()) return;
        stale = kept_block;
        stale_bytes = kept_bytes;
        kept_block = block;
        kept_bytes = found->second;
        kept_since = std::chrono::steady_clock::now();
        blocks_out.erase(found);
    }
    if (stale != nullptr) ::munmap(stale, stale_bytes);
}

void TileArena::ReleaseKeptBlock() {
    char* stale = nullptr;
    size_t stale_bytes = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        stale = kept_block;
        stale_bytes = kept_bytes;
        kept_block = nullptr;
    }
    if (stale != nullptr) ::munmap(stale, stale_bytes);
}

ArenaBlock::ArenaBlock(TileArena& arena, size_t bytes) : from(&arena), block(arena.TakeBlock(bytes)) {}

ArenaBlock::~ArenaBlock() {
    if (from != nullptr) from->GiveBlock(block);
}

} // namespace Zantiq::Orvella::RIP
