// The tile pool: the memory budget, handing out free tiles (new, reused or
// evicted in least-recently-used order), scratch tiles, batch reservation,
// trimming the pool when other code needs memory, and the constant-tile list.
#include "rip/tile_manager.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <new>
#include <system_error>

#include <mutex>

#include <omp.h>
#include <sys/resource.h>
#include <unistd.h>

#include "rip/grabbed_tiles.h"
#include "rip/tile_host_info.h"
#include "rip/tile_server.h"
#include "utility/allowed_processors.h"
#include "utility/thread_seconds.h"

namespace Zantiq::Orvella::RIP {

ITileManager* ITileManager::m_instance = nullptr;

namespace {

// The pool lock held for a scope. The lock may be taken again by its holder
// because the host's free-memory callback, called while a tile is evicted,
// releases undo tiles and so reorders the tile list again on the same thread.
class TilesPoolSection {
public:
    TilesPoolSection() { StoreLocks().pool.lock(); }
    ~TilesPoolSection() { StoreLocks().pool.unlock(); }
    TilesPoolSection(const TilesPoolSection&) = delete;
    TilesPoolSection& operator=(const TilesPoolSection&) = delete;
};

bool IsEvictable(const ITile* tile) {
    return tile->LRUStamp() != ~uint64_t(0) && !(tile->Flags() & (TILE_LOCKED | TILE_KEEP)) &&
           tile->Pins() == 0;
}

} // namespace

// ---------------------------------------------------------------- budget

unsigned ComputeMaxTiles(long long megabytes, int percent) {
    long long share = (megabytes * 1048576 / 100) * percent;
    long long avail = share - kSystemReservedBytes;
    if (avail < 0) avail = 0;
    if (avail < kMinimumTileBytes) avail = kMinimumTileBytes;
    long long tiles = avail / kTileBudgetBytes;
    if (tiles < kMinimumTiles) tiles = kMinimumTiles;
    if (tiles > UINT_MAX) tiles = UINT_MAX;
    return unsigned(tiles);
}

long long PhysicalMemoryMegabytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return (long long)pages * pageSize / 1048576;
}

long long MemoryWithinAddressLimit(long long megabytes, unsigned long long addressLimit) {
    const unsigned long long limit = addressLimit / 1048576;
    return limit < (unsigned long long)megabytes ? (long long)limit : megabytes;
}

long long UsableMemoryMegabytes() {
    struct rlimit limit {};
    const long long physical = PhysicalMemoryMegabytes();
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return physical;
    return MemoryWithinAddressLimit(physical, (unsigned long long)limit.rlim_cur);
}

// ---------------------------------------------------------------- singleton

ITileManager::ITileManager() {
    initqueue(&tile_list);
    initqueue(&lru_queue);
}

ITileManager::~ITileManager() {
    // The process is shutting down: every tile, buffer and the slot map go,
    // and the swap file if it is still there.
    StopMakingAhead();
    if (fork_ref >= 0) ::close(fork_ref);
    fork_ref = -1;
    RemoveOwnSwapFile();
    while (tile_list.next != &tile_list) {
        Utility::queue* link = tile_list.next;
        remqueue(link);
        link->next = link->prev = link;
        ITile* tile = ITile::FromListLink(link);
        tile->pool = nullptr; // the lists go with the manager
        tile->data = nullptr;  // the arena unmaps its regions
        delete tile;
    }
    const_tiles.clear();
    const_listed.clear();
    std::free(slot_map);
    slot_map = nullptr;
}

ITileManager* ITileManager::instance() {
    ITileManager* manager = __atomic_load_n(&m_instance, __ATOMIC_ACQUIRE);
    if (manager) return manager;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().manager_made);
        if (m_instance == nullptr) {
            ITileManager* created = new ITileManager();
            __atomic_store_n(&m_instance, created, __ATOMIC_RELEASE);
            Zantiq::Orvella::Utility::TileMemoryPreparer::set(created);
        }
        manager = m_instance;
    }
    return manager;
}

namespace {

// The registered holders of grabbed tiles, oldest first. Never destroyed, so
// that a finalize during the process's exit still finds it.
std::vector<IGrabbedTileHolder*>& GrabbedTileHolders() {
    static auto* holders = new std::vector<IGrabbedTileHolder*>;
    return *holders;
}

} // namespace

