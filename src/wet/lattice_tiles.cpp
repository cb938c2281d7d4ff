// Tile holding and the undo entry's saved databases for the lattice passes.
#include "wet/lattice_tiles.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "wet/water_color_layer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

Picture::undo_stack_entry* lattice_undo_entry(const water_color_layer* layer) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Rejecting a null layer here also keeps it from matching an entry whose target is null in the
    // comparison below.
    if (c == nullptr || layer == nullptr) return nullptr;
    Picture::undo_stack_entry* entry = c->get_latest_active_undo();
    if (entry == nullptr || entry->link.next == nullptr) return nullptr;
    if (entry->target != layer) return nullptr;
    return entry;
}

// The order matters: the old contents are copied into `saved` first, then the cell is made
// writable, and only then is the tile loaded. Making it writable can give the cell a tile of its
// own, so a pointer loaded earlier could still refer to the shared one.
HeldTile hold_tile(RIP::IPictureDatabase* db, int column, int row, RIP::IPictureDatabase* saved, Access access) {
    HeldTile held;
    if (db == nullptr || !tile_store::live(db)) return held;
    if (saved != nullptr && tile_store::live(saved)) {
        // A failed copy is counted by the undo code; the pass goes on.
        (void)Picture::touch_tile(db, short(column), short(row), true, saved);
    }
    if (access == Access::write && !tile_store::touch_for_write(db, nullptr, column, row)) return held;
    held.tile = tile_store::load_tile(db, column, row);
    if (held.tile == nullptr) return held;
    tile_store::lock_tile(held.tile);
    held.words = tile_store::tile_pixels(held.tile);
    return held;
}

// Records the change while the tile is still marked in use. Resetting the holder makes a second
// release of it do nothing.
void release_tile(HeldTile& held, bool written) {
    if (held.tile == nullptr) return;
    if (written) tile_store::tile_changed(held.tile);
    tile_store::unlock_tile(held.tile);
    held = HeldTile{};
}

void relock_tile(HeldTile& held) {
    if (held.tile != nullptr) tile_store::lock_tile(held.tile);
}

lattice_saved lattice_saved_of(Picture::undo_stack_entry* entry) {
    lattice_saved s;
    if (entry == nullptr) return s;
    // An invalid database becomes null, which hold_tile takes as nothing to save.
    auto live = [](Picture::picture_database& db) -> RIP::IPictureDatabase* {
        return db.valid() ? db.get() : nullptr;
    };
    // The image has no flag of its own; validity alone decides.
    s.image = live(entry->undo_db);
    if (entry->saved_plane2) s.water = live(entry->plane2_db);
    if (entry->saved_plane3) s.paper_dye = live(entry->plane3_db);
    if (entry->saved_plane4) s.sus_dye = live(entry->plane4_db);
    if (entry->lbm_water)
        for (int i = 0; i < 3; ++i) s.lattice_water[i] = live(entry->water_db[i]);
    if (entry->lbm_pigment)
        for (int i = 0; i < 2; ++i) {
            // pigment_db holds the two pigment planes at 0 and 1 and the two deposit planes at 2
            // and 3.
            s.pigment[i] = live(entry->pigment_db[i]);
            s.deposit[i] = live(entry->pigment_db[i + 2]);
        }
    if (entry->lbm_oil) {
        // oil_db is laid out as the owner's image at 0, the oil at 1 and 2, and the lifted colour
        // at 3 and 4.
        s.owner_image = live(entry->oil_db[0]);
        for (int i = 0; i < 2; ++i) {
            s.oil[i] = live(entry->oil_db[1 + i]);
            s.oil_colour[i] = live(entry->oil_db[3 + i]);
        }
    }
    return s;
}
