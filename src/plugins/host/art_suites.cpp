// The art-object suites.
#include "plugins/host/art_suites.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "document/edit_area.h"
#include "layerops/layer_picking.h"
#include "layers/duplicate_layers.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "plugins/host/image_plugin_run.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "shapes/shape_create.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "plugins/host/art_state.h"
#include "plugins/host/host_services.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {

// Lets plug-ins walk, build, restyle and delete the objects of the current canvas through tables
// of C functions. A plug-in's handle is an object's address, and art_of looks it up in the canvas
// tree before the object is read. Changes are recorded in the undo step held by CallUndo, and
// changed shapes queue in plugin_touched_art. After a plug-in call, art_plugin_call_ended has to
// run to flush that queue, refresh the canvas and close the step. Coordinates cross the border
// with y mirrored about the page height.
static_assert(sizeof(XqzPathSegment) == 26, "a segment is 26 bytes");
static_assert(sizeof(XqzColor) == 68, "a colour is 68 bytes");
static_assert(sizeof(XqzPathStyle) == 444, "a path style is 444 bytes");
// Plug-ins read these records by offset, so they stay packed: stroke starts at 72 and takes 68
// bytes, and stroke_width sits at 142, where natural 4-byte alignment would push it to 144. The
// name at 188 leaves 256 bytes, room for a Pascal length byte and 255 characters.
static_assert(offsetof(XqzPathStyle, stroke) == 72 && offsetof(XqzPathStyle, stroke_width) == 142 &&
                  offsetof(XqzPathStyle, miter_limit) == 178 && offsetof(XqzPathStyle, unused6) == 184 &&
                  offsetof(XqzPathStyle, name) == 188,
              "the path style keeps its offsets");

namespace {

using Shapes::control_point;

constexpr int kMaxSetCount = 8190;      // xqzSetPathSegmentCount
constexpr int kMaxSegmentsEnd = 8191;   // xqzSetPathSegments: first + count
// Marks a group made for a compound path. make_art sets it, and place reads it to decide that
// further paths join the first path's sub-paths instead of the group's own list.
constexpr uint32_t kCompoundGroup = 0x200;
constexpr uint32_t kArtFlag2 = 0x20;
// One in 16.16 fixed point, the unit of the coordinates, widths and ink fractions that plug-ins
// see.
constexpr int32_t kOne = 0x10000;
constexpr int32_t kPageHeight = kXqzPageHeight * kOne;

// ---------------------------------------------------------------- handles

Picture::canvas* document() { return Picture::canvas::GetCanvasMainBuffer(); }

// The list a container holds: a group's or picture's members, a shape's
// sub-paths; null for anything else.
Utility::queue* list_of(Picture::cruiser* item) {
    // A shape's list head is returned even when it has no sub-paths, so a non-null result doesn't
    // mean there is anything in the list; callers test for that themselves.
    if (auto* s = dynamic_cast<Picture::shape*>(item)) return &s->children;
    return Layers::members_of(item);
}

// Objects at the top level carry the canvas as their container, so a null container is left for
// the canvas itself. group_around and neighbour_of rely on that to know where to stop.
struct Placed {
    Picture::cruiser* item = nullptr;
    Picture::cruiser* container = nullptr; // the object whose list holds it; null for the canvas
    explicit operator bool() const { return item != nullptr; }
};

// Searches depth first, comparing addresses only. The wanted pointer is not followed, so a handle
// to an object that has left the tree can be passed in and simply isn't found.
bool find_in(Picture::cruiser* container, const void* wanted, Placed& out) {
    Utility::queue* head = list_of(container);
    // A list whose links were never set up has a null next pointer; without this test the loop
    // would follow it.
    if (head == nullptr || head->next == nullptr) return false;
    for (Utility::queue* q = head->next; q != head; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item == wanted) {
            out = {item, container};
            return true;
        }
        if (find_in(item, wanted, out)) return true;
    }
    return false;
}

// The art a plug-in named: the active canvas or an object in its tree;
// anything else is refused (empty).
Placed art_of(const void* handle) {
    Picture::canvas* c = document();
    if (c == nullptr || handle == nullptr) return {};
    // The canvas is in no list, so the search below could not find it and it has to be matched
    // here.
    if (handle == c) return {c, nullptr};
    Placed found;
    find_in(c, handle, found);
    return found;
}

// An object counts as inside itself, which is what lets reorder_art refuse to place art relative
// to itself and dispose_art forget the disposed object along with its contents.
bool inside(Picture::cruiser* outer, const Picture::cruiser* item) {
    if (outer == item) return true;
    Placed found;
    return find_in(outer, item, found);
}

Picture::shape* path_of(const void* handle) { return dynamic_cast<Picture::shape*>(art_of(handle).item); }

// A shape's type follows from its sub-paths: with none it is a plain path, and it turns into a
// compound path as soon as place puts one in. The group made for a compound path is itself
// reported as a group.
int16_t art_type(const Picture::cruiser* item) {
    if (item == nullptr) return kXqzUnknownArt;
    if (item == document() || item->kind == Picture::kCruiserGroup) return kXqzGroupArt;
    if (auto* s = dynamic_cast<const Picture::shape*>(item))
        return emptyqueue(const_cast<Utility::queue*>(&s->children)) ? kXqzPathArt
                                                                     : kXqzCompoundPathArt;
    return kXqzUnknownArt;
}

bool is_group(const Picture::cruiser* item) { return art_type(item) == kXqzGroupArt; }

// The innermost group or canvas that holds the art.
Picture::cruiser* group_around(const Placed& p) {
    // Climbs one container at a time, looking each one up again to learn its own container. For a
    // sub-path of a compound path in group G, the compound path is passed over and G is returned.
    Placed at = p;
    while (at.container != nullptr && !is_group(at.container)) at = art_of(at.container);
    return at.container ? at.container : document();
}

// ---------------------------------------------------------------- coordinates

int32_t mirrored(int32_t v) { return int32_t(uint32_t(kPageHeight) - uint32_t(v)); }

// Mirroring is its own inverse, so the same function serves both directions: H - (H - y) gives y
// back. It subtracts as unsigned numbers, so an extreme coordinate from a plug-in wraps around
// instead of overflowing a signed integer.
XqzFixedPoint to_plugin(const Utility::CFixedPoint2& p) { return {p.x, mirrored(p.y)}; }
// By value: the plug-in's segment records are packed, their points on 2-byte
// boundaries.
Utility::CFixedPoint2 from_plugin(XqzFixedPoint p) { return {p.h, mirrored(p.v)}; }

// ---------------------------------------------------------------- state

ArtState& state() { return *host_services().art; }