GrabbedTileRegistration::GrabbedTileRegistration(IGrabbedTileHolder& holder) : mHolder(holder) {
    GrabbedTileHolders().push_back(&holder);
}

GrabbedTileRegistration::~GrabbedTileRegistration() {
    std::vector<IGrabbedTileHolder*>& holders = GrabbedTileHolders();
    const auto found = std::find(holders.begin(), holders.end(), &mHolder);
    if (found != holders.end()) holders.erase(found);
}

void GrabbedTileRegistration::give_back_all() {
    // A copy: a holder may end its own registration while it gives back.
    const std::vector<IGrabbedTileHolder*> holders = GrabbedTileHolders();
    for (IGrabbedTileHolder* holder : holders) holder->give_back_grabbed_tiles();
}

void ITileManager::finalize() {
    if (existing() != nullptr) GrabbedTileRegistration::give_back_all();
    TileServerController::finalize();
    ITileManager* manager = m_instance;
    if (manager == nullptr) return;
    // Unregistered unless another preparer took its place meanwhile.
    using Zantiq::Orvella::Utility::TileMemoryPreparer;
    if (Zantiq::Orvella::Utility::IMemoryPreparer* registered = TileMemoryPreparer::set(nullptr); registered != manager)
        TileMemoryPreparer::set(registered);
    // Cleared first so that the tiles destroyed with the manager no longer
    // reach it.
    __atomic_store_n(&m_instance, static_cast<ITileManager*>(nullptr), __ATOMIC_RELEASE);
    delete manager;
}

void ITileManager::LockTilesPool() { StoreLocks().pool.lock(); }

void ITileManager::UnlockTilesPool() { StoreLocks().pool.unlock(); }

// ---------------------------------------------------------------- settings

void ITileManager::ComputeBudget() {
    max_tiles = ComputeMaxTiles(UsableMemoryMegabytes(), memory_percent);
}

bool ITileManager::init_tiles() {
    if (initialised) return true;
    initialised = true;
    ComputeBudget();
    ConnectSwapClient();
    RIP::HostInfoStorage::gSystemReservedMemory = int(kSystemReservedBytes);
    if (slot_map == nullptr)
        slot_map = static_cast<unsigned char*>(std::calloc(size_t(slot_map_capacity), 1));
    return slot_map != nullptr;
}

void ITileManager::SetupMaximumTiles() {
    ComputeBudget();
    ConnectSwapClient();
    RIP::HostInfoStorage::gSystemReservedMemory = int(kSystemReservedBytes);
}

void ITileManager::SetPhysicalMemoryUsage(int percent) {
    memory_percent = percent;
    if (!initialised) init_tiles();
    if (BudgetedTiles() > max_tiles) free_mem((BudgetedTiles() - max_tiles) * kTileBudgetBytes);
}

unsigned long long ITileManager::GetTotalMemForApp() const {
    return (unsigned long long)max_tiles * kTileBudgetBytes;
}

long long ITileManager::ScratchBesideBudget() const {
    const long long allowance = (long long)kScratchTilesPerThread * std::max(1, omp_get_max_threads());
    return std::min<long long>(grabbed_tiles, allowance);
}

unsigned long long ITileManager::GetFreeMem() const {
    const long long maxTiles = max_tiles, used = BudgetedTiles();
    return used >= maxTiles ? 0 : (unsigned long long)(maxTiles - used) * kTileBudgetBytes;
}

unsigned long long ITileManager::GetDesiredFreeMem() const { return desired_free_mem; }

// ---------------------------------------------------------------- trimming

bool ITileManager::memory_prep(unsigned long long bytes) {
    if (n_tiles == 0) return true;
    long long wanted = bytes > (unsigned long long)LLONG_MAX ? LLONG_MAX : (long long)bytes;
    long long free = ((long long)max_tiles - BudgetedTiles()) * kTileBudgetBytes;
    if (free >= wanted) return true;
    long long need = wanted - free;
    return free_mem(need) >= need;
}

