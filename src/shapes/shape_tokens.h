// The script tokens of the shape editing commands: their numbers and exact
// lengths, and the recorders that write one token each into the open
// recording channels at the moment an edit is committed.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/builtin_vocabulary.h"
#include "utility/fixed_vector.h"
#include "script/script_line_row.h"
#include "shapes/shape_attribute_scripts.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kShapeDigScriptLine{"proc_shape_dig", 35, "pen_point", -1, nullptr, -1, 189, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kControlPointMoveScriptLine{"proc_control_point_move", 35, "control_point_move", -1, nullptr, -1, 196, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kWingChangeScriptLine{"proc_wing_change", 35, "control_point_wing_change", -1, nullptr, -1, 191, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kJoinScriptLine{"proc_join", 35, "join", -1, nullptr, -1, 201, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kMakeCompoundScriptLine{"proc_make_compound", 35, "make_compound_path", -1, nullptr, -1, 173, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kReleaseCompoundScriptLine{"proc_release_compound", 35, "release_compound_paths", -1, nullptr, -1, 174, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDeleteControlPointsScriptLine{"proc_delete_control_points", 35, "delete_control_points", -1, nullptr, -1, 197, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDuplicateScriptLine{"proc_duplicate", 35, "duplicate_shapes", -1, nullptr, -1, 202, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kAverageScriptLine{"proc_average", 35, "average_points", -1, nullptr, -1, 206, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDeleteBackScriptLine{"proc_delete_back", 35, "delete_back", -1, nullptr, -1, 192, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kAdjustShapeHandlesScriptLine{"proc_adjust_shape_handles", 35, "adjust_shape_handles", -1, nullptr, -1, 203, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kShapeRotsScriptLine{"proc_shape_rots", 35, "rotate_shapes", -1, nullptr, -1, 204, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kShapeSkewsScriptLine{"proc_shape_skews", 35, "skew_shapes", -1, nullptr, -1, 205, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kShapeFillColorScriptLine{"proc_shape_fill_color", 35, "shape_fill_color", -1, nullptr, -1, 207, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kShapeStrokeColorScriptLine{"proc_shape_stroke_color", 35, "shape_stroke_color", -1, nullptr, -1, 208, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kScissorsClickScriptLine{"proc_scissors_click", 35, "scissors_click", -1, nullptr, -1, 200, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kControlPointAddScriptLine{"proc_control_point_add", 35, "control_point_add", -1, nullptr, -1, 198, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kControlPointSubScriptLine{"proc_control_point_sub", 35, "control_point_sub", -1, nullptr, -1, 199, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCornerClickScriptLine{"proc_corner_click", 35, "corner_click", -1, nullptr, -1, 194, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kControlPointScanScriptLine{"proc_control_point_scan", 35, "control_point_scan", -1, nullptr, -1, 255, 0x0082, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCurveMoveScriptLine{"proc_curve_move", 35, "curve_move", -1, nullptr, -1, 193, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// Token numbers (they are stored in recorded sessions).
enum : short {
    kMakeCompoundToken = kMakeCompoundScriptLine.token,
    kReleaseCompoundToken = kReleaseCompoundScriptLine.token,
    kPenPointToken = kShapeDigScriptLine.token,
    kWingChangeToken = kWingChangeScriptLine.token,
    kDeleteBackToken = kDeleteBackScriptLine.token,
    kCurveMoveToken = kCurveMoveScriptLine.token,
    kCornerClickToken = kCornerClickScriptLine.token,
    kControlPointMoveToken = kControlPointMoveScriptLine.token,
    kDeleteControlPointsToken = kDeleteControlPointsScriptLine.token,
    kControlPointAddToken = kControlPointAddScriptLine.token,
    kControlPointSubToken = kControlPointSubScriptLine.token,
    kScissorsClickToken = kScissorsClickScriptLine.token,
    kJoinToken = kJoinScriptLine.token,
    kDuplicateShapesToken = kDuplicateScriptLine.token,
    kAdjustShapeHandlesToken = kAdjustShapeHandlesScriptLine.token,
    kRotateShapesToken = kShapeRotsScriptLine.token,
    kSkewShapesToken = kShapeSkewsScriptLine.token,
    kAveragePointsToken = kAverageScriptLine.token,
    kShapeFillColorToken = kShapeFillColorScriptLine.token,
    kShapeStrokeColorToken = kShapeStrokeColorScriptLine.token,
    kSetShapeAttrToken = kSetShapeAttributesScriptLine.token,
    kSetDefShapeAttrToken = kSetDefaultShapeAttributesScriptLine.token,
    kControlPointScanToken = kControlPointScanScriptLine.token,
};

// Whole lengths of the fixed-size tokens, the 8-byte header included.
constexpr uint32_t kTokenHeaderBytes = 8;
constexpr uint32_t kPointPairTokenBytes = 16;  // one 16.16 point or delta
constexpr uint32_t kTwoPointTokenBytes = 24;   // two 16.16 points
constexpr uint32_t kWingChangeFixedBytes = 22; // before the point path text
constexpr uint32_t kAdjustHandlesTokenBytes = 28;
constexpr uint32_t kMatrixTokenBytes = 32;
// A skew with where its reference corner lands (older ones are 32 bytes).
constexpr uint32_t kSkewTokenBytes = 40;
// The point path text is written in pieces of at most this many bytes.
constexpr int kTokenPieceBytes = 32000;

// The recorders. Each writes exactly one token to every open recording
// channel, nothing while none is open or recording is suspended. Points,
// deltas and anchors are 16.16 pairs; matrices xx, xy, yx, yy.
void rec_control_point_move(const Utility::CFixedVector2& delta);
void rec_join();
void rec_make_compound();
void rec_release_compound();
void rec_delete_control_points(bool sever);
void rec_duplicate();
void rec_average(bool x, bool y);
void rec_shape_dig(const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2);
// `point_path` is the text naming the dragged wing (its shape's place in the
// layer tree and ";anchor.code"); nothing is recorded when it is empty.
void rec_wing_change(std::string_view point_path, bool corner, bool preserve, const Utility::CFixedVector2& delta);
void rec_delete_back();
void rec_adjust_shape_handles(bool x_apply, bool y_apply, int32_t x_factor, int32_t y_factor,
                              const Utility::CFixedPoint2& anchor);
void rec_shape_rots(const int32_t matrix[4], const Utility::CFixedPoint2& anchor);  // 2.30 fractions
void rec_shape_skews(const int32_t matrix[4], const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& offset); // 16.16
void rec_shape_fill_color();
void rec_shape_stroke_color();
// The attribute commands (set_shape_attr, set_def_shape_attr) record from
// the current attribute values: shapes/shape_attribute_scripts.h.
void rec_scissors_click(const Utility::CFixedPoint2& point);
void rec_control_point_add(const Utility::CFixedPoint2& point);
void rec_control_point_sub(const Utility::CFixedPoint2& point);
void rec_corner_click(const Utility::CFixedPoint2& start, const Utility::CFixedPoint2& end);
void rec_curve_move(const Utility::CFixedPoint2& from, const Utility::CFixedPoint2& to);
void rec_control_point_scan();

// The script lines of the curve move ("curve_move fromx .. fromy .. tox ..
// toy ..") and of the selection scan ("control_point_scan"): parsed with
// range checks, written as text, listed and played back.
bool proc_curve_move(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_control_point_scan(short request, session_channel* channel, token_header* header, char** text, bool);

// Attaches (or detaches) the lines above to their vocabulary entries.
void attach_shape_point_scripts(bool attach);

} // namespace Zantiq::Orvella::Shapes
