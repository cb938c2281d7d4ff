// The picture model's paint surface: rows and cells of the tile store's
// databases, each failure counted for the running stroke and the open
// atomic region.
#include "picture/paint_surface.h"

#include <algorithm>

#include <omp.h>

#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "rip/picture_database.h"
#include "rip/tile.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

// Carries row and cell reads and writes to the tile store and turns each failed call into a status
// plus a counter. Successful row writes and cells reported as written also grow one dirty
// rectangle. An atomic region snapshots the counters and that rectangle when it opens and compares
// against them when it closes, so nested regions share the same running state. Workers of a
// parallel walk may count failures and grow the rectangle, but the region stack has no lock and
// belongs to the main thread. A cell is held before its words are used, then reported as written
// and released.
static_assert(kPaintCellSize == RIP::kTileSize, "a paint cell is one tile");

namespace {

// Rect fields run top, left, bottom, right, with the far edges exclusive: column 2, row 1 gives
// {240, 480, 480, 720}.
Rect cell_rect(int column, int row) {
    constexpr int side = kPaintCellSize;
    return Rect{int16_t(row * side), int16_t(column * side), int16_t((row + 1) * side),
                int16_t((column + 1) * side)};
}

} // namespace

// An unsaved cell counts as a failed write, because it must not be painted. Relaxed order is
// enough since the counters publish no other data between threads.
void IPaintSurface::count(pixel_status status) {
    switch (status.value()) {
    case pixel_status::ok: return;
    case pixel_status::unreadable: mFailedReads.fetch_add(1, std::memory_order_relaxed); return;
    case pixel_status::unwritable:
    case pixel_status::unsaved: mFailedWrites.fetch_add(1, std::memory_order_relaxed); return;
    }
}

void IPaintSurface::grow_dirty(const Rect& r) {
    if (r.bottom <= r.top || r.right <= r.left) return;
    // Only the workers of a parallel walk write cells at the same time.
    auto grow = [&] {
        // The first rectangle replaces mDirty; uniting it with the zeroed one could stretch the
        // area to the origin.
        mDirty = mHasDirty ? UnitedRects(mDirty, r) : r;
        mHasDirty = true;
    };
    if (!omp_in_parallel()) {
        grow();
        return;
    }
    std::lock_guard<std::mutex> hold(mDirtyLock);
    grow();
}

// Regions open and close on the main thread, never while a parallel walk
// runs: only the dirty rectangle, which such walks grow, needs the lock.
void IPaintSurface::begin_atomic() {
    // Stores the sum of both counters, not a flag, so failures from before the region are not
    // blamed on it.
    mRegions.push_back({mFailedReads.load() + mFailedWrites.load(), mDirty, mHasDirty});
    mHasDirty = false;
    mDirty = Rect{0, 0, 0, 0};
}

paint_region IPaintSurface::end_atomic() {
    paint_region result;
    // An end without a begin answers an empty rectangle and no loss.
    if (mRegions.empty()) return result;
    const open_region open = mRegions.back();
    mRegions.pop_back();
    result.dirty = mHasDirty ? mDirty : Rect{0, 0, 0, 0};
    // With 3 failures at the begin and 4 now, the region lost something. An enclosing region that
    // began at 3 or fewer sees the same rise, so an inner loss reaches it without being passed on.
    result.lost = mFailedReads.load() + mFailedWrites.load() != open.failures_before;
    // The enclosing region changed what this one did too.
    if (open.had_dirty) mDirty = mHasDirty ? UnitedRects(mDirty, open.dirty_before) : open.dirty_before;
    mHasDirty = mHasDirty || open.had_dirty;
    // Only the outermost region counts, so a dab with nested regions adds one lost dab however
    // many of them failed.
    if (result.lost && mRegions.empty()) ++mLostDabs;
    return result;
}

pixel_status IPaintSurface::read_row(RIP::IPictureDatabase* plane, int row, int column, int count,
                                     uint32_t* dst) {
    if (plane != nullptr && tile_store::get_row(plane, row, column, count, dst)) return pixel_status::ok;
    // The parameter `count` hides the method of that name, hence `this->`. A null plane is counted
    // like a failed read.
    this->count(pixel_status::unreadable);
    return pixel_status::unreadable;
}

pixel_status IPaintSurface::read_row_extended(RIP::IPictureDatabase* plane, int row, int column, int count,
                                              uint32_t* dst) {
    if (plane != nullptr && tile_store::get_row_extended(plane, row, column, count, dst))
        return pixel_status::ok;
    this->count(pixel_status::unreadable);
    return pixel_status::unreadable;
}

pixel_status IPaintSurface::write_row(RIP::IPictureDatabase* plane, int row, int column, int count,
                                      const uint32_t* src) {
    if (plane == nullptr || !tile_store::put_row(plane, row, column, count, src)) {
        this->count(pixel_status::unwritable);
        return pixel_status::unwritable;
    }
    // Row 10, column 20, count 5 gives {10, 20, 11, 25}. An empty run succeeds but changes
    // nothing.
    if (count > 0) grow_dirty(Rect{int16_t(row), int16_t(column), int16_t(row + 1), int16_t(column + count)});
    return pixel_status::ok;
}