long long ITileManager::free_mem(long long bytes) {
    if (bytes < 0) return 0;
    // A kept working block is no tile, but its memory is the first to give.
    tile_memory.ReleaseKeptBlock();
    long long count = bytes / kTileBudgetBytes + (bytes % kTileBudgetBytes != 0 ? 1 : 0);
    long long freed = 0;
    // Tiles made ahead go first: nothing uses them yet.
    for (;;) {
        ITile* tile = nullptr;
        {
            TilesPoolSection pool;
            if (count == 0 || n_tiles <= 1 || made_ahead.empty()) break;
            tile = made_ahead.back();
            made_ahead.pop_back();
            __atomic_store_n(&ahead_count, unsigned(made_ahead.size()), __ATOMIC_RELAXED);
            --n_tiles;
        }
        FreeTile(tile);
        --count;
        freed += kTileBudgetBytes;
    }
    if (freed > 0) {
        // The memory is wanted elsewhere: those that are left are all that
        // is kept ahead until a document asks again.
        std::lock_guard<std::mutex> hold(ahead_lock);
        ahead_wanted = std::min(ahead_wanted, TilesAhead());
    }
    while (count > 0 && n_tiles > 1) {
        // Pinned until unlinked, so that no other request takes it meanwhile.
        ITile* tile = TakePinnedTile(gft_reuse, 0);
        if (tile == nullptr) break;
        {
            TilesPoolSection pool;
            remqueue(&tile->list_link);
            tile->list_link.next = tile->list_link.prev = &tile->list_link;
            --n_tiles;
        }
        // The destructor leaves the stamped queue and the constant-tile list.
        FreeTile(tile);
        --count;
        freed += kTileBudgetBytes;
    }
    return freed;
}

// ---------------------------------------------------------------- handing out tiles

void ITileManager::DrainLRUQueue() {
    {
        std::lock_guard<std::mutex> hold(StoreLocks().stamped);
        if (lru_queue.next != &lru_queue) {
            queue_mergesort(&lru_queue, lruDirtyComparison, &lru_queue);
            while (lru_queue.next != &lru_queue) {
                Utility::queue* link = lru_queue.next;
                remqueue(link);
                link->next = link->prev = link;
                ITile* tile = ITile::FromLRULink(link);
                __atomic_store_n(&tile->lru_linked, 0, __ATOMIC_RELAXED);
                remqueue(&tile->list_link);
                LinkAtTail(tile);
            }
        }
    }
}

void ITileManager::LinkAtTail(ITile* tile) { insqueue(tile_list.prev, &tile->list_link); }

ITile* ITileManager::FirstEvictable(bool* passedPinned) {
    for (Utility::queue* link = tile_list.next; link != &tile_list; link = link->next) {
        ITile* tile = ITile::FromListLink(link);
        if (IsEvictable(tile)) return tile;
        if (__atomic_load_n(&tile->pins, __ATOMIC_ACQUIRE) > 0) *passedPinned = true;
    }
    return nullptr;
}