// The call's undo entry, opened when needed; null when undo can't be had
// (the change then goes ahead unrecorded, as painting does when undo is
// suspended).
Picture::undo_stack_entry* undo_entry() {
    CallUndo& u = state().undo;
    Picture::canvas* c = document();
    // Set before anything can fail, so that art_plugin_call_ended still refreshes the canvas when
    // the change goes unrecorded.
    u.changed = true;
    if (c == nullptr) return nullptr;
    // The open entry is reused only while it is still the newest on the same canvas. If another
    // entry was pushed or ours was undone within the call, adding to it would mix up the steps, so
    // a new one is opened.
    if (u.entry && u.c == c && newest_undo_entry(c) == u.entry) return u.entry;
    // Clearing the record also empties the set of recorded shapes, since a new step needs its own
    // copy of each shape it changes. The changed flag is lost with it and must be set again.
    u = CallUndo{};
    u.changed = true;
    u.c = c;
    if (!init_operations_undo(kImageFilterUndoCode, c)) return nullptr;
    u.entry = newest_undo_entry(c);
    return u.entry;
}

// Before a shape's points or style change: its outline and attributes,
// once per step.
void record_shape(Picture::shape* s) {
    if (undo_entry() == nullptr) return;
    // Only the first change in a step stores the shape. A second store would hold a half-changed
    // outline as if it were the state to go back to.
    if (!state().undo.recorded.insert(s).second) return;
    add_shape_data_swap(s);
    add_shape_attr_swap(s);
}

void record_inserted(Picture::cruiser* item) {
    if (undo_entry()) add_undo_insert(item, document(), document());
}

// Before the art leaves its list for another place.
void record_moved(Picture::cruiser* item) {
    // Art with no list has no old place to return to. For the rest this has to run before unlink,
    // while the links still tell where the art was.
    if (item->link.next != nullptr && undo_entry()) add_undo_move(item);
}

void unlink(Picture::cruiser* item) {
    if (item->link.next == nullptr) return;
    remqueue(&item->link);
    // Null links are how the rest of the code recognises art that is in no list, as record_moved
    // and unlink itself do.
    item->link.next = item->link.prev = nullptr;
}

// ---------------------------------------------------------------- alerts

void show_alert(int32_t code, const char* text) {
    // The alert call takes a writable buffer, so the text is copied, with one more byte for the
    // closing zero.
    std::vector<char> message(text, text + std::strlen(text) + 1);
    (void)note_alert_plugin(0, code, message.data());
}

// Reports the function's name in an alert but returns no error, so the plug-in carries on. The
// caller's output arguments are left as they were.
int32_t not_implemented(const char* name) {
    std::vector<char> text(name, name + std::strlen(name) + 1);
    (void)unimplemented_msg(0, kXqzNotImplemented, text.data());
    return kXqzNoError;
}

// ---------------------------------------------------------------- closed state

int32_t set_path_closed(Picture::shape* s, bool closed) {
    // The points live in a relocatable handle, so it is locked while r points into it. The earlier
    // lock state goes back to unlock_shape, so a caller that had already locked the shape keeps
    // its lock.
    const bool locked = Shapes::lock_shape(s);
    int n = 0;
    control_point* r = Shapes::shape_points(s, n);
    // For a closed path the segment bits are cleared in r[n], the closing record after the last
    // point. For an open path they are cleared in r[n - 1], the last real point, and only with two
    // points or more.
    if (closed) {
        s->flags &= ~Shapes::kShapePathOpen;
        if (r) r[n].flags &= ~Shapes::kPointSegmentMask;
    } else {
        s->flags |= Shapes::kShapePathOpen;
        if (r && n >= 2) r[n - 1].flags &= ~Shapes::kPointSegmentMask;
    }
    Shapes::unlock_shape(s, locked);
    return kXqzNoError;
}

// Finishes the work put off by plugin_touched_art. The open or closed marks are applied again
// because they sit on the last records, and points may have been added or removed since they were
// set.
void bring_up_to_date(const TouchEntry& e, bool recompute_bounds) {
    Picture::canvas* c = document();
    // Only a shape still in the document (an undo inside the call may have
    // taken it out).
    Placed p = art_of(e.s);
    auto* s = dynamic_cast<Picture::shape*>(p.item);
    if (s == nullptr || s->kind != Picture::kCruiserShape || c == nullptr) return;
    (void)set_path_closed(s, (s->flags & Shapes::kShapePathOpen) == 0);
    if (e.bounds_changed && recompute_bounds) {
        Shapes::shape_bounds(s);
        // The enclosing group's rectangle depends on the shape's, so it is computed second. The
        // canvas is left out here; art_plugin_call_ended does it once for the whole call.
        Picture::cruiser* group = group_around(p);
        if (group && group != c && group->kind == Picture::kCruiserGroup)
            Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(group));
    }
    if (e.needs_redraw) Shapes::inval_shape_with_wings(s);
    c->changes = true;
}

// ---------------------------------------------------------------- art suite

int32_t new_art(int16_t type, int16_t order, XqzArt prep, XqzArt* out);
int32_t reorder_art(XqzArt art, int16_t order, XqzArt prep);

Picture::cruiser* make_art(Picture::canvas* c, int16_t type) {
    if (type == kXqzPathArt) {
        Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapePath, 2, 3);
        if (s == nullptr) return nullptr;
        // A new path starts filled, without a stroke and open. It was made with room for points
        // but has a count of zero until set_segment_count or set_segments raises it.
        s->flags = (s->flags & ~uint32_t(Picture::kCruiserHasStroke)) | Shapes::kShapePathOpen | Picture::kCruiserHasFill;
        s->point_count = 0;
        return s;
    }
    Picture::cruiser_group* g = Layers::make_empty_cruiser_group();
    if (g == nullptr) return nullptr;
    g->selected = false;
    TKvoStringUTF8 base;
    if (type == kXqzCompoundPathArt) {
        // A compound path starts life as an empty flagged group. The first path placed in it
        // becomes a member, and later paths become that member's sub-paths, at which point the
        // member reads as a compound path.
        g->flags |= kCompoundGroup;
        GetIndexString(base, 27, 9);
    } else {
        GetIndexString(base, 1, 248);
    }
    // The name is built from the base text and a number based on those already used in the canvas,
    // so the canvas has to be passed in.
    Layers::set_cruiser_name_to_highest_number(c, base, g->name);
    return g;
}

int32_t new_art(int16_t type, int16_t order, XqzArt prep, XqzArt* out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    if (type < kXqzGroupArt || type > kXqzCompoundPathArt) return kXqzNotImplemented;
    Picture::canvas* c = document();
    if (c == nullptr) return kXqzNoDocument;
    // Checked before anything is made, so a bad prep leaves no loose object behind. It also means
    // the reorder_art call below has a valid prep, which is why its result can be dropped.
    if (prep != nullptr && !art_of(prep)) return kXqzBadParameter;
    Picture::cruiser* art = make_art(c, type);
    if (art == nullptr) return kXqzOutOfMemory;
    if (prep != nullptr) {
        (void)reorder_art(art, order, prep);
    } else {
        append_cruiser(&c->children, art);
    }
    // Recorded after placing, once the art has a position in the tree. reorder_art records nothing
    // for art that is new, so the insertion is the only entry.
    record_inserted(art);
    *out = art;
    return kXqzNoError;
}

