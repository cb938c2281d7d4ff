// The picture database's grid of tile cells: creation, reset, resize and
// disposal, the tile load protocol that every pixel operation goes through,
// the detached tile at an unaligned corner, and flushing to the swap file.
#include "rip/picture_database.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "rip/tile_manager.h"
#include "utility/word_fill.h"

namespace Zantiq::Orvella::RIP {

namespace {

// A range end counts as zero strictly inside this distance of it.
bool NearZero(double value) { return value > -1e-32 && value < 1e-32; }

// The largest float, the range of float data.
constexpr double kLargestFloat = 3.4028234663852886e38;

void MakeConstant(ITileControl& control, uint32_t value) {
    control.SetConstant(value);
}

} // namespace

IPictureDatabase::IPictureDatabase()
    : valid(0), data_type(0), tiles_across(0), tiles_down(0), value_min(0), value_max(0),
      fill_value(0), controls(nullptr), parent(nullptr), child(nullptr) {}

IPictureDatabase::~IPictureDatabase() {
    // A database that was never disposed must not leave tiles pointing at it.
    if (controls) {
        if (ITileManager::existing()) ReleaseCells();
        delete[] controls;
        controls = nullptr;
    }
}

// ---------------------------------------------------------------- creation

int IPictureDatabase::new_database(short width, short height, unsigned int fill, tile_data_type type,
                                   double low, double high) {
    valid = 0;
    parent = nullptr;
    child = nullptr;
    data_type = type;
    tiles_across = int16_t((int(width) + 239) / 240);
    tiles_down = int16_t((int(height) + 239) / 240);
    fill_value = fill;
    if (type == tile_data_int32 && NearZero(low) && NearZero(high)) {
        low = -2147483647.0;
        high = 2147483647.0;
    } else if (type == tile_data_float && NearZero(low) && NearZero(high)) {
        low = -kLargestFloat;
        high = kLargestFloat;
    }
    value_min = low;
    value_max = high;

    // A database rebuilt in place gives back what it held first.
    if (controls) {
        ReleaseCells();
        delete[] controls;
        controls = nullptr;
    }
    if (tiles_across <= 0 || tiles_down <= 0) return 0;
    controls = new (std::nothrow) ITileControl[size_t(cell_count())];
    if (controls == nullptr) return 0;
    init_database();
    valid = 1;
    return 1;
}

int IPictureDatabase::new_database(short width, short height, const IPictureDatabase* model) {
    if (model == nullptr) return 0;
    return new_database(width, height, model->fill_value, tile_data_type(model->data_type),
                        model->value_min, model->value_max);
}

void IPictureDatabase::init_database() {
    if (controls == nullptr) return;
    for (int i = 0, n = cell_count(); i < n; ++i) MakeConstant(controls[i], fill_value);
}

// ---------------------------------------------------------------- release

void IPictureDatabase::ReleaseCells() {
    ITileManager* manager = ITileManager::instance();
    for (int i = 0, n = cell_count(); i < n; ++i) {
        ITileControl& control = controls[i];
        control.ReleaseTile();
        manager->free_tile_in_temp_file(&control);
        MakeConstant(control, fill_value);
    }
}

void IPictureDatabase::free_database() {
    if (controls) ReleaseCells();
}

void IPictureDatabase::dispose_database() {
    if (!valid) return;
    ReleaseCells();
    delete[] controls;
    controls = nullptr;
    valid = 0;
    delete this;
}

void IPictureDatabase::ClearTiles() { ClearTiles(0, tiles_down - 1, 0, tiles_across - 1); }

void IPictureDatabase::ClearTiles(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    if (controls == nullptr) return;
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    lastRow = std::min(lastRow, int(tiles_down) - 1);
    lastColumn = std::min(lastColumn, int(tiles_across) - 1);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            ITileControl& control = controls[row * int(tiles_across) + column];
            if ((control.flags & CTL_CONST) && control.const_value == fill_value) continue;
            control.cleanse_undo_tile();
            MakeConstant(control, fill_value);
        }
}