ITile* ITileManager::TakePinnedTile(gft_types kind, unsigned int value, bool* busy) {
    if (busy) *busy = false;
    for (;;) {
        ITile* result = nullptr;
        ITile* saving = nullptr;  // a dirty candidate taken off its cell to be written
        bool passedPinned = false;
        bool tookAhead = false;
        {
            TilesPoolSection pool;
            DrainLRUQueue();
            ITile* candidate = kind == gft_const ? FindConstTile(value) : FirstEvictable(&passedPinned);
            // Waiting helps only when nothing could be chosen at all.
            if (candidate) passedPinned = false;
            bool grows = kind == gft_any || kind == gft_any_too;
            if (grows && (candidate == nullptr || candidate->lru_stamp != 0) && !made_ahead.empty()) {
                // Where the pool would grow, a tile made ahead (already counted).
                result = made_ahead.back();
                made_ahead.pop_back();
                __atomic_store_n(&ahead_count, unsigned(made_ahead.size()), __ATOMIC_RELAXED);
                LinkAtTail(result);
                __atomic_add_fetch(&ahead_taken, 1, __ATOMIC_RELAXED);
                tookAhead = true;
            } else if (grows && (candidate == nullptr || candidate->lru_stamp != 0) && n_tiles < PoolLimit()) {
                result = AllocTile();
                if (result) {
                    LinkAtTail(result);
                    ++n_tiles;
                }
            }
            if (result == nullptr && candidate != nullptr) {
                if (candidate->flags & TILE_FREE) {
                    result = candidate;
                } else if (candidate->flags & TILE_SCRATCH) {
                    candidate->init_tile();
                    result = candidate;
                } else if (!(candidate->flags & TILE_DIRTY) || candidate->control == nullptr) {
                    // Clean: its cell keeps the saved copy (or its constant).
                    if (flush_tile(candidate, true)) result = candidate;
                } else if (BeginSave(candidate)) {
                    saving = candidate;
                }
                // Behind the others, a candidate whose save fails no longer
                // blocks the next request.
                MoveToListBack(candidate);
            }
            if (result) __atomic_add_fetch(&result->pins, 1, __ATOMIC_ACQ_REL);
        }
        if (tookAhead) {
            // Taken under the lock that the thread waits with, so that it
            // cannot miss the call between its test and its wait.
            { std::lock_guard<std::mutex> hold(ahead_lock); }
            ahead_wake.notify_one();
        }
        if (saving) {
            // The write runs outside the pool lock: other threads' loads and
            // evictions go on; loads of this one cell wait for its mark.
            const SaveOutcome outcome = SaveTile(saving, saving->control);
            {
                TilesPoolSection pool;
                EndSave(saving, outcome == SaveOutcome::saved, true);
            }
            if (outcome == SaveOutcome::saved) {
                result = saving;
            } else if (outcome == SaveOutcome::no_slot && AskHostForSlots()) {
                continue; // discarded undo levels released slots
            } else if (outcome == SaveOutcome::no_slot) {
                // The tile stays with its cell, dirty; the host is told
                // through the overflow flag.
                temp_file_overflow = true;
            }
        }
        if (busy) *busy = result == nullptr && passedPinned;
        ITileControl::checkTempFileError();
        return result;
    }
}

ITile* ITileManager::get_free_tile(gft_types kind, unsigned int value) {
    ITile* tile = TakePinnedTile(kind, value);
    if (tile) __atomic_sub_fetch(&tile->pins, 1, __ATOMIC_RELEASE);
    return tile;
}

bool ITileManager::BeginSave(ITile* tile) {
    ITileControl* control = tile->control;
    if (control == nullptr || control->writing || control->loading || control->tile != tile) return false;
    if (tile->Pins() != 0 || (tile->flags & TILE_LOCKED)) return false;
    __atomic_add_fetch(&tile->pins, 1, __ATOMIC_ACQ_REL);
    control->writing = 1;
    control->tile = nullptr;
    return true;
}

void ITileManager::EndSave(ITile* tile, bool saved, bool release) {
    ITileControl* control = tile->control;
    control->writing = 0;
    if (saved && release) {
        control->DisposeCache();
        tile->init_tile();
        WakeTileWaiters();
        return; // stays pinned for the caller
    }
    control->tile = tile;
    __atomic_sub_fetch(&tile->pins, 1, __ATOMIC_RELEASE);
    WakeTileWaiters();
}

bool ITileManager::SaveAttached(ITileControl* control) {
    for (;;) {
        ITile* tile = nullptr;
        bool begun = false;
        {
            TilesPoolSection pool;
            tile = control->tile;
            if (tile == nullptr || !(tile->flags & TILE_DIRTY)) return !control->writing;
            begun = BeginSave(tile);
        }
        // A tile in use by a running operation, or a cell being loaded or
        // saved elsewhere, is not saved now.
        if (!begun) return false;
        const SaveOutcome outcome = SaveTile(tile, control);
        {
            TilesPoolSection pool;
            EndSave(tile, outcome == SaveOutcome::saved, false);
            if (outcome == SaveOutcome::saved) MoveToListBack(tile);
        }
        if (outcome == SaveOutcome::saved) return true;
        if (outcome == SaveOutcome::no_slot && AskHostForSlots()) continue;
        if (outcome == SaveOutcome::no_slot) temp_file_overflow = true;
        return false;
    }
}

ITile* ITileManager::grab_tile() {
    ITile* tile = TakePinnedTile(gft_any, 0);
    if (tile == nullptr) return nullptr;
    TilesPoolSection pool;
    tile->flags |= TILE_GRABBED | TILE_LOCKED;
    ++grabbed_tiles;
    __atomic_sub_fetch(&tile->pins, 1, __ATOMIC_RELEASE);
    return tile;
}

