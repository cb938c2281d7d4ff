// Statistics of the selected layers.
#include "layers/selection_stats.h"

#include <algorithm>

#include "layers/layer_tree.h"
#include "layers/layer_rects.h"
#include "layers/layer_view.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Layers {

namespace {

// Whether a group holds an item for which the test answers true, at any depth.
template <class Test>
bool GroupHolds(Picture::cruiser* group, Test test) {
    // The callback has no way to end the walk, so one hit is remembered and the rest of the items
    // are still visited.
    bool found = false;
    for_all_floaters_including_group(static_cast<Picture::cruiser_group*>(group), [&](Picture::cruiser* item) {
        if (test(item)) found = true;
    });
    return found;
}

// Whether every non-group item of a group answers true (false for an empty group).
template <class Test>
bool GroupOnly(Picture::cruiser* group, Test test) {
    // `any` tells an empty group from one where all members pass; without it an empty group would
    // count as holding only shapes, only pictures and only plug-ins at once.
    bool any = false, all = true;
    for_all_floaters_in_group(static_cast<Picture::cruiser_group*>(group), [&](Picture::cruiser* item) {
        any = true;
        if (!test(item)) all = false;
    });
    return any && all;
}

bool IsPictureKind(const Picture::cruiser* item) {
    return item->kind == Picture::kCruiserImage || item->kind == Picture::kCruiserWaterColor || item->kind == Picture::kCruiserLiquidInk;
}
bool IsShape(const Picture::cruiser* item) { return item->kind == Picture::kCruiserShape; }
bool IsPlugin(const Picture::cruiser* item) { return item->kind == Picture::kCruiserPlugin; }
bool IsLocked(const Picture::cruiser* item) { return (item->flags & Picture::kCruiserLocked) != 0; }

} // namespace

// The result is reset before the canvas is looked up, so a false return leaves the defaults, in
// which the `_only` flags and `all_writable` are true. Those flags start true and are cleared by
// items that contradict them, so they mean something only when the function returns true.
bool floating_selection_stats(selection_stats& s) {
    s = selection_stats{};
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    ListWalk walk;
    walk.traverse_deep(
        c,
        [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
            // True keeps the walk going, so selected items after or inside an unselected one are
            // still met.
            if (!item->selected) return true;
            ++s.selected;
            switch (item->kind) {
            case Picture::kCruiserImage:
            case Picture::kCruiserWaterColor:
            case Picture::kCruiserLiquidInk:
                ++s.pictures;
                s.shapes_only = s.pfloaters_only = false;
                s.has_pictures = true;
                break;
            case Picture::kCruiserShape:
                ++s.shapes;
                s.pictures_only = s.pfloaters_only = false;
                s.has_shapes = true;
                // A shape with children counts in both `shapes` and `compounds`.
                if (!emptyqueue(&static_cast<Picture::shape*>(item)->children)) ++s.compounds;
                break;
            case Picture::kCruiserPlugin:
                s.pictures_only = s.shapes_only = false;
                s.has_pfloaters = true;
                break;
            case Picture::kCruiserText:
                ++s.texts;
                break;
            case Picture::kCruiserGroup:
                // A selected group raises `groups` alone among the counts; its members change the
                // flags but are counted only if they are selected themselves. A group of one shape
                // and one image sets `has_shapes` and `has_pictures` and clears all three `_only`
                // flags, and so does an empty group.
                ++s.groups;
                if (GroupHolds(item, IsShape)) s.has_shapes = true;
                if (GroupHolds(item, IsPictureKind)) s.has_pictures = true;
                if (GroupHolds(item, IsPlugin)) s.has_pfloaters = true;
                if (!(GroupOnly(item, IsShape) && s.has_shapes)) s.shapes_only = false;
                if (!(GroupOnly(item, IsPictureKind) && s.has_pictures)) s.pictures_only = false;
                if (!(GroupOnly(item, IsPlugin) && s.has_pfloaters)) s.pfloaters_only = false;
                // A locked member makes the whole selection unwritable even when the group itself
                // is unlocked; the group's own lock is tested after the switch.
                if (GroupHolds(item, IsLocked)) s.all_writable = false;
                if (item->is_open) s.has_open_group = true;
                break;
            default:
                break;
            }
            s.rect = unite_rects(s.rect, cruiser_inval_rect(item));
            if (IsLocked(item)) s.all_writable = false;
            return true;
        },
        1);
    return s.selected > 0;
}

