// The state a headless default of a registered interface answers with
// (core/registered.h), kept for the whole process.
#pragma once

#include <atomic>
#include <mutex>

// The state a headless default answers with: made on first use and never
// destroyed. Constant-initialised, so a use during another file's static
// set-up finds it, and still there while static objects are torn down at
// exit. Once made, it is found with one load (defaults reached per dab).
template <class T>
class LastingStandin {
public:
    constexpr LastingStandin() = default;
    LastingStandin(const LastingStandin&) = delete;
    LastingStandin& operator=(const LastingStandin&) = delete;

    // The stand-in; `make` returns the new one at the first call.
    template <class Make>
    T& get(Make make) {
        if (T* made = existing()) return *made;
        std::call_once(mOnce, [&] { mMade.store(make(), std::memory_order_release); });
        return *existing();
    }
    // The stand-in when it has been made, else null.
    T* existing() const { return mMade.load(std::memory_order_acquire); }

private:
    std::once_flag mOnce;
    std::atomic<T*> mMade{nullptr};
};