void ITileManager::ungrab_tile(ITile* tile) {
    if (tile == nullptr) return;
    bool beyondLimit = false;
    {
        TilesPoolSection pool;
        if ((tile->flags & TILE_GRABBED) && grabbed_tiles > 0) --grabbed_tiles;
        tile->init_tile();
        beyondLimit = n_tiles > PoolLimit() && n_tiles > 1;
        if (beyondLimit) {
            remqueue(&tile->list_link);
            tile->list_link.next = tile->list_link.prev = &tile->list_link;
            --n_tiles;
        } else {
            MoveToListFront(tile);
        }
    }
    if (beyondLimit) FreeTile(tile);
}

void ITileManager::GiveBackPinned(ITile* tile) {
    TilesPoolSection pool;
    tile->init_tile();
    MoveToListFront(tile);
    __atomic_sub_fetch(&tile->pins, 1, __ATOMIC_RELEASE);
    WakeTileWaiters();
}

void ITileManager::virtual_reserve_pages(short count) {
    int wanted = count;
    if (uint32_t(n_tiles - uint32_t(wanted)) < kMinimumTiles) wanted = int(n_tiles) - int(kMinimumTiles);
    wanted = std::min(wanted, kMaxReservedTiles);
    if (wanted < 2) return;
    ITile* reserved[kMaxReservedTiles];
    int got = 0;
    for (int i = 0; i < wanted; ++i) {
        // Locked, so that the next request does not take it again.
        ITile* tile = TakePinnedTile(gft_any, 0);
        if (tile) {
            TilesPoolSection pool;
            tile->flags |= TILE_LOCKED;
            __atomic_sub_fetch(&tile->pins, 1, __ATOMIC_RELEASE);
            reserved[got++] = tile;
        }
    }
    TilesPoolSection pool;
    for (int i = 0; i < got; ++i) {
        reserved[i]->flags &= ~TILE_LOCKED;
        MoveToListFront(reserved[i]);
    }
}

ITile* ITileManager::AllocTile() {
    char* buffer = tile_memory.Take();
    if (buffer == nullptr) return nullptr;
    ITile* tile = new (std::nothrow) ITile(buffer, this);
    if (tile == nullptr) tile_memory.Give(buffer);
    return tile;
}

// ---------------------------------------------------------------- tiles made ahead

void ITileManager::KeepTilesAhead(unsigned tiles) {
    // On one core the thread would only take turns with the thread that paints:
    // the pages cost the same on either, and tiles made ahead that no one
    // takes cost the painting thread's time for nothing. Tiles are then made
    // as they are needed.
    if (Utility::AllowedProcessors(1) <= 1) return;
    {
        std::lock_guard<std::mutex> hold(ahead_lock);
        if (ahead_stop) return;
        ahead_wanted = std::max(ahead_wanted, tiles);
        if (!ahead_maker.joinable() && ahead_wanted > 0) {
            // Tiles made ahead only spare a later wait: when the system gives
            // no thread for them, none are made (a later request tries again).
            try {
                ahead_maker = std::thread([this] { MakeTilesAhead(); });
            } catch (const std::system_error&) {
                ahead_wanted = 0;
                return;
            } catch (const std::bad_alloc&) {
                ahead_wanted = 0;
                return;
            }
        }
    }
    ahead_wake.notify_one();
}

unsigned ITileManager::TilesAhead() { return __atomic_load_n(&ahead_count, __ATOMIC_RELAXED); }

unsigned ITileManager::AheadTarget() const {
    return std::min({ahead_wanted, __atomic_load_n(&max_tiles, __ATOMIC_RELAXED) / 4, kMostTilesAhead});
}

bool ITileManager::AheadWanted() const {
    return __atomic_load_n(&ahead_count, __ATOMIC_RELAXED) < AheadTarget() &&
           (long long)__atomic_load_n(&n_tiles, __ATOMIC_RELAXED) - ScratchBesideBudget() <
               (long long)__atomic_load_n(&max_tiles, __ATOMIC_RELAXED);
}

