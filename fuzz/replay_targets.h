// The fuzz targets compiled into the seed-replay program, by name.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReplayTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const ReplayTarget kReplayTargets[];
extern const size_t kReplayTargetCount;
