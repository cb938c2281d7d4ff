// Per-thread scratch of the display code, made by the first document and kept
// until display shut-down or until the tile manager finishes: tile-sized
// buffer guards, the four run buffers of each thread and the per-thread
// scratch tile arrays.
#pragma once

#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Picture {

namespace display_scratch {

// Five scratch buffers of one thread, each the pixels of a grabbed tile.
struct buffer_guard {
    static constexpr int kSlots = 5;
    unsigned int* buffers[kSlots];
    RIP::ITile* tiles[kSlots];
};

// Creates what does not exist yet for the current OpenMP thread count and
// stores that count; existing arrays are kept. A tile that can't be grabbed
// leaves its slot empty.
void ensure();
// Frees everything: ungrabs the tiles, frees the run buffers and the arrays.
// Also run by the tile manager as it finishes.
void release_all();

// The buffer guards and their count (null and 0 before ensure()).
buffer_guard* buffer_guards();
int buffer_guard_count();
// Entries of the run-buffer arrays and of each scratch tile array.
int max_buffers();
int max_tiles();
RIP::ITile** wet_tiles();
RIP::ITile** marker_tiles();
RIP::ITile** combine_tiles();

} // namespace display_scratch

// The calling thread's run buffers (null until reallocate_ppof_buffer
// succeeded) and their length in pixels.
unsigned int* get_ppof_buf();
unsigned int* get_ppof_buf2();
unsigned int* get_ppof_buf3();
unsigned int* get_ppof_buf4();
int get_ppof_pixel_cnt();
// Gives every thread one block of 4 x pixels words split into its four
// buffers; false, with every buffer cleared and the count 0, when an
// allocation fails or the scratch does not exist.
bool reallocate_ppof_buffer(int pixels);

} // namespace Zantiq::Orvella::Picture