pixel_status IPaintSurface::read_mask_row(RIP::IPictureDatabase* mask, int row, int column, int count, uint32_t* dst) {
    if (mask != nullptr && mask->pb_get_mask(short(row), short(column), short(count), dst, 3, false) == RIP::PixelStatus::done)
        return pixel_status::ok;
    this->count(pixel_status::unreadable);
    return pixel_status::unreadable;
}

// Unlike write_row, a successful mask write leaves the region's dirty rectangle alone.
pixel_status IPaintSurface::write_mask_row(RIP::IPictureDatabase* mask, int row, int column, int count,
                                           const uint32_t* src) {
    if (mask != nullptr && mask->pb_put_mask(short(row), short(column), short(count), src, 3, false) == RIP::PixelStatus::done)
        return pixel_status::ok;
    this->count(pixel_status::unwritable);
    return pixel_status::unwritable;
}

pixel_status IPaintSurface::hold_cell(RIP::IPictureDatabase* plane, int column, int row, uint32_t*& words,
                                      bool* was_held) {
    words = nullptr;
    // A resident tile is used as it is; loading is tried only when there is none. On failure
    // `words` stays null and `was_held` is not set.
    RIP::ITile* tile = tile_store::resident_tile(plane, column, row);
    if (tile == nullptr) tile = tile_store::load_tile(plane, column, row);
    if (tile == nullptr) {
        count(pixel_status::unreadable);
        return pixel_status::unreadable;
    }
    // Must be read before lock_tile, after which the tile would look held in every case and the
    // earlier holder's claim would be lost.
    if (was_held) *was_held = tile_store::tile_locked(tile);
    tile_store::lock_tile(tile);
    words = tile_store::tile_pixels(tile);
    return pixel_status::ok;
}

// Finds the tile again by its position, which works because a held tile stays resident until it is
// released.
void IPaintSurface::release_cell(RIP::IPictureDatabase* plane, int column, int row) {
    tile_store::unlock_tile(tile_store::resident_tile(plane, column, row));
}

uint32_t* IPaintSurface::held_cell(RIP::IPictureDatabase* plane, int column, int row) {
    return tile_store::tile_pixels(tile_store::resident_tile(plane, column, row));
}

pixel_status IPaintSurface::save_cell(RIP::IPictureDatabase* plane, int column, int row, bool save,
                                      RIP::IPictureDatabase* saved) {
    // Held meanwhile, so that the save's own demand for tiles cannot evict it.
    uint32_t* words = nullptr;
    bool was_held = false;
    // Returned without counting, as hold_cell has already counted this failure.
    if (pixel_status held = hold_cell(plane, column, row, words, &was_held); !held) return held;
    const bool done = touch_tile(plane, short(column), short(row), save, saved) == 0;
    // Only a hold taken here is given back; releasing an earlier one would let the tile be evicted
    // under its holder. A caller who goes on to use the words of a cell that was not held needs a
    // hold of its own.
    if (!was_held) release_cell(plane, column, row);
    if (done) return pixel_status::ok;
    count(pixel_status::unsaved);
    return pixel_status::unsaved;
}

void IPaintSurface::cell_written(RIP::IPictureDatabase* plane, int column, int row) {
    RIP::ITile* tile = tile_store::resident_tile(plane, column, row);
    // A cell that is not resident is neither marked nor added to the dirty rectangle, so this call
    // belongs before the release.
    if (tile == nullptr) return;
    tile_store::tile_changed(tile);
    // The whole cell joins the rectangle, even if only one word changed.
    grow_dirty(cell_rect(column, row));
}

bool IPaintSurface::plane_live(const RIP::IPictureDatabase* plane) { return tile_store::live(plane); }
int IPaintSurface::cells_across(const RIP::IPictureDatabase* plane) { return tile_store::tiles_across(plane); }
int IPaintSurface::cells_down(const RIP::IPictureDatabase* plane) { return tile_store::tiles_down(plane); }
uint32_t IPaintSurface::fill_value(const RIP::IPictureDatabase* plane) { return tile_store::fill_value(plane); }

RIP::IPictureDatabase* IPaintSurface::new_plane(short width, short height, uint32_t fill, bool floats) {
    return tile_store::create(width, height, fill, floats ? RIP::tile_data_float : RIP::tile_data_pixels, 0, 0);
}

void IPaintSurface::dispose_plane(RIP::IPictureDatabase* plane) {
    if (plane != nullptr) tile_store::dispose(plane);
}

// Passing an ok status counts nothing.
void IPaintSurface::note_failure(pixel_status status) { count(status); }

// Call this with no region open: an open one keeps its old failure total, and comparing that with
// the zeroed counters would report a false result.
void IPaintSurface::begin_stroke() {
    mFailedReads = 0;
    mFailedWrites = 0;
    mLostDabs = 0;
}

paint_losses IPaintSurface::stroke_losses() const {
    return paint_losses{mFailedReads.load(), mFailedWrites.load(), mLostDabs};
}

} // namespace Zantiq::Orvella::Picture
