// Holding tiles for the lattice passes: a tile is loaded, marked in use and,
// when asked, saved into the open undo entry before its first change; the
// undo entry's saved databases for the layer planes and the engine planes.
#pragma once

#include "wet/lattice_engine.h"

class water_color_layer;

// The open undo entry of the canvas when it belongs to `layer` and holds a
// step; null otherwise (the passes then do nothing).
Zantiq::Orvella::Picture::undo_stack_entry* lattice_undo_entry(const water_color_layer* layer);

// Loads and marks a tile, for writing when asked (a tile shared with an undo
// copy or a constant cell is then made the cell's own); with `saved`, the
// tile is copied into it first (once per tile). A tile that cannot be had
// gives an empty HeldTile.
enum class Access { read, write };
HeldTile hold_tile(Zantiq::Orvella::RIP::IPictureDatabase* db, int column, int row, Zantiq::Orvella::RIP::IPictureDatabase* saved,
                   Access access = Access::write);
// Clears the mark; a tile that was written is recorded as changed.
void release_tile(HeldTile& held, bool written);
// Marks a held tile again: the mark is one flag, so releasing one holder of a
// tile clears it for every other holder too.
void relock_tile(HeldTile& held);

// The saved databases of an undo entry for the layer's planes and the
// engine's current-state planes (null when the entry does not keep them).
struct lattice_saved {
    Zantiq::Orvella::RIP::IPictureDatabase* image = nullptr;
    Zantiq::Orvella::RIP::IPictureDatabase* water = nullptr;
    Zantiq::Orvella::RIP::IPictureDatabase* paper_dye = nullptr;
    Zantiq::Orvella::RIP::IPictureDatabase* sus_dye = nullptr;
    Zantiq::Orvella::RIP::IPictureDatabase* lattice_water[3] = {};
    Zantiq::Orvella::RIP::IPictureDatabase* pigment[2] = {};
    Zantiq::Orvella::RIP::IPictureDatabase* deposit[2] = {};
    // Wet oil: the owner's image, the flowing oil and the lifted colour.
    Zantiq::Orvella::RIP::IPictureDatabase* owner_image = nullptr;
    Zantiq::Orvella::RIP::IPictureDatabase* oil[2] = {};
    Zantiq::Orvella::RIP::IPictureDatabase* oil_colour[2] = {};
};
lattice_saved lattice_saved_of(Zantiq::Orvella::Picture::undo_stack_entry* entry);

// Densities: a packed dye word's channel k (0 red, 1 green, 2 blue); a value
// rounded into 0..1023; the scale from a 16-bit pigment half to a density
// (the single-precision product 1.5259e-5 x 1023).
constexpr float kHalfToDensity = 0.015609957f;
inline uint32_t dye_field(uint32_t w, int k) { return w >> (20 - 10 * k) & 1023u; }
inline uint32_t round_density(float v) {
    const float s = v + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 1023.0f ? 1023u : uint32_t(s);
}

// The tile range of an area of the layer's image, widened by one pixel on
// each side.
void lattice_tile_range(Zantiq::Orvella::RIP::IPictureDatabase* image, const Rect& area, int& c0, int& c1, int& r0, int& r1);
