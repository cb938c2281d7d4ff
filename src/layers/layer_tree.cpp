// The layer iterator and the queries over the layer tree.
#include "layers/layer_tree.h"

#include "picture/canvas.h"

namespace Zantiq::Orvella::Layers {

// A group counts even when empty, an image item only while its list has members, so an image layer
// stops being a container when its last member leaves.
bool is_container(const Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->kind == Picture::kCruiserGroup) return true;
    if (item->kind != Picture::kCruiserImage) return false;
    const auto* group = static_cast<const Picture::cruiser_group*>(item);
    return !emptyqueue(const_cast<Utility::queue*>(&group->children));
}

Utility::queue* members_of(Picture::cruiser* item) {
    return is_container(item) ? &static_cast<Picture::cruiser_group*>(item)->children : nullptr;
}

bool is_closed_group(const Picture::cruiser* item) {
    return item != nullptr && item->kind == Picture::kCruiserGroup && !item->is_open;
}

// ---------------------------------------------------------------- iterator

void CruiserIterator::Start(Utility::queue* head, bool return_groups, bool forward) {
    mDeeper.clear();
    mLevel = 0;
    // Level 0 is the list itself and has no container. Going up starts at head->next, the bottom
    // item, and going down at head->prev; in an empty list both are the head, which ends the walk
    // at once.
    mInline[0] = level_state{head, forward ? head->next : head->prev, nullptr, false};
    mReturnGroups = return_groups;
    mSelectedState = false;
    mInClosedGroup = false;
}

void CruiserIterator::push(Picture::cruiser* container, bool forward) {
    Utility::queue* head = members_of(container);
    // closed_at keeps the state from outside the container, so leaving it restores the right value
    // even when closed groups are nested in closed groups.
    level_state next{head, forward ? head->next : head->prev, container, mInClosedGroup};
    ++mLevel;
    // Levels 0 to 15 use the array, and level 16 is mDeeper[0]. Slots left by an earlier branch
    // are overwritten, so the vector grows only when the walk goes deeper than before.
    if (mLevel < kInline)
        mInline[size_t(mLevel)] = next;
    else if (size_t(mLevel - kInline) < mDeeper.size())
        mDeeper[size_t(mLevel - kInline)] = next;
    else
        mDeeper.push_back(next);
    if (is_closed_group(container)) mInClosedGroup = true;
}

// Outside closed groups, top-level items and direct members of a group set the state. A top-level
// closed group is noted before it is entered, so its members go on reporting the group's own
// selection.
void CruiserIterator::note_selection(Picture::cruiser* item) {
    if (mInClosedGroup) return;
    if (mLevel == 0 || at(mLevel).container->kind == Picture::kCruiserGroup) mSelectedState = item->selected;
}

Picture::cruiser* CruiserIterator::next_item() {
    for (;;) {
        level_state& here = at(mLevel);
        if (here.head == nullptr) return nullptr;
        if (here.position == here.head) {
            if (mLevel == 0) return nullptr;
            mInClosedGroup = here.closed_at;
            --mLevel;
            continue;
        }
        Picture::cruiser* item = Picture::cruiser::FromLink(here.position);
        note_selection(item);
        // Step on before push: push may grow mDeeper and leave `here` dangling. It also lets the
        // caller unlink a returned item that has no members.
        here.position = here.position->next;
        if (!is_container(item)) {
            item->depth = int16_t(mLevel + 1);
            return item;
        }
        push(item, true);
        if (mReturnGroups || item->kind != Picture::kCruiserGroup) {
            // push has already raised mLevel, so the container's own depth is mLevel and not
            // mLevel + 1: a top-level one gets 1.
            item->depth = int16_t(mLevel);
            return item;
        }
    }
}

