// The layer-list tokens: text forms, recording and playback, the layer paths
// they name layers by, and the script's view of the layer tree.
#include "layerops/layer_tokens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "layerops/attribute_operations.h"
#include "layerops/group_operations.h"
#include "layerops/token_numbers.h"
#include "layers/layer_create.h"
#include "layers/layer_list.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_neighbour.h"
#include "script/builtin_vocabulary.h"
#include "script/layer_paths.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

using namespace Codes;
// Upper end of both ranges PathSize sets for a path's byte count. The lower end is 0, so an empty
// path is within range here and is turned away later, when layer_at_path finds no leading '/'.
constexpr int kMaxPathSize = 100000000;
constexpr short kErrBadPathCharacter = 22;

// ---------------------------------------------------------------- paths

std::vector<Picture::cruiser*> ListOf(Picture::cruiser_group* group) {
    // The children form a ring closed by the group's own head link, so the walk ends on coming
    // back to that head. A null group, or a head whose next is still null, counts as empty.
    // Private layers are left out here, and since PathTo and layer_at_path both number this
    // filtered list, they agree on positions and neither can reach a private layer.
    std::vector<Picture::cruiser*> items;
    if (group == nullptr || group->children.next == nullptr) return items;
    for (Utility::queue* link = group->children.next; link != &group->children; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (!item->isPrivateLayer()) items.push_back(item);
    }
    return items;
}

