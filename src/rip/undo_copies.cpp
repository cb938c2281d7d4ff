// Undo copies of a picture database: saving cells into the undo copy by taking
// over their swap slots (aliasing) or by copying, saving one tile before its
// first change, exchanging saved cells for undo and redo, and ending aliasing.
#include "rip/picture_database.h"

#include <algorithm>
#include <cstring>

#include "rip/tile_manager.h"

namespace Zantiq::Orvella::RIP {

namespace {

int16_t Saturate(int value) { return int16_t(std::clamp(value, -32767, 32767)); }

// Whether a live cell of `flags` can be saved into the undo cell as its constant (the undo
// cell then takes the constant: no tile is taken and nothing copied): the live cell is one
// constant value, and the undo cell holds neither a tile nor a swap slot that the constant
// would orphan.
bool SavesAsConstant(uint32_t flags, const ITileControl& saved) {
    return (flags & CTL_CONST) && saved.Tile() == nullptr && !(saved.Flags() & CTL_SLOT);
}

// The same for a live cell that holds its pixels as a patch: the undo cell
// shares the patch (a patch never changes), no tile is copied.
bool SavesAsPatch(uint32_t flags, const ITileControl& saved) {
    return (flags & CTL_PATCH) && saved.Tile() == nullptr && !(saved.Flags() & CTL_SLOT);
}

} // namespace

bool IPictureDatabase::alias_db(bool alias, IPictureDatabase* undo, int top, int left, int bottom,
                                int right) {
    if (undo == nullptr) return false;
    ITileManager* manager = ITileManager::instance();
    if (alias) {
        parent = undo;
        const long long cells = (long long)(bottom - top + 1) * (right - left + 1);
        // Written ahead in slot order; a tile this leaves dirty is written
        // (and its failure reported) by the aliasing below.
        if ((long long)manager->get_n_tiles() < 3 * cells) flush_database();
    }
    undo->child = this;

    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            ITileControl* live = control_at(column, row);
            ITileControl* saved = undo->control_at(column, row);
            if (alias) {
                // The cells are kept inside both grids by the caller; a cell
                // outside either cannot be saved.
                if (live == nullptr || saved == nullptr) return false;
                if (!ITileControl::alias_tile_for_undo(live, saved)) return false;
            } else {
                if (!valid || live == nullptr) return false;
                if (undo->valid && saved != nullptr && SavesAsConstant(live->flags, *saved)) {
                    saved->SetConstant(live->const_value);
                    saved->RCopyBounds(*live);
                    saved->flags |= CTL_SAVED;
                    continue;
                }
                if (undo->valid && saved != nullptr && SavesAsPatch(live->flags, *saved) && live->patch) {
                    saved->SetPatch(live->const_value, live->patch);
                    saved->RCopyBounds(*live);
                    saved->flags |= CTL_SAVED;
                    continue;
                }
                ITile* liveTile = load_tile(short(column), short(row), false, false, false);
                if (liveTile == nullptr) return false;
                const bool pinned = !(liveTile->flags & TILE_LOCKED);
                if (pinned) liveTile->flags |= TILE_LOCKED;
                if (!undo->valid || saved == nullptr) {
                    if (pinned) liveTile->flags &= ~TILE_LOCKED;
                    return false;
                }
                ITile* undoTile = undo->load_tile(short(column), short(row), true, true, false);
                if (pinned) liveTile->flags &= ~TILE_LOCKED;
                if (undoTile == nullptr || (undoTile->flags & TILE_LOST)) return false;
                std::memcpy(undoTile->data, liveTile->data, kTileBytes);
                saved->RCopyBounds(*live);
            }
            saved->flags |= CTL_SAVED;
        }
    }
    return true;
}

void IPictureDatabase::TouchTile(IPictureDatabase* undo, short column, short row) {
    ITileControl* live = control_at(column, row);
    if (!valid || live == nullptr) return;
    // Touched again after its save, while the caller holds its tile (a
    // brush touches its cells once for every dab): the load for writing would
    // find the tile attached, so it is stamped and marked written here
    // without taking the pool's lock.
    if (const ITileControl* saved = undo ? undo->control_at(column, row) : nullptr;
        saved != nullptr && (saved->flags & CTL_SAVED)) {
        ITile* held = live->RGetTile(false);
        if (held != nullptr && (held->flags & TILE_LOCKED)) {
            held->UpdateLRUTime();
            live->DirtyTile(held);
            return;
        }
    }
    // Read before the load for writing takes the cell's constancy (or its
    // patch) away.
    const uint32_t flags = live->flags, value = live->const_value;
    const std::shared_ptr<const TilePatch> patch = (flags & CTL_PATCH) ? live->patch : nullptr;
    ITile* liveTile = load_tile(column, row, true, false, false);
    if (liveTile == nullptr || undo == nullptr) return;
    const long long index = (long long)row * undo->tiles_across + column;
    if (index >= undo->cell_count()) return;
    ITileControl* saved = undo->control_at(column, row);
    if (saved == nullptr || (saved->flags & CTL_SAVED)) return;
    if (undo->valid && SavesAsConstant(flags, *saved)) {
        saved->SetConstant(value);
        saved->flags |= CTL_SAVED;
        return;
    }
    if (undo->valid && patch && SavesAsPatch(flags, *saved)) {
        saved->SetPatch(value, patch);
        saved->flags |= CTL_SAVED;
        return;
    }

    const bool pinned = !(liveTile->flags & TILE_LOCKED);
    if (pinned) liveTile->flags |= TILE_LOCKED;
    if (!undo->valid) {
        if (pinned) liveTile->flags &= ~TILE_LOCKED;
        return;
    }
    ITile* undoTile = undo->load_tile(column, row, true, true, false);
    if (pinned) liveTile->flags &= ~TILE_LOCKED;
    if (undoTile == nullptr || (undoTile->flags & TILE_LOST)) return;
    saved->flags |= CTL_SAVED;
    std::memcpy(undoTile->data, liveTile->data, kTileBytes);
}