// The prep art, from the cache or by a walk down the document; a walk's find
// enters the cache.
Picture::cruiser* find_prep(XqzArt prep) {
    // A cached pointer counts only if art_of still finds it in the document, so an entry left over
    // from deleted art isn't handed out.
    std::vector<Picture::cruiser*>& cache = state().group_cache;
    for (auto it = cache.rbegin(); it != cache.rend(); ++it)
        if (*it == prep && art_of(prep)) return *it;
    Placed p = art_of(prep);
    // The canvas gives null, which place treats as no prep: the art goes into the canvas's own
    // list and the order is not looked at.
    if (!p || p.item == document()) return nullptr;
    // Three entries are kept and the oldest makes way, so a fourth find drops the first.
    if (cache.size() >= 3) cache.erase(cache.begin());
    cache.push_back(p.item);
    return p.item;
}

// Puts `art` (in no list) at its new place relative to `prep`.
void place(Picture::canvas* c, Picture::cruiser* art, int16_t order, Picture::cruiser* prep) {
    if (prep == nullptr) {
        append_cruiser(&c->children, art);
        return;
    }
    if (is_group(prep) && (order == kXqzPlaceInsideOnTop || order == kXqzPlaceInsideOnBottom)) {
        // The list runs from bottom to top: insertion after the tail puts art on top, insertion
        // after the head puts it at the bottom, and "above" another object means just after it in
        // the list.
        Utility::queue* members = list_of(prep);
        // Applies to art other than a group going into a compound path's group that already has a
        // member. The order asked for plays no part here.
        if ((prep->flags & kCompoundGroup) && !is_group(art) && !emptyqueue(members)) {
            Picture::cruiser* first = Picture::cruiser::FromLink(members->next);
            auto* path = dynamic_cast<Picture::shape*>(first);
            // Only a path joins a path's sub-paths; anything else goes beside it.
            if (path && dynamic_cast<Picture::shape*>(art)) {
                Utility::queue* subpaths = &path->children;
                // The first sub-path goes in after the list head. A later one goes directly after
                // the first sub-path, not at the end of the list.
                insqueue(emptyqueue(subpaths) ? subpaths : subpaths->next, &art->link);
            } else {
                insqueue(&first->link, &art->link);
            }
            return;
        }
        if (order == kXqzPlaceInsideOnTop)
            insqueue(members->prev, &art->link);
        else
            insqueue(members, &art->link);
        return;
    }
    if (order == kXqzPlaceAbove)
        insqueue(&prep->link, &art->link);
    else
        insqueue(prep->link.prev, &art->link);
}

// Moves art already in the tree and also places art just made by new_art, which art_of can't find
// yet. Such a handle is used as it is, so calls from plug-ins must come through reorder_existing,
// which refuses unknown handles.
int32_t reorder_art(XqzArt handle, int16_t order, XqzArt prep_handle) {
    Picture::canvas* c = document();
    if (c == nullptr) return kXqzNoDocument;
    Placed art = art_of(handle);
    // New art is not in the document yet; anything else must be.
    Picture::cruiser* item = art ? art.item : static_cast<Picture::cruiser*>(handle);
    if (item == nullptr || item == c) return kXqzBadParameter;
    Picture::cruiser* prep = prep_handle ? find_prep(prep_handle) : nullptr;
    // A tree never goes inside itself.
    if (prep && inside(item, prep)) return kXqzBadParameter;
    // The record is made first, as it needs the old position, and the art leaves its old list
    // before it enters the new one. New art is in no list and skips both steps.
    if (art) {
        record_moved(item);
        unlink(item);
    }
    place(c, item, order, prep);
    if (art) state().undo.changed = true;
    return kXqzNoError;
}

int32_t reorder_existing(XqzArt art, int16_t order, XqzArt prep) {
    if (!art_of(art)) return kXqzBadParameter;
    return reorder_art(art, order, prep);
}

int32_t dispose_art(XqzArt handle) {
    Placed art = art_of(handle);
    if (!art) return kXqzBadParameter;
    Picture::canvas* c = document();
    if (art.item == c) return kXqzNoError;
    // Two calls are needed, because a flush handles what was queued before it and not the shape
    // reported with it. The first queues the shape and the second flushes, while the shape is
    // still in the tree and its area can be redrawn.
    if (auto* s = dynamic_cast<Picture::shape*>(art.item)) plugin_touched_art(s, true, true, false, false);
    plugin_touched_art(nullptr, true, true, true, false);
    ArtState& st = state();
    // The cache and the walk hold plain pointers, so both must let go before the object can be
    // freed. Walk entries for anything inside the art are dropped too.
    st.group_cache.clear();
    // The walk forgets what goes with the art.
    for (int i = 0; i < kCompoundWalkLevels; ++i)
        if (st.walk.current[i] && inside(art.item, st.walk.current[i])) st.walk.current[i] = nullptr;
    // Looked up now, because the art can't be found through its container after removal, yet the
    // group's rectangle has to shrink afterwards.
    Picture::cruiser* group = group_around(art);
    if (c->selected_cruiser == art.item) {
        // The selection passes to the member just below. If the link before is the list head, the
        // art was the lowest member and nothing stays selected; treating the head as an object
        // would read memory that isn't one.
        Utility::queue* before = art.item->link.prev;
        c->set_selected_cruiser(before != list_of(art.container ? art.container : c) ? Picture::cruiser::FromLink(before)
                                                                                       : nullptr);
    }
    // With undo, the object is handed to the undo record, which needs it to bring it back. Without
    // undo nothing else refers to it, so it is unlinked and freed here.
    if (undo_entry()) {
        add_undo_delete(art.item, c);
    } else {
        unlink(art.item);
        dispose_cruiser(art.item);
    }
    if (group != c && group->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(group));
    return kXqzNoError;
}

// The copy goes into the canvas's own list even when the original sits in a group; the placing
// arguments are not consulted. It is recorded as an insertion once it is in the list.
int32_t duplicate_art(XqzArt handle, int16_t, XqzArt, XqzArt* out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    Placed art = art_of(handle);
    Picture::canvas* c = document();
    if (!art || art.item == c) return kXqzBadParameter;
    Picture::cruiser* copy = Layers::duplicate_cruiser(nullptr, art.item, nullptr);
    if (copy == nullptr) return kXqzOutOfMemory;
    append_cruiser(&c->children, copy);
    record_inserted(copy);
    if (auto* s = dynamic_cast<Picture::shape*>(copy)) plugin_touched_art(s, true, true, false, false);
    *out = copy;
    return kXqzNoError;
}