// Searches depth first and builds the path on the way back out: the level that finds the item
// writes its own step, and each enclosing level puts its step in front. An item at position 1
// inside a group at position 3 gives "/3/1". The path is written only on success, so a failed
// search leaves the caller's string as it was.
bool PathTo(Picture::cruiser_group* group, Picture::cruiser* item, std::string& path) {
    const std::vector<Picture::cruiser*> items = ListOf(group);
    for (size_t i = 0; i < items.size(); ++i) {
        // The first item is 0 and the rest count down to 1 at the end of the list, so four items
        // are numbered 0, 3, 2, 1. Positions depend on the list's length, so adding or removing
        // one item renumbers others, and a path holds only for the list it was made from.
        const long position = i == 0 ? 0 : long(items.size() - i);
        const std::string here = '/' + std::to_string(position);
        if (items[i] == item) {
            path = here;
            return true;
        }
        std::string rest;
        if (Layers::is_container(items[i]) && PathTo(static_cast<Picture::cruiser_group*>(items[i]), item, rest)) {
            path = here + rest;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- writing tokens

void Put(session_channel* channel, const void* data, size_t length, short kind) {
    const char* bytes = static_cast<const char*>(data);
    // The writers take the length as a short, so longer data goes out in pieces of at most 32766
    // bytes: 70000 bytes become 32766, 32766 and 4468. A length of 0 enters the loop once and
    // breaks out before anything is written.
    for (size_t at = 0; at < length || (length == 0 && at == 0); at += 32766) {
        const size_t n = std::min<size_t>(32766, length - at);
        if (n == 0) break;
        // A null channel selects token_put, the form that takes no channel; the pieces and their
        // kind are the same either way.
        if (channel)
            token_put_inner(channel, bytes + at, short(n), kind);
        else
            token_put(bytes + at, short(n), kind);
    }
}

// The header is 8 bytes: token and flags of two bytes each, then a four-byte length. The length is
// written as given, so the caller must already have counted these 8 bytes in it, as put_token
// does.
void PutHeader(session_channel* channel, short token, uint16_t flags, size_t length) {
    const token_header h{uint16_t(token), flags, uint32_t(length)};
    Put(channel, &h, 8, 6);
}

// "floating_select "path"": the chosen layers' path, cut to 255 bytes.
struct SelectLine {
    std::string path;
};
// The 255 here is the same limit that rec_floating_select tests before it writes; change the two
// together.
const Script::TokenDescriptor<SelectLine> kSelectLine = [] {
    Script::TokenDescriptor<SelectLine> d{
        kSelectToken, "floating_select", {{"", &SelectLine::path, {0, 255}, Script::kAnyValue}}};
    d.unlisted = true;
    return d;
}();

// "floating_name_and_options "name" top T left L algorithm A": the token
// holds the three numbers before the name.
struct NameLine {
    int16_t top = 0, left = 0, method = 0;
    std::string name;
};
const Script::TokenDescriptor<NameLine> kNameLine = [] {
    const Script::FieldRange side{-32767, 32767};
    Script::TokenDescriptor<NameLine> d{kNameToken,
                                        "floating_name_and_options",
                                        {{"top", &NameLine::top, side},
                                         {"left", &NameLine::left, side},
                                         {"algorithm", &NameLine::method, {0, 25}},
                                         {"", &NameLine::name, {0, 255}}}};
    // Indexes into the field list above: the text line begins with field 3, the name, then gives
    // top, left and algorithm, while the token keeps the fields in their listed order.
    d.text_order = {3, 0, 1, 2};
    d.unlisted = true;
    return d;
}();

// A path's size in its line and its token; the path's own bytes follow in
// "string_data" lines.
template <class Record> Script::TokenField<Record> PathSize(const char* name, int32_t Record::*size) {
    return {name, size, {0, kMaxPathSize}, {0, kMaxPathSize}};
}
// sizeField is the index, in the same descriptor's field list, of the PathSize field that counts
// this path's bytes. Adding or moving a field before it means changing the index too: it is 2 for
// the attributes line, 1 for the lock line, and 0 and 1 for the two paths of a move.
template <class Record> Script::TokenField<Record> PathLines(std::string Record::*path, int sizeField) {
    return Script::SizedTextLines(path, sizeField, "string_data", kErrBadPathCharacter);
}

// "floater_list_attributes open O visible V item_size N" and its path's
// lines: a group's open state and an item's visibility.
struct AttributesLine {
    uint8_t open = 0, visible = 0;
    int32_t size = 0;
    std::string path;
};
const Script::TokenDescriptor<AttributesLine> kAttributesLine = [] {
    Script::TokenDescriptor<AttributesLine> d{kAttributesToken,
                                              "floater_list_attributes",
                                              {{"open", &AttributesLine::open, {0, 1}},
                                               {"visible", &AttributesLine::visible, {0, 1}},
                                               PathSize("item_size", &AttributesLine::size),
                                               PathLines(&AttributesLine::path, 2)}};
    d.unlisted = true;
    d.padded_even = true;
    return d;
}();

// Takes the size from the path itself, so the count in the token cannot disagree with the bytes
// that follow it.
AttributesLine Attributes(uint8_t open, uint8_t visible, const std::string& path) {
    return {open, visible, int32_t(path.size()), path};
}

// "floater_list_lock locked L item_size N" and its path's lines: an item
// locked or unlocked, as the attributes line has its visibility.
struct LockLine {
    uint8_t locked = 0;
    int32_t size = 0;
    std::string path;
};
const Script::TokenDescriptor<LockLine> kLockLine = [] {
    Script::TokenDescriptor<LockLine> d{kLockToken,
                                        "floater_list_lock",
                                        {{"locked", &LockLine::locked, {0, 1}},
                                         PathSize("item_size", &LockLine::size),
                                         PathLines(&LockLine::path, 1)}};
    d.unlisted = true;
    d.padded_even = true;
    return d;
}();

// "floater_move item_size N", the item's path lines, "floater_move2
// to_size M" and the target's: the token holds both sizes before the paths.
struct MoveLine {
    int32_t itemSize = 0, targetSize = 0;
    std::string item, target;
};
const Script::TokenDescriptor<MoveLine> kMoveLine = [] {
    // Built apart from the list because this one size field also starts a continuation line of its
    // own, with its own keyword and indent, in the text form.
    Script::TokenField<MoveLine> to = PathSize("to_size", &MoveLine::targetSize);
    to.continued = "floater_move2";
    to.continued_indent = "  ";
    Script::TokenDescriptor<MoveLine> d{kMoveToken,
                                        "floater_move",
                                        {PathSize("item_size", &MoveLine::itemSize), to,
                                         PathLines(&MoveLine::item, 0), PathLines(&MoveLine::target, 1)}};
    // In the text each size stands directly before its own path: item_size, the item's path,
    // to_size, the target's path. The token's order is the field list's, so the size indexes 0 and
    // 1 given to PathLines refer to that list and not to this one.
    d.text_order = {0, 2, 1, 3};
    d.unlisted = true;
    d.padded_even = true;
    return d;
}();

// ---------------------------------------------------------------- playback helpers

Picture::canvas* MainCanvas() { return Picture::canvas::GetCanvasMainBuffer(); }

// Moves a layer directly above another, in the other's list, with undo.
void MoveAbove(Picture::canvas* c, Picture::cruiser* item, Picture::cruiser* target) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // The undo step is opened before the list is touched; if that fails, the layer stays where it
    // is.
    if (!init_other_undo(c, Picture::undo_op::layer_order, kMoveToken, false)) return;
    if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) {
        entry->layer_ = item;
        // The old neighbour has to be noted before remqueue takes the item out of its list, as it
        // is the record of where the item stood.
        entry->place = item->link.prev;
    }
    // Asked for while the item is still in its old list, and again after the insertion, because
    // the answer follows from where the item is linked. Both groups' bounds are then computed
    // anew, once only when the item stayed within the same outermost group. The kind test leaves
    // out an enclosing item that is not a plain group.
    Picture::cruiser* before = model.outermost_enclosing_group(c, item);
    Utility::remqueue(&item->link);
    Utility::insqueue(&target->link, &item->link);
    Picture::cruiser* after = model.outermost_enclosing_group(c, item);
    if (before && before->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(before));
    if (after && after != before && after->kind == Picture::kCruiserGroup)
        Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(after));
    c->changes = true;
    c->Invalidate();
    Registered<Picture::IUndoServices>::get().menu_update();
    Report({Layers::kOperationDone, Layers::kChangeAll});
}

