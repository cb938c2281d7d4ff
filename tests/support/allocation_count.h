// Counts the bytes the program's libraries ask of operator new, so that a
// test can check that a reader's allocations grow linearly with its input.
// Only programs linked through orvella_count_allocations() may use it.
#pragma once

#include <cstddef>

namespace orvella_test {

// Counts what is allocated while it lives (not nested).
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    std::size_t bytes() const;
    std::size_t calls() const;
};

} // namespace orvella_test