void ITileManager::MakeTilesAhead() {
    std::unique_lock<std::mutex> hold(ahead_lock);
    for (;;) {
        ahead_making = false;
        ahead_idle.notify_all();
        ahead_wake.wait(hold, [this] { return ahead_stop || AheadWanted(); });
        if (ahead_stop) return;
        ahead_making = true;
        hold.unlock();
        // The pages are supplied here, on this thread, outside every lock
        // but the arena's own bookkeeping.
        char* buffer = tile_memory.Take();
        ITile* tile = buffer ? new (std::nothrow) ITile(buffer, this) : nullptr;
        if (tile == nullptr) tile_memory.Give(buffer);
        bool kept = false;
        if (tile) {
            TilesPoolSection pool;
            if (made_ahead.size() < AheadTarget() && BudgetedTiles() < (long long)max_tiles) {
                made_ahead.push_back(tile);
                __atomic_store_n(&ahead_count, unsigned(made_ahead.size()), __ATOMIC_RELAXED);
                ++n_tiles;
                __atomic_add_fetch(&ahead_made, 1, __ATOMIC_RELAXED);
                kept = true;
            }
        }
        if (tile && !kept) FreeTile(tile);
        hold.lock();
        // No memory to be had: nothing more is made until the next request.
        if (tile == nullptr) ahead_wanted = TilesAhead();
    }
}

bool ITileManager::WaitForTilesAhead(double seconds) {
    std::unique_lock<std::mutex> hold(ahead_lock);
    return ahead_idle.wait_for(hold, std::chrono::duration<double>(seconds),
                               [this] { return ahead_stop || (!ahead_making && !AheadWanted()); });
}

double ITileManager::AheadSeconds() {
    std::lock_guard<std::mutex> hold(ahead_lock);
    return Utility::ThreadProcessorSeconds(ahead_maker);
}

void ITileManager::StopMakingAhead() {
    {
        std::lock_guard<std::mutex> hold(ahead_lock);
        ahead_stop = true;
    }
    ahead_wake.notify_all();
    if (ahead_maker.joinable()) ahead_maker.join();
    std::vector<ITile*> tiles;
    {
        TilesPoolSection pool;
        tiles.swap(made_ahead);
        __atomic_store_n(&ahead_count, 0u, __ATOMIC_RELAXED);
        n_tiles -= unsigned(tiles.size());
    }
    for (ITile* tile : tiles) FreeTile(tile);
}

void ITileManager::BoundPatchTiles() {
    TilesPoolSection pool;
    if (++patch_fills % kPatchFillsBetweenCounts != 0) return;
    DrainLRUQueue();
    // Least recently used first: the list's order.
    std::vector<ITile*> held;
    for (Utility::queue* link = tile_list.next; link != &tile_list; link = link->next) {
        ITile* tile = ITile::FromListLink(link);
        ITileControl* control = tile->control;
        if (control != nullptr && control->tile == tile && (control->flags & CTL_PATCH) && !control->writing &&
            !(tile->flags & (TILE_FREE | TILE_DIRTY | TILE_GRABBED | TILE_SCRATCH)) && IsEvictable(tile))
            held.push_back(tile);
    }
    if (held.size() <= kMostPatchTiles) return;
    for (size_t i = 0, n = held.size() - kMostPatchTiles / 2; i < n; ++i) {
        // The cell keeps its patch; its tile goes back as a release gives it.
        ITile* tile = held[i];
        ITileControl* control = tile->control;
        control->tile = nullptr;
        control->DisposeCache();
        tile->init_tile();
        MoveToListFront(tile);
    }
}

void ITileManager::FreeTile(ITile* tile) {
    if (tile == nullptr) return;
    // The buffer goes back to the arena, not to free().
    char* buffer = reinterpret_cast<char*>(tile->data);
    tile->data = nullptr;
    delete tile;
    tile_memory.Give(buffer);
}

void ITileManager::MoveToListFront(ITile* tile) {
    TilesPoolSection pool;
    remqueue(&tile->list_link);
    insqueue(&tile_list, &tile->list_link);
}

void ITileManager::MoveToListBack(ITile* tile) {
    TilesPoolSection pool;
    remqueue(&tile->list_link);
    LinkAtTail(tile);
}

void ITileManager::UpdateConstiness(ITile* tile) {
    {
        std::lock_guard<std::mutex> hold(StoreLocks().constants);
        bool listed = const_listed.count(tile) != 0;
        if (tile->flags & TILE_CONST) {
            if (!listed) {
                const_tiles.push_back(tile);
                const_listed.insert(tile);
            }
        } else if (listed) {
            const_tiles.erase(std::remove(const_tiles.begin(), const_tiles.end(), tile), const_tiles.end());
            const_listed.erase(tile);
        }
    }
}