// For an image P with member M1 below M2, going down gives M2, M1, P, while next_item gives P, M1,
// M2.
Picture::cruiser* CruiserIterator::prev_item() {
    for (;;) {
        level_state& here = at(mLevel);
        if (here.head == nullptr) return nullptr;
        if (here.position == here.head) {
            if (mLevel == 0) return nullptr;
            Picture::cruiser* container = here.container;
            mInClosedGroup = here.closed_at;
            --mLevel;
            // A picture lies below its members: it comes after them.
            if (container->kind != Picture::kCruiserGroup) {
                container->depth = int16_t(mLevel + 1);
                return container;
            }
            continue;
        }
        Picture::cruiser* item = Picture::cruiser::FromLink(here.position);
        note_selection(item);
        here.position = here.position->prev;
        if (!is_container(item)) return item;
        push(item, false);
        if (mReturnGroups && item->kind == Picture::kCruiserGroup) {
            item->depth = int16_t(mLevel);
            return item;
        }
    }
}

Picture::cruiser* CruiserIterator::next_real_picture() {
    Picture::cruiser* item;
    while ((item = next_item()) != nullptr && item->kind != Picture::kCruiserImage) {}
    return item;
}

Picture::cruiser* CruiserIterator::prev_real_picture() {
    Picture::cruiser* item;
    while ((item = prev_item()) != nullptr && item->kind != Picture::kCruiserImage) {}
    return item;
}

// Searches from level 1 inward, since level 0 has no container. A container just returned by
// next_item is already entered, so it may itself be the one found.
Picture::cruiser_group* CruiserIterator::find_enclosing_closed_group(Picture::cruiser_group* fallback) {
    for (int level = 1; level <= mLevel; ++level)
        if (is_closed_group(at(level).container)) return static_cast<Picture::cruiser_group*>(at(level).container);
    return fallback;
}

Picture::cruiser_group* CruiserIterator::find_enclosing_group(Picture::cruiser_group* fallback) {
    if (mLevel == 0) return fallback;
    return static_cast<Picture::cruiser_group*>(at(1).container);
}

// ---------------------------------------------------------------- counts

int count_selected_floaters(Picture::cruiser_group* group) {
    if (group == nullptr) return 0;
    int count = 0;
    // The list walk stays out of closed groups: a selected closed group counts as one, and its
    // members are not seen.
    ListWalk walk;
    walk.traverse(
        group,
        [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
            if (item->selected) ++count;
            return true;
        },
        1);
    return count;
}

int count_visible_floaters(Picture::canvas* c) {
    if (c == nullptr) return 0;
    int count = 0;
    // Groups are not counted but their members are, closed groups included. Only the item's own
    // flag is tested, so a member of a hidden group can still count.
    CruiserIterator it(&c->children, false, true);
    while (Picture::cruiser* item = it.next_item())
        if (!(item->flags & Picture::kCruiserHidden)) ++count;
    return count;
}

int count_selected_shapes(Picture::canvas* c) {
    if (c == nullptr) return 0;
    int count = 0;
    for_all_floaters_including_group(c, [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserShape) ++count;
    });
    return count;
}

bool document_contains_shapes(Picture::cruiser_group* group) {
    if (group == nullptr) return false;
    ListWalk walk;
    walk.traverse_deep(
        group, [](Picture::cruiser_group*, Picture::cruiser* item, int, int) { return item->kind != Picture::kCruiserShape; }, 1);
    // The callback stops the walk at the first shape, so `aborted` means one was found.
    return walk.aborted;
}

bool at_top_level(Picture::cruiser_group* group, Picture::cruiser* item) {
    if (group == nullptr || item == nullptr) return false;
    for (Utility::queue* link = group->children.next; link != &group->children; link = link->next)
        if (Picture::cruiser::FromLink(link) == item) return true;
    return false;
}

int count_listed_items(Picture::canvas* c) {
    if (c == nullptr) return 0;
    ListWalk walk;
    walk.traverse(c, [](Picture::cruiser_group*, Picture::cruiser*, int, int) { return true; }, 1);
    return walk.index;
}

// ---------------------------------------------------------------- enclosing items