bool other_layer(XqzLayer layer) { return layer != nullptr && layer != kXqzDummyLayer; }

int32_t get_first_art_of_layer(XqzLayer layer, XqzArt* out) {
    if (out == nullptr) return kXqzBadParameter;
    // A foreign layer raises an alert but is not refused: the canvas is still returned, as there
    // is only the dummy layer.
    if (other_layer(layer)) show_alert(kXqzUnexpected, " xqzGetFirstArtOfLayer sees layer != dummyLayer");
    *out = document();
    return *out ? kXqzNoError : kXqzNoDocument;
}

int32_t get_layer_of_art(XqzArt, XqzLayer* out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = kXqzDummyLayer;
    return kXqzNoError;
}

int32_t get_art_type(XqzArt handle, int16_t* out) {
    Placed art = art_of(handle);
    if (!art || out == nullptr) return kXqzBadParameter;
    *out = art_type(art.item);
    return kXqzNoError;
}

// No art does nothing; art that is not in the document is refused.
int32_t get_art_user_attr(XqzArt handle, int64_t mask, int64_t* out) {
    Placed art = art_of(handle);
    // A null handle succeeds without writing the output, while a handle that isn't in the document
    // is an error.
    if (!art) return handle ? kXqzBadParameter : kXqzNoError;
    if (out == nullptr) return kXqzBadParameter;
    int64_t value = 0;
    if ((mask & kXqzArtSelected) && art.item->selected) value |= kXqzArtSelected;
    if ((mask & kXqzArtFlag2) && (art.item->flags & kArtFlag2)) value |= kXqzArtFlag2;
    if ((mask & kXqzArtHidden) && (art.item->flags & Picture::kCruiserHidden)) value |= kXqzArtHidden;
    *out = value;
    return kXqzNoError;
}

int32_t set_art_user_attr(XqzArt handle, int64_t mask, int64_t value) {
    Placed art = art_of(handle);
    if (!art) return handle ? kXqzBadParameter : kXqzNoError;
    Picture::canvas* c = document();
    Picture::cruiser* item = art.item;
    if ((mask & kXqzArtSelected) && (value & kXqzArtSelected) && item != c)
        Zantiq::Orvella::LayerOps::select_floater(c, item, false, false);
    // A flag that already has the wanted value leaves no undo record and causes no redraw.
    // Otherwise a shape is recorded before its flags change, so that undo restores the old ones.
    auto set_flag = [&](uint32_t flag, bool on) {
        if (((item->flags & flag) != 0) == on) return;
        if (auto* s = dynamic_cast<Picture::shape*>(item)) record_shape(s);
        else state().undo.changed = true;
        item->flags = on ? item->flags | flag : item->flags & ~flag;
        if (auto* s = dynamic_cast<Picture::shape*>(item)) plugin_touched_art(s, false, true, false, false);
    };
    if (mask & kXqzArtFlag2) set_flag(Picture::kCruiserHasFill, (value & kXqzArtFlag2) != 0);
    if ((mask & kXqzArtHidden) && item != c) set_flag(Picture::kCruiserHidden, (value & kXqzArtHidden) != 0);
    return kXqzNoError;
}

// The canvas is its own parent, so a climb has to stop when the parent equals the art. For a
// sub-path the answer is the enclosing group, not the compound path.
int32_t get_art_parent(XqzArt handle, XqzArt* out) {
    Placed art = art_of(handle);
    if (!art || out == nullptr) return kXqzBadParameter;
    *out = art.item == document() ? art.item : group_around(art);
    return kXqzNoError;
}

