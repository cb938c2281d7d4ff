// Walks of a document's layer tree: the list walk from the top of the
// stacking order down (the layers panel's order, with its row index), the
// iterator that goes up or down through nested groups, the walks that hand
// every (or every selected) item to a callback, and the counts and enclosing
// containers built on them. Every walk goes to any depth of nesting.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture/picture.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Layers {

// A group, or an image item (a picture, the canvas) that holds members.
bool is_container(const Picture::cruiser* item);
// The member list of a container (null for anything else).
Utility::queue* members_of(Picture::cruiser* item);
bool is_closed_group(const Picture::cruiser* item);

// State of one list walk: the number of items visited, whether the callback
// stopped it, and where it stopped. Two walks may run at once (a callback may
// start a walk on a second state object).
struct ListWalk {
    // The callback gets the group walked, the item, the item's list index and
    // its depth; false stops the walk.
    template <class F>
    void traverse(Picture::cruiser_group* group, F&& callback, int depth) {
        walk(group, callback, depth, false);
    }
    // The same, entering closed groups too.
    template <class F>
    void traverse_deep(Picture::cruiser_group* group, F&& callback, int depth) {
        walk(group, callback, depth, true);
    }

    int index = 0;
    bool aborted = false;
    Picture::cruiser_group* containing = nullptr; // whose list holds the item stopped at
    Picture::cruiser_group* outermost = nullptr;  // the top-level item the walk stopped under

private:
    template <class F>
    void walk(Picture::cruiser_group* group, F& callback, int depth, bool deep) {
        Utility::queue* head = &group->children;
        for (Utility::queue* link = head->prev; link != head && !aborted;) {
            Utility::queue* below = link->prev; // the callback may move the item away
            Picture::cruiser* item = Picture::cruiser::FromLink(link);
            item->depth = int16_t(depth);
            if (!callback(group, item, index, depth)) {
                aborted = true;
                containing = group;
                return;
            }
            ++index;
            if (is_container(item) && (deep || !is_closed_group(item))) {
                walk(static_cast<Picture::cruiser_group*>(item), callback, depth + 1, deep);
                if (aborted) {
                    if (depth == 1) outermost = static_cast<Picture::cruiser_group*>(item);
                    return;
                }
            }
            link = below;
        }
    }
};

// Steps through a member list and everything nested in it, up the stacking
// order (next_item) or down (prev_item). Sixteen levels live in the iterator;
// deeper trees take the rest from the heap, so no nesting ends a walk.
class CruiserIterator {
public:
    CruiserIterator() = default;
    CruiserIterator(Utility::queue* head, bool return_groups, bool forward) {
        Start(head, return_groups, forward);
    }
    void Start(Utility::queue* head, bool return_groups, bool forward);

    // Going up: a container comes before its members. Null at the end.
    Picture::cruiser* next_item();
    // Going down: a group before its members (with return_groups), a picture
    // container after them.
    Picture::cruiser* prev_item();
    Picture::cruiser* next_real_picture();
    Picture::cruiser* prev_real_picture();
    // Going down only: the outermost closed group the iterator is inside,
    // else the fallback; the top-level container it is inside, else the
    // fallback.
    Picture::cruiser_group* find_enclosing_closed_group(Picture::cruiser_group* fallback);
    Picture::cruiser_group* find_enclosing_group(Picture::cruiser_group* fallback);

    int level() const { return mLevel; }
    bool selected_state() const { return mSelectedState; }
    bool in_closed_group() const { return mInClosedGroup; }

private:
    struct level_state {
        Utility::queue* head = nullptr;
        Utility::queue* position = nullptr;
        Picture::cruiser* container = nullptr; // null at level 0
        bool closed_at = false;
    };
    level_state& at(int level) {
        return level < kInline ? mInline[size_t(level)] : mDeeper[size_t(level - kInline)];
    }
    void push(Picture::cruiser* container, bool forward);
    void note_selection(Picture::cruiser* item);

    static constexpr int kInline = 16;
    std::array<level_state, kInline> mInline{};
    std::vector<level_state> mDeeper;
    int mLevel = 0;
    bool mReturnGroups = false;
    bool mSelectedState = false;
    bool mInClosedGroup = false;
};

// ---- recursive walks, bottom up, into every container right after it
template <class F>
void for_all_floaters_in_group(Picture::cruiser_group* group, F&& callback) {
    Utility::queue* head = &group->children;
    for (Utility::queue* link = head->next; link != head;) {
        Utility::queue* above = link->next;
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (!is_container(item)) {
            callback(item);
        } else {
            if (item->kind != Picture::kCruiserGroup) callback(item);
            for_all_floaters_in_group(static_cast<Picture::cruiser_group*>(item), callback);
        }
        link = above;
    }
}

template <class F>
void for_all_floaters_including_group(Picture::cruiser_group* group, F&& callback) {
    Utility::queue* head = &group->children;
    for (Utility::queue* link = head->next; link != head;) {
        Utility::queue* above = link->next;
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        callback(item);
        if (is_container(item)) for_all_floaters_including_group(static_cast<Picture::cruiser_group*>(item), callback);
        link = above;
    }
}

// The selected-items rule: open groups are walked through, a selected picture
// container is handed over with all its members, anything else is handed over
// when selected or under a selected container.
template <class F>
void for_all_selected_in(Picture::cruiser_group* group, bool inherited, F&& callback) {
    Utility::queue* head = &group->children;
    for (Utility::queue* link = head->next; link != head;) {
        Utility::queue* above = link->next;
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (item->kind == Picture::kCruiserGroup && item->is_open) {
            for_all_selected_in(static_cast<Picture::cruiser_group*>(item), inherited, callback);
        } else if (item->kind != Picture::kCruiserGroup && is_container(item)) {
            if (item->selected) callback(item);
            for_all_selected_in(static_cast<Picture::cruiser_group*>(item), inherited || item->selected,
                                callback);
        } else if (item->selected || inherited) {
            callback(item);
        }
        link = above;
    }
}

template <class F>
void for_all_selected_floaters_on_canvas(Picture::canvas* c, F&& callback) {
    if (c) for_all_selected_in(c, false, callback);
}

// ---- counts and tests
int count_selected_floaters(Picture::cruiser_group* group);
int count_visible_floaters(Picture::canvas* c);
int count_selected_shapes(Picture::canvas* c);
bool document_contains_shapes(Picture::cruiser_group* group);
bool at_top_level(Picture::cruiser_group* group, Picture::cruiser* item);

// ---- enclosing items (over the main canvas unless a root is given)
Picture::cruiser_group* containing_group_of(Picture::cruiser* item);
Picture::cruiser_group* containing_open_group_of(Picture::cruiser* item);
Picture::cruiser_group* outermost_enclosing_group(Picture::cruiser* item);
// The same over a given canvas.
Picture::cruiser_group* outermost_enclosing_group_in(Picture::canvas* c, Picture::cruiser* item);
Picture::cruiser_group* find_tightest_enclosing_group(Picture::cruiser_group* root, Picture::cruiser* item);
Picture::cruiser_group* real_find_enclosing_group(Picture::cruiser_group* root, Picture::cruiser_group* group);
// List index in the main canvas (open groups only); the number of listed
// items when the item is not listed.
int16_t get_floating_picture_index(Picture::cruiser* item);
// The item at a list index, or the main canvas; null without a main canvas.
Picture::cruiser* get_indexed_floating_picture(int16_t index);
// The number of listed items of a canvas (open groups only).
int count_listed_items(Picture::canvas* c);

} // namespace Zantiq::Orvella::Layers
