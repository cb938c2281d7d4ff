// The amplitude queue: a ring of time-stamped loudness values that the
// sampling thread fills every 20 milliseconds and the main thread asks for
// the loudness in effect at a stroke point's time. One writer, readers that
// take no lock: each slot is guarded by its own sequence count.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Zantiq::Orvella::BrushParams::AudioExpression {

struct BufferItemType {
    double time = 0.0;      // seconds of the monotonic clock
    float amplitude = 0.0f; // decibels
};

class AmplitudeQueue {
public:
    static constexpr unsigned long kDefaultCapacity = 10000;
    AmplitudeQueue() : AmplitudeQueue(kDefaultCapacity) {}
    // capacity 0 is taken as 1.
    explicit AmplitudeQueue(unsigned long capacity);
    AmplitudeQueue(const AmplitudeQueue&) = delete;
    AmplitudeQueue& operator=(const AmplitudeQueue&) = delete;

    // The writer: stores the entry and then makes it visible.
    void push(double time, float amplitude);
    // The amplitude of the latest entry stored at or before time (the newest
    // for a later time). A time earlier than every readable entry ends after
    // one pass over the ring with the oldest readable amplitude, or 0 while
    // the ring still holds unfilled slots. Moves nothing.
    float popClosest(double time) const;
    // The newest entry (time 0, amplitude 0 before the first push).
    BufferItemType head() const;
    unsigned long capacity() const { return capacity_; }

private:
    struct Slot {
        std::atomic<uint32_t> sequence{0}; // odd while being written
        std::atomic<double> time{0.0};
        std::atomic<float> amplitude{0.0f};
    };
    BufferItemType readSlot(unsigned long index) const;

    unsigned long capacity_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<uint64_t> pushed_{0}; // entries pushed so far; the write index is this modulo the capacity
};

} // namespace Zantiq::Orvella::BrushParams::AudioExpression