int32_t get_art_first_child(XqzArt handle, XqzArt* out) {
    Placed art = art_of(handle);
    if (!art || out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    // A compound path gives itself as its first child; its sub-paths are then reached through
    // get_art_sibling. In a group, members of unknown type are skipped, and an empty group gives
    // null without an error.
    const int16_t type = art_type(art.item);
    if (type == kXqzCompoundPathArt) {
        *out = art.item;
    } else if (type == kXqzGroupArt) {
        Utility::queue* head = list_of(art.item);
        for (Utility::queue* q = head->next; q != head; q = q->next)
            if (art_type(Picture::cruiser::FromLink(q)) != kXqzUnknownArt) {
                *out = Picture::cruiser::FromLink(q);
                break;
            }
    }
    return kXqzNoError;
}

// The member after (or before) the art in its list; none at the end.
Picture::cruiser* neighbour_of(const Placed& art, bool after) {
    // Only the canvas has no container, and it has no neighbours.
    if (art.container == nullptr) return nullptr;
    Utility::queue* head = list_of(art.container);
    Utility::queue* q = after ? art.item->link.next : art.item->link.prev;
    // The list is circular, so reaching its head means there is no further member.
    return q == head ? nullptr : Picture::cruiser::FromLink(q);
}

// Steps through members and, for compound paths, through sub-paths, using the walk kept between
// calls. The first call on compound path C primes it and returns the member after C. A second call
// on C returns its first sub-path P1, a call on P1 returns P2, and a call on the last one returns
// null and ends that level.
int32_t get_art_sibling(XqzArt handle, XqzArt* out) {
    Placed art = art_of(handle);
    if (!art || out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    CompoundWalk& w = state().walk;
    Picture::cruiser* item = art.item;
    const bool compound = art_type(item) == kXqzCompoundPathArt;
    // 1. A primed compound path: its first sub-path, one level deeper.
    if (compound && w.depth < kCompoundWalkLevels && w.current[w.depth] == item && w.end[w.depth] == nullptr) {
        // The list head is stored as the end mark, which also turns the level from primed to
        // running. The depth then points at the next free level, where a nested compound path
        // could be primed.
        Utility::queue* subpaths = list_of(item);
        Picture::cruiser* first = Picture::cruiser::FromLink(subpaths->next);
        w.current[w.depth] = first;
        w.end[w.depth] = subpaths;
        ++w.depth;
        *out = first;
        return kXqzNoError;
    }
    // 2. The sub-path being walked: the next one, or none at the end.
    if (w.depth > 0 && w.current[w.depth - 1] == item) {
        const int top = w.depth - 1;
        Utility::queue* next = item->link.next;
        if (next == w.end[top]) {
            // Deeper levels are cleared as well, so that a path primed below this one doesn't
            // linger. With the level gone, the next call on the compound path primes it afresh.
            for (int i = top; i < kCompoundWalkLevels; ++i) w.current[i] = nullptr, w.end[i] = nullptr;
            --w.depth;
        } else {
            w.current[top] = Picture::cruiser::FromLink(next);
            *out = w.current[top];
        }
        return kXqzNoError;
    }
    // 3. The next member; a compound path is primed for its sub-paths. The
    // walk holds kCompoundWalkLevels levels: one more is refused.
    if (compound) {
        if (w.depth >= kCompoundWalkLevels) return kXqzOutOfMemory;
        // Overwrites whatever was primed at this depth, so only the compound path asked about last
        // can be entered by a second call.
        w.current[w.depth] = item;
        w.end[w.depth] = nullptr;
    }
    *out = neighbour_of(art, true);
    return kXqzNoError;
}

int32_t get_art_prior_sibling(XqzArt handle, XqzArt* out) {
    Placed art = art_of(handle);
    if (!art || out == nullptr) return kXqzBadParameter;
    *out = neighbour_of(art, false);
    return kXqzNoError;
}

// Whole pixels become 16.16 values and y is mirrored, so the top edge comes out with the larger y
// of the two: top 10 and bottom 30 give H - 10 and H - 30.
XqzFixedRect plugin_rect(const Rect& r) {
    return {r.left * kOne, mirrored(r.top * kOne), r.right * kOne, mirrored(r.bottom * kOne)};
}

int32_t get_art_bounds(XqzArt handle, XqzFixedRect* out) {
    Placed art = art_of(handle);
    if (!art || out == nullptr) return kXqzBadParameter;
    if (is_group(art.item)) {
        // Rectangles are recomputed on request, because changes made earlier in the same call may
        // still be waiting in the touched list. The canvas keeps its rectangle as it is.
        if (art.item != document()) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(art.item));
    } else if (auto* s = dynamic_cast<Picture::shape*>(art.item)) {
        Shapes::shape_bounds(s);
    }
    *out = plugin_rect(art.item->bounds);
    return kXqzNoError;
}

int32_t get_center_visible(XqzArt, XqzBoolean*) { return not_implemented("xqzGetArtCenterPointVisible"); }
int32_t set_center_visible(XqzArt, XqzBoolean) { return not_implemented("xqzSetArtCenterPointVisible"); }

// ---------------------------------------------------------------- group suite

int32_t get_group_clipped(XqzArt, XqzBoolean* out) {
    if (out) *out = 0;
    return kXqzNoError;
}
int32_t set_group_clipped(XqzArt, XqzBoolean) { return kXqzNoError; }

// ---------------------------------------------------------------- matching art

void collect_paths(Picture::cruiser* container, bool selected_only, std::vector<Picture::cruiser*>& out) {
    Utility::queue* head = list_of(container);
    if (head == nullptr) return;
    for (Utility::queue* q = head->next; q != head; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        const int16_t type = art_type(item);
        if ((type == kXqzPathArt || type == kXqzCompoundPathArt) && (!selected_only || item->selected))
            out.push_back(item);
        // Shapes are not entered, so sub-paths are not listed apart from their compound path.
        // Closed groups are not entered either, which keeps their paths out of the result.
        if (dynamic_cast<Picture::shape*>(item) == nullptr && Layers::is_container(item) && !Layers::is_closed_group(item))
            collect_paths(item, selected_only, out);
    }
}

int32_t matching(bool selected_only, XqzArtHandle* out, int64_t* count) {
    if (out == nullptr || count == nullptr) return kXqzBadParameter;
    *out = nullptr;
    *count = 0;
    Picture::canvas* c = document();
    if (c == nullptr) return kXqzNoError;
    std::vector<Picture::cruiser*> found;
    collect_paths(c, selected_only, found);
    if (found.empty()) return kXqzNoError;
    // The result is a new memory handle holding the object addresses one after another. The host
    // keeps no reference to it. When nothing matches, no handle is made and the plug-in gets null
    // with a count of zero.
    Handle h = NewHandle(Size(found.size() * sizeof(XqzArt)));
    if (h == nullptr) return kXqzUserCancelled;
    std::memcpy(*h, found.data(), found.size() * sizeof(XqzArt));
    *out = reinterpret_cast<XqzArtHandle>(h);
    *count = int64_t(found.size());
    return kXqzNoError;
}

int32_t get_selected_art(XqzArtHandle* out, int64_t* count) { return matching(true, out, count); }
int32_t get_matching_art(const void*, int16_t, XqzArtHandle* out, int64_t* count) {
    return matching(false, out, count);
}

// ---------------------------------------------------------------- path suite

int32_t get_segment_count(XqzArt handle, int16_t* out) {
    Picture::shape* s = path_of(handle);
    if (s == nullptr || out == nullptr) return kXqzBadParameter;
    *out = s->point_count;
    return kXqzNoError;
}

// Gives the shape room for `count` points and the closing record; new
// records are cleared. False when memory runs out (nothing changed).
bool reserve_points(Picture::shape* s, int count) {
    // One record more than the count is needed for the closing copy of the first point, so 4
    // points take 5 records.
    const Size wanted = Size(count + 1) * Picture::shape::kControlPointBytes;
    if (s->points == nullptr) {
        s->points = NewHandleClear(wanted);
        return s->points != nullptr;
    }
    // The handle only grows. Records left from a larger count keep their contents, and just the
    // bytes added past the old size are cleared.
    const Size had = GetHandleSize(s->points);
    if (had >= wanted) return true;
    SetHandleSize(s->points, wanted);
    // Both the error and the resulting size are checked before the new bytes are cleared, since
    // clearing past the end would damage other memory.
    if (MemError() != noErr || GetHandleSize(s->points) < wanted) return false;
    std::memset(*s->points + had, 0, size_t(wanted - had));
    return true;
}

int32_t set_segment_count(XqzArt handle, int16_t n) {
    Picture::shape* s = path_of(handle);
    if (s == nullptr) return kXqzBadParameter;
    if (n < 0 || n > kMaxSetCount) return kXqzSegmentRange;
    record_shape(s);
    // The count is raised only once the room is there, so when memory runs out the shape keeps its
    // old count and points.
    if (n > s->point_count && !reserve_points(s, n)) return kXqzOutOfMemory;
    const bool shrank = n < s->point_count;
    s->point_count = n;
    if (shrank) plugin_touched_art(s, true, true, false, false);
    return kXqzNoError;
}

int32_t get_segments(XqzArt handle, int16_t first, int16_t count, XqzPathSegment* out) {
    Picture::shape* s = path_of(handle);
    if (s == nullptr) return kXqzBadParameter;
    // The sum is worked out as an int, so two large 16-bit values can't wrap around and pass the
    // test.
    if (first < 0 || count < 0 || first + count > s->point_count) return kXqzSegmentRange;
    if (count == 0) return kXqzNoError;
    if (out == nullptr) return kXqzBadParameter;
    int n = 0;
    const bool locked = Shapes::lock_shape(s);
    control_point* r = Shapes::shape_points(s, n);
    // The number of points in the data is checked as well as point_count, because the loop reads
    // by index straight from the records.
    if (r == nullptr || first + count > n) {
        Shapes::unlock_shape(s, locked);
        return kXqzSegmentRange;
    }
    const bool open = (s->flags & Shapes::kShapePathOpen) != 0;
    for (int j = 0; j < count; ++j) {
        const int i = first + j;
        XqzPathSegment& seg = out[j];
        seg.corner = (r[i].flags & Shapes::kPointCorner) ? 1 : 0;
        seg.reserved = 0;
        seg.p = to_plugin(r[i].point);
        seg.out = to_plugin(r[i].wing);
        // A record holds the controls of the curve leaving its point, so a point's incoming
        // control is the handle of the record before. For point 0 of a closed path that is the
        // last record; an open path has no such curve, and the point itself is given.
        seg.in = to_plugin(i > 0 ? r[i - 1].handle : open ? r[i].point : r[n - 1].handle);
    }
    Shapes::unlock_shape(s, locked);
    return kXqzNoError;
}

int32_t set_segments(XqzArt handle, int16_t first, int16_t count, const XqzPathSegment* in) {
    Picture::shape* s = path_of(handle);
    if (s == nullptr) return kXqzBadParameter;
    // The range may end at 8191: first 8000 with count 191 passes, and with 192 it is refused.
    // This is tested before the signs are, so a range that is too long gives the range error.
    if (first + count > kMaxSegmentsEnd) return kXqzSegmentRange;
    if (first < 0 || count < 0) return kXqzBadParameter;
    if (count == 0) return kXqzNoError;
    if (in == nullptr) return kXqzBadParameter;
    const int end = first + count;
    record_shape(s);
    // The room covers the larger of the new end and the present count, so the closing record fits
    // even when points in the middle are rewritten.
    if (!reserve_points(s, std::max<int>(end, s->point_count))) return kXqzOutOfMemory;
    const bool grew = end > s->point_count;
    if (grew) s->point_count = int16_t(end);
    const int n = s->point_count;
    const bool locked = Shapes::lock_shape(s);
    auto* r = reinterpret_cast<control_point*>(*s->points);
    for (int j = 0; j < count; ++j) {
        control_point& p = r[first + j];
        p.flags = (p.flags & ~(Shapes::kPointCorner | Shapes::kPointSegmentMask)) | Shapes::kPointSegmentCubic |
                  (in[j].corner ? Shapes::kPointCorner : 0u);
        p.point = from_plugin(in[j].p);
        p.wing = from_plugin(in[j].out);
        if (grew) p.handle = p.wing;
    }
    // The incoming controls last, so that the first point's reaches the last
    // point even when that point was written in the same call.
    for (int j = 0; j < count; ++j) {
        const int i = first + j;
        if (i > 0)
            r[i - 1].handle = from_plugin(in[j].in);
        else if (n > 1)
            r[n - 1].handle = from_plugin(in[j].in);
    }
    // Renews the closing copy, which would otherwise keep the old first point. It copies the
    // segment bits as well; for a closed path, set_path_closed clears them when the queued report
    // below is flushed.
    r[n] = r[0];
    Shapes::unlock_shape(s, locked);
    plugin_touched_art(s, true, true, false, false);
    return kXqzNoError;
}

int32_t get_path_closed(XqzArt handle, XqzBoolean* out) {
    Picture::shape* s = path_of(handle);
    if (s == nullptr || out == nullptr) return kXqzBadParameter;
    *out = (s->flags & Shapes::kShapePathOpen) ? 0 : 1;
    return kXqzNoError;
}

int32_t set_closed(XqzArt handle, XqzBoolean closed) {
    Picture::shape* s = path_of(handle);
    if (s == nullptr) return kXqzBadParameter;
    // Recorded before the change, as set_path_closed alters both the shape's flags and its point
    // records.
    record_shape(s);
    const int32_t result = set_path_closed(s, closed != 0);
    plugin_touched_art(s, false, true, false, false);
    return result;
}

int32_t get_path_guide(XqzArt, XqzBoolean*) { return not_implemented("xqzGetPathGuide"); }
int32_t set_path_guide(XqzArt, XqzBoolean) { return not_implemented("xqzSetPathGuide"); }
int32_t get_segment_selected(XqzArt, int16_t, int16_t*) { return not_implemented("xqzGetPathSegmentSelected"); }
int32_t reverse_segments(XqzArt) { return not_implemented("xqzReversePathSegments"); }

// ---------------------------------------------------------------- path style

int32_t fraction_of(int channel) { return int32_t(double(255 - channel) / 255.0 * kOne); }

// Brings sums of inks back into a byte, so a plug-in's fraction outside 0 to 1 can't spill into
// the neighbouring channel when the colour is packed.
int clamp_byte(long v) { return int(std::clamp<long>(v, 0, 255)); }
// Rounds to the nearest step, which makes up for the truncation in fraction_of. Channel 128 goes
// out as 32639, comes back as 127, and 255 - 127 is 128 again.
long times_255(int32_t fraction) { return std::lround(double(fraction) * 255.0 / kOne); }

// Light channels become inks by taking them from 255: channel 255 gives 0 and channel 0 gives
// 0x10000. Black is left at zero, so a colour set as pure black ink reads back as full amounts of
// the other three.
XqzColor colour_of(uint32_t rgb) {
    XqzColor c{};
    c.kind = kXqzFourColor;
    c.value[0] = fraction_of(int((rgb >> 16) & 0xFF));
    c.value[1] = fraction_of(int((rgb >> 8) & 0xFF));
    c.value[2] = fraction_of(int(rgb & 0xFF));
    c.value[3] = 0;
    return c;
}

uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// A plug-in's colour as the 24-bit colour of a document object; black, with
// an alert, for a kind that is not converted.
uint32_t AIColor_to_Pixel(const XqzColor& c) {
    if (c.kind == kXqzFourColor) {
        // Black is added to each ink before clamping. With the first ink at 0.5 and black at 0.25
        // that is 128 + 64 = 192, so red becomes 63; inks that add up to more than 255 give 0.
        const long k = clamp_byte(times_255(c.value[3]));
        return rgb(255 - clamp_byte(times_255(c.value[0]) + k), 255 - clamp_byte(times_255(c.value[1]) + k),
                   255 - clamp_byte(times_255(c.value[2]) + k));
    }
    if (c.kind == kXqzGrayColor) {
        // The grey value is an amount of ink, so 0 gives white and 0x10000 gives black.
        const int v = 255 - clamp_byte(times_255(c.value[0]));
        return rgb(v, v, v);
    }
    show_alert(kXqzNotImplemented, " AIColor_to_Pixel() unimplemented case");
    return 0;
}

// Filled, unstroked, with all four inks full and a stroke width of one. get_path_style starts from
// this, so a fill or stroke that is off reports these colours, and objects that aren't shapes get
// it whole apart from their name.
const XqzPathStyle& default_style() {
    static const XqzPathStyle kept = [] {
        XqzPathStyle s{};
        s.fill_on = 1;
        s.stroke_on = 0;
        s.fill.kind = s.stroke.kind = kXqzFourColor;
        for (int i = 0; i < 4; ++i) s.fill.value[i] = s.stroke.value[i] = kOne;
        s.stroke_width = kOne;
        s.miter_limit = 4 * kOne;
        s.unused6 = 300 * kOne;
        return s;
    }();
    return kept;
}

int32_t get_path_style(XqzArt handle, XqzPathStyle* out) {
    Placed art = art_of(handle);
    if (!art) return kXqzBadParameter;
    if (out == nullptr) return kXqzNoError;
    *out = default_style();
    // A name that can't be converted becomes an empty Pascal string, so the length byte doesn't
    // vouch for unconverted text.
    if (!art.item->name.ToPPtr(out->name)) out->name[0] = 0;
    auto* s = dynamic_cast<Picture::shape*>(art.item);
    if (s == nullptr) return kXqzNoError;
    out->fill_on = (s->flags & Picture::kCruiserHasFill) ? 1 : 0;
    if (out->fill_on) {
        out->fill = colour_of(s->fill_color);
        out->after_fill = 0;
    }
    out->stroke_on = (s->flags & Picture::kCruiserHasStroke) ? 1 : 0;
    if (out->stroke_on) {
        out->stroke = colour_of(s->stroke_color);
        out->after_stroke = 0;
        out->stroke_width = s->stroke_width;
        out->miter_limit = s->shape_value;
    }
    out->unused5 = 0;
    out->unused6 = 300 * kOne;
    return kXqzNoError;
}

int32_t set_path_style(XqzArt handle, const XqzPathStyle* style) {
    Placed art = art_of(handle);
    if (!art || style == nullptr) return kXqzBadParameter;
    auto* s = dynamic_cast<Picture::shape*>(art.item);
    // A width or miter limit below zero has no outline: refused whole.
    if (s && style->stroke_on && (style->stroke_width < 0 || style->miter_limit < 0)) return kXqzBadParameter;
    // This comes after the width and limit check, so a refused style changes nothing, not even the
    // name. Width and limit are checked only for a shape whose stroke is on, as they are not
    // stored otherwise.
    if (s) record_shape(s);
    else state().undo.changed = true;
    art.item->name.FromPPtr(style->name);
    if (s == nullptr) return kXqzNoError;
    s->flags = style->fill_on ? s->flags | Picture::kCruiserHasFill : s->flags & ~uint32_t(Picture::kCruiserHasFill);
    // Only the lower 24 bits carry the colour; the top byte of the stored value is kept, since the
    // conversion returns it as zero.
    if (style->fill_on) s->fill_color = (s->fill_color & 0xFF000000u) | AIColor_to_Pixel(style->fill);
    s->flags = style->stroke_on ? s->flags | Picture::kCruiserHasStroke : s->flags & ~uint32_t(Picture::kCruiserHasStroke);
    if (style->stroke_on) {
        s->stroke_width = style->stroke_width;
        s->shape_value = style->miter_limit;
        s->stroke_color = (s->stroke_color & 0xFF000000u) | AIColor_to_Pixel(style->stroke);
    }
    plugin_touched_art(s, false, true, false, false);
    return kXqzNoError;
}

int32_t get_current_path_style(XqzPathStyle* out) {
    if (out) *out = default_style();
    return kXqzNoError;
}

// ---------------------------------------------------------------- layer suite

int32_t layer_out(XqzLayer* out, XqzLayer value) {
    if (out == nullptr) return kXqzBadParameter;
    *out = value;
    return kXqzNoError;
}

int32_t count_layers(int64_t*) { return not_implemented("xqzCountLayers"); }
int32_t get_nth_layer(int64_t, XqzLayer*) { return not_implemented("xqzGetNthLayer"); }
int32_t get_current_layer(XqzLayer* out) { return layer_out(out, kXqzDummyLayer); }
int32_t set_current_layer(XqzLayer) { return not_implemented("xqzSetCurrentLayer"); }
int32_t get_first_layer(XqzLayer* out) { return layer_out(out, kXqzDummyLayer); }
// A null next layer ends the plug-in's loop after the one dummy layer that get_first_layer gave.
int32_t get_next_layer(XqzLayer, XqzLayer* out) { return layer_out(out, nullptr); }
int32_t insert_layer(XqzLayer, int16_t, XqzLayer* out) { return layer_out(out, nullptr); }
int32_t delete_layer(XqzLayer) { return not_implemented("xqzDeleteLayer"); }
int32_t get_layer_title(XqzLayer, uint8_t*) { return not_implemented("xqzGetLayerTitle"); }
int32_t set_layer_title(XqzLayer, const uint8_t*) { return not_implemented("xqzSetLayerTitle"); }
int32_t get_layer_color(XqzLayer, void*) { return not_implemented("xqzGetLayerColor"); }
int32_t set_layer_color(XqzLayer, const void*) { return not_implemented("xqzSetLayerColor"); }
int32_t get_layer_visible(XqzLayer, XqzBoolean*) { return not_implemented("xqzGetLayerVisible"); }
int32_t set_layer_visible(XqzLayer, XqzBoolean) { return not_implemented("xqzSetLayerVisible"); }
int32_t get_layer_preview(XqzLayer, XqzBoolean*) { return not_implemented("xqzGetLayerPreview"); }
int32_t set_layer_preview(XqzLayer, XqzBoolean) { return not_implemented("xqzSetLayerPreview"); }
int32_t get_layer_editable(XqzLayer layer, XqzBoolean* out) {
    if (other_layer(layer)) show_alert(kXqzUnexpected, " xqzGetLayerTouchable sees layr != dummyLayer");
    if (out) *out = 1;
    return kXqzNoError;
}
int32_t set_layer_editable(XqzLayer, XqzBoolean) { return not_implemented("xqzSetLayerEditable"); }
int32_t get_layer_printed(XqzLayer, XqzBoolean*) { return not_implemented("xqzGetLayerPrinted"); }
int32_t set_layer_printed(XqzLayer, XqzBoolean) { return not_implemented("xqzSetLayerPrinted"); }
int32_t get_layer_dim(XqzLayer, XqzBoolean*) { return not_implemented("xqzGetLayerDimPlacedImages"); }
int32_t set_layer_dim(XqzLayer, XqzBoolean) { return not_implemented("xqzSetLayerDimPlacedImages"); }

// ---------------------------------------------------------------- document view

int32_t get_view_bounds(XqzFixedRect*) { return not_implemented("xqzGetDocumentViewBounds"); }
// The canvas comes from the current edit area, not from document(), and a missing area or canvas
// is reported before a missing output pointer. The centre is mirrored like any other point.
int32_t get_view_center(XqzFixedPoint* out) {
    auto* area = Zantiq::Orvella::Document::EditArea::GetCurrent();
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c == nullptr) return kXqzNoDocument;
    if (out == nullptr) return kXqzBadParameter;
    *out = {c->picture_centre[0], mirrored(c->picture_centre[1])};
    return kXqzNoError;
}
int32_t set_view_center(const XqzFixedPoint*) { return not_implemented("xqzSetDocumentViewCenter"); }
int32_t get_view_zoom(XqzFixed*) { return not_implemented("xqzGetDocumentViewZoom"); }
int32_t set_view_zoom(XqzFixed) { return not_implemented("xqzSetDocumentViewZoom"); }
int32_t get_view_port(void**) { return not_implemented("xqzGetDocumentViewPort"); }
int32_t get_view_bitmap(void**) { return not_implemented("xqzGetDocumentViewBitmap"); }
int32_t artwork_to_view(const XqzFixedPoint*, XqzPoint*) { return not_implemented("xqzArtworkPointToViewPoint"); }
int32_t view_to_artwork(const XqzPoint*, XqzFixedPoint*) { return not_implemented("xqzViewPointToArtworkPoint"); }

