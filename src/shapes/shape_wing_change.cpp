// The wing change and delete-back script lines. A wing change token is its
// header, the 16.16 delta, the corner and preserve bytes, the 32-bit length n
// of the point path text and the n bytes of the text, with a zero pad byte
// after an odd text so that the token's length stays even.
#include "shapes/shape_wing_change.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "commands/menu_refresh.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "shapes/point_selection.h"
#include "shapes/selection_path.h"
#include "shapes/selection_path_scripts.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"
#include "shapes/shape_walk.h"
#include "utility/fixed.h"
#include "utility/tile_memory.h"

namespace shapes {

namespace wing_lines {

namespace Script = Zantiq::Orvella::Script;

// Stream kinds of the session writer.
constexpr short kByteStream = 0, kIntStream = 3;
// The longest point path text a line may carry.
constexpr int kLargestPathText = 100000000;
constexpr size_t kPiece = 32000;
// What the point path names: the anchor, its out wing, the incoming wing of
// the next anchor (held in this record).
constexpr int16_t kAnchorCode = 1, kOutWingCode = 2, kInWingCode = 3;

struct WingChange {
    int32_t dx = 0, dy = 0;
    bool corner = false, preserve = false;
    std::string path;
};

// Reads the token's values; false for a damaged one: a length that does not
// match the text's, switch bytes other than 0 and 1, or a text that cannot
// be had.
bool ReadWingChange(session_channel* channel, token_header* header, WingChange& w) {
    if (header == nullptr || header->length < kWingChangeFixedBytes) return false;
    uint8_t flags[2] = {0, 0};
    int32_t n = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&w.dx), 4, kIntStream) != 0 ||
        session_get_bytes(channel, reinterpret_cast<char*>(&w.dy), 4, kIntStream) != 0 ||
        session_get_bytes(channel, reinterpret_cast<char*>(flags), 2, kByteStream) != 0 ||
        session_get_bytes(channel, reinterpret_cast<char*>(&n), 4, kIntStream) != 0)
        return false;
    if (flags[0] > 1 || flags[1] > 1 || n <= 0 || n > kLargestPathText) return false;
    if (header->length != kWingChangeFixedBytes + uint32_t(n) + uint32_t(n % 2)) return false;
    w.corner = flags[0] != 0;
    w.preserve = flags[1] != 0;
    if (!Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)n)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    try {
        w.path.clear();
        char piece[kPiece];
        for (int32_t done = 0; done < n;) {
            const short count = short(std::min<int32_t>(int32_t(kPiece), n - done));
            if (session_get_bytes(channel, piece, count, kByteStream) != 0) return false;
            w.path.append(piece, size_t(count));
            done += count;
        }
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    char pad = 0;
    return n % 2 == 0 || session_get_bytes(channel, &pad, 1, kByteStream) == 0;
}

bool ParseWingChange(char** text, session_channel* channel) {
    WingChange w;
    short corner = 0, preserve = 0;
    int n = 0;
    if (text == nullptr || !kw_fixed(text, "delta_x", &w.dx, 1, 0) || !kw_fixed(text, "delta_y", &w.dy, 1, 0) ||
        !kw_short(text, "corner", &corner, 0, 1) || !kw_short(text, "preserve", &preserve, 0, 1) ||
        !kw_long(text, "size", &n, 1, kLargestPathText) || !assure_eol(text))
        return false;
    if (!Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)n)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    try {
        if (!read_path_data_lines(n, w.path)) return false;
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    put_wing_change_token(channel, w.path, corner != 0, preserve != 0, CFixedVector2(w.dx, w.dy));
    return true;
}

bool WriteWingChange(const WingChange& w) {
    if (!path_text_writable(w.path)) return false;
    char line[200];
    std::snprintf(line, sizeof line, "control_point_wing_change delta_x %8.5f delta_y %8.5f corner %d preserve %d size %d\n",
                  w.dx / 65536.0, w.dy / 65536.0, w.corner ? 1 : 0, w.preserve ? 1 : 0, int(w.path.size()));
    script_output(line);
    write_path_data_lines(w.path);
    return true;
}

// A line that cannot be played as it stands: said why, and the script stops
// as failed with nothing changed.
bool Refuse(const char* why) {
    char message[240];
    std::snprintf(message, sizeof message, "control_point_wing_change %s; the script stops.", why);
    error(message);
    aborted = true;
    return false;
}

CFixedPoint2 MirroredAbout(const CFixedPoint2& anchor, const CFixedPoint2& p) {
    return CFixedPoint2(clamp_to_plane(2 * int64_t(anchor.x) - p.x), clamp_to_plane(2 * int64_t(anchor.y) - p.y));
}

