// The image hose's current nozzle and the record a stroke takes of it.
#include "brush/engine/image_hose.h"

#include <new>
#include <utility>

#include "picture/paint_surface.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Brush {

ImageHoseStore::~ImageHoseStore() { release(); }

bool ImageHoseStore::install(picture* source, const NozzleGrid& grid, Disposer dispose) {
    release();
    // The products are taken in 64 bits so that large counts cannot wrap round and pass the test.
    // The picture may be larger than the grid: 4 columns of 50 pixels fit a width of 210, with 10
    // pixels left outside the cells.
    const bool fits = source != nullptr && grid.item_width >= 1 && grid.item_height >= 1 && grid.columns >= 1 &&
                      grid.rows >= 1 && grid.index_rank >= 1 && grid.index_rank <= 3 &&
                      int64_t(grid.columns) * grid.item_width <= source->width &&
                      int64_t(grid.rows) * grid.item_height <= source->height &&
                      int64_t(grid.columns) * grid.rows >= grid.addressed();
    // Ownership is taken before the verdict is acted on, so the release below disposes a refused
    // picture just as it would a current one.
    mSource = source;
    mDispose = std::move(dispose);
    if (!fits) {
        release();
        return false;
    }
    mGrid = grid;
    try {
        for (std::vector<uint32_t>& b : mBuffers) b.assign(std::size_t(grid.item_width), 0u);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    mBufferWidth = grid.item_width;
    for (int32_t& c : mCounters) c = 0;
    HoldPixels();
    return true;
}

void ImageHoseStore::release() {
    // Both members are emptied before the disposer runs, so a release entered again from inside it
    // finds no picture to dispose a second time.
    picture* source = std::exchange(mSource, nullptr);
    Disposer dispose = std::exchange(mDispose, Disposer());
    if (source && dispose) dispose(source);
    mGrid = NozzleGrid{};
    mBufferWidth = 0;
    for (std::vector<uint32_t>& b : mBuffers) std::vector<uint32_t>().swap(b);
    std::vector<uint32_t>().swap(mPixels);
    for (int32_t& c : mCounters) c = 0;
}

void ImageHoseStore::HoldPixels() {
    std::vector<uint32_t>().swap(mPixels);
    const int64_t count = int64_t(mSource->width) * mSource->height;
    // The limit itself is still held: 4096 by 4096 is exactly 16777216 pixels and is read, one row
    // more is not.
    if (mSource->is_pattern || mSource->pixel_db.get() == nullptr || count > kMostHeldNozzlePixels) return;
    try {
        mPixels.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return;
    }
    IPaintSurface& surface = PaintSurface::get();
    for (int y = 0; y < mSource->height; ++y)
        if (!surface.read_row(mSource->pixel_db.get(), y, 0, mSource->width, mPixels.data() + std::size_t(y) * mSource->width)) {
            // One failed row drops the whole copy, so held_pixels gives either the full picture or
            // null.
            std::vector<uint32_t>().swap(mPixels);
            return;
        }
}

StructuredCloneParams ImageHoseStore::params() {
    // The record borrows the store's buffers, counters and picture: it must not outlive the store,
    // and its source goes stale at the next install or release.
    StructuredCloneParams p;
    p.columns = mGrid.columns;
    p.item_width = mGrid.item_width;
    p.item_height = mGrid.item_height;
    for (int r = 0; r < 3; ++r) {
        p.rank_counts[r] = mGrid.rank_items[r];
        p.item_buffers[r] = &mBuffers[r];
        p.last_item[r] = &mCounters[r];
    }
    p.index_rank = mGrid.index_rank;
    p.grid = mUseGrid ? 1 : 0;
    p.buffer_width = &mBufferWidth;
    p.source = mSource;
    return p;
}

} // namespace Zantiq::Orvella::Brush