namespace {

// The walk stopped at the item, or did not find it.
ListWalk FindInList(Picture::cruiser_group* root, Picture::cruiser* item, bool deep) {
    // The walk rewrites the depth of the items it passes. It must start at depth 1, because
    // `outermost` is set only on the way out of a depth-1 container; for a top-level item it stays
    // null.
    ListWalk walk;
    auto stop_at = [item](Picture::cruiser_group*, Picture::cruiser* met, int, int) { return met != item; };
    if (deep)
        walk.traverse_deep(root, stop_at, 1);
    else
        walk.traverse(root, stop_at, 1);
    return walk;
}

} // namespace

// For a top-level item the answer is the canvas itself.
Picture::cruiser_group* containing_group_of(Picture::cruiser* item) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || item == nullptr) return nullptr;
    const ListWalk walk = FindInList(c, item, true);
    return walk.aborted ? walk.containing : nullptr;
}

// Null also when the item sits inside a closed group, which this walk does not enter.
Picture::cruiser_group* containing_open_group_of(Picture::cruiser* item) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || item == nullptr) return nullptr;
    const ListWalk walk = FindInList(c, item, false);
    return walk.aborted ? walk.containing : nullptr;
}

Picture::cruiser_group* outermost_enclosing_group_in(Picture::canvas* c, Picture::cruiser* item) {
    if (c == nullptr || item == nullptr) return nullptr;
    const ListWalk walk = FindInList(c, item, false);
    return walk.aborted ? walk.outermost : nullptr;
}

Picture::cruiser_group* outermost_enclosing_group(Picture::cruiser* item) {
    return outermost_enclosing_group_in(Picture::canvas::GetCanvasMainBuffer(), item);
}

Picture::cruiser_group* find_tightest_enclosing_group(Picture::cruiser_group* root, Picture::cruiser* item) {
    if (root == nullptr || item == nullptr) return nullptr;
    const ListWalk walk = FindInList(root, item, true);
    return walk.aborted ? walk.containing : nullptr;
}

Picture::cruiser_group* real_find_enclosing_group(Picture::cruiser_group* root, Picture::cruiser_group* group) {
    if (root == nullptr || group == nullptr) return nullptr;
    // The walk leaves `outermost` null for a top-level group, so such a group is its own answer.
    if (at_top_level(root, group)) return group;
    const ListWalk walk = FindInList(root, group, true);
    return walk.aborted ? walk.outermost : nullptr;
}

int16_t get_floating_picture_index(Picture::cruiser* item) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return 0;
    const ListWalk walk = FindInList(c, item, false);
    // The item stopped at is not counted, so the index is the number of items listed above it:
    // with C, B, A from the top, A gives 2 and an unlisted item 3.
    return int16_t(walk.index);
}

Picture::cruiser* get_indexed_floating_picture(int16_t index) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    Picture::cruiser* found = nullptr;
    ListWalk walk;
    walk.traverse(
        c,
        [&](Picture::cruiser_group*, Picture::cruiser* item, int at, int) {
            if (at != index) return true;
            found = item;
            return false;
        },
        1);
    // A negative index, or one past the end, matches nothing and gives the canvas.
    return found ? found : c;
}

} // namespace Zantiq::Orvella::Layers

namespace Zantiq::Orvella::Layers {

// The order of the tests sets precedence: inside an image container a group is still 1 and a
// floating reference layer still 8.
int cruiser_panel_kind(Picture::cruiser* item) {
    if (item == nullptr) return 0;
    if (item->document_canvas) return 7;
    if (item->kind == Picture::kCruiserImage) {
        if (const auto* l = dynamic_cast<const Picture::layer*>(item); l && l->is_floating && l->is_reference) return 8;
    }
    if (item->kind == Picture::kCruiserGroup) return 1;
    const Picture::cruiser_group* container = containing_group_of(item);
    // Top-level items are also held by an image item, the canvas, and depth 1 rules them out.
    // containing_group_of has just refreshed that depth, so it must run first.
    if (container && container->kind == Picture::kCruiserImage && item->depth != 1) return 9;
    return item->kind;
}

} // namespace Zantiq::Orvella::Layers
