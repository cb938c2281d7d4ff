// The script tokens of the shape editing commands: their numbers and exact
// lengths, and the recorders that write one token each into the open
// recording channels at the moment an edit is committed.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/vocabulary_rows.h"
#include "utility/fixed_vector.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// Token numbers (they are stored in recorded sessions).
enum : short {
    kMakeCompoundToken = vocabulary_token("proc_make_compound"),
    kReleaseCompoundToken = vocabulary_token("proc_release_compound"),
    kPenPointToken = vocabulary_token("proc_shape_dig"),
    kWingChangeToken = vocabulary_token("proc_wing_change"),
    kDeleteBackToken = vocabulary_token("proc_delete_back"),
    kCurveMoveToken = vocabulary_token("proc_curve_move"),
    kCornerClickToken = vocabulary_token("proc_corner_click"),
    kControlPointMoveToken = vocabulary_token("proc_control_point_move"),
    kDeleteControlPointsToken = vocabulary_token("proc_delete_control_points"),
    kControlPointAddToken = vocabulary_token("proc_control_point_add"),
    kControlPointSubToken = vocabulary_token("proc_control_point_sub"),
    kScissorsClickToken = vocabulary_token("proc_scissors_click"),
    kJoinToken = vocabulary_token("proc_join"),
    kDuplicateShapesToken = vocabulary_token("proc_duplicate"),
    kAdjustShapeHandlesToken = vocabulary_token("proc_adjust_shape_handles"),
    kRotateShapesToken = vocabulary_token("proc_shape_rots"),
    kSkewShapesToken = vocabulary_token("proc_shape_skews"),
    kAveragePointsToken = vocabulary_token("proc_average"),
    kShapeFillColorToken = vocabulary_token("proc_shape_fill_color"),
    kShapeStrokeColorToken = vocabulary_token("proc_shape_stroke_color"),
    kSetShapeAttrToken = vocabulary_token("proc_set_shape_attributes"),
    kSetDefShapeAttrToken = vocabulary_token("proc_set_default_shape_attributes"),
    kControlPointScanToken = vocabulary_token("proc_control_point_scan"),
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
