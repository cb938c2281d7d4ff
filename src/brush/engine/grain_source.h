// The paper grain the engine paints with: an unchanging grain object that
// any thread may read, the registered source that hands out the installed
// paper's grain, and a dab's view of it. The engine takes the grain at each
// stroke's start (and again when the program rebuilds the paper between
// strokes), so dabs painted on worker threads read no grain state that the
// main thread may change.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

// A grain fixed when it was taken.
class IGrainRows {
public:
    virtual ~IGrainRows() = default;
    // `count` grain values from document column `h` of row `v`, the grain
    // shifted by the offset (ox, oy), in the calling thread's own buffer
    // (valid until the thread's next call); null when `count` is below 1.
    virtual const unsigned char* row(int h, int v, int count, int32_t ox, int32_t oy) const = 0;
};

// Where the engine takes its grain from; the program registers the
// installed paper. Headless default: no grain.
class IGrainSource {
public:
    virtual ~IGrainSource() = default;
    virtual std::shared_ptr<const IGrainRows> capture() { return nullptr; }
};
using GrainSource = Registered<IGrainSource>;

// One dab's grain: the engine's grain and the dab's offset into it, taken on
// the calling thread before the dab is walked. It holds the grain it took, so
// a dab stored for a later batch paints with that grain even when the engine
// has taken another meanwhile (the paper rebuilt) and let the first go.
// Empty: no grain (grain tiles paint nothing).
struct grain_sampler {
    std::shared_ptr<const IGrainRows> rows = nullptr;
    int32_t ox = 0, oy = 0;

    explicit operator bool() const { return rows != nullptr; }
    // The grain under a span: `count` values from (h, v).
    const unsigned char* operator()(int h, int v, int count) const { return rows->row(h, v, count, ox, oy); }
};

struct brush_engine;

// Takes the registered source's grain as the grain of engine `e`'s stroke
// (stroke start, paper rebuilt). Main thread only.
void capture_engine_grain(brush_engine& e);
// The engine's grain with its grain offsets only, for reads in document
// coordinates whatever picture is being drawn into.
grain_sampler document_grain(const brush_engine& e);
// The engine's grain with the current dab's offset: the engine's grain
// offsets plus the origin of the picture being drawn into.
grain_sampler current_grain(const brush_engine& e);

} // namespace Zantiq::Orvella::Brush