// ---------------------------------------------------------------- tables

constexpr XqzArtSuite kArtFunctions = {new_art,
                                       dispose_art,
                                       reorder_existing,
                                       duplicate_art,
                                       get_first_art_of_layer,
                                       get_layer_of_art,
                                       get_art_type,
                                       get_art_user_attr,
                                       set_art_user_attr,
                                       get_art_parent,
                                       get_art_first_child,
                                       get_art_sibling,
                                       get_art_prior_sibling,
                                       get_art_bounds,
                                       get_center_visible,
                                       set_center_visible};
// The functions are filled in by position, so their order has to match the fields of the suite
// record that plug-ins call through. The same goes for the other tables.
constexpr XqzGroupSuite kGroupFunctions = {get_group_clipped, set_group_clipped};
constexpr XqzMatchingArtSuite kMatchingFunctions = {get_selected_art, get_matching_art};
constexpr XqzPathSuite kPathFunctions = {get_segment_count, set_segment_count, get_segments,   set_segments,
                                         get_path_closed,   set_closed,        get_path_guide, set_path_guide,
                                         get_segment_selected, reverse_segments};
constexpr XqzPathStyleSuite kPathStyleFunctions = {get_path_style, set_path_style, get_current_path_style};
constexpr XqzLayerSuite kLayerFunctions = {
    count_layers,      get_nth_layer,     get_current_layer,  set_current_layer,  get_first_layer,
    get_next_layer,    insert_layer,      delete_layer,       get_layer_title,    set_layer_title,
    get_layer_color,   set_layer_color,   get_layer_visible,  set_layer_visible,  get_layer_preview,
    set_layer_preview, get_layer_editable, set_layer_editable, get_layer_printed, set_layer_printed,
    get_layer_dim,     set_layer_dim};