// A layer cannot move into itself or one of its own members.
bool Holds(Picture::cruiser* outer, Picture::cruiser* inner) {
    // Without this test a move could link a group into the list of one of its own descendants. The
    // group and its contents would then form a closed loop that no longer hangs from the canvas.
    // An item that is not a container holds nothing.
    if (!Layers::is_container(outer)) return false;
    bool found = false;
    Layers::for_all_floaters_including_group(static_cast<Picture::cruiser_group*>(outer), [&](Picture::cruiser* item) {
        if (item == inner) found = true;
    });
    return found;
}

} // namespace

// ---------------------------------------------------------------- paths and recorders

std::string layer_path_of(Picture::canvas* c, Picture::cruiser* item) {
    // An empty result means there is no path: a null argument, the canvas itself, a private layer,
    // or an item not in this canvas. The recorders below test for it and write nothing, which also
    // keeps them from reading a null item.
    std::string path;
    if (c && item && item != c) PathTo(c, item, path);
    return path;
}

// The reverse of layer_path_of: each turn of the loop reads one '/' and its number and picks that
// item from the current group's list. Null for a path that is empty, does not start with '/', or
// names a position that is not there. A list of paths joined by commas, as rec_floating_select
// writes, is refused too, since only '/' may follow a number.
Picture::cruiser* layer_at_path(Picture::canvas* c, const std::string& path) {
    if (c == nullptr || path.empty() || path[0] != '/') return nullptr;
    Picture::cruiser_group* group = c;
    Picture::cruiser* found = nullptr;
    size_t at = 0;
    while (at < path.size()) {
        // True from the second step on, when an item has been found and more text follows. For
        // "/3/1" the item at 3 must be a container, whose list then serves for the 1; in "/3x" the
        // 'x' is refused here.
        if (path[at] != '/' || found != nullptr) {
            if (found == nullptr || !Layers::is_container(found) || path[at] != '/') return nullptr;
            group = static_cast<Picture::cruiser_group*>(found);
        }
        ++at;
        const size_t start = at;
        long position = 0;
        while (at < path.size() && path[at] >= '0' && path[at] <= '9') {
            // Stops growing once it has reached 1000000, so the value stays at or below 9999999
            // and cannot overflow a long. Further digits are still read past, so that the next
            // character examined is the one after the number.
            if (position < 1000000) position = position * 10 + (path[at] - '0');
            ++at;
        }
        // No digit after the '/', as in "/" or "/3/", makes the whole path invalid.
        if (at == start) return nullptr;
        const std::vector<Picture::cruiser*> items = ListOf(group);
        const int index = Script::layer_position_index(int(items.size()), position);
        if (index < 0) return nullptr;
        found = items[size_t(index)];
    }
    return found;
}

