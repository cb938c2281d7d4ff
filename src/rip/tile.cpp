// Tiles and tile controls: the tile's life cycle and use stamps, the control's
// reduced-copy caches and dirtying. A tile reaches its pool only through the
// ITilePool it was made with.
#include "rip/tile.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "rip/store_locks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <ctime>

#endif

namespace Zantiq::Orvella::RIP {

namespace {

// A reading of the processor's time-stamp counter (a monotonic clock where
// there is none), never 0 so that a stamped tile never looks fresh.
uint64_t ReadTimeStamp() {
#if defined(__x86_64__) || defined(__i386__)
    uint64_t stamp = __rdtsc();
#else
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
    uint64_t stamp = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
#endif
    return stamp == 0 ? 1 : stamp;
}

// Call it after the tile's flags have changed, since the pool is handed only the tile. A tile
// without a pool is left alone.
void ApplyListRule(ITile* tile) {
    if (ITilePool* pool = tile->Pool()) pool->UpdateConstiness(tile);
}

void AppendHex(std::string& out, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    out += text;
}

} // namespace

// ---------------------------------------------------------------- ITile

ITile::ITile(char* buffer, ITilePool* lender)
    : control(nullptr), lru_linked(0), lru_tile(this), flags(0), lru_stamp(0), database(nullptr),
      top(0), left(0), bottom(0), right(0), const_value(0),
      data(reinterpret_cast<unsigned int*>(buffer)), pool(lender) {
    // A link that points to itself is an empty ring. Both must be set before init_tile, which
    // already hands the tile to the pool.
    list_link.next = list_link.prev = &list_link;
    lru_link.next = lru_link.prev = &lru_link;
    init_tile();
}

// The queue link lies inside the tile, so the tile leaves the queue before its memory goes. The
// flags are zeroed first so that the pool no longer sees a free or constant tile. The buffer is
// owned here and must come from malloc.
ITile::~ITile() {
    LeaveLRUQueue();
    flags = 0;
    ApplyListRule(this);
    std::free(data);
}

// Clears only the tile's side of the bond: the cell's own tile pointer stays, so flush_tile and
// ReleaseTile null it themselves. The pixels are not erased.
void ITile::init_tile() {
    LeaveLRUQueue();
    control = nullptr;
    flags = TILE_FREE;
    __atomic_store_n(&lru_stamp, uint64_t(0), __ATOMIC_RELAXED);
    database = nullptr;
    top = left = bottom = right = 0;
    ApplyListRule(this);
}

void ITile::UpdateLRUTime() {
    __atomic_store_n(&lru_stamp, ReadTimeStamp(), __ATOMIC_RELAXED);
    UpdateLRUTimeList();
}

void ITile::UpdateLRUTimeList() {
    // A tile already queued keeps its place and merely carries the newer stamp, which spares
    // frequent users the queue's lock.
    if (pool == nullptr || __atomic_load_n(&lru_linked, __ATOMIC_RELAXED) != 0) return;
    pool->QueueStamped(this);
}

std::string ITile::GetDataAsText(int columns, int rows, bool checksum) const {
    if (control == nullptr) return "No Tile Control!";
    std::string out;
    if (control->flags & CTL_CONST) {
        out = "Const tile, const value = ";
        AppendHex(out, const_value);
        out += '\n';
        return out;
    }
    if (data == nullptr) return "No Data!";
    if (checksum) {
        uint32_t sum = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                uint32_t index = uint32_t(r * kTileSize + c);
                // Mixing in the index makes the sum depend on order: words 5, 0 give 5 + 1 = 6,
                // while 0, 5 give 0 + 4 = 4. The sum wraps at 32 bits.
                sum += data[index] ^ index;
            }
        AppendHex(out, sum);
        out += '\n';
        return out;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            AppendHex(out, data[r * kTileSize + c]);
            out += ' ';
            // A row of 60 words breaks after the 30th and the 60th, and the row's own line end
            // then leaves a blank line.
            if (c % 30 == 29) out += '\n';
        }
        out += '\n';
    }
    return out;
}