constexpr XqzDocumentViewSuite kDocumentViewFunctions = {
    get_view_bounds, get_view_center, set_view_center, get_view_zoom,  set_view_zoom,
    get_view_port,   get_view_bitmap, artwork_to_view, view_to_artwork};

} // namespace

// Defines two entry points for each suite, the second with CFM at the end of its name. They hand
// over the same functions and differ only in the flag passed to keep_table. The macro is used
// outside the unnamed namespace so that other files can link to both.
#define ORVELLA_ART_TABLE(init, functions)                                                              \
    const void* init() { return keep_table(functions, false); }                                        \
    const void* init##CFM() { return keep_table(functions, true); }

ORVELLA_ART_TABLE(xqzArtInit, kArtFunctions)
ORVELLA_ART_TABLE(xqzMatchingArtInit, kMatchingFunctions)
ORVELLA_ART_TABLE(xqzPathInit, kPathFunctions)
ORVELLA_ART_TABLE(xqzPathStyleInit, kPathStyleFunctions)
ORVELLA_ART_TABLE(xqzGroupInit, kGroupFunctions)
ORVELLA_ART_TABLE(xqzLayerInit, kLayerFunctions)
ORVELLA_ART_TABLE(xqzDocumentViewInit, kDocumentViewFunctions)
#undef ORVELLA_ART_TABLE

