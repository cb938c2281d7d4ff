// Direct reach into the bookkeeping of tiles and cells, for tests that set up
// a state the store's operations do not produce on their own (a stamp order,
// a lost cell, a stale bound). Each function takes the tile or cell by
// reference or pointer and gives the field itself.
#pragma once

#include "rip/tile.h"

namespace Zantiq::Orvella::RIP {

struct TileTestAccess {
#define ORVELLA_TILE_FIELD(Class, name)                               \
    static auto& name(Class& object) { return object.name; }          \
    static auto& name(Class* object) { return object->name; }

    ORVELLA_TILE_FIELD(ITile, flags)
    ORVELLA_TILE_FIELD(ITile, const_value)
    ORVELLA_TILE_FIELD(ITile, control)
    ORVELLA_TILE_FIELD(ITile, data)
    ORVELLA_TILE_FIELD(ITile, lru_stamp)
    ORVELLA_TILE_FIELD(ITile, lru_link)
    ORVELLA_TILE_FIELD(ITile, lru_tile)
    ORVELLA_TILE_FIELD(ITile, list_link)
    ORVELLA_TILE_FIELD(ITile, top)
    ORVELLA_TILE_FIELD(ITile, left)
    ORVELLA_TILE_FIELD(ITile, bottom)
    ORVELLA_TILE_FIELD(ITile, right)
    ORVELLA_TILE_FIELD(ITileControl, flags)
    ORVELLA_TILE_FIELD(ITileControl, const_value)
    ORVELLA_TILE_FIELD(ITileControl, tile)
    ORVELLA_TILE_FIELD(ITileControl, swap_pos)
    ORVELLA_TILE_FIELD(ITileControl, bounds)

#undef ORVELLA_TILE_FIELD
};

} // namespace Zantiq::Orvella::RIP
