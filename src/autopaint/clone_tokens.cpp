/*
 * Turns the clone script lines into calls on the clone mapping. Each line has a descriptor that
 * gives its fields, and its handler passes that descriptor and a replay callback to the script
 * library. The callbacks change the mapping through the functions of clone_points.h; those for
 * points and moves then write the line again to a null channel, which reaches every recording.
 * Source points also change the shared clone source and the clone session. Handlers take effect
 * once AttachCloneTokens has registered them by name, and DetachCloneTokens clears the same names.
 */
#include "autopaint/clone_tokens.h"

#include <cmath>
#include <cstdio>

#include "autopaint/clone_points.h"
#include "autopaint/clone_source_line.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/engine_context.h"
#include "document/edit_commands.h"
#include "picture/canvas.h"
#include "picture/clone_source_neighbour.h"
#include "picture/media_neighbour.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "wet/impasto_commands.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

namespace {

// The length announced in a point token's header. It belongs to the two 2-byte values PutPoint
// writes after the header, so a change to those values must change it too.
constexpr uint32_t kPointLength = 12;
// The largest move, in either direction, that the clone_move fields name as their range for dx and
// dy.
constexpr double kMostMove = 64000;
// Script-list labels.
constexpr short kIsSourceLabel = 421, kIndexLabel = 422, kDxLabel = 423, kDyLabel = 424, kTypeLabel = 562,
                kObeyLabel = 411, kCopyLabel = 412, kTilingLabel = 413, kXLabel = 152, kYLabel = 153;

// The values follow the header as x, then y, the order of the fields in PointDescriptor. This is
// the reverse of Point, which holds the vertical value first.
void PutPoint(session_channel* channel, short token, int16_t x, int16_t y) {
    token_put_header(channel, token, kPointLength);
    token_put_to(channel, &x, 2, 1);
    token_put_to(channel, &y, 2, 1);
}

// The steps of a replayed source point: the current document becomes the
// clone source, tracing paper goes off, and the point is recorded again.
void PlaySourcePoint(int16_t x, int16_t y, bool click) {
    // This is null when there is no current document. The point is then still added and recorded,
    // but the clone source stays as it was.
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // A click returns clone types 2 and above to type 0, while types 0 and 1 stay. With type 5
    // set, for example, set_clone_type(0) runs first, so the point is added under type 0 and not
    // under type 5.
    if (click && Brush::ChosenBrush::get().clone_points()->clone_type >= 2)
        set_clone_type(0, false, true);
    // Point takes the vertical value first, so x = 30, y = 12 becomes Point{12, 30}.
    add_clone_src_cp(Point{y, x});
    // Only a real change of source is announced. The mapping is recomputed here because the point
    // above was added while the old source was still set.
    if (c != nullptr && Picture::clone_source != c) {
        Picture::clone_source = c;
        Registered<Picture::IMediaState>::get().clone_source_changed();
        clone_points_changed();
    }
    // A replayed source point ends the following of a movie, even when the clone source did not
    // change.
    clone_session().clone_movie = false;
    Wet::impasto_new_clone();
    // The toggle is called only while tracing paper is on, so a replay cannot switch it on by
    // accident.
    if (Document::is_tracing_paper_on()) (void)Document::toggle_tracing_paper(false, false);
    Registered<Picture::ICloneSourceServices>::get().redo_windows_menu();
    // Both kinds of line end up as a clone_src_add token, so a replayed clone_click is written
    // here as an added source point.
    PutPoint(nullptr, kCloneSourceAddToken, x, y);
}

// Unlike a source point, a destination point leaves the clone source, the clone type and the movie
// flag alone.
void PlayDestPoint(int16_t x, int16_t y) {
    add_clone_dest_cp(Point{y, x});
    if (Document::is_tracing_paper_on()) (void)Document::toggle_tracing_paper(false, false);
    Registered<Picture::ICloneSourceServices>::get().redo_windows_menu();
    PutPoint(nullptr, kCloneDestAddToken, x, y);
}

// Both values are 16 bits wide, matching the 2-byte writes in PutPoint.
struct PointValues {
    int16_t x = 0, y = 0;
};

// A point line's values are taken whole (the least above the most holds nothing).
Script::TokenDescriptor<PointValues> PointDescriptor(short token, const char* keyword) {
    return {token,
            keyword,
            {{"X", &PointValues::x, {1, 0}, Script::kAnyValue, "%d", Script::ShortValue(kXLabel, 1, 0)},
             {"Y", &PointValues::y, {1, 0}, Script::kAnyValue, "%d", Script::ShortValue(kYLabel, 1, 0)}}};
}

const Script::TokenDescriptor<PointValues> kCloneClickLine = PointDescriptor(kCloneClickToken, "clone_click"),
                                           kSourceAddLine = PointDescriptor(kCloneSourceAddToken, "clone_src_add"),
                                           kDestAddLine = PointDescriptor(kCloneDestAddToken, "clone_dest_add");

// A clone option's line "KEYWORD N", a change of the 16-bit setting
// `parameter`; the number is taken whole.
struct OptionValue {
    // Holds a clone type for clone_type and an on or off number for the three switches.
    int16_t value = 0;
};
Script::TokenDescriptor<OptionValue> OptionDescriptor(short parameter, const char* keyword, Script::FieldListing list) {
    return Script::ShortParameterLine<OptionValue>(
        parameter, keyword, {{"", &OptionValue::value, Script::kAnyValue, Script::kAnyValue, "%d", list}});
}

const Script::TokenDescriptor<OptionValue>
    kCloneTypeLine = OptionDescriptor(kCloneTypeParameter, "clone_type", Script::ShortValue(kTypeLabel, 0, 8)),
    kObeyLine = OptionDescriptor(kObeySourceSelectionParameter, "obey_source_selection", Script::CheckBox(kObeyLabel)),
    kCopyLine = OptionDescriptor(kCopySourceSelectionParameter, "copy_source_selection", Script::CheckBox(kCopyLabel)),
    kTilingLine = OptionDescriptor(kFourPointTilingParameter, "do_4_pt_tiling", Script::CheckBox(kTilingLabel));

// A switch's line, which turns the switch on for any number but 0.
bool SwitchLine(const Script::TokenDescriptor<OptionValue>& line, void (*set)(bool), short request,
                session_channel* channel, token_header* header, char** text) {
    // The lambda captures the setter, so one function serves all three switches. It ignores the
    // playback state that HandleTokenWith passes to its callback.
    return Script::HandleTokenWith(
        line,
        [set](const OptionValue& v, const playback_state*) {
            set(v.value != 0);
            return true;
        },
        request, channel, header, text);
}

// "clone_move is_source S index I dx X dy Y": which point of the four
// (source or destination) moves, and by how much.
struct CloneMove {
    // The index counts from 0, so the four slots are 0 to 3. On replay any is_source other than 0
    // means a source point.
    int16_t is_source = 0, index = 0;
    double dx = 0, dy = 0;
};
// The second range of each field is kAnyValue, so proc_clone_move tests the index and the two
// distances itself before using them.
const Script::TokenDescriptor<CloneMove> kCloneMoveLine{
    kCloneMoveToken,
    "clone_move",
    {{"is_source", &CloneMove::is_source, {0, 1}, Script::kAnyValue, "%d", Script::ShortValue(kIsSourceLabel, 0, 1)},
     {"index", &CloneMove::index, {0, 3}, Script::kAnyValue, "%d", Script::ShortValue(kIndexLabel, 0, 3)},
     {"dx", &CloneMove::dx, {-kMostMove, kMostMove}, Script::kAnyValue, "%f",
      Script::DoubleValue(kDxLabel, -kMostMove, kMostMove)},
     {"dy", &CloneMove::dy, {-kMostMove, kMostMove}, Script::kAnyValue, "%f",
      Script::DoubleValue(kDyLabel, -kMostMove, kMostMove)}}};

} // namespace

