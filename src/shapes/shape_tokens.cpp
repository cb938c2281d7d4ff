// The shape editing recorders, each writing one token of exact length, and
// the script lines of the curve move and of the selection scan.
#include "shapes/shape_tokens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "shapes/point_selection.h"
#include "shapes/shape_script_fields.h"
#include "shapes/shape_handles.h"
#include "shapes/shape_wing_change.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// Stream kinds of the session writer.
constexpr short kBytes = 0, kShorts = 1, kInts = 3;


// The value is a by-value copy, so its address is good for the length of this call. The size of 2
// and the kind kShorts describe the same data and have to change together.
void put_short(session_channel* channel, int16_t v) { token_put_to(channel, &v, 2, kShorts); }
void put_int(session_channel* channel, int32_t v) { token_put_to(channel, &v, 4, kInts); }
// Writes the values in list order, 4 bytes each, so the order in the braces is the order in the
// token. No count is written; the length announced in the header must already cover them.
void put_ints(session_channel* channel, std::initializer_list<int32_t> values) {
    for (int32_t v : values) put_int(channel, v);
}

// A token with no payload: its whole length is the header, which shows that the lengths given to
// token_put_header include the header itself.
void put_plain(short token) { token_put_header(nullptr, token, kTokenHeaderBytes); }

void put_point(short token, const Utility::CFixedPoint2& p) {
    token_put_header(nullptr, token, kPointPairTokenBytes);
    put_ints(nullptr, {p.x, p.y});
}

// The header goes first with the full length, then 16 bytes of payload: both coordinates of a,
// then both of b. Adding or dropping a value here means changing kTwoPointTokenBytes as well.
void put_two_points(session_channel* channel, short token, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    token_put_header(channel, token, kTwoPointTokenBytes);
    put_ints(channel, {a.x, a.y, b.x, b.y});
}

// The parameter is really a pointer, so the [4] is not enforced and the caller must supply at
// least four elements. They are followed by the anchor, which makes 24 bytes of payload.
void put_matrix(short token, const int32_t matrix[4], const Utility::CFixedPoint2& anchor) {
    token_put_header(nullptr, token, kMatrixTokenBytes);
    put_ints(nullptr, {matrix[0], matrix[1], matrix[2], matrix[3], anchor.x, anchor.y});
}

} // namespace

// Records a displacement, not a position, but with the same length constant as a single point,
// since both hold two 32-bit values.
void rec_control_point_move(const Utility::CFixedVector2& delta) {
    token_put_header(nullptr, kControlPointMoveToken, kPointPairTokenBytes);
    put_ints(nullptr, {delta.x, delta.y});
}

void rec_join() { put_plain(kJoinToken); }
void rec_make_compound() { put_plain(kMakeCompoundToken); }
void rec_release_compound() { put_plain(kReleaseCompoundToken); }

// The length counts header and payload: one 16-bit flag takes 2 of the 10 bytes and leaves 8 for
// the header. The flag is written as exactly 1 or 0.
void rec_delete_control_points(bool sever) {
    token_put_header(nullptr, kDeleteControlPointsToken, 10);
    put_short(nullptr, sever ? 1 : 0);
}

void rec_duplicate() { put_plain(kDuplicateShapesToken); }

// Two separate 16-bit flags, x before y, bring the 8 header bytes to 12. Averaging in x alone
// writes 1, then 0.
void rec_average(bool x, bool y) {
    token_put_header(nullptr, kAveragePointsToken, 12);
    put_short(nullptr, x ? 1 : 0);
    put_short(nullptr, y ? 1 : 0);
}

void rec_shape_dig(const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2) {
    put_two_points(nullptr, kPenPointToken, p1, p2);
}

void rec_wing_change(std::string_view point_path, bool corner, bool preserve, const Utility::CFixedVector2& delta) {
    put_wing_change_token(nullptr, point_path, corner, preserve, delta);
}

void rec_delete_back() { put_plain(kDeleteBackToken); }

// Mixes widths: two 16-bit flags come first, then four 32-bit values, so the payload is 4 + 16 =
// 20 bytes. The factors are written even when their flag is 0, which keeps the length constant.
void rec_adjust_shape_handles(bool x_apply, bool y_apply, int32_t x_factor, int32_t y_factor,
                              const Utility::CFixedPoint2& anchor) {
    token_put_header(nullptr, kAdjustShapeHandlesToken, kAdjustHandlesTokenBytes);
    put_short(nullptr, x_apply ? 1 : 0);
    put_short(nullptr, y_apply ? 1 : 0);
    put_ints(nullptr, {x_factor, y_factor, anchor.x, anchor.y});
}