void ITileManager::QueueStamped(ITile* tile) {
    {
        std::lock_guard<std::mutex> hold(StoreLocks().stamped);
        if (tile->lru_linked == 0) {
            __atomic_store_n(&tile->lru_linked, 1, __ATOMIC_RELAXED);
            insqueue(&lru_queue, &tile->lru_link);
        }
    }
}

std::vector<ITile*> ITileManager::ConstTiles() {
    std::lock_guard<std::mutex> hold(StoreLocks().constants);
    return const_tiles;
}

ITile* ITileManager::FindConstTile(unsigned int value) {
    ITile* found = nullptr;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().constants);
        for (ITile* tile : const_tiles) {
            if ((tile->flags & TILE_CONST) && !(tile->flags & (TILE_LOCKED | TILE_KEEP)) &&
                __atomic_load_n(&tile->pins, __ATOMIC_ACQUIRE) == 0 && tile->const_value == value) {
                found = tile;
                break;
            }
        }
    }
    return found;
}

unsigned int ITileManager::get_n_tiles() const { return n_tiles; }

int ITileManager::free_tiles() {
    TilesPoolSection pool;
    int count = 0;
    for (Utility::queue* link = tile_list.next; link != &tile_list; link = link->next) {
        uint32_t flags = ITile::FromListLink(link)->flags;
        if ((flags & TILE_FREE) && !(flags & (TILE_LOCKED | TILE_GRABBED))) ++count;
    }
    return count + int(made_ahead.size());
}

int ITileManager::locked_tiles() {
    TilesPoolSection pool;
    int count = 0;
    for (Utility::queue* link = tile_list.next; link != &tile_list; link = link->next)
        if (ITile::FromListLink(link)->flags & (TILE_LOCKED | TILE_GRABBED)) ++count;
    return count;
}

int ITileManager::memory_free_tiles() {
    TilesPoolSection pool;
    int count = 0;
    for (Utility::queue* link = tile_list.next; link != &tile_list; link = link->next)
        if (ITile::FromListLink(link)->flags & TILE_FREE) ++count;
    return count + int(made_ahead.size());
}

// ---------------------------------------------------------------- queue order

int lruDirtyComparison(Utility::queue* a, Utility::queue* b) {
    uint64_t stampA = ITile::FromLRULink(a)->LRUStamp();
    uint64_t stampB = ITile::FromLRULink(b)->LRUStamp();
    if (stampA == 0) return -1;
    if (stampB == 0) return 1;
    if (stampA > stampB) return -1;
    return stampA == stampB ? 0 : 1;
}

void queue_mergesort(Utility::queue* head, int (*compare)(Utility::queue*, Utility::queue*),
                     Utility::queue* newHead) {
    if (head->next == head) return;
    // Work on a null-terminated run linked through next.
    Utility::queue* list = head->next;
    head->prev->next = nullptr;
    initqueue(head);
    for (int runLength = 1;; runLength *= 2) {
        Utility::queue* p = list;
        Utility::queue* tail = nullptr;
        list = nullptr;
        int merges = 0;
        while (p) {
            ++merges;
            Utility::queue* q = p;
            int pSize = 0;
            while (pSize < runLength && q) {
                ++pSize;
                q = q->next;
            }
            int qSize = runLength;
            while (pSize > 0 || (qSize > 0 && q)) {
                Utility::queue* e;
                if (pSize == 0) {
                    e = q;
                    q = q->next;
                    --qSize;
                } else if (qSize == 0 || q == nullptr || compare(p, q) <= 0) {
                    e = p;
                    p = p->next;
                    --pSize;
                } else {
                    e = q;
                    q = q->next;
                    --qSize;
                }
                if (tail)
                    tail->next = e;
                else
                    list = e;
                tail = e;
            }
            p = q;
        }
        tail->next = nullptr;
        if (merges <= 1) break;
    }
    initqueue(newHead);
    for (Utility::queue* e = list; e;) {
        Utility::queue* next = e->next;
        insqueue(newHead->prev, e);
        e = next;
    }
}

int getNumElements(const char*) { return 2; }

} // namespace Zantiq::Orvella::RIP