void ITile::LeaveLRUQueue() {
    if (__atomic_load_n(&lru_linked, __ATOMIC_RELAXED) == 0) return;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().stamped);
        // Looked at again under the lock, because another thread may have unlinked the tile since
        // the first look; removing it twice would corrupt the queue.
        if (lru_linked) {
            remqueue(&lru_link);
            lru_link.next = lru_link.prev = &lru_link;
            __atomic_store_n(&lru_linked, 0, __ATOMIC_RELAXED);
        }
    }
}

void ITile::SetCell(ITileControl* cell, IPictureDatabase* db, int column, int row) {
    control = cell;
    database = db;
    // The edges are 16-bit, so (row + 1) * kTileSize must not exceed 32767, and likewise for
    // columns.
    top = int16_t(row * kTileSize);
    left = int16_t(column * kTileSize);
    bottom = int16_t(top + kTileSize);
    right = int16_t(left + kTileSize);
}

// Steps back from the embedded link to its tile. The list's head is no tile's link, so a walk must
// stop before converting it, as write_dirty_buffer does.
ITile* ITile::FromListLink(Utility::queue* link) {
    return reinterpret_cast<ITile*>(reinterpret_cast<char*>(link) - offsetof(ITile, list_link));
}

ITile* ITile::FromLRULink(Utility::queue* link) {
    return reinterpret_cast<ITile*>(reinterpret_cast<char*>(link) - offsetof(ITile, lru_link));
}

// ---------------------------------------------------------------- ITileControl

ITileControl::ITileControl()
    : bounds{kTileBoundsWhole, kTileBoundsWhole}, tile(nullptr), flags(0), const_value(0),
      swap_pos(0), cache{}, cache_stale{1, 1, 1, 1}, change_stamp(0) {
    NewChangeStamp();
}

// Each cell's stamps start 2^32 above the last cell's start, so that no two cells made one after
// the other (perhaps at one address) ever show the same stamp.
void ITileControl::NewChangeStamp() {
    static std::atomic<uint64_t> next{1};
    // The first cell starts at 1 << 32 and the next at 2 << 32. Relaxed order is enough, as the
    // numbers need only differ.
    __atomic_store_n(&change_stamp, next.fetch_add(1, std::memory_order_relaxed) << 32, __ATOMIC_RELAXED);
}

ITileControl::~ITileControl() { DisposeCache(); }

// A shallow copy: both cells then name the same tile and swap slot, and the tile's control pointer
// is not redirected. The reduced copies are dropped, not shared.
ITileControl& ITileControl::operator=(const ITileControl& other) {
    if (this == &other) return *this;
    bounds[0] = other.bounds[0];
    bounds[1] = other.bounds[1];
    tile = other.tile;
    flags = other.flags;
    const_value = other.const_value;
    swap_pos = other.swap_pos;
    patch = other.patch;
    DisposeCache();
    NewChangeStamp();
    return *this;
}

// Forgets the tile and the slot without giving them back. A slot still held must go through
// free_tile_in_temp_file first, or the slot map keeps it taken.
void ITileControl::Clear() {
    tile = nullptr;
    flags = 0;
    const_value = 0;
    swap_pos = 0;
    patch.reset();
    DisposeCache();
    NewChangeStamp();
}

ITile* ITileControl::RGetTile(bool keepCaches) {
    if (!keepCaches) MarkCachesStale();
    return tile;
}

void ITileControl::RCopyBounds(const ITileControl& other) {
    bounds[0] = other.bounds[0];
    bounds[1] = other.bounds[1];
    DisposeCache();
    NewChangeStamp();
}

void ITileControl::RSwapBounds(ITileControl& other) {
    std::swap(bounds[0], other.bounds[0]);
    std::swap(bounds[1], other.bounds[1]);
    DisposeCache();
    other.DisposeCache();
    NewChangeStamp();
    other.NewChangeStamp();
}