void rec_floater_list_attributes(Picture::canvas* c, Picture::cruiser* item) {
    const std::string path = layer_path_of(c, item);
    if (path.empty()) return;
    // Only a group can be recorded as open; for other items the field is 0, whatever their is_open
    // holds.
    const uint8_t open = item->kind == Picture::kCruiserGroup && item->is_open ? 1 : 0;
    // The flag marks hidden items and the token holds visibility, so the sense is turned round
    // here and again in PlayAttributes.
    const uint8_t visible = (item->flags & Picture::kCruiserHidden) == 0 ? 1 : 0;
    Script::PutToken(kAttributesLine, nullptr, Attributes(open, visible, path));
}

void rec_floater_list_lock(Picture::canvas* c, Picture::cruiser* item) {
    const std::string path = layer_path_of(c, item);
    if (path.empty()) return;
    const uint8_t locked = (item->flags & Picture::kCruiserLocked) != 0 ? 1 : 0;
    Script::PutToken(kLockLine, nullptr, LockLine{locked, int32_t(path.size()), path});
}

void rec_floating_select(Picture::canvas* c) {
    if (c == nullptr) return;
    std::string paths;
    Layers::ListWalk walk;
    walk.traverse(c, [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
        // Only selected items directly in the canvas's list are named, so each path has a single
        // step and can be joined to the others by commas. Items at positions 3 and 1 give "/3,1".
        // With nothing selected the line is still written, with an empty path.
        if (item->selected && item->depth == 1) {
            const std::string path = layer_path_of(c, item);
            // The first path whole, each later one without its leading '/'.
            if (paths.empty()) {
                paths = path;
            } else if (!path.empty()) {
                paths += ',';
                paths.append(path, 1);
            }
        }
        return true;
    }, 1);
    if (paths.size() > 255) return; // too long for the token: not recorded
    Script::PutToken(kSelectLine, nullptr, SelectLine{paths});
}

void rec_float_name(Picture::cruiser* item, short dv, short dh) {
    if (item == nullptr) return;
    // An item that is not a layer, such as a group, has no composite method and is recorded with
    // 0.
    const auto* l = dynamic_cast<const Picture::layer*>(item);
    Script::PutToken(kNameLine, nullptr,
                     NameLine{dv, dh, int16_t(l ? l->composite_method : 0), std::string(item->name.GetUTF8())});
}

// ---------------------------------------------------------------- floating_select (90)

namespace {

// A path that names no layer is refused and not recorded again.
bool PlaySelect(const SelectLine& line) {
    // The selection is made first and the line written afterwards, so a path that set_float_path
    // refuses leaves no trace in the recording.
    if (!set_float_path(line.path)) return false;
    Report({Layers::kOperationDone, Layers::kChangeAll});
    Script::PutToken(kSelectLine, nullptr, line);
    return true;
}

} // namespace

bool proc_float_select(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    // The token procedures here share this form: the descriptor gives the line's fields and text,
    // the play function its effect, and HandleToken chooses by request what is to be done.
    return Script::HandleToken(kSelectLine, PlaySelect, request, channel, header, text, alternate);
}

