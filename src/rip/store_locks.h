// The tile store's locks, and the waits of threads for a cell or a tile that
// another thread is loading, saving or copying. Every wait blocks in the
// kernel: with more threads than free processors, a waiter that spins keeps the
// holder off its processor, and a lock handed to its waiters in turn waits for
// each of them to be scheduled.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Zantiq::Orvella::RIP {

struct TileStoreLocks {
    // The order of the tile list, the choice of eviction candidates and the
    // cells' tile pointers as evictions see them. The thread holding it may
    // take it again.
    std::recursive_mutex pool;
    // The cells' loading marks and the set-up of a tile for its cell.
    std::mutex load;
    // The recently stamped queue.
    std::mutex stamped;
    // The constant-tile list.
    std::mutex constants;
    // The swap file's state, slot map and error flag.
    std::mutex swap_file;
    // The making of the tile manager and of the tile server.
    std::mutex manager_made;
    std::mutex server_made;

    // Threads waiting in TileWait::pause, and the count of wake-ups so far.
    std::atomic<int> waiting{0};
    std::atomic<uint64_t> wakes{0};
    std::mutex wait_lock;
    std::condition_variable woken;
};

// The process's locks. Never destroyed, so that tiles destroyed during the
// process's exit still find them.
TileStoreLocks& StoreLocks();

// Whether any thread waits for a cell or a tile now; a quick look without
// ordering.
inline bool TileWaitersPresent() { return StoreLocks().waiting.load(std::memory_order_relaxed) != 0; }

// Wakes the threads waiting for a cell or a tile: called after a cell's
// loading or writing mark is cleared and after a copy's pin is dropped. Costs
// a fence and a load when nobody waits.
inline void WakeTileWaiters() {
    TileStoreLocks& locks = StoreLocks();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (locks.waiting.load(std::memory_order_relaxed) == 0) return;
    {
        std::lock_guard<std::mutex> hold(locks.wait_lock);
        locks.wakes.fetch_add(1, std::memory_order_relaxed);
    }
    locks.woken.notify_all();
}

// Waits for another thread to finish with a tile or a cell, in a loop that
// looks at the cell again after each pause. The first pause only counts the
// thread among the waiters (a thread that never waits touches no shared
// count); each later one sleeps until a wake-up since the last look, or a
// millisecond at most, in case a change came without one.
class TileWait {
public:
    TileWait() = default;
    ~TileWait() {
        if (mCounted) StoreLocks().waiting.fetch_sub(1, std::memory_order_relaxed);
    }
    TileWait(const TileWait&) = delete;
    TileWait& operator=(const TileWait&) = delete;

    void pause() {
        TileStoreLocks& locks = StoreLocks();
        if (!mCounted) {
            mCounted = true;
            locks.waiting.fetch_add(1, std::memory_order_seq_cst);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            mSeen = locks.wakes.load(std::memory_order_seq_cst);
            return;
        }
        std::unique_lock<std::mutex> hold(locks.wait_lock);
        locks.woken.wait_for(hold, std::chrono::milliseconds(1),
                             [&] { return locks.wakes.load(std::memory_order_relaxed) != mSeen; });
        mSeen = locks.wakes.load(std::memory_order_relaxed);
    }

private:
    bool mCounted = false;
    uint64_t mSeen = 0;
};

} // namespace Zantiq::Orvella::RIP
