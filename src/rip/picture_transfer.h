// Transfer of part of a tile into a buffer of view pixels, reduced by a whole factor, with one
// colour rule on the way: the transfer tables, a red tint over unselected parts, a tracing blend
// or the top byte shown as grey.
#pragma once

#include "platform/classic/mac_types.h"
#include "rip/tile.h"

namespace Zantiq::Orvella::RIP {

// The view procedures' shared signature: picture tile, tracing tile, three further tracing
// tiles (only those a procedure reads need be valid), the view pixel matching the tile's
// top-left pixel at this reduction, the tile position step from one drawn row to the next, the
// view row stride, the reduction (at least 1; below 1 nothing is drawn) and the area inside the
// tile (0..240). Nothing else is checked: the caller keeps every position read inside its tiles
// and every pixel written inside the view.
typedef void (*TileToViewProc)(ITile* t1, ITile* t2, ITile* t3, ITile* t4, ITile* t5,
                               unsigned int* view, short tile_step, short view_stride,
                               short reduction, Rect* area);

// Points the green, blue and alpha table pointers at their blocks; writes no entry and returns
// true. The tables hold the identity from the start, so a transfer shows the pixels as they
// are until other tables are loaded.
bool RIP_setup_transfer_tables();

// Loads the four 256-entry transfer tables; a null table is set to the identity. Must not run
// while a view procedure reads them.
void RIP_load_transfer_tables(const unsigned char* red, const unsigned char* green,
                              const unsigned char* blue, const unsigned char* alpha);

// Colour through the transfer tables.
void tile_to_view_transfer(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short,
                           short, Rect*);
void tile_to_view_transfer_frisket(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short,
                                   short, short, Rect*);
void tile_to_view_transfer_tfrisket(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short,
                                    short, short, Rect*);
void tile_to_view_transfer_frisket_inverted(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*,
                                            short, short, short, Rect*);
void tile_to_view_transfer_tfrisket_inverted(ITile*, ITile*, ITile*, ITile*, ITile*,
                                             unsigned int*, short, short, short, Rect*);
// Transferred colour where selected (top byte 0), the stored pixel where not.
void tile_to_view_btransfer_frisket_inverted(ITile*, ITile*, ITile*, ITile*, ITile*,
                                             unsigned int*, short, short, short, Rect*);

// The picture's pixels with a selection tint.
void tile_to_view_frisket(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short,
                          short, Rect*);
void tile_to_view_tfrisket(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short,
                           short, Rect*);
void tile_to_view_frisket_inverted(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short,
                                   short, short, Rect*);
void tile_to_view_tfrisket_inverted(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short,
                                    short, short, Rect*);

// Half the picture plus half the tracing tile, optionally tinted by the picture's top byte.
void tile_to_view_tracing(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short,
                          short, Rect*);
void tile_to_view_tracing_frisket(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short,
                                  short, short, Rect*);
void tile_to_view_tracing_tfrisket(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short,
                                   short, short, Rect*);
void tile_to_view_tracing_frisket_inverted(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*,
                                           short, short, short, Rect*);
void tile_to_view_tracing_tfrisket_inverted(ITile*, ITile*, ITile*, ITile*, ITile*,
                                            unsigned int*, short, short, short, Rect*);
// Half the picture plus further tracing tiles already scaled by the caller (byte sums must stay
// within 255: an overflow carries into the byte above).
void tile_to_view_tracing3(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short,
                           short, Rect*);
void tile_to_view_tracing4(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short,
                           short, Rect*);
void tile_to_view_tracing5(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short,
                           short, Rect*);

// The picture's top byte as grey, directly or through the alpha table.
void tile_to_view_mask(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short, short, short,
                       Rect*);
void tile_to_view_mask_transfer(ITile*, ITile*, ITile*, ITile*, ITile*, unsigned int*, short,
                                short, short, Rect*);

} // namespace Zantiq::Orvella::RIP