// ---------------------------------------------------------------- floating_name_and_options (91)

namespace {

bool PlayName(const NameLine& line) {
    Picture::canvas* c = MainCanvas();
    // The line carries no path and applies to whichever item is current, so in a script the
    // selection has to come before it. Without a current item it is refused and not recorded.
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr) return false;
    // A copy is changed so that the recorded line holds the method as applied: 30 is played and
    // written as 25. The panel report below is skipped for an item without a wrapper, but the line
    // is recorded all the same.
    NameLine played = line;
    played.method = std::clamp<int16_t>(line.method, 0, 25);
    Layers::change_float_item(c, current, Utf8Text(played.name), played.top, played.left, played.method);
    if (auto* item = Panel().WrapperForExistingCruiser(current))
        Report({Layers::kOperationDone, Layers::kChangeAttributes, static_cast<DataBinding::ILayerListItem*>(item)});
    Script::PutToken(kNameLine, nullptr, played);
    return true;
}

} // namespace

bool proc_float_name(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kNameLine, PlayName, request, channel, header, text, alternate);
}

// ---------------------------------------------------------------- open and close group (92)

namespace {

// "floating_open_group" or "floating_close_group": the group's state rides in
// bit 0 of the header.
struct OpenGroupLine {
    bool open = false;
};

// There are no fields, as the two keywords carry the whole meaning: open true goes with
// floating_open_group, false with floating_close_group.
const Script::TokenDescriptor<OpenGroupLine> kOpenGroupLine = [] {
    Script::TokenDescriptor<OpenGroupLine> d{kOpenToken, "floating_close_group", {}};
    d.alternate_keyword = "floating_open_group";
    d.alternate = &OpenGroupLine::open;
    return d;
}();

// Opens or closes the selected group; without one nothing changes and the
// playback goes on.
bool PlayOpenGroup(const OpenGroupLine& l) {
    Picture::canvas* c = MainCanvas();
    if (c && c->selected_cruiser) {
        c->selected_cruiser->is_open = l.open;
        if (auto* item = Panel().WrapperForExistingCruiser(c->selected_cruiser))
            Report({Layers::kOperationDone, Layers::kChangeExpanded, static_cast<DataBinding::ILayerListItem*>(item),
                    c->selected_cruiser->is_open});
        Script::PutToken(kOpenGroupLine, nullptr, OpenGroupLine{c->selected_cruiser->is_open});
    }
    // Runs with or without a selected item, and the result is true in both cases, so a script does
    // not stop here for want of a group.
    refresh_layer_panels(true);
    return true;
}

} // namespace

bool proc_float_open_close_group(short request, session_channel* channel, token_header* header, char** text,
                                 bool alternate) {
    return Script::HandleToken(kOpenGroupLine, PlayOpenGroup, request, channel, header, text, alternate);
}

// ---------------------------------------------------------------- group and ungroup (93)

namespace {

struct GroupLine {
    bool group = false;
};

// Built like the open and close line: group true goes with floating_group_items, false with
// floating_ungroup_items. The flags 1 and 0 that PlayGroup records stand for the same two states.
const Script::TokenDescriptor<GroupLine> kGroupLine = [] {
    Script::TokenDescriptor<GroupLine> d{kGroupToken, "floating_ungroup_items", {}};
    d.alternate_keyword = "floating_group_items";
    d.alternate = &GroupLine::group;
    return d;
}();

bool PlayGroup(const GroupLine& l) {
    if (l.group) {
        // Grouping is recorded only when group_items reports success; a refusal leaves no line but
        // still lets the playback go on, as the result is true either way.
        if (group_items(false, TKvoStringUTF8())) rec_token_and_flags(kGroupToken, 1);
    } else {
        ungroup_items();
        rec_token_and_flags(kGroupToken, 0);
    }
    return true;
}

} // namespace

bool proc_float_group(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kGroupLine, PlayGroup, request, channel, header, text, alternate);
}