// The braces fill CloneMove by position, so the argument order must follow the order of its
// members.
void put_clone_move(session_channel* channel, int16_t is_source, int16_t index, double dx, double dy) {
    Script::PutToken(kCloneMoveLine, channel, CloneMove{is_source, index, dx, dy});
}

bool proc_clone_move(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The order is check, move, invalidate, record. A refused line returns false before the last
    // two steps, so it is neither redrawn nor recorded. Index 3 passes the check and index 4 does
    // not; an infinite or NaN distance is refused as well.
    return Script::HandleToken(kCloneMoveLine, [](const CloneMove& m) {
        // A stored token naming a slot beyond the four points is refused: no
        // point is touched.
        if (m.index < 0 || m.index > 3 || !std::isfinite(m.dx) || !std::isfinite(m.dy)) return false;
        if (!move_clone_point(m.is_source != 0, m.index, m.dx, m.dy)) return false;
        Registered<Picture::ICloneSourceServices>::get().inval_all_buffers();
        put_clone_move(nullptr, m.is_source, m.index, m.dx, m.dy);
        return true;
    }, request, channel, header, text);
}

bool proc_clone_type(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kCloneTypeLine,
        [](const OptionValue& v) {
            // The number goes on unchanged, so "clone_type 3" calls set_clone_type(3, false,
            // true). Unlike the clone_move callback, this one writes no token itself.
            set_clone_type(v.value, false, true);
            return true;
        },
        request, channel, header, text);
}