const XqzArtSuite& art_suite_functions() { return kArtFunctions; }
const XqzMatchingArtSuite& matching_art_suite_functions() { return kMatchingFunctions; }
const XqzPathSuite& path_suite_functions() { return kPathFunctions; }
const XqzPathStyleSuite& path_style_suite_functions() { return kPathStyleFunctions; }
const XqzGroupSuite& group_suite_functions() { return kGroupFunctions; }
const XqzLayerSuite& layer_suite_functions() { return kLayerFunctions; }
const XqzDocumentViewSuite& document_view_suite_functions() { return kDocumentViewFunctions; }

// Queues a shape whose bounds or look changed, so that several edits to it cost one update. With A
// and B waiting, a report for C first updates both and leaves C alone in the list, returning 1.
// The shape passed in is queued after any flush, so it stays pending even when flush is set.
int plugin_touched_art(Picture::shape* s, bool bounds_changed, bool needs_redraw, bool flush, bool) {
    std::vector<TouchEntry>& touched = state().touched;
    if (flush || touched.size() >= 2) {
        // The entries are taken out of the shared list before they are worked through, so the list
        // is already empty when the updates run.
        const std::vector<TouchEntry> pending = std::move(touched);
        touched.clear();
        // A shape whose bounds changed gets them recomputed whichever report
        // flushes it, so that none is left with stale bounds.
        for (const TouchEntry& e : pending) bring_up_to_date(e, true);
    }
    if (s != nullptr) {
        auto it = std::find_if(touched.begin(), touched.end(), [s](const TouchEntry& e) { return e.s == s; });
        if (it == touched.end()) it = touched.insert(touched.end(), TouchEntry{s, false, false});
        // Flags from repeated reports add up; a later report that says only "redraw" doesn't
        // cancel an earlier change of bounds.
        it->bounds_changed = it->bounds_changed || bounds_changed;
        it->needs_redraw = it->needs_redraw || needs_redraw;
    }
    return int(touched.size());
}

void art_plugin_call_ended() {
    Picture::canvas* c = document();
    // Flushed first, because the canvas rectangle computed below depends on the final bounds of
    // the shapes and groups.
    plugin_touched_art(nullptr, false, false, true, true);
    CallUndo& u = state().undo;
    if (c != nullptr && u.changed) {
        Layers::compute_group_rect(c);
        c->changes = true;
        c->Invalidate();
        Registered<Picture::IMasks>::get().mask_list_reset();
        Registered<Picture::ILayersModel>::get().flo_reset(true);
    }
    // Closes the step, so the next call's first change opens a new undo entry. The compound walk
    // and the group cache are kept, as a plug-in's walk may go on over several calls.
    u = CallUndo{};
}

// Drops everything at once, including touched shapes not yet brought up to date;
// art_plugin_call_ended has to come first if those updates matter.
void reset_art_suites() { state() = ArtState{}; }

} // namespace Zantiq::Orvella::Plugins::Host
