/*
 * Keeps the newest amplitudes in a ring that one thread writes and others read without a lock.
 * push() fills the slot at the write index under an odd sequence number and raises pushed_ last;
 * readers start from that count and go back through readSlot(), which repeats until it has a whole
 * entry.
 */
#include "brushparams/audio_amplitude_queue.h"

#include <algorithm>

namespace Zantiq::Orvella::BrushParams::AudioExpression {

// slots_ is sized from the raised capacity_, which the class declares first.
AmplitudeQueue::AmplitudeQueue(unsigned long capacity)
    : capacity_(std::max(capacity, 1ul)), slots_(new Slot[capacity_]) {}

void AmplitudeQueue::push(double time, float amplitude) {
    const uint64_t n = pushed_.load(std::memory_order_relaxed);
    Slot& slot = slots_[n % capacity_];
    const uint32_t s = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(s + 1, std::memory_order_relaxed);
    // Keeps the odd number ahead of the new values: a reader that picks up one of them then also
    // finds the sequence changed and reads again.
    std::atomic_thread_fence(std::memory_order_release);
    slot.time.store(time, std::memory_order_relaxed);
    slot.amplitude.store(amplitude, std::memory_order_relaxed);
    slot.sequence.store(s + 2, std::memory_order_release);
    pushed_.store(n + 1, std::memory_order_release);
}

BufferItemType AmplitudeQueue::readSlot(unsigned long index) const {
    const Slot& slot = slots_[index];
    BufferItemType item;
    for (;;) {
        const uint32_t before = slot.sequence.load(std::memory_order_acquire);
        item.time = slot.time.load(std::memory_order_relaxed);
        item.amplitude = slot.amplitude.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const uint32_t after = slot.sequence.load(std::memory_order_relaxed);
        // A slot the writer is rewriting is read again once it is whole.
        if (before == after && (before & 1u) == 0) return item;
    }
}

BufferItemType AmplitudeQueue::head() const {
    const uint64_t n = pushed_.load(std::memory_order_acquire);
    if (n == 0) return {};
    return readSlot((n - 1) % capacity_);
}

float AmplitudeQueue::popClosest(double time) const {
    const uint64_t n = pushed_.load(std::memory_order_acquire);
    if (n == 0) return 0.0f;
    // The slot at the write index is the writer's next: never read (unless
    // the ring has only that one slot).
    const uint64_t readable = std::min<uint64_t>(n, capacity_ > 1 ? capacity_ - 1 : 1);
    // With capacity 4 and 6 pushes the newest entry is in slot 1; the walk goes on to slots 0 and
    // 3 and stops short of slot 2, the next to be written.
    unsigned long at = (n - 1) % capacity_;
    BufferItemType candidate = readSlot(at);
    for (uint64_t walked = 1; candidate.time > time; ++walked) {
        if (walked >= readable) {
            // Earlier than every entry: one pass and no more.
            return n < capacity_ ? 0.0f : candidate.amplitude;
        }
        at = at == 0 ? capacity_ - 1 : at - 1;
        candidate = readSlot(at);
    }
    return candidate.amplitude;
}

} // namespace Zantiq::Orvella::BrushParams::AudioExpression