// Without a main canvas there is nothing locked, so the answer is true.
bool GetAllLayersUnlocked() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c == nullptr || !GroupHolds(c, IsLocked);
}

Picture::cruiser* get_lowest_selected_floater(Picture::picture* p, Picture::cruiser* fallback) {
    selection_stats s;
    floating_selection_stats(s);
    if (s.pictures == 1 && s.groups == 0 && s.shapes == 0 && !s.has_pfloaters) return fallback;
    if (p == nullptr) return fallback;
    // List indexes grow downwards, so the lowest item has the highest index: with items 2 and 5
    // selected, 5 wins. The walk covers `p`, while the statistics above come from the main canvas.
    int highest = -1;
    for_all_floaters_including_group(p, [&](Picture::cruiser* item) {
        if (item->selected) highest = std::max<int>(highest, get_floating_picture_index(item));
    });
    return get_indexed_floating_picture(int16_t(highest));
}

int number_of_private_floating_pictures(Picture::canvas* c) {
    if (c == nullptr) return 0;
    int count = 0;
    ListWalk walk;
    // The main canvas is walked whenever there is one; `c` stands in only when there is none.
    walk.traverse(
        Picture::canvas::GetCanvasMainBuffer() ? Picture::canvas::GetCanvasMainBuffer() : c,
        [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
            if (item->isPrivateLayer()) ++count;
            return true;
        },
        1);
    return count;
}

namespace {

// The rows the layers list shows at once: its height over a thumbnail row.
int VisibleListRows() {
    ILayerView& view = Registered<ILayerView>::get();
    const int16_t height = int16_t(view.list_height());
    const int16_t row = int16_t(view.thumbnail_size() + 6);
    return height > 0 && row > 0 ? height / row : 0;
}

// The added row is the canvas's own: 10 listed items, 2 of them private, make 9 rows.
int ListRows(Picture::canvas* c) {
    if (c == nullptr) return 0;
    return count_listed_items(c) - number_of_private_floating_pictures(c) + 1;
}

// The list row of a list index: private layers at or above it take no row;
// -1 when more of them lie above it than the index allows.
int RowOfIndex(Picture::canvas* c, int index) {
    int hidden = 0;
    ListWalk walk;
    walk.traverse(
        c,
        [&](Picture::cruiser_group*, Picture::cruiser* item, int at, int) {
            if (at > index) return false;
            if (item->isPrivateLayer()) ++hidden;
            return true;
        },
        1);
    return hidden > index ? -1 : index - hidden;
}

} // namespace

bool accomodate_floating_selection(Picture::canvas* c) {
    const int visible = VisibleListRows();
    if (c == nullptr || visible < 1) return false;
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return false;
    const int rows = ListRows(c);
    // The canvas's own row has no item, so its index is the number of listed items: with 10 items,
    // 2 of them private, it becomes row 8, the last of 9 counted from 0.
    const int index = c->selected_cruiser ? get_floating_picture_index(c->selected_cruiser) : count_listed_items(main);
    const int row = RowOfIndex(main, index);
    ILayerView& view = Registered<ILayerView>::get();
    const int top = view.first_visible_row(c);
    // A row already in view leaves the list where it is, so choosing a visible layer doesn't make
    // it jump.
    if (top <= row && row < top + visible) return false;
    const int half = visible / 2;
    int next;
    // Puts the row in the middle of the list except near the ends. With 7 visible of 20 rows,
    // `half` is 3: row 2 scrolls to 0, row 10 to 7, and rows from 17 on to 13, the last full page.
    if (row < half) next = 0;
    else if (row > half + rows - visible) next = rows - visible;
    else next = row - half;
    // With fewer rows than fit, `rows - visible` is negative, so the first row is held at 0.
    view.set_first_visible_row(c, std::max(next, 0));
    return true;
}

list_scroll_metrics flo_scroll_metrics() {
    list_scroll_metrics m;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The page is set before the canvas test, so it is given even without a canvas, with the other
    // values left at 0.
    m.page = uint64_t(VisibleListRows());
    if (c == nullptr) return m;
    // The limits at 0 come before the casts, because a negative number would turn into a huge
    // unsigned one.
    m.maximum = uint64_t(std::max(ListRows(c), 0));
    m.value = uint64_t(std::max(Registered<ILayerView>::get().first_visible_row(c), 0));
    return m;
}

} // namespace Zantiq::Orvella::Layers