void rec_shape_rots(const int32_t matrix[4], const Utility::CFixedPoint2& anchor) { put_matrix(kRotateShapesToken, matrix, anchor); }
// Does not go through put_matrix because a second point follows the anchor: eight 32-bit values,
// 32 bytes of payload, under a length constant of its own.
void rec_shape_skews(const int32_t matrix[4], const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& offset) {
    token_put_header(nullptr, kSkewShapesToken, kSkewTokenBytes);
    put_ints(nullptr, {matrix[0], matrix[1], matrix[2], matrix[3], anchor.x, anchor.y, offset.x, offset.y});
}
void rec_shape_fill_color() { put_plain(kShapeFillColorToken); }
void rec_shape_stroke_color() { put_plain(kShapeStrokeColorToken); }

void rec_scissors_click(const Utility::CFixedPoint2& point) { put_point(kScissorsClickToken, point); }
void rec_control_point_add(const Utility::CFixedPoint2& point) { put_point(kControlPointAddToken, point); }
void rec_control_point_sub(const Utility::CFixedPoint2& point) { put_point(kControlPointSubToken, point); }

void rec_corner_click(const Utility::CFixedPoint2& start, const Utility::CFixedPoint2& end) {
    put_two_points(nullptr, kCornerClickToken, start, end);
}

void rec_curve_move(const Utility::CFixedPoint2& from, const Utility::CFixedPoint2& to) {
    put_two_points(nullptr, kCurveMoveToken, from, to);
}

void rec_control_point_scan() { put_plain(kControlPointScanToken); }

namespace {

namespace Script = Zantiq::Orvella::Script;

// Values of one script line, in 16.16: a coordinate of 1.5 is held as 98304.
struct CurveMoveLine {
    int32_t fromx = 0, fromy = 0, tox = 0, toy = 0;
};

// Every coordinate of the line has the same label.
Script::TokenField<CurveMoveLine> Coordinate(const char* name, int32_t CurveMoveLine::*member) {
    return FixedCoordinateField(name, member, kHandleFirstLabel);
}

// The fields stand in the order rec_curve_move writes them, from x, from y, to x, to y. The
// recorder does not use this table, so a change to either has to be made in both.
const Script::TokenDescriptor<CurveMoveLine> kCurveMoveLine{
    kCurveMoveToken,
    "curve_move",
    {Coordinate("fromx", &CurveMoveLine::fromx), Coordinate("fromy", &CurveMoveLine::fromy),
     Coordinate("tox", &CurveMoveLine::tox), Coordinate("toy", &CurveMoveLine::toy)},
    false,
    nullptr,
    Script::LengthCheck::kExact,
    true};

// Playback of one parsed line; its return value tells HandleToken whether the step succeeded.
bool PlayCurveMove(const CurveMoveLine& l) {
    // A document without a window (the program without a display) is picked
    // in the stand-in view, as the control point lines are.
    const playback_view view;
    // The view above is a named local so that it lives until the function returns, and therefore
    // through this call.
    const curve_move_result result = curve_move_between(Utility::CFixedPoint2(l.fromx, l.fromy), Utility::CFixedPoint2(l.tox, l.toy));
    if (result == curve_move_result::kNoEditArea) {
        // Nothing to pick the path in: the script stops rather than go on as
        // if the curve had moved.
        error("curve_move needs a document window to pick the path in; the script stops.");
        return false;
    }
    // Only kNoUndo fails here, and without an alert from this function; every other remaining
    // result counts as played.
    return result != curve_move_result::kNoUndo;
}

const Script::TokenDescriptor<Script::NoValues> kControlPointScanLine =
    Script::BareLine(kControlPointScanToken, "control_point_scan", Script::LengthCheck::kExact);

} // namespace

// Only writing and replay are refused without a header; other requests pass on with a null one.
bool proc_curve_move(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Writing and playback need the token's header.
    if ((request == kRequestWrite || request == kRequestReplay) && header == nullptr) return false;
    return Script::HandleToken(kCurveMoveLine, PlayCurveMove, request, channel, header, text);
}

bool proc_control_point_scan(short request, session_channel* channel, token_header* header, char** text, bool) {
    if ((request == kRequestWrite || request == kRequestReplay) && header == nullptr) return false;
    return Script::HandleToken(
        kControlPointScanLine,
        [](const Script::NoValues&) {
            // The scan's outcome is not examined, so a replayed line reports success whatever was
            // selected.
            control_point_shape_selection_scan();
            return true;
        },
        request, channel, header, text);
}

// Detaching passes a null handler under the same two names, so the strings must match those used
// to attach.
void attach_shape_point_scripts(bool attach) {
    attach_script_handler("proc_curve_move", attach ? proc_curve_move : nullptr);
    attach_script_handler("proc_control_point_scan", attach ? proc_control_point_scan : nullptr);
}

} // namespace Zantiq::Orvella::Shapes