int IPictureDatabase::KeepUniformCellsConstant(int row, int firstColumn, int lastColumn) {
    if (controls == nullptr || row < 0 || row >= tiles_down) return 0;
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, int(tiles_across) - 1);
    int made = 0;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        ITileControl& control = controls[row * int(tiles_across) + column];
        if ((control.flags & CTL_CONST) || control.tile == nullptr || control.writing || control.loading) continue;
        unsigned int value = 0;
        {
            // Pinned while it is read, so that no eviction takes it meanwhile.
            TilePin pin = RunTile(column, row, false, false, false);
            if (!pin || pin->data == nullptr || __atomic_load_n(&pin->pins, __ATOMIC_ACQUIRE) > 1) continue;
            const unsigned int* words = pin->data;
            value = words[0];
            bool uniform = true;
            for (int i = 1; uniform && i < kTileWords; ++i) uniform = words[i] == value;
            if (!uniform) continue;
        }
        control.cleanse_undo_tile();
        MakeConstant(control, value);
        ++made;
    }
    return made;
}

int IPictureDatabase::KeepSmallCellsAsPatches() {
    // Undo copies share cells through their swap slots: a database with one is left.
    if (controls == nullptr || parent != nullptr || child != nullptr) return 0;
    const uint32_t kept = CTL_CONST | CTL_SLOT | CTL_SAVED | CTL_ALIASED | CTL_LOST | CTL_PATCH;
    int made = 0;
    for (int row = 0; row < tiles_down; ++row)
        for (int column = 0; column < tiles_across; ++column) {
            ITileControl& control = controls[row * int(tiles_across) + column];
            if ((control.flags & kept) || control.tile == nullptr || control.writing || control.loading) continue;
            auto patch = std::make_shared<TilePatch>();
            {
                // Pinned while it is read, so that no eviction takes it meanwhile.
                TilePin pin = RunTile(column, row, false, false, false);
                if (!pin || pin->data == nullptr || __atomic_load_n(&pin->pins, __ATOMIC_ACQUIRE) > 1 ||
                    (pin->flags & (TILE_LOCKED | TILE_KEEP)))
                    continue;
                const unsigned int* words = pin->data;
                // The cell's bounds are measured as a save would, for the
                // searches that read them from cells without a tile; the data
                // bounds (every bit of a word against the fill value) are the
                // patch's rectangle.
                FindTileDataBounds(pin.get(), kBoundsDataAndAlpha);
                const uint32_t data = control.bounds[1];
                int top = 0, left = 0, bottom = 0, right = 0; // every word the fill value: an empty patch
                if (data != kTileBoundsEmpty) {
                    top = int(data >> 24);
                    left = int((data >> 16) & 0xFF);
                    bottom = int((data >> 8) & 0xFF) + 1;
                    right = int(data & 0xFF) + 1;
                    if ((bottom - top) * (right - left) > kMostPatchWords) continue;
                }
                patch->top = top;
                patch->left = left;
                patch->bottom = bottom;
                patch->right = right;
                const int width = right - left;
                patch->words.resize(size_t(bottom - top) * size_t(std::max(width, 0)));
                for (int y = top; y < bottom; ++y)
                    std::memcpy(patch->words.data() + size_t(y - top) * size_t(width),
                                words + size_t(y) * kTileSize + size_t(left), size_t(width) * 4);
            }
            control.cleanse_undo_tile();
            if (patch->words.empty())
                MakeConstant(control, fill_value);
            else
                control.SetPatch(fill_value, std::move(patch));
            ++made;
        }
    return made;
}

void IPictureDatabase::database_new_picture() {
    for (int i = 0, n = controls ? cell_count() : 0; i < n; ++i)
        if (controls[i].tile) controls[i].tile->database = this;
}

// ---------------------------------------------------------------- resize

int IPictureDatabase::resize_database(short top, short left, short bottom, short right) {
    if (!valid) return 0;
    int newDown = int(tiles_down) + top + bottom;
    int newAcross = int(tiles_across) + left + right;
    if (newDown <= 0 || newAcross <= 0 || newDown > 32767 || newAcross > 32767) return 0;
    ITileControl* fresh = new (std::nothrow) ITileControl[size_t(newDown) * size_t(newAcross)];
    if (fresh == nullptr) return 0;
    for (int i = 0; i < newDown * newAcross; ++i) MakeConstant(fresh[i], fill_value);

    // The cells move under the pool lock once no save of theirs is in
    // progress, so that no eviction works on a cell while it moves.
    ITileManager* manager = ITileManager::instance();
    WaitForSavesLocked();
    ITileControl* old = controls;
    const int oldAcross = tiles_across, oldDown = tiles_down;
    controls = fresh;
    tiles_across = int16_t(newAcross);
    tiles_down = int16_t(newDown);

    for (int r = 0; r < oldDown; ++r) {
        for (int c = 0; c < oldAcross; ++c) {
            int nc = c + left, nr = r + top;
            if (nc < 0 || nr < 0 || nc >= newAcross || nr >= newDown) continue;
            ITileControl& from = old[r * oldAcross + c];
            ITileControl& to = fresh[nr * newAcross + nc];
            to = from;
            if (ITile* tile = to.tile) {
                tile->control = &to;
                tile->top = int16_t(nr * kTileSize);
                tile->left = int16_t(nc * kTileSize);
                tile->bottom = int16_t(tile->top + kTileSize);
                tile->right = int16_t(tile->left + kTileSize);
            }
            from.Clear();
        }
    }

    // What was cut off is released; its tiles are reused first.
    for (int i = 0; i < oldAcross * oldDown; ++i) {
        old[i].ReleaseTile();
        manager->free_tile_in_temp_file(&old[i]);
    }
    ITileManager::UnlockTilesPool();
    delete[] old;
    return 1;
}

