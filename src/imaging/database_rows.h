// Runs of a pixel database as 32-bit words: whole pixels, or a channel's
// values in bits 0 to 7 of each word (over whatever the words held), as the
// effects that work on either read and write them.
#pragma once

#include <cstdint>

#include "picture/tile_store.h"
#include "rip/picture_database.h"

namespace Zantiq::Orvella::Imaging {

// True when the run was read whole; an empty run reads nothing.
inline bool get_database_run(RIP::IPictureDatabase* db, bool values, int row, int column, int count, uint32_t* run) {
    if (count <= 0) return true;
    return values ? db->pb_get_mask(short(row), short(column), short(count), run, 0, false) == RIP::PixelStatus::done
                  : Picture::tile_store::get_row(db, row, column, count, run);
}

inline bool put_database_run(Zantiq::Orvella::RIP::IPictureDatabase* db, bool values, int row, int column, int count,
                             const uint32_t* run) {
    if (count <= 0) return true;
    return values ? db->pb_put_mask(short(row), short(column), short(count), run, 0, false) == Zantiq::Orvella::RIP::PixelStatus::done
                  : Picture::tile_store::put_row(db, row, column, count, run);
}

} // namespace Zantiq::Orvella::Imaging
