// The colour mixer's small records: its rectangle and point, one pointer
// sample on the pad, the generator whose state keys the pad noise, and the
// status codes its operations return.
#pragma once

#include "brush/media/tablet_point.h"

#include <cstdint>

// The mixer pad is this many pixels across and down.
constexpr int kMixerPadSize = 1600;
// Pointer ids 0 to kMixerPointers - 1 keep their own tool state.
constexpr int kMixerPointers = 5;
// Each painting tool carries its paint in this many wells along its edge.
constexpr int kMixerToolWells = 100;
// A full well load.
constexpr uint32_t kMixerFullLoad = 20000;

// Status of a mixer operation: 0 done, else what failed (passed up unchanged).
using MixerStatus = uint8_t;
constexpr MixerStatus kMixerOk = 0;
constexpr MixerStatus kMixerNoMemory = 5;
constexpr MixerStatus kMixerMissing = 6;

// Left, top, right, bottom; empty when left == right or top == bottom.
struct gCRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left == right || top == bottom; }
};

struct gCRPoint {
    float x = 0, y = 0;
};

// The generator whose state's low word seeds the mixer noise.
class gCRandom {
public:
    virtual ~gCRandom() = default;
    // The seed, sign-extended, becomes the 64-bit state.
    virtual void Reset(int seed) { state = uint64_t(int64_t(seed)); }
    uint32_t seed() const { return uint32_t(state & 0xFFFFFFFFu); }
    uint64_t state = 0;
};
