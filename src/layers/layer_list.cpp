/*
 * Edits an item from the layer list and answers questions about the list: which layer of a kind is
 * topmost and how many entries there are. The walks follow the ring of links headed by a group's
 * `children` field and turn each link back into its item. They differ in depth: clearing marks
 * enters every container, finding skips closed groups, and the two counts go down one level at
 * most. Editing works through the registered selection, layer and undo services, which redraw,
 * move and refresh.
 */
#include "layers/layer_list.h"
#include "layers/layer_create.h"

#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_neighbour.h"

namespace Zantiq::Orvella::Layers {

namespace {

// Update id of the layer list's controls.
constexpr short kFloaterListUpdate = 193;

bool HasMembers(Picture::cruiser* item) {
    auto* g = dynamic_cast<Picture::cruiser_group*>(item);
    return g != nullptr && !emptyqueue(&g->children);
}

int MemberCount(Picture::cruiser* item) {
    auto* g = dynamic_cast<Picture::cruiser_group*>(item);
    return g ? countqueue(&g->children) : 0;
}

// Top-most first: the list runs from the bottom (next) to the top (prev).
Picture::cruiser* FindTopDown(Picture::cruiser_group* group, int16_t kind) {
    for (Utility::queue* q = group->children.prev; q != &group->children; q = q->prev) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == kind) return item;
        // A closed group is skipped with all it holds. The two kinds accepted here are containers,
        // which the static_cast below relies on.
        const bool enter = (item->kind == Picture::kCruiserGroup && item->is_open) ||
                           (item->kind == Picture::kCruiserImage && HasMembers(item));
        if (enter)
            if (Picture::cruiser* found = FindTopDown(static_cast<Picture::cruiser_group*>(item), kind)) return found;
    }
    return nullptr;
}

void ClearMarksIn(Picture::cruiser_group* group) {
    for (Utility::queue* q = group->children.prev; q != &group->children; q = q->prev) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        item->selected = false;
        // Closed groups are entered too, so no hidden member stays marked. The mark of the group
        // passed in is left as it is.
        if (auto* inner = dynamic_cast<Picture::cruiser_group*>(item)) ClearMarksIn(inner);
    }
}

} // namespace

void change_float_item(Picture::canvas* c, Picture::cruiser* item, const TKvoStringUTF8& name, int16_t dv, int16_t dh,
                       int16_t method) {
    if (item == nullptr) return;
    if (!(item->name == name)) item->name = name;
    // Done even when the name is unchanged; the kept numbers only rise, so noting a name twice
    // does no harm.
    note_layer_name(c, item->name);
    auto* l = dynamic_cast<Picture::layer*>(item);
    // For kinds other than these three, `method` is ignored.
    const bool takes_method = l != nullptr && (item->kind == Picture::kCruiserImage || item->kind == Picture::kCruiserWaterColor ||
                                               item->kind == Picture::kCruiserLiquidInk);
    const bool new_method = takes_method && l->composite_method != method;
    if (dv != 0 || dh != 0 || new_method) {
        Picture::ISelections& selections = Registered<Picture::ISelections>::get();
        // Called on both sides of the move: first for the area the item leaves, then for the area
        // it now covers. With one call missing, the old or the new place would not be marked.
        selections.inval_floating_selection(c, item, nullptr);
        // This call takes the horizontal distance first, while change_float_item receives the
        // vertical one first.
        Registered<Picture::ILayersModel>::get().add_delta_group(item, dh, dv);
        selections.inval_floating_selection(c, item, nullptr);
        if (new_method) l->composite_method = method;
    }
    Registered<Picture::IUndoServices>::get().update_void_dispatcher(kFloaterListUpdate, false);
    if (c) c->changes = true;
}

// Groups, and image layers holding floating selections, are entered.
void clear_all_selected(Picture::picture* p) {
    if (p != nullptr) ClearMarksIn(p);
}

Picture::cruiser* find_layer(Picture::canvas* c, int16_t kind) {
    if (c == nullptr) return nullptr;
    if (kind != Picture::kCruiserImage && kind != Picture::kCruiserShape && kind != Picture::kCruiserWaterColor && kind != Picture::kCruiserLiquidInk)
        return nullptr;
    return FindTopDown(c, kind);
}

int count_layers(Picture::canvas* c) {
    if (c == nullptr) return 0;
    int n = 0;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        n += 1;
        // Members are counted one level down: a group of 3, an image layer holding 2 and a single
        // shape give 3 + 3 + 2 = 8. A group inside a group adds 1, whatever it holds.
        if (item->kind == Picture::kCruiserGroup || item->kind == Picture::kCruiserImage) n += MemberCount(item);
    }
    return n;
}

int count_groups(Picture::cruiser* group) {
    auto* g = dynamic_cast<Picture::cruiser_group*>(group);
    if (g == nullptr) return 0;
    int n = 0;
    for (Utility::queue* q = g->children.next; q != &g->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        n += 1;
        // Unlike count_layers, a nested group counts as 1 here: a group holding a group of 4 and
        // an image layer with 2 members gives 1 + 1 + 2 = 4.
        if (item->kind == Picture::kCruiserImage) n += MemberCount(item);
    }
    return n;
}

} // namespace Zantiq::Orvella::Layers