// ---------------------------------------------------------------- loading

void IPictureDatabase::SetUpTile(ITile* tile, ITileControl* control, int column, int row,
                                 uint32_t flags) {
    tile->const_value = control->const_value;
    tile->flags = flags;
    tile->SetCell(control, this, column, row);
    tile->UpdateLRUTime();
    // The constant-tile list follows TILE_CONST.
    ITileManager::instance()->UpdateConstiness(tile);
}

void IPictureDatabase::WaitForSavesLocked() {
    TileWait wait;
    for (;;) {
        ITileManager::LockTilesPool();
        bool saving = false;
        for (int i = 0, n = controls ? cell_count() : 0; i < n && !saving; ++i) saving = controls[i].writing;
        if (!saving) return;
        ITileManager::UnlockTilesPool();
        wait.pause();
    }
}

TilePin IPictureDatabase::LoadPinned(int column, int row, bool for_write, bool skip_read,
                                     bool keep_caches, bool waitForPins) {
    if (!valid) return {};
    ITileControl* control = control_at(column, row);
    if (control == nullptr) return {};
    ITileManager* manager = ITileManager::instance();

    TileWait wait;
    for (;;) {
        // An attached tile is pinned under the pool lock, where evictions
        // choose, and then stays with the cell until the pin goes. A tile is
        // attached only once its pixels are in.
        ITileManager::LockTilesPool();
        ITile* present = control->RGetTile(keep_caches);
        if (present) __atomic_add_fetch(&present->pins, 1, __ATOMIC_ACQ_REL);
        ITileManager::UnlockTilesPool();
        if (present) {
            present->UpdateLRUTime();
            if (for_write) control->DirtyTile(present);
            return TilePin(present);
        }

        // Under the load lock: an attached tile is pinned and used; a missing
        // one makes this thread the cell's loader (the cell marked as
        // loading). A cell being loaded elsewhere, or whose tile is being
        // saved, is waited for.
        ITile* attached = nullptr;
        bool busy = false;
        bool constant = false;
        uint32_t value = 0;
        std::shared_ptr<const TilePatch> patch; // the cell's patch, held while it is filled in
        {
            std::lock_guard<std::mutex> hold(StoreLocks().load);
            ITileManager::LockTilesPool();
            if (control->loading || control->writing) {
                busy = true;
            } else {
                attached = control->RGetTile(keep_caches);
                if (attached) {
                    __atomic_add_fetch(&attached->pins, 1, __ATOMIC_ACQ_REL);
                } else {
                    control->loading = 1;
                    constant = (control->flags & CTL_CONST) != 0;
                    value = control->const_value;
                    if (control->flags & CTL_PATCH) patch = control->patch;
                }
            }
            ITileManager::UnlockTilesPool();
            if (attached) {
                attached->UpdateLRUTime();
                if (for_write) control->DirtyTile(attached);
            }
        }
        if (attached) return TilePin(attached);
        if (busy) {
            // Another thread is reading or saving this cell: its tile is used
            // when in.
            wait.pause();
            continue;
        }

        // This thread loads the cell. The tile is taken outside the load lock:
        // an eviction it causes writes outside every lock, so other cells'
        // loads go on meanwhile.
        ITile* fresh = nullptr;
        bool ready = false;     // the tile needs no pixels read
        uint32_t tileFlags = 0;
        if (constant && !for_write) {
            // A tile that already holds the constant needs no filling.
            fresh = manager->TakePinnedTile(gft_const, value);
            if (fresh) {
                ready = true;
                tileFlags = TILE_CONST;
            }
        }
        bool waitForPin = false;
        if (fresh == nullptr) {
            fresh = manager->TakePinnedTile(gft_any, 0, &waitForPin);
            if (fresh && (constant || patch || skip_read)) {
                // A patch's tile is filled unless a write takes it whole: a
                // read never gets a tile unlike its cell.
                const bool fillPatch = patch && !(skip_read && for_write);
                if ((constant && !skip_read) || fillPatch)
                    Utility::longfilllong(fresh->data, kTileWords, int(value));
                if (fillPatch) {
                    const int width = patch->right - patch->left;
                    for (int y = patch->top; y < patch->bottom; ++y)
                        std::memcpy(fresh->data + size_t(y) * kTileSize + size_t(patch->left),
                                    patch->words.data() + size_t(y - patch->top) * size_t(width),
                                    size_t(width) * 4);
                }
                ready = true;
                tileFlags = constant && !for_write ? uint32_t(TILE_CONST) : 0u;
            }
        }
        if (fresh == nullptr) {
            {
                std::lock_guard<std::mutex> hold(StoreLocks().load);
                control->loading = 0;
            }
            WakeTileWaiters();
            // Tiles held by copies in progress were passed over: one ends soon.
            if (waitForPin && waitForPins) {
                wait.pause();
                continue;
            }
            return {};
        }

        ITile* copyFrom = nullptr;    // the parent's tile an aliased cell copies
        long long readPos = 0;        // the slot to read, 0 for none
        bool unread = false;
        {
            std::lock_guard<std::mutex> hold(StoreLocks().load);
            fresh->control = control;
            SetUpTile(fresh, control, column, row, tileFlags);
            if (ready) {
                // Nothing to read: the tile joins the cell at once.
                ITileManager::LockTilesPool();
                control->tile = fresh;
                ITileManager::UnlockTilesPool();
                control->DisposeCache();
                if (for_write) control->DirtyTile(fresh);
                control->loading = 0;
            } else if (control->flags & CTL_ALIASED) {
                // The tile joins the cell once its pixels are in.
                ITileControl* saved = parent && parent->valid ? parent->control_at(column, row) : nullptr;
                if (parent == nullptr || !parent->valid) {
                    // The saved content is out of reach: the tile is used as it is.
                    unread = true;
                } else if (saved) {
                    ITileManager::LockTilesPool();
                    copyFrom = saved->tile;
                    if (copyFrom) __atomic_add_fetch(&copyFrom->pins, 1, __ATOMIC_ACQ_REL);
                    ITileManager::UnlockTilesPool();
                    if (copyFrom == nullptr) readPos = saved->swap_pos;
                }
            } else {
                readPos = control->swap_pos;
            }
        }
        if (ready) {
            WakeTileWaiters();
            // Tiles filled from patches for reading are kept to a bounded number.
            if (patch && !for_write) manager->BoundPatchTiles();
            return TilePin(fresh);
        }

        // Outside the load lock: the saved pixels come in.
        bool ok = true;
        if (copyFrom) {
            std::memcpy(fresh->data, copyFrom->data, kTileBytes);
            if (__atomic_sub_fetch(&copyFrom->pins, 1, __ATOMIC_RELEASE) == 0) WakeTileWaiters();
        } else if (!unread) {
            ok = readPos > 0 && manager->read_tile(fresh, readPos);
        }

        {
            std::lock_guard<std::mutex> hold(StoreLocks().load);
            if (ok) {
                ITileManager::LockTilesPool();
                control->tile = fresh;
                ITileManager::UnlockTilesPool();
                control->DisposeCache();
                if (for_write && !unread) control->DirtyTile(fresh);
            }
            control->loading = 0;
        }
        WakeTileWaiters();
        if (!ok) {
            manager->GiveBackPinned(fresh);
            return {};
        }
        return TilePin(fresh);
    }
}

