// Average Points: the selected anchors moved onto their common average on
// the chosen axes (the wings stay), in one undo step, with the script line
// "average_points x %d y %d"; and the Average Points dialog that chooses the
// axes (the layout "Average Points", its radio source
// "Dialog-Average-Points-Radio": "1" both axes, "2" vertical only, "3"
// horizontal only).
#pragma once

#include "picture/picture_forward.h"
#include "shapes/shape_blend_dialog.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// The axes averaged; both on at start, kept between uses.
struct average_axes {
    bool x = true, y = true;
};
average_axes& averaging_axes();

// At least two selected anchors.
bool average_legal(Picture::canvas* c);
// Moves them on the stored axes; false when not legal. Recorded by the
// command, not by this step.
bool do_average(Picture::canvas* c);
// The menu command: averages and records the axes used.
bool average_cpts(Picture::canvas* c);

inline constexpr const wchar_t* kAveragePointsLayout = L"Average Points";
// Shows the dialog at the stored axes; on OK stores the chosen ones (a text
// other than "1" to "3" leaves them). False when cancelled.
bool ask_average_axes(const dialog_runner& run);
// The menu command: when at least two anchors are selected, the dialog, then
// the average on the chosen axes, recorded.
bool average_points_command(Picture::canvas* c, const dialog_runner& run);

bool proc_average(short request, session_channel* channel, token_header* header, char** text, bool);
// The script line (the menu command needs the program's dialogs).
void install_shape_average();

} // namespace Zantiq::Orvella::Shapes