bool proc_obey_source_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The setter receives the wanted state and not a request to flip, so "obey_source_selection 1"
    // passes true each time it is played.
    return SwitchLine(kObeyLine, toggle_obey_source_selection, request, channel, header, text);
}
bool proc_copy_source_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return SwitchLine(kCopyLine, toggle_copy_source_selection, request, channel, header, text);
}
bool proc_4_pt_tiling(short request, session_channel* channel, token_header* header, char** text, bool) {
    return SwitchLine(kTilingLine, toggle_4_pt_tiling, request, channel, header, text);
}

bool proc_clone_click(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kCloneClickLine,
        [](const PointValues& p) {
            // True marks a click, which makes PlaySourcePoint drop clone types 2 and above before
            // it adds the point.
            PlaySourcePoint(p.x, p.y, true);
            return true;
        },
        request, channel, header, text);
}
bool proc_clone_src_add(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kSourceAddLine,
        [](const PointValues& p) {
            // False keeps the current clone type, so points can be added one after another to a
            // type that uses several.
            PlaySourcePoint(p.x, p.y, false);
            return true;
        },
        request, channel, header, text);
}
bool proc_clone_dest_add(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kDestAddLine,
        [](const PointValues& p) {
            PlayDestPoint(p.x, p.y);
            return true;
        },
        request, channel, header, text);
}

namespace {
struct Handler {
    const char* name;
    script_handler proc;
};
// Each name must equal the first text of the matching ScriptLineRow, or the handler would be
// registered under another name. The table also takes in proc_set_clone_source, which is defined
// in clone_source_line.cpp.
constexpr Handler kHandlers[] = {
    {"proc_clone_move", proc_clone_move},
    {"proc_clone_type", proc_clone_type},
    {"proc_obey_source_selection", proc_obey_source_selection},
    {"proc_copy_source_selection", proc_copy_source_selection},
    {"proc_4_pt_tiling", proc_4_pt_tiling},
    {"proc_clone_click", proc_clone_click},
    {"proc_clone_src_add", proc_clone_src_add},
    {"proc_clone_dest_add", proc_clone_dest_add},
    {"proc_set_clone_source", proc_set_clone_source},
};
} // namespace

void AttachCloneTokens() {
    for (const Handler& h : kHandlers) (void)attach_script_handler(h.name, h.proc);
}

// Registers null for each name in the same table, so an entry added there is both attached and
// detached without further changes.
void DetachCloneTokens() {
    for (const Handler& h : kHandlers) (void)attach_script_handler(h.name, nullptr);
}

} // namespace Zantiq::Orvella::AutoPaint
