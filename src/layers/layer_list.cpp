#include "layers/layer_list.h"

#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_neighbour.h"

namespace Zantiq::Orvella::Layers {

namespace {

// Update id of the layer list's controls.
constexpr short kFloaterListUpdate = 193;

bool HasMembers(cruiser* item) {
    auto* g = dynamic_cast<cruiser_group*>(item);
    return g != nullptr && !emptyqueue(&g->children);
}

int MemberCount(cruiser* item) {
    auto* g = dynamic_cast<cruiser_group*>(item);
    return g ? countqueue(&g->children) : 0;
}

// Top-most first: the list runs from the bottom (next) to the top (prev).
cruiser* FindTopDown(cruiser_group* group, int16_t kind) {
    for (Utility::queue* q = group->children.prev; q != &group->children; q = q->prev) {
        cruiser* item = cruiser::FromLink(q);
        if (item->kind == kind) return item;
        const bool enter = (item->kind == kCruiserGroup && item->is_open) ||
                           (item->kind == kCruiserImage && HasMembers(item));
        if (enter)
            if (cruiser* found = FindTopDown(static_cast<cruiser_group*>(item), kind)) return found;
    }
    return nullptr;
}

void ClearMarksIn(cruiser_group* group) {
    for (Utility::queue* q = group->children.prev; q != &group->children; q = q->prev) {
        cruiser* item = cruiser::FromLink(q);
        item->selected = false;
        if (auto* inner = dynamic_cast<cruiser_group*>(item)) ClearMarksIn(inner);
    }
}

} // namespace

void change_float_item(canvas* c, cruiser* item, const TKvoStringUTF8& name, int16_t dv, int16_t dh,
                       int16_t method) {
    if (item == nullptr) return;
    if (!(item->name == name)) item->name = name;
    auto* l = dynamic_cast<layer*>(item);
    const bool takes_method = l != nullptr && (item->kind == kCruiserImage || item->kind == kCruiserWaterColor ||
                                               item->kind == kCruiserLiquidInk);
    const bool new_method = takes_method && l->composite_method != method;
    if (dv != 0 || dh != 0 || new_method) {
        ISelections& selections = Registered<ISelections>::get();
        selections.inval_floating_selection(c, item, nullptr);
        Registered<ILayersModel>::get().add_delta_group(item, dh, dv);
        selections.inval_floating_selection(c, item, nullptr);
        if (new_method) l->composite_method = method;
    }
    Registered<IUndoServices>::get().update_void_dispatcher(kFloaterListUpdate, false);
    if (c) c->changes = true;
}

// Groups, and image layers holding floating selections, are entered.
void clear_all_selected(picture* p) {
    if (p != nullptr) ClearMarksIn(p);
}

cruiser* find_layer(canvas* c, int16_t kind) {
    if (c == nullptr) return nullptr;
    if (kind != kCruiserImage && kind != kCruiserShape && kind != kCruiserWaterColor && kind != kCruiserLiquidInk)
        return nullptr;
    return FindTopDown(c, kind);
}

int count_layers(canvas* c) {
    if (c == nullptr) return 0;
    int n = 0;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
        cruiser* item = cruiser::FromLink(q);
        n += 1;
        if (item->kind == kCruiserGroup || item->kind == kCruiserImage) n += MemberCount(item);
    }
    return n;
}

int count_groups(cruiser* group) {
    auto* g = dynamic_cast<cruiser_group*>(group);
    if (g == nullptr) return 0;
    int n = 0;
    for (Utility::queue* q = g->children.next; q != &g->children; q = q->next) {
        cruiser* item = cruiser::FromLink(q);
        n += 1;
        if (item->kind == kCruiserImage) n += MemberCount(item);
    }
    return n;
}

} // namespace Zantiq::Orvella::Layers
