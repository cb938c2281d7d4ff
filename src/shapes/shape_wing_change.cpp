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

namespace Zantiq::Orvella::Shapes {

namespace wing_lines {

namespace Script = Zantiq::Orvella::Script;

// The longest point path text a line may carry.
constexpr int kLargestPathText = 100000000;
// What the point path names: the anchor, its out wing, the incoming wing of
// the next anchor (held in this record).
constexpr int16_t kAnchorCode = 1, kOutWingCode = 2, kInWingCode = 3;

struct WingChange {
    int32_t dx = 0, dy = 0;
    uint8_t corner = 0, preserve = 0;
    int32_t size = 0;
    std::string path;
};

// No range: any value the fixed-point reader takes.
Script::TokenField<WingChange> WingDelta(const char* name, int32_t WingChange::*member) {
    return {name, member, {1, 0}, Script::kAnyValue, "%8.5f", {}, false, false, true};
}

// A line's switch is held to 0 and 1; a stored one beyond refuses the token.
Script::TokenField<WingChange> WingSwitch(const char* name, uint8_t WingChange::*member) {
    return {name, member, {0, 1}, {0, 1}};
}

// The token ends with the text, a zero byte after an odd one; the script
// list shows nothing of it.
const Script::TokenDescriptor<WingChange> kWingChangeLine = [] {
    const Script::FieldRange sizes{1, kLargestPathText};
    Script::TokenDescriptor<WingChange> d{kWingChangeToken,
                                          "control_point_wing_change",
                                          {WingDelta("delta_x", &WingChange::dx), WingDelta("delta_y", &WingChange::dy),
                                           WingSwitch("corner", &WingChange::corner),
                                           WingSwitch("preserve", &WingChange::preserve),
                                           {"size", &WingChange::size, sizes, sizes},
                                           path_text_lines(&WingChange::path, 4)},
                                          false,
                                          nullptr,
                                          Script::LengthCheck::kAtLeastPlayed};
    d.values_fill = true;
    d.padded_even = true;
    d.unlisted = true;
    return d;
}();

// A line that cannot be played as it stands: said why, and the script stops
// as failed with nothing changed.
bool Refuse(const char* why) {
    char message[240];
    std::snprintf(message, sizeof message, "control_point_wing_change %s; the script stops.", why);
    error(message);
    aborted = true;
    return false;
}

Utility::CFixedPoint2 MirroredAbout(const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& p) {
    return Utility::CFixedPoint2(clamp_to_plane(2 * int64_t(anchor.x) - p.x), clamp_to_plane(2 * int64_t(anchor.y) - p.y));
}

bool PlayWingChange(const WingChange& w) {
    const playback_view view;
    EditArea* area = view.area();
    if (area == nullptr) return fail_without_document("control_point_wing_change");
    Picture::canvas* c = area->GetCanvas();
    Picture::shape* s = nullptr;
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

    Picture::shape* owner = points_owner(c, s);
    if (owner == nullptr) owner = s;
    inval_shape_with_wings(owner);
    const bool locked = lock_shape(s);
    if (!init_operations_undo(kWingChangeToken, c)) {
        unlock_shape(s, locked);
        return false;
    }
    put_wing_change_token(nullptr, w.path, w.corner != 0, w.preserve != 0, Utility::CFixedVector2(w.dx, w.dy));
    add_shape_data_swap(s);
    clear_all_selected_bits(c);
    control_point* r = shape_points(s, n);
    r[a].flags |= kPointSelected | kPointWingsShown;
    if (other >= 0) r[other].flags |= kPointWingsShown;
    if (w.corner != 0) r[a].flags ^= kPointCorner;
    Utility::CFixedPoint2& dragged = code == kOutWingCode ? r[index].wing : r[index].handle;
    const Utility::CFixedPoint2 to(clamp_to_plane(int64_t(dragged.x) + w.dx), clamp_to_plane(int64_t(dragged.y) + w.dy));
    if ((r[a].flags & kPointCorner) == 0) {
        if (code == kOutWingCode && other >= 0)
            r[other].handle = opposite_wing(r[a].point, r[other].handle, to, w.preserve != 0);
        else if (code == kInWingCode && outgoing(a))
            r[a].wing = opposite_wing(r[a].point, r[a].wing, to, w.preserve != 0);
    }
    dragged = to;
    // The last anchor of an open path has no segment of its own: its out
    // wing is kept the mirror of its incoming one.
    if (code == kInWingCode && !outgoing(a)) r[a].wing = MirroredAbout(r[a].point, r[index].handle);
    r[n] = r[0];
    unlock_shape(s, locked);
    shape_bounds(s);
    if (owner != s) shape_bounds(owner);
    Picture::done_with_undo();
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

Utility::CFixedPoint2 opposite_wing(const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& opposite, const Utility::CFixedPoint2& to,
                           bool keep_length) {
    if (!keep_length) return MirroredAbout(anchor, to);
    if (anchor == to) return opposite;
    const int64_t ax = anchor.x, ay = anchor.y;
    const int64_t length = Utility::FixedVectorLength(int(clamp_to_plane(opposite.x - ax)), int(clamp_to_plane(opposite.y - ay)));
    const int64_t reach = Utility::FixedVectorLength(int(clamp_to_plane(ax - to.x)), int(clamp_to_plane(ay - to.y)));
    if (reach <= 0) return opposite;
    const int64_t k = length * 65536 / reach;
    return Utility::CFixedPoint2(clamp_to_plane(ax + (ax - to.x) * k / 65536), clamp_to_plane(ay + (ay - to.y) * k / 65536));
}

void put_wing_change_token(session_channel* channel, std::string_view point_path, bool corner, bool preserve,
                           const Utility::CFixedVector2& delta) {
    if (point_path.empty() || point_path.size() > size_t(kLargestPathText)) return;
    const WingChange w{delta.x, delta.y, uint8_t(corner ? 1 : 0), uint8_t(preserve ? 1 : 0),
                       int32_t(point_path.size()), std::string(point_path)};
    Script::PutToken(kWingChangeLine, channel, w);
}

bool proc_wing_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Writing and playback need the token's header; a text whose room
    // cannot be had is refused with alert 11.
    const bool reads_token = request == kRequestWrite || request == kRequestReplay;
    if (reads_token && header == nullptr) return false;
    if (reads_token && header->length > kWingChangeFixedBytes &&
        !Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)(header->length - kWingChangeFixedBytes))) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    try {
        return Script::HandleToken(kWingChangeLine, PlayWingChange, request, channel, header, text);
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return false;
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

} // namespace Zantiq::Orvella::Shapes