// ---------------------------------------------------------------- floater_move (150)

namespace {

bool PlayMove(const MoveLine& l) {
    Picture::canvas* c = MainCanvas();
    // Both paths are resolved before anything moves, because taking an item out renumbers its
    // list: of items at 0, 2 and 1, removing the first leaves the other two at 0 and 1. For the
    // same reason the line is recorded as it came, with paths that fit the list before the move.
    Picture::cruiser* moved = layer_at_path(c, l.item);
    Picture::cruiser* above = layer_at_path(c, l.target);
    // Paths that name no layer are refused and not recorded again.
    if (moved == nullptr || above == nullptr || moved == above || Holds(moved, above)) return false;
    MoveAbove(c, moved, above);
    Script::PutToken(kMoveLine, nullptr, l);
    return true;
}

} // namespace

bool proc_floater_move(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kMoveLine, PlayMove, request, channel, header, text, alternate);
}

// ---------------------------------------------------------------- floater_list_attributes (256)

namespace {

bool PlayAttributes(const AttributesLine& l) {
    Picture::canvas* c = MainCanvas();
    Picture::cruiser* item = layer_at_path(c, l.path);
    // A path that names no layer is refused and not recorded again.
    if (item == nullptr) return false;
    const bool open = l.open != 0, visible = l.visible != 0;
    // The open state is set directly on the item, and only when it differs, so the panels are not
    // refreshed for nothing. For an item that is not a group the open field is ignored.
    if (item->kind == Picture::kCruiserGroup && item->is_open != open) {
        item->is_open = open;
        refresh_layer_panels(true);
    }
    // Broadcasting is held off while the visibility operation runs. The value returned here must
    // be handed back to temp_resume_broadcasting, so each path out of this stretch has to pass
    // through that call.
    const bool suspended = temp_suspend_broadcasting();
    if (((item->flags & Picture::kCruiserHidden) == 0) != visible) {
        SetVisibility operation(c, item, visible);
        OrvellaLayersDataSource()->PerformOperation(operation);
    }
    temp_resume_broadcasting(suspended);
    c->changes = true;
    Registered<Picture::IUndoServices>::get().menu_update();
    // Written here once both states have been dealt with, so one line stands for the two of them,
    // even when neither differed from what the item already had.
    Script::PutToken(kAttributesLine, nullptr, l);
    return true;
}

} // namespace

bool proc_floater_list_attributes(short request, session_channel* channel, token_header* header, char** text,
                                  bool alternate) {
    return Script::HandleToken(kAttributesLine, PlayAttributes, request, channel, header, text, alternate);
}

// ---------------------------------------------------------------- floater_list_lock

namespace {

// Locks or unlocks the layer as the panel's lock box does; the operation
// records the line again.
bool PlayLock(const LockLine& l) {
    Picture::canvas* c = MainCanvas();
    Picture::cruiser* item = layer_at_path(c, l.path);
    // A path that names no layer is refused and not recorded again.
    if (item == nullptr) return false;
    // Unlike PlayAttributes, this does not write the token itself: the operation already does, and
    // a PutToken here would record the line twice.
    SetLocked operation(c, item, l.locked != 0);
    OrvellaLayersDataSource()->PerformOperation(operation);
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

} // namespace

bool proc_floater_list_lock(short request, session_channel* channel, token_header* header, char** text,
                            bool alternate) {
    return Script::HandleToken(kLockLine, PlayLock, request, channel, header, text, alternate);
}

void put_token(session_channel* channel, short token, uint16_t flags, const void* payload, short length, short kind) {
    // The length in the header counts the header's own 8 bytes, so a payload of 6 bytes gives 14.
    // With a length of 0 the token is the header alone and the payload pointer is not read.
    PutHeader(channel, token, flags, 8 + size_t(length));
    if (length > 0) Put(channel, payload, size_t(length), kind);
}

} // namespace Zantiq::Orvella::LayerOps
