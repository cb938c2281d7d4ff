// Stands between the program's code and operator new (the linker's --wrap
// sends the calls of the plain form here) and counts what is asked for.
#include "support/allocation_count.h"

#include <cstddef>

extern "C" {
void* __real__Znwm(std::size_t size);
void* __wrap__Znwm(std::size_t size);
}

namespace {

bool gCountingAllocations = false;
std::size_t gAllocatedBytes = 0;
std::size_t gAllocationCalls = 0;

} // namespace

void* __wrap__Znwm(std::size_t size) {
    if (gCountingAllocations) {
        gAllocatedBytes += size;
        ++gAllocationCalls;
    }
    return __real__Znwm(size);
}

namespace orvella_test {

AllocationCount::AllocationCount() {
    gAllocatedBytes = 0;
    gAllocationCalls = 0;
    gCountingAllocations = true;
}

AllocationCount::~AllocationCount() {
    gCountingAllocations = false;
}

std::size_t AllocationCount::bytes() const {
    return gAllocatedBytes;
}
std::size_t AllocationCount::calls() const {
    return gAllocationCalls;
}

} // namespace orvella_test
