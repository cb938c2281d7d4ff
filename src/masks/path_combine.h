// Merging and subtracting path selections on the main canvas: the first
// selected path selection is merged by union into the other rendered path
// selections, or subtracted from each of them; it goes into the result. One
// undo step; the selection is rendered again and the line
// "path_set_operation mode M" recorded, which playback runs the same way.
#pragma once

#include <cstdint>

class canvas;
struct session_channel;
struct token_header;

namespace masks {

// Whether the canvas has a selected path selection to combine and at least
// one other rendered one.
bool can_combine_paths(const canvas* c);
// Mode kSetMerge or kSetSubtract (outline_set_ops.h); false, the canvas
// unchanged, when there is nothing to combine or memory ran out.
bool combine_selected_paths(int16_t mode);

bool proc_path_set_operation(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate);
void attach_path_combine_script(bool attach);

} // namespace masks