void ITileControl::DirtyTile(ITile* t) {
    StepChangeStamp();
    if (flags & CTL_PATCH) {
        // A written cell is its tile's words, no longer its patch. Dropped
        // under the pool lock, where the pool chooses the patched cells' tiles
        // to give back; writers that find the cell together drop it once.
        std::shared_ptr<const TilePatch> gone;
        // The lock is declared after gone and so released before it: if this was the last hold on
        // the patch, its words are freed outside the lock. A second writer just moves an empty
        // pointer.
        std::lock_guard<std::recursive_mutex> hold(StoreLocks().pool);
        flags &= ~CTL_PATCH;
        gone = std::move(patch);
    }
    // Without CTL_ALIASED, unalias_tile_for_undo refuses to swap the slots back.
    flags &= ~(CTL_CONST | CTL_ALIASED);
    if (t == nullptr) return;
    t->flags |= TILE_DIRTY;
    if (t->flags & TILE_CONST) {
        t->flags &= ~TILE_CONST;
        ApplyListRule(t);
    }
}

// The tile must not be null. Its flags are all cleared, the dirty mark too, so content that needs
// saving has to be marked through DirtyTile afterwards.
void ITileControl::AttachTile(ITile* t) {
    StepChangeStamp();
    tile = t;
    t->control = this;
    t->flags = 0;
}

void ITileControl::SetConstant(uint32_t value) {
    StepChangeStamp();
    flags = CTL_CONST;
    const_value = value;
    patch.reset();
}

void ITileControl::SetPatch(uint32_t value, std::shared_ptr<const TilePatch> words) {
    StepChangeStamp();
    // Replaces every flag, CTL_SLOT included, which is why alias_tile_for_undo frees the undo
    // cell's slot before it calls this.
    flags = CTL_PATCH;
    const_value = value;
    patch = std::move(words);
}

// Returns true when the caller has to fill the buffer and then call ValidateCache. The buffer is
// null for a type out of range, with false, and when malloc fails, with true.
bool ITileControl::GetCacheTile(cache_type type, void*& buffer) {
    int i = int(type);
    if (i < 0 || i >= kCacheTypes) {
        buffer = nullptr;
        return false;
    }
    if (cache[i] == nullptr) {
        cache[i] = std::malloc(size_t(kCacheBytes[i]));
        buffer = cache[i];
        return true;
    }
    buffer = cache[i];
    return cache_stale[i] != 0;
}

void ITileControl::ValidateCache(cache_type type) {
    int i = int(type);
    // Release order keeps the writes that filled the buffer ahead of the cleared mark.
    if (i >= 0 && i < kCacheTypes) __atomic_store_n(&cache_stale[i], uint8_t(0), __ATOMIC_RELEASE);
}

// Pointers handed out by GetCacheTile dangle after this.
void ITileControl::DisposeCache() {
    for (int i = 0; i < kCacheTypes; ++i) {
        std::free(cache[i]);
        cache[i] = nullptr;
        cache_stale[i] = 1;
    }
}

int ITileControl::GetCacheMemoryAllocated() const {
    int total = 0;
    for (int i = 0; i < kCacheTypes; ++i)
        if (cache[i]) total += kCacheBytes[i];
    return total;
}

void ITileControl::GetTileUseCounts(int* counts) {
    for (int i = 0; i < 4; ++i) counts[i] = 0;
}

int ITileControl::GetTotalCacheMemoryAllocated() { return 0; }

int ITileControl::GetCacheCount(unsigned long*) { return 0; }

// The buffers stay allocated for refilling, unlike in DisposeCache.
void ITileControl::MarkCachesStale() {
    StepChangeStamp();
    for (int i = 0; i < kCacheTypes; ++i) cache_stale[i] = 1;
}

} // namespace Zantiq::Orvella::RIP
