// The image hose's current nozzle: the picture it stamps from, the item grid
// its note gives, the sequence counters of its ranks, the row buffers the
// placement reuses and the use-brush-grid option. The stroke code copies it
// into a StructuredCloneParams record at every stroke start.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "brush/engine/nozzle_note.h"
#include "brush/engine/structured_clone.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Brush {

class ImageHoseStore {
public:
    using Disposer = std::function<void(Zantiq::Orvella::Picture::picture*)>;

    ImageHoseStore() = default;
    ImageHoseStore(const ImageHoseStore&) = delete;
    ImageHoseStore& operator=(const ImageHoseStore&) = delete;
    ~ImageHoseStore();

    // Makes `source` the current nozzle with `grid` (checked against the
    // picture: cells of at least one pixel, every addressed item inside).
    // `dispose` frees the picture at the next release (empty: the caller
    // keeps it). The counters restart at 0 and the row buffers are made one
    // item row wide. False, with no nozzle current and `source` disposed,
    // when the grid does not fit or the buffers cannot be had.
    bool install(Zantiq::Orvella::Picture::picture* source, const NozzleGrid& grid, Disposer dispose);
    // No nozzle current; the picture is disposed when the store owns it.
    void release();

    Zantiq::Orvella::Picture::picture* source() const { return mSource; }
    const NozzleGrid& grid() const { return mGrid; }
    bool loaded() const { return mSource != nullptr; }

    bool use_brush_grid() const { return mUseGrid; }
    void set_use_brush_grid(bool on) { mUseGrid = on; }

    // The record a stroke hands the placement: the grid's values and the
    // addresses of this store's buffers and counters, which the placement
    // grows and steps in place.
    StructuredCloneParams params();

    int32_t counter(int rank) const { return mCounters[rank]; }
    // The sequences of the ranks start again, as after an install.
    void restart_sequences() {
        for (int32_t& c : mCounters) c = 0;
    }
    // The nozzle picture's colour plane read into memory at install (row-major,
    // its width by its height), for the turned items' samples; null when the
    // picture is larger than kMostHeldNozzlePixels or could not be read.
    const uint32_t* held_pixels() const { return mPixels.empty() ? nullptr : mPixels.data(); }
    // The span writer's destination and mask rows and the stepper's span copy, grown as spans need and
    // kept for every later stamp.
    std::vector<uint32_t>& span_row(int which) { return mSpanRows[which]; }

private:
    void HoldPixels();

    Zantiq::Orvella::Picture::picture* mSource = nullptr;
    Disposer mDispose;
    NozzleGrid mGrid;
    bool mUseGrid = false;
    int32_t mBufferWidth = 0;
    std::vector<uint32_t> mBuffers[3];
    int32_t mCounters[3] = {0, 0, 0};
    std::vector<uint32_t> mSpanRows[3];
    std::vector<uint32_t> mPixels;
};

// The most nozzle pixels the hose holds in memory (64 MiB of words).
constexpr int64_t kMostHeldNozzlePixels = int64_t(16) << 20;

} // namespace Zantiq::Orvella::Brush
