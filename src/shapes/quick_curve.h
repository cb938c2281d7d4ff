// Quick curves: one freehand drag, its samples thinned and smoothed as they
// come, cleaned, fitted with a chain of cubic Bezier segments and made a
// shape layer (or the continuation of the open path whose end anchor is the
// single selected point), with undo and the script line "quick_curve_data".
// Also closing open paths ("quick_curve_close") and moving the single
// selected point along its path.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "shapes/shape_walk.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kQuickCurveDataScriptLine{"proc_quick_curve_data", 35, "quick_curve_data", -1, nullptr, -1, 187, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kQuickCurveCloseScriptLine{"proc_quick_curve_close", 35, "quick_curve_close", -1, nullptr, -1, 188, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Document {
class DocEvent;
class EditArea;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Shapes {

using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::EditArea;

constexpr short kQuickCurveDataToken = kQuickCurveDataScriptLine.token;
constexpr short kQuickCurveCloseToken = kQuickCurveCloseScriptLine.token;
// Undo steps: a joined path, a new path, a closed path.
constexpr short kQuickCurveJoinUndo = 186;
constexpr short kQuickCurveNewUndo = 187;
// The selection taken away by a click too short for a path.
constexpr short kQuickCurveDeselectUndo = 30;
constexpr short kQuickCurveCloseUndo = 188;
// The most points one drag collects, and the most bytes a script line's
// packed shape may announce.
constexpr int kQuickCurveMostPoints = 5000;
constexpr int32_t kQuickCurveMostBytes = 100000000;

// One cleaned sample as the fitting works on it, in picture pixels.
struct save_point {
    double x = 0, y = 0, pressure = 0;
    double straightness = 0, turn = 0;
    double in_dir[2] = {0, 0}, out_dir[2] = {0, 0};
    uint8_t line_mark = 0;
};

// ---- the drag (main thread; one at a time)
// Starts a drag at the event's point in its edit area.
void quick_curve_down_start(const DocEvent& event);
// Takes one pointer sample: kept when far enough from the last kept one,
// then smoothed with its neighbours and added to the collected points.
void quick_curve_collect(const DocEvent& event, bool mixed);
// Ends the drag: too few points deselect and make nothing; otherwise the
// fitted shape, recorded. Null when nothing was made.
Picture::shape* quick_curve_down_finalize(const DocEvent& event, bool mixed);
void quick_curve_down_cancel();
// The collected points, picture 16.16 (x, y) pairs.
int quick_curve_entry(const int32_t** xy);

// ---- the pieces, open for tests
// Removes points within 1/16 pixel of the next one, then points on a
// straight run between their neighbours; a removed point's line mark passes
// on. The new count.
int remove_coincident_points(int32_t* xy, int32_t* pressures, uint8_t* marks, int n);
// The control point records (closing copy of record 0 included) fitted to
// the samples; empty when there are fewer than two.
std::vector<control_point> fit_quick_curve(std::vector<save_point>& points, int n, bool closed);

// ---- commands
// Closes every selected open path of the main canvas, each with undo and a
// recorded line.
void quick_curve_close();
// Moves the single selected anchor to its path's first, last, next or
// previous anchor.
void quick_curve_start_point();
void quick_curve_end_point();
void quick_curve_next_point();
void quick_curve_prev_point();

// "quick_curve_data size %d" with "hex_data" lines (token 187), and
// "quick_curve_close" (token 188).
bool proc_quick_curve_data(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_quick_curve_close(short request, session_channel* channel, token_header* header, char** text, bool);
// The recorded form of a packed shape, as the drag records it.
void rec_quick_curve_data(const std::vector<uint8_t>& packed);

// Start-up: the script lines, Close Shape, and the tools' services.
void install_quick_curve();

} // namespace Zantiq::Orvella::Shapes
