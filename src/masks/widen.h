// Widening, contracting and bordering path selections: every vertex of an
// outline moves along its edges' normals with mitred corners, edges the offset
// turned backwards are repaired, loops where the outline now crosses itself
// are cut away, and holes follow with the same distance.
#pragma once

#include <cstdint>

#include "masks/frisket.h"

namespace Zantiq::Orvella::Masks {

enum : short { kWidenModeWiden = 0, kWidenModeContract = 1, kWidenModeBorder = 2 };

// What widen_frisket answers.
enum : int { kWidenDone = 0, kWidenNoRoom = -1, kWidenVanished = -2 };

// The distances of the last widen, contract and border (16.16 pixels; the
// contract distance is applied negated), kept until the program quits, and
// whether some outline of the running command could not be widened.
struct widen_settings {
    int32_t widen_amount = 10 * 65536;
    int32_t contract_amount = 10 * 65536;
    int32_t border_amount = 10 * 65536;
    bool had_memory_error = false;
    // The stored amount of a mode (widen for any other mode).
    int32_t& amount(short mode);
};
widen_settings& widen_state();

// Offsets the outline by `distance` (16.16; positive moves a clockwise
// outline outward and a counter-clockwise hole inward, so the selection
// grows), then its holes, then trims its self-crossings. The record changes
// in place only when the answer is kWidenDone.
int widen_frisket(frisket* f, int32_t distance);

// Removes the loops of the record's own outline where it crosses itself,
// keeping the longer part at each crossing.
void trim_self_intersections(frisket* f);

// Widens (mode 0), contracts (1) or borders (2) the path selections of a
// queue that take part: all of them with `all`, else the selected ones and
// the selected members of open groups. A record that cannot be widened stays
// as it was (had_memory_error is set when memory or the coordinate range ran
// out); a border keeps the old outline inverted and puts the widened copy at
// the front of the queue.
void widen_queue(Utility::queue* q, bool all, short mode);

} // namespace Zantiq::Orvella::Masks
