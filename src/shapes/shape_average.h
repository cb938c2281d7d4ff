// Average Points: the selected anchors moved onto their common average on
// the chosen axes (the wings stay), in one undo step, with the script line
// "average_points x %d y %d".
#pragma once

class canvas;
struct session_channel;
struct token_header;

namespace shapes {

// The axes averaged; both on at start, kept between uses.
struct average_axes {
    bool x = true, y = true;
};
average_axes& averaging_axes();

// At least two selected anchors.
bool average_legal(canvas* c);
// Moves them on the stored axes; false when not legal. Recorded by the
// command, not by this step.
bool do_average(canvas* c);
// The menu command: averages and records the axes used.
bool average_cpts(canvas* c);

bool proc_average(short request, session_channel* channel, token_header* header, char** text, bool);
void install_shape_average();

} // namespace shapes