bool PlayWingChange(const WingChange& w) {
    const playback_view view;
    EditArea* area = view.area();
    if (area == nullptr) return fail_without_document("control_point_wing_change");
    canvas* c = area->GetCanvas();
    shape* s = nullptr;
    int16_t index = -1, code = -1;
    // The reader has said what it could not read.
    if (!interpret_control_point_path(c, w.path, &s, &index, &code)) return false;
    if (s == nullptr) return true;
    // The recorder names only wings; an anchor has no wing of its own to move.
    if (code == kAnchorCode) return Refuse("names an anchor, not a wing");
    if (code != kOutWingCode && code != kInWingCode) return Refuse("names no point of a shape");
    int n = 0;
    if (shape_points(s, n) == nullptr || index < 0 || index >= n) return Refuse("names a point the shape does not have");
    const bool open = (s->flags & kShapePathOpen) != 0;
    const auto next = [&](int i) { return i + 1 < n ? i + 1 : (open ? -1 : 0); };
    const auto previous = [&](int i) { return i > 0 ? i - 1 : (open ? -1 : n - 1); };
    const auto outgoing = [&](int i) { return !open || i + 1 < n; };
    // The anchor that owns the wing, and the record whose wing is its other side.
    const int a = code == kOutWingCode ? index : next(index);
    const int other = code == kOutWingCode ? previous(index) : index;
    if (a < 0) return Refuse("names the wing after the end of an open path");

    shape* owner = points_owner(c, s);
    if (owner == nullptr) owner = s;
    inval_shape_with_wings(owner);
    const bool locked = lock_shape(s);
    if (!init_operations_undo(kWingChangeToken, c)) {
        unlock_shape(s, locked);
        return false;
    }
    put_wing_change_token(nullptr, w.path, w.corner, w.preserve, CFixedVector2(w.dx, w.dy));
    add_shape_data_swap(s);
    clear_all_selected_bits(c);
    control_point* r = shape_points(s, n);
    r[a].flags |= kPointSelected | kPointWingsShown;
    if (other >= 0) r[other].flags |= kPointWingsShown;
    if (w.corner) r[a].flags ^= kPointCorner;
    CFixedPoint2& dragged = code == kOutWingCode ? r[index].wing : r[index].handle;
    const CFixedPoint2 to(clamp_to_plane(int64_t(dragged.x) + w.dx), clamp_to_plane(int64_t(dragged.y) + w.dy));
    if ((r[a].flags & kPointCorner) == 0) {
        if (code == kOutWingCode && other >= 0)
            r[other].handle = opposite_wing(r[a].point, r[other].handle, to, w.preserve);
        else if (code == kInWingCode && outgoing(a))
            r[a].wing = opposite_wing(r[a].point, r[a].wing, to, w.preserve);
    }
    dragged = to;
    // The last anchor of an open path has no segment of its own: its out
    // wing is kept the mirror of its incoming one.
    if (code == kInWingCode && !outgoing(a)) r[a].wing = MirroredAbout(r[a].point, r[index].handle);
    r[n] = r[0];
    unlock_shape(s, locked);
    shape_bounds(s);
    if (owner != s) shape_bounds(owner);
    done_with_undo();
    inval_shape_with_wings(owner);
    c->changes = true;
    menu_update();
    return true;
}

bool PlayDeleteBack() {
    const playback_view view;
    if (view.area() == nullptr) return fail_without_document("delete_back");
    // Nothing selected at an end of an open path: nothing to take back.
    (void)delete_last_shapes_point(view.area());
    return true;
}

} // namespace wing_lines

using namespace wing_lines;

CFixedPoint2 opposite_wing(const CFixedPoint2& anchor, const CFixedPoint2& opposite, const CFixedPoint2& to,
                           bool keep_length) {
    if (!keep_length) return MirroredAbout(anchor, to);
    if (anchor == to) return opposite;
    const int64_t ax = anchor.x, ay = anchor.y;
    const int64_t length = FixedVectorLength(int(clamp_to_plane(opposite.x - ax)), int(clamp_to_plane(opposite.y - ay)));
    const int64_t reach = FixedVectorLength(int(clamp_to_plane(ax - to.x)), int(clamp_to_plane(ay - to.y)));
    if (reach <= 0) return opposite;
    const int64_t k = length * 65536 / reach;
    return CFixedPoint2(clamp_to_plane(ax + (ax - to.x) * k / 65536), clamp_to_plane(ay + (ay - to.y) * k / 65536));
}

void put_wing_change_token(session_channel* channel, std::string_view point_path, bool corner, bool preserve,
                           const CFixedVector2& delta) {
    if (point_path.empty() || point_path.size() > size_t(kLargestPathText)) return;
    const auto size = uint32_t(point_path.size());
    const uint32_t pad = size % 2;
    token_put_header(channel, kWingChangeToken, size + pad + kWingChangeFixedBytes);
    const int32_t values[2] = {delta.x, delta.y};
    for (int32_t v : values) token_put_to(channel, &v, 4, kIntStream);
    const uint8_t flags[2] = {uint8_t(corner ? 1 : 0), uint8_t(preserve ? 1 : 0)};
    token_put_to(channel, flags, 2, kByteStream);
    const auto n = int32_t(size);
    token_put_to(channel, &n, 4, kIntStream);
    for (size_t at = 0; at < point_path.size(); at += kPiece) {
        const size_t piece = std::min(kPiece, point_path.size() - at);
        token_put_to(channel, point_path.data() + at, short(piece), kByteStream);
    }
    if (pad != 0) {
        const uint8_t zero = 0;
        token_put_to(channel, &zero, 1, kByteStream);
    }
}

bool proc_wing_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    WingChange w;
    switch (request) {
    case kRequestParse: return ParseWingChange(text, channel);
    case kRequestWrite: return ReadWingChange(channel, header, w) && WriteWingChange(w);
    case kRequestReplay: return ReadWingChange(channel, header, w) && PlayWingChange(w);
    default: return true; // the script editor lists none of its values
    }
}

bool proc_delete_back(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = Script::BareLine(kDeleteBackToken, "delete_back", Script::LengthCheck::kReplayExact);
    return Script::HandleBareToken(line, PlayDeleteBack, request, channel, header, text);
}

void install_shape_wing_change() {
    attach_script_handler("proc_wing_change", proc_wing_change);
    attach_script_handler("proc_delete_back", proc_delete_back);
}

} // namespace shapes