ITile* IPictureDatabase::load_tile(short column, short row, bool for_write, bool skip_read,
                                   bool keep_caches) {
    // The tile is handed over unpinned, as the protocol always has: callers
    // that copy while other threads load pin it with RunTile instead.
    TilePin pin = LoadPinned(column, row, for_write, skip_read, keep_caches);
    return pin.get();
}

ITile* IPictureDatabase::load_tile_read_only(short column, short row) {
    return load_tile(column, row, false, false, true);
}

ITile* IPictureDatabase::GetLoadTile(short row, short column, bool for_write, ITile* keep) {
    ITileControl* control = control_at(column, row);
    if (control == nullptr) return nullptr;
    if (ITile* tile = control->RGetTile(false)) {
        tile->UpdateLRUTime();
        if (for_write) control->DirtyTile(tile);
        return tile;
    }
    bool pinned = keep && !(keep->flags & TILE_LOCKED);
    if (pinned) keep->flags |= TILE_LOCKED;
    ITile* tile = load_tile(column, row, for_write, false, false);
    if (pinned) keep->flags &= ~TILE_LOCKED;
    return tile;
}

ITile* IPictureDatabase::load_unaligned_tile(const Rect& rect, bool force) {
    if (!valid) return nullptr;
    const int column = FloorDiv(rect.left, kTileSize);
    const int row = FloorDiv(rect.top, kTileSize);
    const int dx = rect.left - column * kTileSize;
    const int dy = rect.top - row * kTileSize;
    if (dx == 0 && dy == 0 && !force) return load_tile(short(column), short(row), false, false, false);

    ITileManager* manager = ITileManager::instance();
    ITile* tile = manager->get_free_tile(gft_any, 0);
    if (tile == nullptr) return nullptr;
    tile->flags = TILE_SCRATCH | TILE_LOCKED;

    // The four grid tiles the square overlaps: destination rows and columns,
    // source tile, and the source's first row and column.
    struct Part {
        int rowFrom, rowTo, colFrom, colTo, tileColumn, tileRow, srcRow, srcCol;
    };
    const Part parts[4] = {
        {0, kTileSize - dy, 0, kTileSize - dx, column, row, dy, dx},
        {0, kTileSize - dy, kTileSize - dx, kTileSize, column + 1, row, dy, 0},
        {kTileSize - dy, kTileSize, 0, kTileSize - dx, column, row + 1, 0, dx},
        {kTileSize - dy, kTileSize, kTileSize - dx, kTileSize, column + 1, row + 1, 0, 0},
    };
    for (const Part& part : parts) {
        const int rows = part.rowTo - part.rowFrom, cols = part.colTo - part.colFrom;
        if (rows <= 0 || cols <= 0) continue;
        ITileControl* control = control_at(part.tileColumn, part.tileRow);
        const unsigned int* source = nullptr;
        uint32_t value = fill_value;
        if (control && (control->flags & CTL_CONST)) {
            value = control->const_value;
        } else if (control) {
            ITile* from = load_tile(short(part.tileColumn), short(part.tileRow), false, false, false);
            if (from == nullptr) {
                tile->flags &= ~TILE_LOCKED;
                return nullptr;
            }
            source = from->data;
        }
        for (int r = 0; r < rows; ++r) {
            unsigned int* out = tile->data + (part.rowFrom + r) * kTileSize + part.colFrom;
            if (source)
                std::memcpy(out, source + (part.srcRow + r) * kTileSize + part.srcCol, size_t(cols) * 4);
            else
                Utility::longfilllong(out, cols, int(value));
        }
    }

    const unsigned int first = tile->data[0];
    bool uniform = true;
    for (int i = 1; uniform && i < kTileWords; ++i) uniform = tile->data[i] == first;
    if (uniform) tile->flags |= TILE_CONST;
    tile->const_value = first;
    manager->UpdateConstiness(tile);
    tile->flags &= ~TILE_LOCKED;
    return tile;
}

// ---------------------------------------------------------------- flushing

bool IPictureDatabase::comp_tile_da(const ITileControl* a, const ITileControl* b) {
    return a->swap_pos > b->swap_pos;
}

bool IPictureDatabase::flush_database() {
    ITileManager* manager = ITileManager::instance();
    if (!valid || !manager->GetTempFileOpen()) return true;
    if ((unsigned)cell_count() < manager->get_n_tiles()) return true;
    std::vector<ITileControl*> dirty;
    for (int i = 0, n = cell_count(); i < n; ++i) {
        ITileControl* control = &controls[i];
        ITile* tile = control->tile;
        if (tile == nullptr || !(tile->flags & TILE_DIRTY)) continue;
        if (tile->control != control) return false;
        dirty.push_back(control);
    }
    std::stable_sort(dirty.begin(), dirty.end(), comp_tile_da);
    // Each tile is written outside the pool lock with its cell marked as
    // saving; every write's result counts.
    bool all = true;
    for (ITileControl* control : dirty)
        if (!manager->SaveAttached(control)) all = false;
    ITileControl::checkTempFileError();
    return all;
}

} // namespace Zantiq::Orvella::RIP