int IPictureDatabase::cleanup_aliased_pdb() {
    if (child == nullptr || child->parent == nullptr) return 0;
    IPictureDatabase* live = child;
    live->parent = nullptr;
    int failures = 0, notAliased = 0;
    const int cells = std::min(cell_count(), live->controls ? live->cell_count() : 0);
    for (int i = 0; i < cell_count(); ++i) {
        ITileControl* liveControl = i < cells ? &live->controls[i] : nullptr;
        if (liveControl && (liveControl->flags & CTL_ALIASED)) {
            controls[i].flags &= ~CTL_SAVED;
            if (!ITileControl::unalias_tile_for_undo(liveControl, &controls[i])) ++failures;
        } else {
            ++notAliased;
        }
    }
    // Written ahead so that later loads evict clean tiles; a tile this leaves
    // dirty stays in memory and is written when it is evicted.
    if ((long long)ITileManager::instance()->get_n_tiles() < 2LL * notAliased) live->flush_database();
    return failures;
}

void IPictureDatabase::swap_tile_identities(short column, short row, IPictureDatabase* other,
                                            short otherColumn, short otherRow) {
    if (other == nullptr) return;
    ITileControl* a = control_at(column, row);
    ITileControl* b = other->control_at(otherColumn, otherRow);
    if (a == nullptr || b == nullptr || a == b) return;

    std::swap(a->swap_pos, b->swap_pos);
    std::swap(a->const_value, b->const_value);
    std::swap(a->patch, b->patch);
    const uint32_t moved = CTL_CONST | CTL_SLOT | CTL_PATCH;
    const uint32_t aBits = a->flags & moved, bBits = b->flags & moved;
    a->flags = (a->flags & ~moved) | bBits;
    b->flags = (b->flags & ~moved) | aBits;

    std::swap(a->tile, b->tile);
    a->DisposeCache();
    b->DisposeCache();
    a->RSwapBounds(*b);

    if (a->tile) a->tile->SetCell(a, this, column, row);
    if (b->tile) b->tile->SetCell(b, other, otherColumn, otherRow);
}

void IPictureDatabase::SwapTileArrays(IPictureDatabase* undo, bool mask, Rect& rect) {
    if (undo == nullptr || undo->controls == nullptr) return;
    const int w = mask ? kMaskTileSpan : kTileSize;
    for (int j = 0; j < undo->tiles_down; ++j) {
        for (int k = 0; k < undo->tiles_across; ++k) {
            if (!(undo->controls[j * undo->tiles_across + k].flags & CTL_SAVED)) continue;
            const ITileControl* live = control_at(k, j);
            if (live == nullptr) continue;
            // A cell still aliased was not written since it was saved: it and
            // its undo copy hold the same words, kept in the one slot the undo
            // copy holds until aliasing ends. Nothing is exchanged, so that the
            // end of aliasing gives that slot back to this cell after any
            // number of exchanges.
            if (live->flags & CTL_ALIASED) continue;
            swap_tile_identities(short(k), short(j), undo, short(k), short(j));
            rect.top = std::min<int16_t>(rect.top, Saturate(kTileSize * j));
            rect.bottom = std::max<int16_t>(rect.bottom, Saturate(kTileSize * j + kTileSize));
            rect.left = std::min<int16_t>(rect.left, Saturate(w * k));
            rect.right = std::max<int16_t>(rect.right, Saturate(w * k + w));
        }
    }
}

Rect IPictureDatabase::GetUndoneRect() {
    Rect result{32767, 32767, -32767, -32767};
    if (!valid) return result;
    for (int j = 0; j < tiles_down; ++j) {
        for (int k = 0; k < tiles_across; ++k) {
            if (!(controls[j * tiles_across + k].flags & CTL_SAVED)) continue;
            if (load_tile(short(k), short(j), false, false, false) == nullptr) continue;
            result.top = std::min<int16_t>(result.top, Saturate(kTileSize * j));
            result.left = std::min<int16_t>(result.left, Saturate(kTileSize * k));
            result.bottom = std::max<int16_t>(result.bottom, Saturate(kTileSize * j + kTileSize));
            result.right = std::max<int16_t>(result.right, Saturate(kTileSize * k + kTileSize));
        }
    }
    return result;
}

} // namespace Zantiq::Orvella::RIP
